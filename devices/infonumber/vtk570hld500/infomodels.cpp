/*
 * Builds the two data sets that tell VTK 570 and HLD 500 windows apart: the window configuration
 * and the policies of the protected write. The window side first filters one role table by model
 * and attaches the fixed telegrams, looked up by model, role and generation. Jobs, poll, gate and
 * failure rows are then added to the same config, and the poll and gate refer to roles by index,
 * so the role list has to be complete before them. No state is kept between calls.
 */
#include "devices/infonumber/vtk570hld500/infomodels.h"

#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/core/vtkrows.h"
#include "devices/infonumber/vtk570hld500/infotelegrams.h"
#include "devices/infonumber/vtk570hld500/infovariant.h"

namespace {

// Gives an empty array when the table has no row for this model, role and generation, for example
// PollP20 on the VTK 570. The bytes carry no CRC.
QByteArray FixedTelegram(TInfoModel model, TInfoTelegramRole role, int gen) {
  const TInfoTelegram* t = FindInfoTelegram(model, role, gen);
  return t ? t->ToBytes() : QByteArray();
}

struct TRoleRow {
  const char* Name;
  bool Vtk, Hld;
};

// The order here becomes the order in the config, and skipped rows shift what follows: Identity is
// the sixth role for the VTK 570 but the ninth for the HLD 500.
constexpr TRoleRow kRoles[] = {
    {inforole::Process, true, true},       {inforole::PollP40, true, true},
    {inforole::PollP20, false, true},      {inforole::PollP24, false, true},
    {inforole::PollP25, false, true},      {inforole::Manual, true, true},
    {inforole::ManualAccess, true, true},  {inforole::Access, true, true},
    {inforole::Identity, true, true},      {inforole::BlockService, true, true},
    {inforole::Parameter, true, true},     {inforole::HW, true, true},
    {inforole::TestBench, true, true},     {inforole::DeviceName, true, true},
    {inforole::KLSId, true, true},         {inforole::PowerModId, true, true},
    {inforole::MakerStat, true, true},     {inforole::OperatorStat, true, true},
    {inforole::History, true, true},       {inforole::PowerModCounter, true, true},
    {inforole::WarningBlock, true, true},  {inforole::NetworkBlock, true, true},
    {inforole::DiagnosisBlock, false, true},
};

}  // namespace

TWriteSequenceSpec PairWriteSequenceSpec(TInfoModel model, int gen) {
  TWriteSequenceSpec s;
  // The hardware block is copied to the plug-in module; the parameter block is checked in place.
  s.Blocks = VtkWriteBlocks();
  // The identity is read after the process image is due: late for the parameters and every HLD write.
  s.GateDelayMs = {{infojob::Parameters, 500}};
  if (model == TInfoModel::HLD500) {
    s.RefusalRetries = 4;  // the fifth refusal in a row gives up
    s.CursorOnlyForRelease = true;
    s.OneByteCrc = false;
    s.DefaultGateDelayMs = 500;
    // The 500 ms default now covers every job, so the entry for the parameters is no longer
    // needed.
    s.GateDelayMs.clear();
    // From generation 3 the device needs a moment after programming mode on.
    if (gen >= 3) s.AckPauseMs = 500;
  }
  return s;
}

TInfoWindowConfig InfoWindowConfig(TInfoModel model, int gen) {
  const bool vtk = model == TInfoModel::VTK570;
  TInfoWindowConfig c;
  for (const TRoleRow& r : kRoles) {
    if (!(vtk ? r.Vtk : r.Hld)) continue;
    TInfoRoleSpec role{QString::fromLatin1(r.Name), {}, ReplyKindData};
    const QString name = role.Name;
    // Roles that match none of these names keep an empty telegram.
    if (name == QLatin1String(inforole::Process))
      role.Telegram = FixedTelegram(model, TInfoTelegramRole::Process, gen);
    if (name == QLatin1String(inforole::PollP40))
      role.Telegram = FixedTelegram(model, TInfoTelegramRole::PollP40, gen);
    if (name == QLatin1String(inforole::PollP20))
      role.Telegram = FixedTelegram(model, TInfoTelegramRole::PollP20, gen);
    if (name == QLatin1String(inforole::PollP24))
      role.Telegram = FixedTelegram(model, TInfoTelegramRole::PollP24, gen);
    if (name == QLatin1String(inforole::PollP25))
      role.Telegram = FixedTelegram(model, TInfoTelegramRole::PollP25, gen);
    if (name == QLatin1String(inforole::WarningBlock))
      role.Telegram = FixedTelegram(model, TInfoTelegramRole::WarningBlock, gen);
    if (name == QLatin1String(inforole::NetworkBlock))
      role.Telegram = FixedTelegram(model, TInfoTelegramRole::NetworkBlock, gen);
    c.Roles.append(role);
  }
  AddVtkListJobs(c, vtk ? QStringLiteral("BtnStatisticPelmClear") : QStringLiteral("BtnStatisticPelmClear1"));
  c.ResumeOrder = {9, 12, 13, 10, 11, 14, 15, 16, 18, 17};

  const int process = c.RoleIndex(QLatin1String(inforole::Process));
  const int identity = c.RoleIndex(QLatin1String(inforole::Identity));
  c.Poll.ProcessRole = process;
  c.Poll.ValueRoles = {c.RoleIndex(QLatin1String(inforole::PollP40))};
  // These three roles exist only in the HLD 500 list, so they are looked up only there.
  if (!vtk)
    c.Poll.ValueRoles << c.RoleIndex(QLatin1String(inforole::PollP20)) << c.RoleIndex(QLatin1String(inforole::PollP24))
                      << c.RoleIndex(QLatin1String(inforole::PollP25));
  // The condition groups as (!vtk && gen >= 3): HLD 500 generation 3 gives 23, generation 2 gives
  // 22, and the VTK 570 gives 22 in any generation.
  c.Poll.ComAccessByte = !vtk && gen >= 3 ? 23 : 22;
  c.Poll.WithdrawValuePolls = vtk;

  c.Gate.Role = identity;
  c.Gate.Steps = VariantGateSteps(model);
  // 3167 is the second number the identity telegram asks for, after 3166.
  c.Gate.WideNumbers = {3167};

  c.Failures = VtkFailureRows(c, vtk ? 0u : irClose);
  return c;
}
