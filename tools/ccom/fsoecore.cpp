/*
 * Reads, edits and writes the two configuration blocks of a device, one page each. Every page has
 * a task flag, two jobs and a block transfer of its own, and replies are matched against the flag,
 * so one that no longer fits is dropped. Infos and reads end page by page, while the writes share
 * the tool core's single job: WriteClick fixes the bytes, joinJob queues the page, and nextPage
 * takes each page through blocks, CRC cell and confirmation. Reads and writes need the sizes from
 * the info replies first.
 */
#include "tools/ccom/fsoecore.h"

#include "bus/chipcomcrc.h"
#include "bus/chipcomservices.h"
#include "core/prompt.h"
#include "core/viewlistccom.h"

namespace {

constexpr TFSoEPage BothPages[] = {TFSoEPage::Master, TFSoEPage::Slave};

size_t At(TFSoEPage p) { return size_t(p); }

// The rows of a page before anything was read: blank, the slave entry 0.
TFSoEControls BlankControls(TFSoEPage p) {
  TFSoEControls c;
  // As many empty rows as the page has labels, the CRC row included, so row numbers mean the same
  // before and after a read.
  for (int i = 0; i < FSoERowLabels(p).size(); ++i) c.Rows << QString();
  if (p == TFSoEPage::Master) c.Index = QStringLiteral("0");
  return c;
}

}  // namespace

TFSoECore::TFSoECore(QObject* requester, IAccessRequests* access, QObject* parent)
    : TCComToolCore(requester, access, QStringLiteral("frmFSoE."), parent) {
  Mode()->Table = CComFSoEModeTable;
  Mode()->AskAfterOn = true;
  for (const TFSoEPage p : BothPages) {
    const size_t i = At(p);
    Pages[i].Id = QString::number(FSoEBlockNumber(p));
    Pages[i].Controls = BlankControls(p);
    m_blockNr[i] = FSoEBlockNumber(p);
    m_block[i] = new TCComJob(requester, this);
    m_cell[i] = new TCComJob(requester, this);
    // The page is bound into each connection, which is how the shared handlers know whose job has
    // finished.
    connect(m_block[i], &TCComJob::Finished, this,
            [this, p](TCComOutcome o, const QByteArray&, const QByteArray& reply) { onBlock(p, o, reply); });
    connect(m_cell[i], &TCComJob::Finished, this,
            [this, p](TCComOutcome o, const QByteArray&, const QByteArray&) { onCell(p, o); });
    // The CRC cell: one number of 16 bits, shown with five digits.
    m_lists[i] = std::make_unique<TViewListCCom>();
    m_lists[i]->Add(TViewItemCComArgs{.InfoNr = FSoECrcInfoNr(p), .ValueKind = cvWord, .Precision = 5});
    m_lists[i]->BuildIdList();
    m_lists[i]->IdsPerRead = 2;
    m_lists[i]->IdsPerWrite = 2;
  }
  connect(Confirm(), &TCComBlockConfirm::Finished, this, &TFSoECore::onConfirm);
  // Clears up after the write job, however it ended. Pages pressed while programming mode was
  // going off keep their Writing flag and start the next job after a success; after a failure or
  // on closing they are dropped and go idle.
  connect(this, &TCComToolCore::JobEnded, this, [this](bool ok) {
    const QList<TFSoEPage> next = ok && !closed() ? m_nextJob : QList<TFSoEPage>();
    for (const TFSoEPage p : BothPages)
      if (m_task[At(p)] == Writing && !next.contains(p)) m_task[At(p)] = Idle;
    // The old job's state must be gone before joinJob runs below: its first call may start a new
    // job, and a second one then queues into it.
    m_queue.clear();
    m_nextJob.clear();
    m_current.reset();
    m_inMode = false;
    m_closing = false;
    // Only the write job's wait is given up; a page's read that waits for access goes on waiting.
    if (m_waiter == WriteJob) m_waiter = NoWaiter;
    emit Changed();
    for (const TFSoEPage p : next) joinJob(p);
  });
  m_autoTimer.setSingleShot(true);
  connect(&m_autoTimer, &QTimer::timeout, this, [this] {
    for (const TFSoEPage p : BothPages) {
      // K9.0 still under way: K10.0 follows it instead of being skipped.
      if (m_task[At(p)] == K9Info) m_k10Pending[At(p)] = true;
      else K10Click(p);
    }
  });
}

TFSoECore::~TFSoECore() {
  // Closing is done here because a virtual call reaches this class's stopWork only until its own
  // destructor has run.
  m_autoTimer.stop();
  Close();
}

QString TFSoECore::commFailureText() const { return CComToolTransferError(); }

// ---- input ------------------------------------------------------------------------------------------

std::optional<quint16> TFSoECore::blockNumber(TFSoEPage p) {
  // An unusable ID leaves the last good number in place. Later steps, such as the restart after a
  // grant, use that stored number and not the control, which may have been edited by then.
  const std::optional<quint16> b = CComToolBlockNumber(Page(p).Id);
  if (b) m_blockNr[At(p)] = *b;
  return b;
}

std::optional<TCComBlockLayout> TFSoECore::layout(TFSoEPage p, bool write, bool warn) {
  // The sizes come from the info texts, K10 for a write and K9 for a read, so there is no layout
  // until the matching info was read. Callers pass warn as false once a transfer is under way and
  // end it themselves.
  const TPageFields& f = Page(p);
  const std::optional<TCComBlockLayout> l =
      CComToolBlockLayout(write ? f.K10Size : f.K9Size, write ? f.K10TelSize : f.K9TelSize, 0);
  if (!l) {
    if (warn) ShowWarning(text("NoBlockInfo", "Size oder Tel-Size des Blocks fehlt!"));
    return std::nullopt;
  }
  // The configuration has its size: a device that reports another is not read or written.
  if (l->Size != FSoEBlockSize(p)) {
    if (warn)
      ShowWarning(text("WrongSize", "Der Block meldet %1 Bytes, die Konfiguration hat %2!")
                      .arg(l->Size)
                      .arg(FSoEBlockSize(p)));
    return std::nullopt;
  }
  return l;
}

// ---- block infos ------------------------------------------------------------------------------------

void TFSoECore::Created() {
  // K9.0 and K10.0 of a page share its one block job, so the K10.0 requests have to come later, by
  // the timer.
  for (const TFSoEPage p : BothPages) K9Click(p);
  m_autoTimer.start(AutoK10DelayMs);
}

void TFSoECore::K9Click(TFSoEPage p) { startInfo(p, false); }
void TFSoECore::K10Click(TFSoEPage p) { startInfo(p, true); }

void TFSoECore::startInfo(TFSoEPage p, bool write) {
  // The block number is read last, so that a press on a busy page cannot change the number its
  // running transfer uses.
  if (closed() || PageBusy(p) || !blockNumber(p)) return;
  TPageFields& f = Page(p);
  if (write) {
    for (QString* s : {&f.K10Size, &f.K10TelSize, &f.K10Level, &f.K10Mode}) s->clear();
  } else {
    for (QString* s : {&f.K9Size, &f.K9TelSize, &f.K9Level}) s->clear();
  }
  // onBlock tells a K9 from a K10 reply by this flag alone, so it is set before anything goes out.
  m_task[At(p)] = write ? K10Info : K9Info;
  emit Changed();
  const QByteArray t = write ? CComBlockInfoWrite(m_blockNr[At(p)]) : CComBlockInfoRead(m_blockNr[At(p)]);
  if (m_block[At(p)]->Start(t, ReplyKindAck, FSoEInfoDelayMs) != TCComStart::Queued) endPage(p);
}

// ---- block transfers --------------------------------------------------------------------------------

bool TFSoECore::send(TFSoEPage p, const TCComBlockStep& step) {
  // A step that cannot be queued is dealt with here, so callers may ignore the result. A write
  // takes the whole job down with it, other queued pages included; a read ends only its own page.
  if (m_block[At(p)]->Start(step.Telegram, ReplyKindAck, step.DelayMs) == TCComStart::Queued) return true;
  if (m_task[At(p)] == Writing) failComm();
  else endPage(p, CComToolTransferError());
  return false;
}

void TFSoECore::ReadClick(TFSoEPage p) {
  if (closed() || PageBusy(p)) return;
  const std::optional<quint16> nr = blockNumber(p);
  if (!nr) return;
  const std::optional<TCComBlockLayout> l = layout(p, false, true);
  if (!l) return;
  // Blank rows are no numbers to FSoERowValue, so after a read that broke off a write is refused
  // until the rows are filled again.
  Page(p).Controls = BlankControls(p);
  m_image.Zero(p);
  m_task[At(p)] = Reading;
  // Each press may ask for access once; the flag is set by the grant and stops a second request.
  m_readGranted[At(p)] = false;
  emit Changed();
  TCComBlockStep step = m_transfer[At(p)].StartRead(*nr, *l, FSoEBlockSize(p));
  // Only the first telegram gets this wait; the following steps keep the delay the transfer gives
  // them.
  step.DelayMs = FSoEInfoDelayMs;
  send(p, step);
}

void TFSoECore::onBlock(TFSoEPage p, TCComOutcome outcome, const QByteArray& reply) {
  if (closed()) return;
  const size_t i = At(p);
  const TTask task = m_task[i];
  if (task == K9Info || task == K10Info) {
    // A failed info leaves its rows blank; a read or write then says what is missing.
    m_task[i] = Idle;
    const TCComParsed<TCComBlockLayout> r = task == K9Info ? ParseK9InfoReply(reply) : ParseK10InfoReply(reply);
    TPageFields& f = Page(p);
    if (!CComOutcomeFailed(outcome) && r.Ok()) {
      (task == K9Info ? f.K9Size : f.K10Size) = QString::number(r.Value.Size);
      (task == K9Info ? f.K9TelSize : f.K10TelSize) = QString::number(r.Value.TelSize);
      (task == K9Info ? f.K9Level : f.K10Level) = QString::number(r.Value.Level);
      if (task == K10Info) f.K10Mode = QString::number(r.Value.ProgMode);
    }
    emit Changed();
    // This works because the flag went back to Idle above; otherwise K10Click would return at
    // once. K10.0 follows a failed K9.0 too.
    if (task == K9Info && m_k10Pending[i]) {
      m_k10Pending[i] = false;
      K10Click(p);
    }
    return;
  }
  // The flag alone is not enough here: a page still queued is Writing as well, so the page must
  // also be the current one and in its block step.
  const bool writing = task == Writing && m_current == p && m_step == Blocks;
  if (task != Reading && !writing) return;
  TCComBlockStep step;
  // A refusal is turned into a step end so that the switch below handles access in one place. It
  // is tested before the general failure, which would end the transfer without asking.
  if (outcome == TCComOutcome::Refused || outcome == TCComOutcome::AccessDenied) {
    step.End = TCComBlockEnd::Refused;
  } else if (CComOutcomeFailed(outcome)) {
    if (writing) return failComm();
    return endPage(p, CComToolTransferError());
  } else {
    step = m_transfer[i].Take(reply);
  }
  if (step.Send) {
    send(p, step);
    return;
  }
  switch (step.End) {
    case TCComBlockEnd::Done:
      if (writing) return writeCell(p);
      return readDone(p);
    case TCComBlockEnd::Refused:
      // The half-done transfer is dropped, since a grant begins anew with StartRead or StartWrite.
      m_transfer[i].Stop();
      // One access request at a time: a read refused while another job waits for access ends.
      if (!writing && (m_waiter != NoWaiter || Mode()->WaitingForAccess()))
        return endPage(p, CComToolTransferError());
      if (writing) {
        m_waiter = WriteJob;
        askAccess();
        return;
      }
      // A read refused again after its grant ends: the device refuses whatever the level.
      if (m_readGranted[i]) return endPage(p, CComToolTransferError());
      m_waiter = p == TFSoEPage::Master ? ReadMaster : ReadSlave;
      requestAccess();
      return;
    default:
      if (writing) return failJob(CComToolTransferError());
      return endPage(p, CComToolTransferError());
  }
}

void TFSoECore::readDone(TFSoEPage p) {
  // The bytes go into the image first and the rows are made from the image, so both agree.
  m_image.Put(p, 0, m_transfer[At(p)].Collected());
  Page(p).Controls = m_image.Show(p);
  // This is the CRC worked out over the bytes, not the block's own CRC field, which holds one
  // less.
  if (p == TFSoEPage::Slave) Page(p).CrcCell = QString::number(FSoEBlockCrc(p, m_image.Block(p)));
  endPage(p);
}

void TFSoECore::endPage(TFSoEPage p, const QString& message) {
  m_task[At(p)] = Idle;
  m_transfer[At(p)].Stop();
  // Gives up this page's wait only; the other page or the write job may still be waiting for its
  // answer.
  if (m_waiter == (p == TFSoEPage::Master ? ReadMaster : ReadSlave)) m_waiter = NoWaiter;
  emit Changed();
  // The message comes last, when the page is idle and redrawn already.
  if (!message.isEmpty()) ShowMessage(message);
}

void TFSoECore::accessAnswered(bool granted) {
  const TWaiter w = m_waiter;
  // Cleared before anything is restarted, because the new transfer can be refused again and then
  // sets it anew.
  m_waiter = NoWaiter;
  if (w == ReadMaster || w == ReadSlave) {
    const TFSoEPage p = w == ReadMaster ? TFSoEPage::Master : TFSoEPage::Slave;
    // The read may have ended while the question was open; a late answer then does nothing.
    if (m_task[At(p)] != Reading) return;
    if (!granted) return endPage(p, accessRefusedText());
    // The grant starts the refused read again from its start, once.
    m_readGranted[At(p)] = true;
    const std::optional<TCComBlockLayout> l = layout(p, false, false);
    if (!l) return endPage(p, CComToolTransferError());
    m_image.Zero(p);
    TCComBlockStep step = m_transfer[At(p)].StartRead(m_blockNr[At(p)], *l, FSoEBlockSize(p));
    step.DelayMs = FSoEInfoDelayMs;
    send(p, step);
    return;
  }
  // No block telegram was waiting, so the question came from the tool core's own steps, and the
  // answer goes back there.
  if (w != WriteJob || !m_current) return TCComToolCore::accessAnswered(granted);
  if (!granted) return failJob(accessRefusedText());
  // The grant writes the refused block again from its start.
  const TFSoEPage p = *m_current;
  const std::optional<TCComBlockLayout> l = layout(p, true, false);
  if (!l) return failJob(CComToolTransferError());
  // Sends the bytes fixed at the press, so rows edited while access was asked for do not get in.
  TCComBlockStep step = m_transfer[At(p)].StartWrite(m_blockNr[At(p)], *l, m_writeData[At(p)], FSoEBlockSize(p));
  step.DelayMs = FSoEInfoDelayMs;
  send(p, step);
}

// ---- paging, reset ----------------------------------------------------------------------------------

void TFSoECore::PageClick(int step) {
  // Paging stores the entry shown in the image, which a running read would overwrite at its end. A
  // running write does not block it, as it sends from its own copy.
  if (closed() || m_task[At(TFSoEPage::Master)] == Reading) return;
  QString bad;
  if (!m_image.Page(Page(TFSoEPage::Master).Controls, step, &bad)) {
    CComToolWarnOutOfLimits(bad);
    return;
  }
  emit Changed();
}

void TFSoECore::ResetClick(TFSoEPage p) {
  if (closed() || PageBusy(p)) return;
  m_image.Zero(p);
  Page(p).Controls = m_image.Show(p);
  if (p == TFSoEPage::Slave) Page(p).CrcCell = QString::number(FSoEBlockCrc(p, m_image.Block(p)));
  emit Changed();
  // With "no" the page stays reset on screen and in the image, and nothing is sent. With "yes"
  // WriteClick goes through all its checks again.
  if (AskYesNo(text("WriteNow", "Daten jetzt eintragen?"))) WriteClick(p);
}

// ---- the write job ----------------------------------------------------------------------------------

void TFSoECore::WriteClick(TFSoEPage p) {
  if (closed() || PageBusy(p)) return;
  if (!blockNumber(p) || !layout(p, true, true)) return;
  QString bad;
  bool badName = false;
  if (!m_image.FromControls(p, Page(p).Controls, &bad, &badName)) {
    if (badName)
      ShowWarning(bad + QStringLiteral(": ") +
                  text("NameChars", "Zeichen außerhalb des 8-Bit-Zeichensatzes!"));
    else
      CComToolWarnOutOfLimits(bad);
    return;
  }
  QByteArray block = m_image.Block(p);
  // This call also fills the CRC field in the block, so image and write copy are taken after it.
  // With a CRC of 1000 the block carries 999, while the info number gets 1000.
  m_crc[At(p)] = FSoEStoreCrc(p, block);
  m_image.Put(p, 0, block);
  // The page may wait in the queue while its rows or the image change; this copy is what goes out.
  m_writeData[At(p)] = block;
  Page(p).CrcCell = QString::number(m_crc[At(p)]);
  joinJob(p);
}

void TFSoECore::joinJob(TFSoEPage p) {
  m_task[At(p)] = Writing;
  emit Changed();
  if (!Busy()) {
    // The queue is filled before the mode step starts, because modeReady takes its first page from
    // it.
    m_queue = {p};
    m_current.reset();
    m_closing = false;
    m_inMode = true;
    beginJob();
    startMode();
    return;
  }
  // Programming mode is already going off, so the page can no longer be sent in this job; JobEnded
  // starts another one for it.
  if (m_closing) {
    m_nextJob.append(p);
    return;
  }
  // The master goes first while no page is being written yet.
  if (p == TFSoEPage::Master && !m_current) m_queue.prepend(p);
  else m_queue.append(p);
}

void TFSoECore::modeReady() {
  m_inMode = false;
  nextPage();
}

void TFSoECore::nextPage() {
  if (m_queue.isEmpty()) {
    m_current.reset();
    // Set before finishJob, so that a press during the switch-off goes to m_nextJob and not into a
    // queue that nobody empties any more.
    m_closing = true;
    finishJob();
    return;
  }
  const TFSoEPage p = m_queue.takeFirst();
  // Page and step are set before sending, as onBlock accepts write replies only when both match.
  m_current = p;
  m_step = Blocks;
  const std::optional<TCComBlockLayout> l = layout(p, true, false);
  if (!l) return failJob(CComToolTransferError());
  TCComBlockStep step = m_transfer[At(p)].StartWrite(m_blockNr[At(p)], *l, m_writeData[At(p)], FSoEBlockSize(p));
  step.DelayMs = FSoEInfoDelayMs;
  send(p, step);
}

void TFSoECore::writeCell(TFSoEPage p) {
  m_step = Cell;
  TViewListCCom& list = *m_lists[At(p)];
  // The CRC goes from number to raw bytes to the entry that is written. Items(0) and front() are
  // the same cell, since each list holds a single info number.
  list.SetValue(FSoECrcInfoNr(p), m_crc[At(p)]);
  list.Items(0)->ValueToRaw();
  TXChgListItem& cell = list.IdList->front();
  cell.WriteValue = list.Items(0)->RawValue;
  cell.Changed = true;
  QByteArray telegram = list.BuildWriteTelegram();
  ChipComAppendCrc(nullptr, telegram);
  startOn(*m_cell[At(p)], telegram, ReplyKindAck, FSoECellDelayMs);
}

void TFSoECore::CrcReadClick(TFSoEPage p) {
  if (closed() || PageBusy(p)) return;
  // Emptied before the read, so a failure leaves a blank cell and no old value.
  Page(p).CrcCell.clear();
  m_task[At(p)] = CrcReading;
  emit Changed();
  QByteArray telegram = m_lists[At(p)]->BuildReadTelegram(FSoECrcInfoNr(p));
  ChipComAppendCrc(nullptr, telegram);
  if (!m_cell[At(p)]->Prepare(telegram, ReplyKindAck) ||
      CComStartTransfer(*m_cell[At(p)], FSoECellDelayMs) != TCComStart::Queued)
    endPage(p, CComToolTransferError());
}

void TFSoECore::onCell(TFSoEPage p, TCComOutcome outcome) {
  if (closed()) return;
  const size_t i = At(p);
  if (m_task[i] == CrcReading) {
    // There are two ways to fail: the exchange itself, or a reply the list cannot store, which is
    // reported through ok.
    bool ok = !CComOutcomeFailed(outcome);
    if (ok) m_lists[i]->StoreReadReply(m_cell[i]->Buffer(), &ok);
    if (!ok) return endPage(p, CComToolTransferError());
    Page(p).CrcCell = QString::number(qint64(m_lists[i]->GetValue(FSoECrcInfoNr(p))));
    return endPage(p);
  }
  if (m_task[i] != Writing || m_current != p || m_step != Cell) return;
  if (CComOutcomeFailed(outcome)) return failJob(CComToolTransferError());
  m_lists[i]->StoreWrittenValues(m_cell[i]->Buffer());
  // The step moves on before Start, because a start that cannot be queued finishes at once and
  // onConfirm would ignore it in any other step.
  m_step = Confirming;
  Confirm()->Start(CComBlockCopy, FSoEConfirmBlock(p), FSoEConfirmPollMs);
}

void TFSoECore::onConfirm(const TCComConfirmResult& r) {
  if (closed() || !m_current || m_step != Confirming) return;
  if (!r.Ok()) return failJob(CComToolTransferError());
  // The confirmed page keeps its Writing flag until JobEnded, so it cannot be pressed again while
  // the other page is written or the mode goes off.
  nextPage();
}

void TFSoECore::stopWork() {
  for (const TFSoEPage p : BothPages) {
    const size_t i = At(p);
    // When only the write job stops, infos and reads of other pages run on; on closing, everything
    // is cancelled.
    if (m_task[i] != Writing && !closed()) continue;
    m_block[i]->Cancel();
    m_cell[i]->Cancel();
    m_transfer[i].Stop();
  }
  m_queue.clear();
  if (closed()) m_autoTimer.stop();
}
