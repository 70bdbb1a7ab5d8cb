/*
 * Supplies the tables that configure the shared window core, write sequence and block pass for the
 * VTK models. The functions keep no state between calls. The job and failure tables name their
 * buffers by role and turn the names into indexes of the given config, so its roles must be in
 * place before either is built. The write blocks and the block pass name the same check cells for
 * the blocks they share, and the pass plan is then varied by model and generation.
 */
#include "devices/infonumber/core/vtkrows.h"

#include "devices/infonumber/core/infolisttables.h"
#include "bus/chipcomservices.h"
#include "devices/infonumber/core/inforoles.h"

namespace {

// One list job in constant form; AddVtkListJobs turns it into a TInfoJobSpec. An empty button name
// means the job has no such button.
struct TJobRow {
  int Job;
  const char* Role;
  TInfoList List;
  int Level;
  const char* Read;
  const char* Write;
  const char* Clear;  // "#" : the family's maker-statistics clear button
  int WriteDelayMs;
  bool Gated;
};

// A row has either a write button or a clear button, not both. The gated rows are the same five
// jobs that VtkWriteBlocks lists, so a new protected job needs an entry in both places; the device
// name is written without gate or check cell.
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

// Read one after another, the steps must give the same numbers in the same order as
// VtkIdentityNumbers.
QList<QList<quint16>> VtkIdentitySteps() { return {{3166, 3167}, {3826, 3827}, {3828, 3176}}; }

void AddVtkListJobs(TInfoWindowConfig& c, const QString& makerClear) {
  for (const TJobRow& j : kJobs) {
    TInfoJobSpec s;
    s.Job = j.Job;
    // The index is fixed at this moment, so roles added or reordered in the config afterwards
    // would leave the job pointing at the wrong buffer.
    s.Role = c.RoleIndex(QString::fromLatin1(j.Role));
    s.List = int(j.List);
    s.RequiredLevel = j.Level;
    s.ReadEntry = QString::fromLatin1(j.Read);
    s.WriteEntry = QString::fromLatin1(j.Write);
    s.ClearEntry = QString::fromLatin1(j.Clear);
    // Only the maker-statistics row carries the placeholder; the other rows keep their own clear
    // button or none.
    if (s.ClearEntry == QLatin1String("#")) s.ClearEntry = makerClear;
    s.WriteDelayMs = j.WriteDelayMs;
    s.Gated = j.Gated;
    c.Jobs.append(s);
  }
}

// Lists the reactions from named roles over job buffers to all buffers, and the filter at the end
// keeps that order. Refusal rows with irNumberMessage carry no text of their own. The caller's
// processWrongVersion flags are added to the process image's WrongVersion row and to no other.
QList<TInfoFailureRow> VtkFailureRows(const TInfoWindowConfig& c, unsigned processWrongVersion) {
  const QString errKey = QStringLiteral("strcErrorDuringTranslation");
  const QString errText = QStringLiteral("Error during data transfer!");
  const QString invCrc = QStringLiteral("Inverse CRC! Service not supported by device.");
  const QString denied = QStringLiteral("Access not allowed!");
  const QString version = QStringLiteral("Wrong telegram version! Service not supported by device.");
  const QString other = QStringLiteral("Different protocol! Please scan.");
  const QString manualLost = QStringLiteral("Manual operation: no answer from the device. Manual mode is no longer kept.");
  using E = TInfoEvent;
  // The access rows below spell out their flags instead of using this set: with irEndJob the job
  // would be over before a grant could repeat its read.
  const unsigned endJob = irWithdraw | irEndJob | irButtons;
  // A role the config lacks is marked apart from the catch-all rows, and left out at the end.
  constexpr int Missing = -100;
  // Any negative index becomes Missing, so a config without the Manual role, for example, simply
  // loses that row in the last loop.
  const auto role = [&c](const char* name) {
    const int index = c.RoleIndex(QLatin1String(name));
    return index >= 0 ? index : Missing;
  };
  const int process = role(inforole::Process);
  const int identity = role(inforole::Identity);
  const QList<TInfoFailureRow> rows = {
      // The process poll restarts itself; only the reports that need the user's eye are shown.
      {process, E::TimeOut, irWithdraw | irRequeue, {}, {}, c.Poll.FailureRestartMs},
      {process, E::Refusal, irWithdraw | irRequeue, {}, {}, c.Poll.FailureRestartMs},
      {process, E::Rejected, irWithdraw, {}, {}, 0},
      {process, E::Busy, irKeep, {}, {}, 0},
      {process, E::Denied, irWithdraw | irMessage, {}, denied, 0},
      {process, E::WrongVersion, irWithdraw | irStopPoll | irMessage | processWrongVersion, {}, version, 0},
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
      {role(inforole::Manual), E::TimeOut, irWithdraw | irMessage, {}, manualLost, 0},
      {role(inforole::ManualAccess), E::TimeOut, irWithdraw | irMessage, {}, manualLost, 0},
      // A read the device refuses for access on the test-bench, statistics and history buffers waits for it;
      // a grant repeats the read (never a clear).
      {role(inforole::TestBench), E::Refusal, irWithdraw | irAccess | irButtons, {}, {}, 0},
      {role(inforole::OperatorStat), E::Refusal, irWithdraw | irAccess | irButtons, {}, {}, 0},
      {role(inforole::History), E::Refusal, irWithdraw | irAccess | irButtons, {}, {}, 0},
      {role(inforole::PowerModCounter), E::Refusal, irWithdraw | irAccess | irButtons, {}, {}, 0},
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
  QList<TInfoFailureRow> out;
  for (const TInfoFailureRow& r : rows)
    if (r.Role != Missing) out.append(r);
  return out;
}

// TWriteSequence finds a row by its job, so the order here does not set the order of confirmation.
// The block and cell pairs repeat the first five of VtkBlockPassPlan and must be changed together
// with them.
QList<TWriteBlockSpec> VtkWriteBlocks() {
  return {{infojob::HW, 1, 3175, true},
          {infojob::Parameters, 3, 3153, true},
          {infojob::TestBench, 5, 3885, false, 100},
          {infojob::KLSId, 7, 3935, false, 10},
          {infojob::PowerModId, 9, 3936, false, 10}};
}

// Describes the pass as links: after a block's check cell is written, one of two next steps
// follows, depending on whether the block is ticked, and after a copy the next block. On the VTK
// 570 with nothing ticked the blocks run 1, 3, 5, 7, 9, 12, 14, 11. With block 1 ticked, cell 3175
// leads to copying block 1, and that copy leads on to block 3.
TBlockPassPlan VtkBlockPassPlan(TInfoModel model) {
  constexpr quint16 Pass = CComBlockPass;
  constexpr quint16 Copy = CComBlockCopy;
  const bool block15 = model != TInfoModel::VTK570;
  TBlockPassPlan plan;
  plan.Cells = {{1, 3175}, {3, 3153}, {5, 3885}, {7, 3935}, {9, 3936}, {12, 4205}, {14, 4237}};
  if (block15) plan.Cells.append({15, 4356});
  // These exceptions come before the general rows for the same cells because both can fit one
  // generation. Up to generation 2, cell 3936 leads straight to block 11 and skips 12, 14 and 15;
  // from generation 4 on, cell 4237 leads to block 15 before 11. Generation 3 meets neither and
  // follows the general rows.
  if (block15) plan.AfterCell = {{{0, 2}, 3936, {Pass, 11}, {Pass, 11}}, {{4, 99}, 4237, {Pass, 15}, {Copy, 14}}};
  plan.AfterCell += {{{}, 3175, {Pass, 3}, {Copy, 1}},    {{}, 3153, {Pass, 5}, {Copy, 3}},
                     {{}, 3885, {Pass, 7}, {Pass, 7}},    {{}, 3935, {Pass, 9}, {Pass, 9}},
                     {{}, 3936, {Pass, 12}, {Pass, 12}},  {{}, 4205, {Pass, 14}, {Copy, 12}},
                     {{}, 4237, {Pass, 11}, {Copy, 14}}};
  if (block15) plan.AfterCell.append({{0, 99}, 4356, {Pass, 11}, {Copy, 15}});
  // The same detour for a ticked block 14: from generation 4 on its copy leads to block 15, ahead
  // of the general row that leads to 11.
  if (block15) plan.AfterCopy = {{{4, 99}, 14, {Pass, 15}}};
  plan.AfterCopy += {{{}, 1, {Pass, 3}}, {{}, 3, {Pass, 5}}, {{}, 12, {Pass, 14}}, {{}, 14, {Pass, 11}}};
  if (block15) plan.AfterCopy.append({{0, 99}, 15, {Pass, 11}});
  // Block 11 ends every route; it has no check cell, so its closing link stands among the copy
  // rows.
  plan.AfterCopy.append({{}, 11, {0, 0}});
  if (model == TInfoModel::VTK5xx) {
    // Its device is the HLD 500's of generation 4: the rows of other generations go, the rest hold always.
    constexpr int Gen = 4;
    // Both bounds count as fitting: with 4, the range 0 to 2 is dropped, while 4 to 99 and 0 to 99
    // stay.
    const auto fits = [](const TPassGens& g) { return Gen >= g.MinGen && Gen <= g.MaxGen; };
    QList<TPassAfterCell> cells;
    // Surviving rows lose their generation range, so the firmware reported later no longer
    // matters. Their order must be kept, since both rows for cell 4237 remain and only their
    // position tells the exception from the general one.
    for (TPassAfterCell r : plan.AfterCell)
      if (fits(r.When)) cells.append({{}, r.Cell, r.Unticked, r.Ticked});
    QList<TPassAfterCopy> copies;
    for (const TPassAfterCopy& r : plan.AfterCopy)
      if (fits(r.When)) copies.append({{}, r.Block, r.Next});
    plan.AfterCell = cells;
    plan.AfterCopy = copies;
  }
  plan.AsksOnRefusal = model == TInfoModel::HLD500;
  // The VTK 570 reports its CRC in byte 2 alone; the others by the length byte.
  plan.OneByteCrc = model == TInfoModel::VTK570;
  return plan;
}
