/*
 * Turns the typed block ID, Tel-Size and index into requests, and the replies into text rows and a
 * decoded record. A press checks its input, notes the block in m_block and hands one telegram to
 * start; onJob later tells an info reply from a record reply by the service in the request and
 * ends the job either way. An info read has to come before a record read, because it supplies the
 * Tel-Size that ReadClick asks with and the row count that limits the raw values.
 */
#include "tools/ccom/k9testcore.h"

#include "bus/ccomblocks.h"
#include "bus/chipcomservices.h"
#include "core/prompt.h"

namespace {

// The casts to quint8 keep a byte of 0x80 or more from being sign-extended over the higher bytes.
// The bytes 10 27 00 00 give 10000. The caller must make sure that i + 3 still lies inside d.
quint32 Le32(const QByteArray& d, int i) {
  return quint32(quint8(d[i])) | quint32(quint8(d[i + 1])) << 8 | quint32(quint8(d[i + 2])) << 16 |
         quint32(quint8(d[i + 3])) << 24;
}
quint16 Le16(const QByteArray& d, int i) { return quint16(quint8(d[i]) | quint8(d[i + 1]) << 8); }

}  // namespace

// The size is settled before any byte is read. The last eight bytes have the same layout in both
// forms, so only their start moves: the fault code is at 16 in the long form (12 + 4) and at 4 in
// the short one.
std::optional<TK9Record> K9DecodeRecord(const QByteArray& data) {
  TK9Record r;
  int at = 0;
  if (data.size() == K9TestLongRecord) {
    r.HasWords = true;
    r.Hardware = Le32(data, 0);
    r.Diag1 = Le32(data, 4);
    r.Diag2 = Le32(data, 8);
    at = 12;
  } else if (data.size() != K9TestShortRecord) {
    return std::nullopt;
  }
  r.Hours = qint32(Le32(data, at));
  r.FaultCode = Le16(data, at + 4);
  r.ShortCode = quint8(data[at + 6]);
  r.Step = quint8(data[at + 7]);
  return r;
}

QStringList K9BitCaptions() {
  QStringList captions;
  for (int i = 0; i < 32; ++i) captions << QStringLiteral("%1.%2").arg(i / 8).arg(i % 8);
  return captions;
}

TK9TestCore::TK9TestCore(QObject* requester, IAccessRequests* access, QObject* parent)
    : TCComToolCore(requester, access, QStringLiteral("frmK9Test."), parent) {
  m_job = new TCComJob(requester, this);
  connect(m_job, &TCComJob::Finished, this, &TK9TestCore::onJob);
}

TK9TestCore::~TK9TestCore() = default;

void TK9TestCore::Created() { K9Click(); }

void TK9TestCore::K9Click() {
  if (Busy() || closed()) return;
  const std::optional<int> b = CComToolWholeNumber(Id, 0, 0xFFFF);
  if (!b) return CComToolWarnOutOfLimits(QStringLiteral("ID"));
  K9Size.clear();
  K9TelSize.clear();
  K9Level.clear();
  m_block = quint16(*b);
  start(CComBlockInfoRead(m_block));
}

void TK9TestCore::ReadClick() {
  if (Busy() || closed()) return;
  const std::optional<int> b = CComToolWholeNumber(Id, 0, 0xFFFF);
  if (!b) return CComToolWarnOutOfLimits(QStringLiteral("ID"));
  const std::optional<int> t = CComToolWholeNumber(K9TelSize, 1, 0xFF);
  if (!t) return CComToolWarnOutOfLimits(QStringLiteral("Tel-Size"));
  // The offset must fit its two bytes: a larger index would read another record.
  const std::optional<int> i = CComToolWholeNumber(Index, 0, 0xFFFF / *t);
  if (!i) return CComToolWarnOutOfLimits(QStringLiteral("Index"));
  // The old record goes only after all three inputs have passed, so a refused press leaves it on
  // view.
  Record.reset();
  RawValues.clear();
  m_block = quint16(*b);
  // With Tel-Size 20 the highest index let through is 3276, giving offset 65520, which still fits
  // quint16.
  start(CComBlockRead(m_block, quint16(*t * *i), quint8(*t)));
}

void TK9TestCore::start(const QByteArray& telegram) {
  beginJob();
  // Without a protocol nothing goes out; the flag is cleared at once.
  if (m_job->Start(telegram, ReplyKindAck, K9TestDelayMs) != TCComStart::Queued) endJob(false);
}

void TK9TestCore::stopWork() { m_job->Cancel(); }

void TK9TestCore::onJob(TCComOutcome outcome, const QByteArray& request, const QByteArray& reply) {
  if (closed()) return;
  switch (outcome) {
    case TCComOutcome::Reply:
    case TCComOutcome::Ack:
      break;
    case TCComOutcome::Refused:
    case TCComOutcome::AccessDenied:
      // The job ends before access is asked for, so the window is not busy while the question is
      // open. The request is not kept for a repeat.
      endJob(false);
      return askAccess();
    default:
      return failComm();
  }
  const bool info = CComService(request) == K9_0_BLOCK_INFO;
  if (info) {
    const TCComParsed<TCComBlockLayout> p = ParseK9InfoReply(reply);
    if (p.Ok()) {
      K9Size = QString::number(p.Value.Size);
      K9TelSize = QString::number(p.Value.TelSize);
      K9Level = QString::number(p.Value.Level);
      RawRowCount = p.Value.TelSize;
      RawValues.clear();
      const bool history = m_block == K9TestHistoryBlock;
      ShowWords = history && p.Value.TelSize == K9TestLongRecord;
      // The short form's rows are shown too: filled and hidden would tell the user nothing.
      ShowRecord = history && (p.Value.TelSize == K9TestLongRecord || p.Value.TelSize == K9TestShortRecord);
    }
    return endJob(p.Ok());
  }
  const TCComReply r = ParseCComReply(reply);
  if (r.Kind != TCComReply::Telegram) return endJob(false);
  for (int i = 0; i < r.Data.size() && i < RawRowCount; ++i) RawValues << QString::number(quint8(r.Data[i]));
  if (m_block == K9TestHistoryBlock) {
    // The form follows what was asked for; an answer of another size is shown raw only.
    const int asked = request.size() > 6 ? quint8(request[6]) : -1;
    // Byte 6 of the request is taken as the length asked for. A request too short to have it gives
    // -1, which no data size equals, so Record stays empty.
    if (r.Data.size() == asked) Record = K9DecodeRecord(r.Data);
  }
  endJob(true);
}
