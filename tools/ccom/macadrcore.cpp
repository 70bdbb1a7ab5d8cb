/*
 * Reads sixteen info values from a device and writes the changed ones back, as a chain of
 * telegrams steered by m_task. A press sets the task and starts the first step; modeReady, onRw
 * and onConfirm then look at the task to choose the next one. A write runs from the mode step
 * through the value pairs and the check value to the MAC-address service. m_lastRead links the two
 * jobs: it decides which items a write sends and which high bytes it keeps.
 */
#include "tools/ccom/macadrcore.h"

#include <cmath>

#include "core/prompt.h"

namespace {

// Numbers and values stand high byte first in a telegram: 13 F6 is 5110.
quint16 MacWordAt(const QByteArray& t, int i) { return quint16(quint8(t[i]) << 8 | quint8(t[i + 1])); }

int IndexOfNr(quint16 nr) {
  for (int i = 0; i < MacItemCount; ++i)
    if (MacAdrItems[size_t(i)].Nr == nr) return i;
  return -1;
}

}  // namespace

QString MacAdrText(const std::array<quint8, MacBytes>& bytes) {
  QString text;
  // The last byte gets its colon too, giving 18 characters. ParseMacAdrText accepts that form, so
  // a text that was read can be written back unedited.
  for (quint8 b : bytes) text += QStringLiteral("%1:").arg(b, 2, 16, QLatin1Char('0')).toUpper();
  return text;
}

std::optional<std::array<quint8, MacBytes>> ParseMacAdrText(const QString& whole) {
  const QString text = whole.trimmed();
  // Only 17 characters, or 18 with a trailing separator, go on. This keeps the group indexes below
  // inside the text, as the last group starts at 15.
  if (text.size() != 3 * MacBytes - 1 && text.size() != 3 * MacBytes) return std::nullopt;
  auto isHex = [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); };
  std::array<quint8, MacBytes> bytes{};
  for (int i = 0; i < MacBytes; ++i) {
    const QString group = text.mid(3 * i, 2);
    if (!isHex(group[0]) || !isHex(group[1])) return std::nullopt;
    bytes[size_t(i)] = quint8(group.toUInt(nullptr, 16));
    const int sep = 3 * i + 2;
    // Any character but a hex digit will do as a separator, so "00-1B-2C-3D-4E-5F" passes too.
    if (sep < text.size() && isHex(text[sep])) return std::nullopt;
  }
  return bytes;
}

TMacAdrCore::TMacAdrCore(QObject* requester, IAccessRequests* access, QObject* parent)
    : TCComToolCore(requester, access, QStringLiteral("frmMacAdr."), parent) {
  m_rw = new TCComJob(requester, this);
  connect(m_rw, &TCComJob::Finished, this, &TMacAdrCore::onRw);
  connect(Confirm(), &TCComBlockConfirm::Finished, this, &TMacAdrCore::onConfirm);
  // Resetting the task here covers every path that ends a job; a result that comes late finds Idle
  // and is dropped.
  connect(this, &TCComToolCore::JobEnded, this, [this] { m_task = Idle; });
}

// A virtual call made from here still reaches this class's stopWork, which it would no longer do
// from the base destructor.
TMacAdrCore::~TMacAdrCore() { Close(); }

void TMacAdrCore::begin(TTask task) {
  m_task = task;
  beginJob();
}

void TMacAdrCore::stopWork() {
  m_rw->Cancel();
  m_task = Idle;
}

void TMacAdrCore::modeReady() {
  if (m_task != WriteMode) return;
  // The task must change before the telegram goes out, since onRw judges the reply by it.
  m_task = Writing;
  writeNext(MacFirstWriteDelayMs);
}

bool TMacAdrCore::startRw(const QByteArray& telegram, int delayMs) { return startOn(*m_rw, telegram, ReplyKindAck, delayMs); }

// ---- read -------------------------------------------------------------------------------------------

void TMacAdrCore::ReadClick() {
  if (Busy() || closed()) return;
  MacText.clear();
  for (QString& r : MacRows) r.clear();
  for (QString& p : Paras) p.clear();
  begin(Reading);
  readAt(0);
}

// index must be even and at most 14, because the item after it is read as well. Starting at 0 and
// stepping by two keeps to that.
void TMacAdrCore::readAt(int index) {
  const quint16 numbers[] = {MacAdrItems[size_t(index)].Nr, MacAdrItems[size_t(index + 1)].Nr};
  startRw(CComRead(numbers), MacReadDelayMs);
}

// ---- write ------------------------------------------------------------------------------------------

bool TMacAdrCore::checkInput() {
  // m_values is filled while the checks run, so it is complete only when this returns true.
  const auto mac = ParseMacAdrText(MacText);
  if (!mac) {
    ShowWarning(text("BadMac", "Die MAC-Adresse muss aus sechs Gruppen zu zwei Hex-Ziffern bestehen!"));
    return false;
  }
  for (int i = 0; i < MacBytes; ++i) m_values[size_t(i)] = withHeld(i, (*mac)[size_t(i)]);
  for (int i = 0; i < MacParaCount; ++i) {
    const TMacAdrItem& item = MacAdrItems[size_t(MacBytes + i)];
    bool ok = false;
    const double v = Paras[size_t(i)].trimmed().toDouble(&ok);
    const double max = item.Word ? 65535 : 255;
    // The value is rounded before the comparison: 255.4 passes in a byte row as 255, while 255.5
    // becomes 256 and is refused. "nan" and "inf" parse as numbers, so they are sorted out before
    // llround, which has no valid result for them.
    if (!ok || !std::isfinite(v) || std::llround(v) < 0 || std::llround(v) > max) {
      ShowWarning(QString::fromLatin1(item.Label) + CComToolOutOfLimits());
      return false;
    }
    const int at = MacBytes + i;
    m_values[size_t(at)] = item.Word ? quint16(std::llround(v)) : withHeld(at, quint8(std::llround(v)));
  }
  return true;
}

// If the device held 0x0A1B and the row now shows 44, 0x0A2C is written. Before the first read the
// high byte is 0.
quint16 TMacAdrCore::withHeld(int index, quint8 shown) const {
  // A byte row shows only the low byte: the rest of what the device holds goes back as it was.
  return quint16((m_haveRead ? m_lastRead[size_t(index)] & 0xFF00 : 0) | shown);
}

void TMacAdrCore::WriteClick() {
  if (Busy() || closed()) return;
  if (!checkInput()) return;
  for (int i = 0; i < MacBytes; ++i) MacRows[size_t(i)] = QString::number(m_values[size_t(i)]);
  m_toWrite.clear();
  // Without an earlier read there is nothing to compare with, so every item is queued.
  for (int i = 0; i < MacItemCount; ++i)
    if (!m_haveRead || m_values[size_t(i)] != m_lastRead[size_t(i)]) m_toWrite.append(i);
  // Nothing changed since the last read: all sixteen are written.
  if (m_toWrite.isEmpty())
    for (int i = 0; i < MacItemCount; ++i) m_toWrite.append(i);
  // modeReady goes on only from WriteMode, so the task is set before the mode step starts.
  begin(WriteMode);
  startMode();
}

// The caller makes sure that m_toWrite is not empty. An odd count ends with a single value: five
// items go out as 2, 2 and 1.
void TMacAdrCore::writeNext(int delayMs) {
  QList<TCComInfoValue> values;
  while (!m_toWrite.isEmpty() && values.size() < 2) {
    const int i = m_toWrite.takeFirst();
    values.append({MacAdrItems[size_t(i)].Nr, m_values[size_t(i)]});
  }
  startRw(CComWrite(values), delayMs);
}

void TMacAdrCore::writeCell(quint16 value) {
  m_task = WriteCell;
  const TCComInfoValue cell[] = {{MacCellInfoNr, value}};
  startRw(CComWrite(cell), MacCellDelayMs);
}

void TMacAdrCore::onRw(TCComOutcome outcome, const QByteArray& request, const QByteArray& reply) {
  if (closed()) return;
  // This press has one telegram and no next step, so its outcome just ends the job without going
  // through failReply.
  if (m_task == ProgModeOnly) return endJob(!CComOutcomeFailed(outcome));
  if (m_task != Reading && m_task != Writing && m_task != WriteCell) return;
  if (CComOutcomeFailed(outcome)) return failReply(outcome);
  if (m_task == Reading) {
    const TCComParsed<QList<quint16>> p = ParseReadReply(reply, 2);
    // The position comes from the request, whose bytes 2 and 3 hold the first number asked for, so
    // values are filed under the question they answer.
    const int at = request.size() >= 4 ? IndexOfNr(MacWordAt(request, 2)) : -1;
    if (!p.Ok() || at < 0 || at + 1 >= MacItemCount) return failJob(CComToolTransferError());
    for (int k = 0; k < 2; ++k) {
      const int i = at + k;
      m_lastRead[size_t(i)] = p.Value[k];  // all of it, also where the row shows one byte
      const quint16 v = MacAdrItems[size_t(i)].Word ? p.Value[k] : quint16(p.Value[k] & 0xFF);
      if (i < MacBytes) MacRows[size_t(i)] = QString::number(v);
      else Paras[size_t(i - MacBytes)] = QString::number(v);
    }
    emit Changed();
    if (at + 2 < MacItemCount) return readAt(at + 2);
    // Set only after the eighth pair, so a read that breaks off does not count as a first read.
    m_haveRead = true;
    std::array<quint8, MacBytes> mac{};
    for (int i = 0; i < MacBytes; ++i) mac[size_t(i)] = quint8(m_lastRead[size_t(i)]);
    MacText = MacAdrText(mac);
    return endJob(true);
  }
  if (m_task == WriteCell) {
    m_task = MacService;
    Confirm()->Start(CComConfirmMacService, MacConfirmBlock, CComConfirmPollMs);
    return;
  }
  // A K6 write is through: its values are the device's now.
  const int n = quint8(request[1]) & 0x0F;
  // The low four bits of byte 1 are the pair count, and each pair takes four bytes from offset 2
  // on. Pair 1 has its number at 6 and its value at 8, so the request must hold 10 bytes, which is
  // 6 + 4 * 1.
  for (int k = 0; k < n && request.size() >= 6 + 4 * k; ++k) {
    const int i = IndexOfNr(MacWordAt(request, 2 + 4 * k));
    if (i >= 0) m_lastRead[size_t(i)] = MacWordAt(request, 4 + 4 * k);
  }
  m_haveRead = true;
  if (!m_toWrite.isEmpty()) return writeNext(MacWriteNextDelayMs);
  // With ManualCrc the typed CRC, the last item, is used and the block checksum is not asked for.
  if (ManualCrc) return writeCell(quint16(m_values[MacItemCount - 1] & 0xFF));
  m_task = Confirming;
  Confirm()->Start(CComBlockChecksum, MacConfirmBlock, CComConfirmPollMs);
}

// Serves two rounds of one write. The first Done brings the block checksum, which writeCell sends;
// once that is through, onRw starts the MAC service round, whose Done finishes the job.
void TMacAdrCore::onConfirm(const TCComConfirmResult& r) {
  if (closed() || (m_task != Confirming && m_task != MacService)) return;
  const bool mac = m_task == MacService;
  switch (r.End) {
    case TCComConfirmResult::Done:
      if (!mac) return writeCell(r.Value);
      return finishJob();
    case TCComConfirmResult::Short:
      return failJob(mac ? QStringLiteral("Invalid Slaveanswer on Request 06 84 80 10 xx xx")
                      : QStringLiteral("Invalid Slaveanswer on Request 06 84 80 04 xx xx"));
    case TCComConfirmResult::Refused:
    case TCComConfirmResult::OtherStatus:
      return failJob(CComToolTransferError());
    case TCComConfirmResult::Deadline:
    case TCComConfirmResult::Malformed:
    case TCComConfirmResult::CommFailed:
      return failComm();
  }
}

void TMacAdrCore::ProgModeClick(bool on) {
  if (Busy() || closed()) return;
  begin(ProgModeOnly);
  startRw(CComProgMode(on), CComModeDelayMs);
}
