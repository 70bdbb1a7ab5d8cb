/*
 * Reads the device's block descriptions one after the other and builds the window's rows and list
 * items from them. Start sends the first header; from then on each reply or failure of the current
 * block's buffer comes in through the core's hooks and drives the next step. A header leads to the
 * pieces, the finished block to its rows, and then to the next block's header. m_index names the
 * current block and m_header tells whether a header or a piece is awaited. Success and failure
 * both finish in end(), except when Start cannot queue the first header.
 */
#include "devices/infonumber/vtk5xx/vtk5xxstartchain.h"

#include <QTabWidget>

#include "bus/chipcomservices.h"
#include "core/widgets/editgroup.h"
#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/vtk5xx/vtk5xxroles.h"
#include "devices/infonumber/vtk5xx/vtk5xxrows.h"

namespace {

const QString kChainErrorHeader = QStringLiteral("Error K9.0");
const QString kChainErrorPiece = QStringLiteral("Error K9.1");
const QString kLimits = QStringLiteral("0..65535");

// Where a block's rows go.
struct TBlockTarget {
  quint8 Block;
  const char* Group;
  TInfoList List;
};
// Block 3 has no entry, because its warnings go to two groups and two lists at once; reply() and
// buildRows() treat it on their own.
constexpr TBlockTarget kTargets[] = {
    {12, "EgrpCounter", TInfoList::TotalStat},
    {13, "EGrpCustomCounter", TInfoList::OperatorStat},
    {14, "EGrpPowerModulCounter", TInfoList::PowerModCounter},
    {9, "EGrpParas", TInfoList::Parameter},
    {10, "EGrpHWParas", TInfoList::HW},
    {11, "EgrpPruefParas", TInfoList::TestBench},
};

const TBlockTarget* TargetOf(quint8 block) {
  for (const TBlockTarget& t : kTargets)
    if (t.Block == block) return &t;
  return nullptr;
}

// InfoNr is the number the device listed, and edit is the field of its row, or null when the group
// is not there.
void AddItem(TViewListCCom& list, quint16 number, quint8 kind, QWidget* edit, int precision) {
  list.Add({.InfoNr = number,
            .ValueKind = kind,
            .Offset = 0,
            .Factor = 1,
            .Control = edit,
            .DisplayKind = ckEdit,
            .Precision = precision,
            .Decimals = 0});
}

}  // namespace

// The chain puts itself in front of the core's present hooks and passes on whatever is not for its
// current buffer. The old hooks are moved into the lambdas, so hooks set earlier still work, while
// one assigned later without chaining would cut this class off. names and codes are kept as
// pointers and have to outlive the chain.
TVtk5xxStartChain::TVtk5xxStartChain(TInfoNumberForm& form, bool wze, const QStringList* names,
                                     const QStringList* codes)
    : QObject(&form), m_form(form), m_wze(wze), m_names(names), m_codes(codes), m_blocks(Blocks(wze)) {
  TInfoWindowCore& core = form.Core();
  auto done = std::move(core.RoleDone);
  core.RoleDone = [this, done](int r, TXChgBytes_CCom& buffer) {
    if (Running() && r == role()) return reply(buffer.Reply);
    if (done) done(r, buffer);
  };
  auto failedHook = std::move(core.RoleFailed);
  core.RoleFailed = [this, failedHook](int r, TInfoEvent event) {
    if (Running() && r == role()) return failed(event);
    if (failedHook) failedHook(r, event);
  };
}

// Blocks 12, 13 and 14 share one buffer role, so the role does not tell which block a reply
// belongs to; only m_index does. Block 9 takes the short first pause when it opens the chain, as
// on the WZE.
QList<TVtk5xxChainBlock> TVtk5xxStartChain::Blocks(bool wze) {
  QList<TVtk5xxChainBlock> out;
  if (!wze)
    out = {{12, QLatin1String(vtk5xxrole::CounterBlock), FirstBlockDelayMs},
           {13, QLatin1String(vtk5xxrole::CounterBlock), CounterBlockDelayMs},
           {14, QLatin1String(vtk5xxrole::CounterBlock), CounterBlockDelayMs},
           {3, QLatin1String(vtk5xxrole::WarningBlock), WarningBlockDelayMs}};
  out += {{9, QLatin1String(vtk5xxrole::ParamBlock), wze ? FirstBlockDelayMs : ParamBlockDelayMs},
          {10, QLatin1String(vtk5xxrole::HWBlock), HWBlockDelayMs},
          {11, QLatin1String(vtk5xxrole::TestStandBlock), TestStandBlockDelayMs}};
  return out;
}

// Gives -1 when the chain is not running, so callers check the result before they use it as a
// buffer index.
int TVtk5xxStartChain::role() const {
  if (m_index < 0 || m_index >= m_blocks.size()) return -1;
  return m_form.Core().Config().RoleIndex(m_blocks[m_index].Role);
}

// The page control stays disabled until end() enables it again. If the first header cannot be
// queued, end() is not run: the control is enabled here, and the caller learns of it from the
// return value, as Finished is not emitted.
bool TVtk5xxStartChain::Start() {
  m_form.EnableControl(m_form.Family().PageControl, false);
  m_index = 0;
  m_telegrams = 0;
  m_bytes = 0;
  if (sendHeader(m_blocks[0].DelayMs)) return true;
  m_index = -1;
  m_form.EnableControl(m_form.Family().PageControl, true);
  return false;
}

// m_header has to be true before the reply arrives, since headers and pieces use the same buffer
// and reply() tells them apart by this flag alone. Stopping the transfer drops what is left of the
// block before.
bool TVtk5xxStartChain::sendHeader(int delayMs) {
  m_header = true;
  m_transfer.Stop();
  const int r = role();
  if (r < 0) return false;
  m_form.Core().SetRequest(r, CComBlockInfoRead(m_blocks[m_index].Block));
  ++m_telegrams;
  return m_form.Core().StartTransfer(r, delayMs);
}

void TVtk5xxStartChain::reply(const QByteArray& reply) {
  const quint8 block = m_blocks[m_index].Block;
  if (m_header) {
    m_header = false;
    // [len][size hi][size lo][telegram size][level][CRC]: anything shorter, or a refusal, is no header.
    const TCComParsed<TCComBlockLayout> layout = ParseK9InfoReply(reply);
    if (reply.size() < 6 || !layout.Ok()) return fail(kChainErrorHeader);
    // The header clears the block's rows; the parameter rows stay hidden until they are named.
    if (const TBlockTarget* t = TargetOf(block)) {
      if (auto* g = qobject_cast<TEditGroup*>(m_form.Control(QLatin1String(t->Group)))) g->SetItems({});
      m_form.Lists()[t->List].Clear();
      if (block == 9) m_form.ShowControl(QLatin1String(t->Group), false);
    }
    // Only the groups are emptied, not the lists: the two statistics lists already hold the
    // counter items of blocks 12 and 13, and the warning items are added behind them.
    if (block == 3)
      for (const char* g : {"EGrpWarnings", "EGrpCustomWarnings"})
        if (auto* group = qobject_cast<TEditGroup*>(m_form.Control(QLatin1String(g)))) group->SetItems({});
    // An empty block gives an empty group.
    if (layout.Value.Size == 0) return blockComplete({});
    const TCComBlockStep step = m_transfer.StartRead(block, layout.Value);
    if (!step.Send) return fail(kChainErrorHeader);
    m_form.Core().SetRequest(role(), step.Telegram);
    ++m_telegrams;
    if (!m_form.Core().StartTransfer(role(), PieceDelayMs)) fail(QString());
    return;
  }
  // A piece shorter than asked is as wrong as a refused one: the rows after it would shift.
  const TCComReply piece = ParseCComReply(reply);
  // Only a data telegram is measured here; a refusal passes on to Take and is reported through the
  // step's end.
  if (piece.Kind == TCComReply::Telegram && piece.Data.size() < m_transfer.Count())
    return fail(kChainErrorPiece);
  const TCComBlockStep step = m_transfer.Take(reply);
  if (step.Send) {
    m_form.Core().SetRequest(role(), step.Telegram);
    ++m_telegrams;
    if (!m_form.Core().StartTransfer(role(), PieceDelayMs)) fail(QString());
    return;
  }
  if (step.End != TCComBlockEnd::Done) return fail(kChainErrorPiece);
  blockComplete(m_transfer.Collected());
}

void TVtk5xxStartChain::failed(TInfoEvent event) {
  // The failure table withdrew the buffer; a refusal names the step, anything else the transfer.
  if (event == TInfoEvent::Refusal) return fail(m_header ? kChainErrorHeader : kChainErrorPiece);
  fail(QStringLiteral("Error during data transfer!"));
}

// The index moves on only after the rows are built, because buildRows and the next header both
// depend on the current block. With the last block done, m_index equals the block count and
// end(true) resets it.
void TVtk5xxStartChain::blockComplete(const QByteArray& data) {
  const quint8 block = m_blocks[m_index].Block;
  m_bytes += int(data.size());
  buildRows(block, data);
  if (m_form.Core().Closing()) return end(false);
  if (++m_index < m_blocks.size()) {
    if (!sendHeader(m_blocks[m_index].DelayMs)) fail(QString());
    return;
  }
  end(true);
}

void TVtk5xxStartChain::buildRows(quint8 block, const QByteArray& data) {
  TInfoLists& lists = m_form.Lists();
  const auto group = [this](const char* name) { return qobject_cast<TEditGroup*>(m_form.Control(QLatin1String(name))); };
  const auto name = [this](int number) { return Vtk5xxInfoNrName(*m_names, number); };
  if (block == 3) {
    const QList<int> codes = WarningCodesOfBitmap(data);
    QStringList labels;
    for (int code : codes) labels << Vtk5xxFCodeToError(*m_codes, code).replace(QLatin1Char('#'), QLatin1Char(' '));
    TEditGroup* total = group("EGrpWarnings");
    TEditGroup* oper = group("EGrpCustomWarnings");
    if (total) total->SetItems(labels);
    if (oper) oper->SetItems(labels);
    // Both groups got the same labels in the same order, so index i is the same warning in each.
    // The two lists differ in the base passed with the code.
    for (int i = 0; i < codes.size(); ++i) {
      TInfoListTables::AddWarningRow(lists.TotalStatList, TotalWarningBase, codes[i], total ? total->GetEdit(i) : nullptr);
      TInfoListTables::AddWarningRow(lists.OperatorStatList, OperatorWarningBase, codes[i],
                                     oper ? oper->GetEdit(i) : nullptr);
    }
    TInfoListTables::FinishList(lists.TotalStatList);
    TInfoListTables::FinishList(lists.OperatorStatList);
    return;
  }
  const TBlockTarget* t = TargetOf(block);
  if (!t) return;
  TEditGroup* g = group(t->Group);
  TViewListCCom& list = lists[t->List];
  // Blocks 12 to 14 hold counter pairs, blocks 9 to 11 plain numbers.
  if (block >= 12) {
    const QList<TVtk5xxCounterPair> pairs = Vtk5xxCounterPairs(data);
    QStringList labels;
    for (const TVtk5xxCounterPair& p : pairs) labels << name(p.Low).replace(QLatin1Char('#'), QLatin1Char(' '));
    if (g) g->SetItems(labels);
    for (int i = 0; i < pairs.size(); ++i) {
      QWidget* edit = g ? g->GetEdit(i) : nullptr;
      AddItem(list, pairs[i].Low, cvWord, edit, 5);
      list.SetLimits(kLimits, list.Count() - 1, 0, 65535);
      // A pair gives one row but up to two items on the same field: Low 100 with High 101 adds 100
      // as cvWord and 101 as cvLongHigh, while High 0 adds the first alone. Items and rows
      // therefore do not share an index, and the limits go to Count() - 1, the item just added.
      if (pairs[i].High == 0) continue;
      AddItem(list, pairs[i].High, cvLongHigh, edit, 5);
      list.SetLimits(kLimits, list.Count() - 1, 0, 65535);
    }
  } else {
    const QList<quint16> numbers = Vtk5xxBlockNumbers(data, block == 9);
    QStringList labels;
    for (quint16 n : numbers) labels << name(n).replace(QLatin1Char('#'), QLatin1Char(' '));
    if (g) g->SetItems(labels);
    for (int i = 0; i < numbers.size(); ++i) {
      AddItem(list, numbers[i], cvWord, g ? g->GetEdit(i) : nullptr, 5);
      list.SetLimits(kLimits, list.Count() - 1, 0, 65535);
    }
    if (block == 9) m_form.ShowControl(QLatin1String(t->Group), true);
  }
  // The statistics lists get their id lists with the warning rows.
  if (block != 12 && block != 13) TInfoListTables::FinishList(list);
}

void TVtk5xxStartChain::fail(const QString& text) {
  // Taken before end(), which sets m_index to -1 and would leave no role to withdraw.
  const int r = role();
  m_transfer.Stop();
  if (r >= 0 && !m_form.Core().Closing()) m_form.Core().Withdraw(r);
  // The rows read so far stay; the parameter rows are shown as they are.
  m_form.ShowControl(QStringLiteral("EGrpParas"), true);
  end(false);
  // The message comes after end(), when the chain no longer runs and the pages are enabled. An
  // empty text ends the chain silently, as when a telegram could not be queued.
  if (!text.isEmpty()) m_form.Message(text);
}

void TVtk5xxStartChain::end(bool ok) {
  m_index = -1;
  m_header = false;
  // While the window closes, the controls are left alone and Finished is not emitted.
  if (m_form.Core().Closing()) return;
  m_form.SetButtonsForAccessLevel(OnlineButtons);
  // The HW values give the caption and the identity; the pages are free at once.
  if (ok) m_form.Core().StartListRead(infojob::HW, HWReadDelayMs, false);
  m_form.EnableControl(m_form.Family().PageControl, true);
  if (ok)
    if (QTabWidget* pages = m_form.Pages()) pages->setCurrentIndex(0);
  emit Finished(ok);
}
