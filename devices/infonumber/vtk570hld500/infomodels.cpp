#include "devices/infonumber/vtk570hld500/infomodels.h"

#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/vtk570hld500/infotelegrams.h"
#include "devices/infonumber/vtk570hld500/infovariant.h"

namespace {

QByteArray Fixed(TInfoModel model, TInfoTelegramRole role, int gen) {
  const TInfoTelegram* t = FindInfoTelegram(model, role, gen);
  return t ? t->ToBytes() : QByteArray();
}

struct TRoleRow {
  const char* Name;
  bool Vtk, Hld;
};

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

struct TJobRow {
  int Job;
  const char* Role;
  TInfoList List;
  int Level;
  const char* Read;
  const char* Write;
  const char* Clear;  // "#" : the model's own clear button
  int WriteDelayMs;
  bool Gated;
};

constexpr TJobRow kJobs[] = {
    {infojob::Parameters, inforole::Parameter, TInfoList::Parameter, 10, "BtnParasRead", "BtnParasWrite", "", 100,
     true},
    {infojob::DeviceName, inforole::DeviceName, TInfoList::CustomerName, 10, "BtnReadKundeName",
     "BtnWriteKundeName", "", 10, false},
    {infojob::MakerStatistics, inforole::MakerStat, TInfoList::TotalStat, 0, "BtnStatisticRead", "", "#", 10, false},
    {infojob::HW, inforole::HW, TInfoList::HW, 40, "BtnHWRead", "BtnHWWrite", "", 100, true},
    {infojob::TestBench, inforole::TestBench, TInfoList::TestBench, 100, "BtnPruefRead", "BtnPruefWrite", "", 10,
     true},
    {infojob::OperatorStatistics, inforole::OperatorStat, TInfoList::OperatorStat, 0, "BtnStatisticCustomRead", "",
     "BtnStatisticCustomClear", 10, false},
    {infojob::History, inforole::History, TInfoList::History, 0, "BtnHistRead", "", "BtnHistClear", 10, false},
    {infojob::PowerModCounter, inforole::PowerModCounter, TInfoList::PowerModCounter, 0, "BtnPowerModulRead", "",
     "BtnPowerModulClear", 10, false},
    {infojob::PowerModId, inforole::PowerModId, TInfoList::PowerModId, 100, "BtnPowerModRead", "BtnPowerModWrite",
     "", 10, true},
    {infojob::KLSId, inforole::KLSId, TInfoList::KLSId, 100, "BtnKLSRead", "BtnKLSWrite", "", 10, true},
};

}  // namespace

TWriteSequenceSpec PairWriteSequenceSpec(TInfoModel model, int gen) {
  TWriteSequenceSpec s;
  // The hardware block is copied to the plug-in module; the parameter block is checked in place.
  s.Blocks = {{infojob::HW, 1, 3175, true}, {infojob::Parameters, 3, 3153, true}};
  // The test-bench data, the KLS and the power-module ids have check cells of their own.
  s.Blocks += {{infojob::TestBench, 5, 3885, false, 100}, {infojob::KLSId, 7, 3935, false, 10},
               {infojob::PowerModId, 9, 3936, false, 10}};
  // The identity is read after the process image is due: late for the parameters and every HLD write.
  s.GateDelayMs = {{infojob::Parameters, 500}};
  if (model == TInfoModel::HLD500) {
    s.RefusalRetries = 4;  // the fifth refusal in a row gives up
    s.CursorOnlyForRelease = true;
    s.OneByteCrc = false;
    s.DefaultGateDelayMs = 500;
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
    if (name == QLatin1String(inforole::Process)) role.Telegram = Fixed(model, TInfoTelegramRole::Process, gen);
    if (name == QLatin1String(inforole::PollP40)) role.Telegram = Fixed(model, TInfoTelegramRole::PollP40, gen);
    if (name == QLatin1String(inforole::PollP20)) role.Telegram = Fixed(model, TInfoTelegramRole::PollP20, gen);
    if (name == QLatin1String(inforole::PollP24)) role.Telegram = Fixed(model, TInfoTelegramRole::PollP24, gen);
    if (name == QLatin1String(inforole::PollP25)) role.Telegram = Fixed(model, TInfoTelegramRole::PollP25, gen);
    if (name == QLatin1String(inforole::WarningBlock))
      role.Telegram = Fixed(model, TInfoTelegramRole::WarningBlock, gen);
    if (name == QLatin1String(inforole::NetworkBlock))
      role.Telegram = Fixed(model, TInfoTelegramRole::NetworkBlock, gen);
    c.Roles.append(role);
  }
  for (const TJobRow& j : kJobs) {
    TInfoJobSpec s;
    s.Job = j.Job;
    s.Role = c.RoleIndex(QString::fromLatin1(j.Role));
    s.List = int(j.List);
    s.RequiredLevel = j.Level;
    s.ReadEntry = QString::fromLatin1(j.Read);
    s.WriteEntry = QString::fromLatin1(j.Write);
    s.ClearEntry = QString::fromLatin1(j.Clear);
    if (s.ClearEntry == QLatin1String("#"))
      s.ClearEntry = vtk ? QStringLiteral("BtnStatisticPelmClear") : QStringLiteral("BtnStatisticPelmClear1");
    s.WriteDelayMs = j.WriteDelayMs;
    s.Gated = j.Gated;
    c.Jobs.append(s);
  }
  c.ResumeOrder = {9, 12, 13, 10, 11, 14, 15, 16, 18, 17};

  const int process = c.RoleIndex(QLatin1String(inforole::Process));
  const int identity = c.RoleIndex(QLatin1String(inforole::Identity));
  c.Poll.ProcessRole = process;
  c.Poll.ValueRoles = {c.RoleIndex(QLatin1String(inforole::PollP40))};
  if (!vtk)
    c.Poll.ValueRoles << c.RoleIndex(QLatin1String(inforole::PollP20)) << c.RoleIndex(QLatin1String(inforole::PollP24))
                      << c.RoleIndex(QLatin1String(inforole::PollP25));
  c.Poll.ComAccessByte = !vtk && gen >= 3 ? 23 : 22;
  c.Poll.WithdrawValuePolls = vtk;

  c.Gate.Role = identity;
  c.Gate.Steps = VariantGateSteps(model);
  c.Gate.WideNumbers = {3167};

  const QString errKey = QStringLiteral("strcErrorDuringTranslation");
  const QString errText = QStringLiteral("Error during data transfer!");
  const QString invCrc = QStringLiteral("Inverse CRC! Service not supported by device.");
  const QString denied = QStringLiteral("Access not allowed!");
  const QString version = QStringLiteral("Wrong telegram version! Service not supported by device.");
  const QString other = QStringLiteral("Different protocol! Please scan.");
  const QString manualLost = QStringLiteral("Manual operation: no answer from the device. Manual mode is no longer kept.");
  using E = TInfoEvent;
  const unsigned endJob = irWithdraw | irEndJob | irButtons;
  c.Failures = {
      // The process poll restarts itself; only the reports that need the user's eye are shown.
      {process, E::TimeOut, irWithdraw | irRequeue, {}, {}, c.Poll.FailureRestartMs},
      {process, E::Refusal, irWithdraw | irRequeue, {}, {}, c.Poll.FailureRestartMs},
      {process, E::Rejected, irWithdraw, {}, {}, 0},
      {process, E::Busy, irKeep, {}, {}, 0},
      {process, E::Denied, irWithdraw | irMessage, {}, denied, 0},
      {process, E::WrongVersion, irWithdraw | irStopPoll | irMessage | (vtk ? 0u : irClose), {}, version, 0},
      {process, E::OtherProtocol, irWithdraw | irStopPoll | irMessage, {}, other, 0},
      // The identity chain ends every job waiting at the gate and starts afresh next time.
      {identity, E::TimeOut, endJob | irPutBackIdentity | irMessage, errKey, errText, 0},
      {identity, E::Refusal, endJob | irPutBackIdentity | irNumberMessage, {}, {}, 0},
      {identity, E::Rejected, endJob | irPutBackIdentity | irMessage, {}, invCrc, 0},
      {identity, E::Busy, irKeep, {}, {}, 0},
      {identity, E::Denied, endJob | irPutBackIdentity | irMessage, {}, denied, 0},
      {identity, E::WrongVersion, endJob | irPutBackIdentity | irMessage, {}, version, 0},
      {identity, E::OtherProtocol, irMessage, {}, other, 0},
      // The manual chains stop with a word to the user; the controls follow the next image.
      {c.RoleIndex(QLatin1String(inforole::Manual)), E::TimeOut, irWithdraw | irMessage, {}, manualLost, 0},
      {c.RoleIndex(QLatin1String(inforole::ManualAccess)), E::TimeOut, irWithdraw | irMessage, {}, manualLost, 0},
      // A read the device refuses for access on the test-bench, statistics and history buffers waits for it;
      // a grant repeats the read (never a clear).
      {c.RoleIndex(QLatin1String(inforole::TestBench)), E::Refusal, irWithdraw | irAccess | irButtons, {}, {}, 0},
      {c.RoleIndex(QLatin1String(inforole::OperatorStat)), E::Refusal, irWithdraw | irAccess | irButtons, {}, {}, 0},
      {c.RoleIndex(QLatin1String(inforole::History)), E::Refusal, irWithdraw | irAccess | irButtons, {}, {}, 0},
      {c.RoleIndex(QLatin1String(inforole::PowerModCounter)), E::Refusal, irWithdraw | irAccess | irButtons, {}, {},
       0},
      // Every job's buffer.
      {AnyJobRole, E::TimeOut, endJob | irMessage, errKey, errText, 0},
      {AnyJobRole, E::Refusal, endJob | irNumberMessage, {}, {}, 0},
      {AnyJobRole, E::Rejected, endJob | irMessage, {}, invCrc, 0},
      {AnyJobRole, E::Busy, irKeep, {}, {}, 0},
      {AnyJobRole, E::Denied, endJob | irMessage, {}, denied, 0},
      {AnyJobRole, E::WrongVersion, endJob | irMessage, {}, version, 0},
      {AnyJobRole, E::OtherProtocol, irMessage, {}, other, 0},
      // Buffers without a job (polls, blocks, the access buffer) are withdrawn; the protocol's own reports
      // the user must see are shown.
      {AnyRole, E::TimeOut, irWithdraw, {}, {}, 0},
      {AnyRole, E::Refusal, irWithdraw, {}, {}, 0},
      {AnyRole, E::Rejected, irWithdraw, {}, {}, 0},
      {AnyRole, E::Denied, irWithdraw | irMessage, {}, denied, 0},
      {AnyRole, E::WrongVersion, irWithdraw | irMessage, {}, version, 0},
      {AnyRole, E::OtherProtocol, irMessage, {}, other, 0},
  };
  return c;
}
