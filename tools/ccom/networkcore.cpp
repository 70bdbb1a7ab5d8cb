/*
 * Reads and writes a device's network name and its IP, subnet and gateway addresses as a chain of
 * telegrams. A press sets m_task and starts a job on m_block or m_info; the answer arrives in
 * onBlock, onInfo or onConfirm, which use m_task to choose the next step or end the job. The full
 * write runs from the mode step through the name, a settle wait, the addresses, a second wait, the
 * checksum and the check cell to the copy. m_task therefore has to be set before the telegram it
 * belongs to is started, and JobEnded puts it back to Idle.
 */
#include "tools/ccom/networkcore.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

#include "core/prompt.h"

namespace {

// A block write is answered by a data telegram (the count taken).
constexpr qint32 NetBlockWriteReplyKind = 4;

// High byte first: 0x10 0x6E gives 0x106E, which is 4206. The quint8 casts keep a char of 0x80 or
// more from being sign-extended into the upper bits. The caller must make sure that i + 1 still
// lies inside t.
quint16 NetWordAt(const QByteArray& t, int i) { return quint16(quint8(t[i]) << 8 | quint8(t[i + 1])); }

}  // namespace

std::optional<std::array<quint16, 2>> NetPackAddress(const QString& text) {
  // Three digits at most keep toInt far from overflow; 256 to 999 still match and are caught by
  // the range check below. The pattern is anchored, so a fifth octet or trailing text gives
  // nullopt.
  static const QRegularExpression re(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
  const QRegularExpressionMatch m = re.match(text.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  std::array<int, 4> o{};
  for (int i = 0; i < 4; ++i) {
    // Capture 0 is the whole match, so octet i is capture i + 1. Leading zeros stay decimal: "010"
    // is 10.
    o[size_t(i)] = m.captured(i + 1).toInt();
    if (o[size_t(i)] > 255) return std::nullopt;
  }
  return std::array<quint16, 2>{quint16(o[0] + 256 * o[1]), quint16(o[2] + 256 * o[3])};
}

QString NetUnpackAddress(quint16 low, quint16 high) {
  // Inverse of NetPackAddress: 43200 is 0xA8C0, whose low byte is 192 and whose high byte is 168.
  return QStringLiteral("%1.%2.%3.%4").arg(low & 0xFF).arg(low >> 8).arg(high & 0xFF).arg(high >> 8);
}

TNetworkCore::TNetworkCore(QObject* requester, IAccessRequests* access, QObject* parent)
    : TCComToolCore(requester, access, QStringLiteral("frmNetwork."), parent) {
  m_block = new TCComJob(requester, this);
  m_info = new TCComJob(requester, this);
  connect(m_block, &TCComJob::Finished, this, &TNetworkCore::onBlock);
  connect(m_info, &TCComJob::Finished, this, &TNetworkCore::onInfo);
  connect(Confirm(), &TCComBlockConfirm::Finished, this, &TNetworkCore::onConfirm);
  // An ended job leaves neither a task nor a settle wait behind, so a late timer cannot carry it
  // on.
  connect(this, &TCComToolCore::JobEnded, this, [this] {
    m_task = Idle;
    m_copyRunning = false;
    m_settle.stop();
    // K10.0 that waited for K9.0.
    if (m_k10Pending && !closed()) {
      // Cleared before K10Click, because that job ends in JobEnded too; left set, the flag would
      // start K10.0 over and over.
      m_k10Pending = false;
      K10Click();
    }
  });
  m_autoTimer.setSingleShot(true);
  m_settle.setSingleShot(true);
  connect(&m_autoTimer, &QTimer::timeout, this, [this] {
    // K9.0 still under way: K10.0 follows it instead of being skipped.
    if (m_task == K9Info) m_k10Pending = true;
    else K10Click();
  });
  // One timer serves both waits of a write: after the name it leads to the address write, after
  // the addresses to the confirmation. The task check drops a timeout that no longer belongs to a
  // waiting job.
  connect(&m_settle, &QTimer::timeout, this, [this] {
    if (closed() || m_task != WriteSettle) return;
    if (m_confirmAfterSettle) startConfirm();
    else K6WriteClick();
  });
}

TNetworkCore::~TNetworkCore() {
  // Close runs here, while the object is still a TNetworkCore, so a virtual call it makes reaches
  // this class's stopWork.
  m_autoTimer.stop();
  Close();
}

// ---- job frame --------------------------------------------------------------------------------------

void TNetworkCore::begin(TTask task) {
  m_task = task;
  beginJob();
}

void TNetworkCore::stopWork() {
  m_settle.stop();
  m_block->Cancel();
  m_info->Cancel();
  m_transfer.Stop();
  // The automatic K10.0 belongs to the window's opening, not to a job, so stopping a job leaves
  // its timer running; closing stops it.
  if (closed()) m_autoTimer.stop();
}

void TNetworkCore::accessAnswered(bool granted) {
  // Access is asked for here only by the block transfers, so a grant in another task has nothing
  // to repeat and ends as a refusal.
  if (!granted || (m_task != ReadName && m_task != WriteName)) return failJob(accessRefusedText());
  // The grant starts the refused block read or write again from its start.
  const bool write = m_task == WriteName;
  // The repeat uses m_blockNr and m_nameBytes as the press left them; only the layout is worked
  // out again, from the K9 or K10 rows.
  const std::optional<TCComBlockLayout> l =
      write ? CComToolBlockLayout(K10Size, K10TelSize) : CComToolBlockLayout(K9Size, K9TelSize);
  if (!l) return failJob(text("NoBlockInfo", "Size oder Tel-Size des Blocks fehlt!"));
  if (!write) NameHint.clear();
  startBlock(write ? m_transfer.StartWrite(m_blockNr, *l, m_nameBytes) : m_transfer.StartRead(m_blockNr, *l),
             write ? NetBlockWriteDelayMs : NetInfoDelayMs);
}

// ---- input ------------------------------------------------------------------------------------------

std::optional<quint16> TNetworkCore::blockNumber() {
  const std::optional<quint16> b = CComToolBlockNumber(Id);
  // m_blockNr changes only when Id is valid, and the later steps of a job use it instead of
  // reading Id again.
  if (b) m_blockNr = *b;
  return b;
}

// Address i fills slots 2i and 2i + 1, which belong to info numbers 4206 + 2i and 4207 + 2i. It
// stops at the first bad address, so the slots of the earlier ones are already overwritten by
// then.
QString TNetworkCore::checkAddresses(std::array<quint16, NetInfoNrs>* values) {
  const std::array<std::pair<const QString*, const char*>, 3> edits{{
      {&IpAdr, "IP-Adr:"}, {&SubNetAdr, "Subnet-Adr:"}, {&GatewayAdr, "Gateway-Adr:"}}};
  for (size_t i = 0; i < edits.size(); ++i) {
    const auto packed = NetPackAddress(*edits[i].first);
    if (!packed) {
      const char* key = i == 0 ? "LblIPAdr" : i == 1 ? "LblSubNetAdr" : "LblGatewayAdr";
      return text(key, edits[i].second) + CComToolOutOfLimits();
    }
    (*values)[2 * i] = (*packed)[0];
    (*values)[2 * i + 1] = (*packed)[1];
  }
  return QString();
}

bool TNetworkCore::checkName(const TCComBlockLayout& l, QByteArray* bytes) {
  for (const QChar c : Name) {
    // A character above 0xFF has no Latin-1 byte, and a zero would end the name early when the
    // block is read back. With both excluded, one character is one byte and the size check below
    // counts characters.
    if (c.unicode() > 0xFF || c.unicode() == 0) {
      ShowWarning(text("NameChars", "Der Netzwerkname enthält Zeichen außerhalb des 8-Bit-Zeichensatzes!"));
      return false;
    }
  }
  *bytes = Name.toLatin1();
  // A name of exactly Size bytes is accepted. It leaves no room for a closing zero, which is why
  // blockStep adds one when a block has none.
  if (bytes->size() > l.Size) {
    ShowWarning(text("NameTooLong", "Der Netzwerkname ist länger als der Block!"));
    return false;
  }
  return true;
}

// ---- block infos ------------------------------------------------------------------------------------

void TNetworkCore::Created() {
  K9Click();
  m_autoTimer.start(NetAutoK10DelayMs);
}

void TNetworkCore::K9Click() {
  if (Busy() || closed() || !blockNumber()) return;
  K9Size.clear();
  K9TelSize.clear();
  K9Level.clear();
  begin(K9Info);
  // A telegram that was not queued brings no reply to onBlock, so the job has to be ended here.
  if (m_block->Start(CComBlockInfoRead(m_blockNr), ReplyKindAck, NetInfoDelayMs) != TCComStart::Queued) endJob(false);
}

void TNetworkCore::K10Click() {
  if (Busy() || closed() || !blockNumber()) return;
  K10Size.clear();
  K10TelSize.clear();
  K10Level.clear();
  K10Mode.clear();
  begin(K10Info);
  if (m_block->Start(CComBlockInfoWrite(m_blockNr), ReplyKindAck, NetInfoDelayMs) != TCComStart::Queued) endJob(false);
}

// ---- block read and write ---------------------------------------------------------------------------

bool TNetworkCore::startBlock(const TCComBlockStep& step, int firstDelayMs) {
  if (!step.Send) {
    blockStep(step);
    return false;
  }
    const qint32 kind = m_transfer.Writing() ? NetBlockWriteReplyKind : ReplyKindAck;
  if (m_block->Start(step.Telegram, kind, firstDelayMs) != TCComStart::Queued) {
    failComm();
    return false;
  }
  return true;
}

// Carries a transfer on by one step: the next chunk is sent, or the end of the transfer decides
// how the job goes on.
void TNetworkCore::blockStep(const TCComBlockStep& step) {
  if (step.Send) {
    startBlock(step, step.DelayMs);
    return;
  }
  switch (step.End) {
    case TCComBlockEnd::Done:
      break;
    case TCComBlockEnd::Refused:
      askAccess();
      return;
    case TCComBlockEnd::NoProgress:
      failJob(text("NoProgress", "Die Blockübertragung kommt nicht voran!"));
      return;
    case TCComBlockEnd::BadLayout:
      failJob(text("NoBlockInfo", "Size oder Tel-Size des Blocks fehlt!"));
      return;
    case TCComBlockEnd::BadReply:
    // No telegram to send and no end reached either: nothing would ever move the job on, so it
    // fails like a bad reply.
    case TCComBlockEnd::None:
      failJob(CComToolTransferError());
      return;
  }
  if (m_task == ReadName) {
    QByteArray block = m_transfer.Collected();
    // With a zero guaranteed, indexOf below cannot return -1. The name is what stands before the
    // first zero: "ABC" followed by five zeros is read as "ABC".
    if (!block.contains('\0')) block.append('\0');
    NameHint = QString::fromLatin1(block);
    Name = QString::fromLatin1(block.left(block.indexOf('\0')));
    emit Changed();
    if (AutoK5K6) {
      // The same job moves on from m_block to m_info without ending in between, so it stays busy
      // until the last address pair is in.
      m_task = ReadAddresses;
      readNext(NetFirstInfoNr);
    } else {
      endJob(true);
    }
    return;
  }
  // The name is written.
  if (AutoK5K6) settle(false);
  else endJob(true);
}

void TNetworkCore::ReadClick() {
  if (Busy() || closed()) return;
  if (!blockNumber()) return;
  const std::optional<TCComBlockLayout> l = CComToolBlockLayout(K9Size, K9TelSize);
  // Cleared before the layout is tested, so that a read that cannot start does not leave old
  // values looking like the device's.
  Name.clear();
  IpAdr.clear();
  SubNetAdr.clear();
  GatewayAdr.clear();
  if (!l) {
    emit Changed();
    ShowWarning(text("NoBlockInfo", "Size oder Tel-Size des Blocks fehlt!"));
    return;
  }
  begin(ReadName);
  startBlock(m_transfer.StartRead(m_blockNr, *l), NetInfoDelayMs);
}

void TNetworkCore::WriteClick() {
  if (Busy() || closed()) return;
  if (!blockNumber()) return;
  const std::optional<TCComBlockLayout> l = CComToolBlockLayout(K10Size, K10TelSize);
  if (!l) {
    ShowWarning(text("NoBlockInfo", "Size oder Tel-Size des Blocks fehlt!"));
    return;
  }
  if (!checkName(*l, &m_nameBytes)) return;
  // The addresses are written only after the name, so they are checked now, before the mode step;
  // a typing error then stops the write while the device is still untouched.
  if (AutoK5K6) {
    const QString bad = checkAddresses(&m_values);
    if (!bad.isEmpty()) return ShowWarning(bad);
  }
  begin(WriteMode);
  startMode();
}

void TNetworkCore::modeReady() {
  if (m_task != WriteMode) return;
  m_task = WriteName;
  Mode()->SendOnAgain();  // once more with the first chunk, as the device's tools always did
  // The layout can be dereferenced: WriteClick has checked it, and K10Click, which clears these
  // rows, does nothing while the job is busy.
  startBlock(m_transfer.StartWrite(m_blockNr, *CComToolBlockLayout(K10Size, K10TelSize), m_nameBytes),
             NetBlockWriteDelayMs);
}

void TNetworkCore::BlockWriteClick() {
  if (Busy() || closed() || !blockNumber()) return;
  const std::optional<TCComBlockLayout> l = CComToolBlockLayout(K10Size, K10TelSize);
  if (!l) {
    ShowWarning(text("NoBlockInfo", "Size oder Tel-Size des Blocks fehlt!"));
    return;
  }
  if (!checkName(*l, &m_nameBytes)) return;
  // Goes straight to the name, without the mode step that WriteClick begins with.
  begin(WriteName);
  startBlock(m_transfer.StartWrite(m_blockNr, *l, m_nameBytes), NetBlockWriteDelayMs);
}

void TNetworkCore::onBlock(TCComOutcome outcome, const QByteArray&, const QByteArray& reply) {
  if (closed()) return;
  switch (m_task) {
    case K9Info:
    case K10Info: {
      // A failed info leaves its rows blank; a read or write then says what is missing.
      if (CComOutcomeFailed(outcome)) return endJob(false);
      const TCComParsed<TCComBlockLayout> p = m_task == K9Info ? ParseK9InfoReply(reply) : ParseK10InfoReply(reply);
      if (!p.Ok()) return endJob(false);
      if (m_task == K9Info) {
        K9Size = QString::number(p.Value.Size);
        K9TelSize = QString::number(p.Value.TelSize);
        K9Level = QString::number(p.Value.Level);
      } else {
        K10Size = QString::number(p.Value.Size);
        K10TelSize = QString::number(p.Value.TelSize);
        K10Level = QString::number(p.Value.Level);
        K10Mode = QString::number(p.Value.ProgMode);
      }
      return endJob(true);
    }
    case ReadName:
    case WriteName:
      break;
    default:
      return;
  }
  if (outcome == TCComOutcome::Refused || outcome == TCComOutcome::AccessDenied) {
    // The half-done transfer is dropped, because accessAnswered starts it again from the first
    // chunk.
    m_transfer.Stop();
    askAccess();
    return;
  }
  if (CComOutcomeFailed(outcome)) return failComm();
  blockStep(m_transfer.Take(reply));
}

// ---- addresses --------------------------------------------------------------------------------------

bool TNetworkCore::startInfo(const QByteArray& telegram, qint32 replyKind, int delayMs) {
  return startOn(*m_info, telegram, replyKind, delayMs);
}

// Reads two numbers per telegram. onInfo asks for the next pair, so a full read takes 4206/4207,
// 4208/4209 and 4210/4211 in turn.
void TNetworkCore::readNext(quint16 from) {
  const quint16 numbers[] = {from, quint16(from + 1)};
  startInfo(CComRead(numbers), ReplyKindAck, NetReadDelayMs);
}

void TNetworkCore::K5ReadClick() {
  if (Busy() || closed()) return;
  IpAdr.clear();
  SubNetAdr.clear();
  GatewayAdr.clear();
  begin(ReadAddresses);
  readNext(NetFirstInfoNr);
}

void TNetworkCore::K6WriteClick() {
  if (closed()) return;
  // In WriteSettle the write job is already running: Busy() must not stop this call, begin() must
  // not run a second time, and a bad address has to end the job instead of only showing a warning.
  const bool fromWrite = m_task == WriteSettle;
  if (Busy() && !fromWrite) return;
  if (const QString bad = checkAddresses(&m_values); !bad.isEmpty()) {
    if (fromWrite) failJob(bad);
    else ShowWarning(bad);
    return;
  }
  if (!fromWrite) {
    begin(WriteAddresses);
  }
  m_task = WriteAddresses;
  m_toWrite.clear();
  for (int i = 0; i < NetInfoNrs; ++i)
    if (!m_haveRead || m_values[size_t(i)] != m_lastRead[size_t(i)]) m_toWrite.append(quint16(NetFirstInfoNr + i));
  // Nothing changed since the last read: all six are written.
  if (m_toWrite.isEmpty())
    for (int i = 0; i < NetInfoNrs; ++i) m_toWrite.append(quint16(NetFirstInfoNr + i));
  writeNext(NetReadDelayMs);
}

// Takes up to two numbers off m_toWrite. They need not be neighbours: with 4206 and 4210 changed,
// one telegram carries both.
void TNetworkCore::writeNext(int delayMs) {
  QList<TCComInfoValue> values;
  while (!m_toWrite.isEmpty() && values.size() < 2) {
    const quint16 nr = m_toWrite.takeFirst();
    values.append({nr, m_values[size_t(nr - NetFirstInfoNr)]});
  }
  startInfo(CComWrite(values), ReplyKindAck, delayMs);
}

void TNetworkCore::settle(bool confirm) {
  m_task = WriteSettle;
  m_confirmAfterSettle = confirm;
  m_settle.start(SettleMs);
}

void TNetworkCore::onInfo(TCComOutcome outcome, const QByteArray& request, const QByteArray& reply) {
  if (closed()) return;
  if (m_task == ProgModeOnly) return endJob(!CComOutcomeFailed(outcome));
  if (m_task != ReadAddresses && m_task != WriteAddresses && m_task != WriteCell) return;
  if (CComOutcomeFailed(outcome)) return failReply(outcome);
  if (m_task == ReadAddresses) {
    const TCComParsed<QList<quint16>> p = ParseReadReply(reply, 2);
    if (!p.Ok() || request.size() < 4) return failJob(CComToolTransferError());
    // The reply is matched to its numbers through the request, where the first number stands in
    // bytes 2 and 3.
    const quint16 from = NetWordAt(request, 2);
    const int at = from - NetFirstInfoNr;
    // Both values of the pair must have a slot, so the highest start that passes is slot 4, number
    // 4210.
    if (at < 0 || at + 1 >= NetInfoNrs) return failJob(CComToolTransferError());
    for (int k = 0; k < 2; ++k) {
      m_lastRead[size_t(at + k)] = p.Value[k];
      InfoValues[size_t(at + k)] = QString::number(p.Value[k]);
    }
    emit Changed();
    if (at + 2 < NetInfoNrs) return readNext(quint16(from + 2));
    m_haveRead = true;
    IpAdr = NetUnpackAddress(m_lastRead[0], m_lastRead[1]);
    SubNetAdr = NetUnpackAddress(m_lastRead[2], m_lastRead[3]);
    GatewayAdr = NetUnpackAddress(m_lastRead[4], m_lastRead[5]);
    return endJob(true);
  }
  if (m_task == WriteCell) {
    startCopy();
    return;
  }
  // A K6 write is through: its values are the device's now.
  const int n = quint8(request[1]) & 0x0F;
  for (int k = 0; k < n && request.size() >= 6 + 4 * k; ++k) {
    const int at = NetWordAt(request, 2 + 4 * k) - NetFirstInfoNr;
    if (at >= 0 && at < NetInfoNrs) {
      m_lastRead[size_t(at)] = NetWordAt(request, 4 + 4 * k);
      InfoValues[size_t(at)] = QString::number(m_lastRead[size_t(at)]);
    }
  }
  m_haveRead = true;
  emit Changed();
  if (!m_toWrite.isEmpty()) return writeNext(NetWriteNextDelayMs);
  settle(true);
}

// ---- confirmation -----------------------------------------------------------------------------------

void TNetworkCore::startConfirm() {
  m_task = Confirming;
  m_copyRunning = false;
    Confirm()->Start(CComBlockChecksum, NetConfirmBlock, CComConfirmPollMs);
}

// Second round on the same Confirm() object; m_copyRunning is what lets onConfirm tell its result
// from the checksum's.
void TNetworkCore::startCopy() {
  m_task = Confirming;
  m_copyRunning = true;
    Confirm()->Start(CComBlockCopy, NetConfirmBlock, CComConfirmCopyPollMs);
}

void TNetworkCore::onConfirm(const TCComConfirmResult& r) {
  if (closed() || m_task != Confirming) return;
  switch (r.End) {
    case TCComConfirmResult::Done:
      // The checksum's result goes into the check cell first; onInfo starts the copy once that
      // write is answered. Only the copy's own Done finishes the job.
      if (!m_copyRunning) {
        m_task = WriteCell;
        const TCComInfoValue cell[] = {{NetCellInfoNr, r.Value}};
        startInfo(CComWrite(cell), ReplyKindAck, NetCellDelayMs);
        return;
      }
      finishJob();
      return;
    case TCComConfirmResult::Short:
      failJob(m_copyRunning ? CComToolTransferError()
                         : QStringLiteral("Invalid Slaveanswer on Request 06 84 80 04 xx xx"));
      return;
    case TCComConfirmResult::Refused:
    case TCComConfirmResult::OtherStatus:
      failJob(CComToolTransferError());
      return;
    case TCComConfirmResult::Deadline:
    case TCComConfirmResult::Malformed:
    case TCComConfirmResult::CommFailed:
      failComm();
      return;
  }
}

// ---- hidden buttons ---------------------------------------------------------------------------------

void TNetworkCore::ProgModeClick(bool on) {
  if (Busy() || closed()) return;
  // ProgModeOnly makes onInfo end the job on the reply, whether good or bad, with no further step.
  begin(ProgModeOnly);
  startInfo(CComProgMode(on), ReplyKindAck, NetInfoDelayMs);
}
