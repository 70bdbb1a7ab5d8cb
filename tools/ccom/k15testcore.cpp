/*
 * Checks the typed input, builds the K15 telegram, sends it through a single job and turns the
 * reply into texts. A click method builds the request, then either warns and stops or clears the
 * old result and calls send. The outcome arrives in onJob, which fills the fields, reports a
 * failure or asks for access; accessAnswered then restarts the job or gives up. The flags
 * m_waitsForAccess and m_sentAfterGrant hold the state between these calls and limit a request to
 * one repetition.
 */
#include "tools/ccom/k15testcore.h"

#include <algorithm>

#include "bus/chipcomservices.h"
#include "core/langtexts.h"
#include "core/prompt.h"

namespace {

QString K15TestCoreText(const char* key, const char* german) {
  return LangText(QStringLiteral("frmK15Test.") + QLatin1String(key), QString::fromUtf8(german));
}

QString NoArea() { return K15TestCoreText("NoArea", "Kein gültiger Speicherbereich ausgewählt!"); }
QString NoAddress() { return K15TestCoreText("NoAddress", "Keine gültige Adresse!"); }

// The click methods recognise a refusal by its non-empty Error, so the message must not be empty.
TK15Request Refused(const QString& message) { return {QByteArray(), message}; }

}  // namespace

// "0x12" gives 18 and "12" gives 12; "1F" without the prefix is read as decimal and refused, as
// are an empty text and a bare "0x".
std::optional<quint32> K15Address(const QString& text) {
  const QString t = text.trimmed();
  bool ok = false;
  qlonglong v = 0;
  if (t.contains(QLatin1String("0x"), Qt::CaseInsensitive)) {
    // The prefix's two characters go; what follows must be hexadecimal digits alone.
    const QString digits = t.mid(t.indexOf(QLatin1String("0x"), 0, Qt::CaseInsensitive) + 2);
    // toLongLong accepts a sign itself, so "0x+5" would otherwise pass as 5.
    if (digits.isEmpty() || digits.startsWith(u'-') || digits.startsWith(u'+')) return std::nullopt;
    v = digits.toLongLong(&ok, 16);
  } else {
    v = t.toLongLong(&ok, 10);
  }
  // Parsing in 64 bits lets the range check see the real value before it is narrowed; a number too
  // large even for that clears ok.
  if (!ok || v < 0 || v > qlonglong(CComK15MaxAddress)) return std::nullopt;
  return quint32(v);
}

TK15Core::TK15Core(QObject* requester, IAccessRequests* access, QObject* parent)
    : TCComToolCore(requester, access, QStringLiteral("frmK15Test."), parent) {
  // Reads and writes share this job, so onJob has to tell them apart by the request.
  m_job = new TCComJob(requester, this);
  connect(m_job, &TCComJob::Finished, this, &TK15Core::onJob);
}

TK15Core::~TK15Core() = default;

// Area 3, count item 3 and address "0x10" become a read of 4 bytes at address 16 in area 3. A
// logical read passes -1 as the area.
TK15Request TK15Core::BuildRead() const {
  if (ReadPhysical && (ReadArea < 0 || ReadArea >= CComK15Areas)) return Refused(NoArea());
  const int count = ReadCountItem + 1;
  if (count < 1 || count > CComK15MaxRead)
    return Refused(K15TestCoreText("NoReadCount", "Keine gültige Anzahl (1-15)!"));
  const std::optional<quint32> address = K15Address(ReadAddress);
  if (!address) return Refused(NoAddress());
  return {CComK15Read(ReadPhysical ? ReadArea : -1, count, *address), QString()};
}

// The count check also guards the loop: n stays within WriteData. With count item 1 and the rows
// "18" and "255" the data bytes are 0x12 and 0xFF.
TK15Request TK15Core::BuildWrite() const {
  const int n = WritePhysical ? WriteCountItem + 1 : 1;
  if (WritePhysical) {
    if (WriteArea < 0 || WriteArea >= CComK15Areas) return Refused(NoArea());
    if (n < 1 || n > CComK15MaxWrite)
      return Refused(K15TestCoreText("NoWriteCount", "Keine gültige Anzahl (1-5)!"));
  }
  const std::optional<quint32> address = K15Address(WriteAddress);
  if (!address) return Refused(NoAddress());
  QByteArray data;
  for (int i = 0; i < n; ++i) {
    // A byte the device would get cut to its low eight bits is refused, naming its row.
    const std::optional<int> v = CComToolWholeNumber(WriteData[size_t(i)], 0, 255);
    // The index is shown plus one, as in the window: a bad text in WriteData[2] is reported as
    // "Nutzdatum 3".
    if (!v)
      return Refused(K15TestCoreText("DataRow", "Nutzdatum") + u' ' + QString::number(i + 1) +
                     CComToolOutOfLimits());
    data.append(char(quint8(*v)));
  }
  return {CComK15Write(WritePhysical ? WriteArea : -1, *address, data), QString()};
}

void TK15Core::ReadClick() {
  if (closed()) return;
  const TK15Request r = BuildRead();
  // Returning before the fields are cleared leaves the previous result visible after a refused
  // input.
  if (!r.Error.isEmpty()) return ShowWarning(r.Error);
  ReadData.fill(QString());
  ReadStatus.clear();
  // The emptied fields are shown before sending, so an old value cannot pass for the answer if the
  // exchange fails.
  emit Changed();
  send(r);
}

void TK15Core::WriteClick() {
  if (closed()) return;
  const TK15Request r = BuildWrite();
  if (!r.Error.isEmpty()) return ShowWarning(r.Error);
  WriteStatus.clear();
  emit Changed();
  send(r);
}

void TK15Core::send(const TK15Request& request) {
  // Without a protocol nothing goes out and nothing is said: the main window shows the offline state.
  m_waitsForAccess = false;
  // Both flags are reset before the start: a late answer to an earlier access request then finds
  // nothing waiting and does not resend, and the new request may ask for access once itself.
  m_sentAfterGrant = false;
  m_job->Start(request.Telegram, ReplyKindAck, K15DelayMs);
}

// The waiting flag is cleared first, so one answer is used once.
void TK15Core::accessAnswered(bool granted) {
  if (!m_waitsForAccess) return;
  m_waitsForAccess = false;
  if (!granted) return ShowMessage(accessRefusedText());
  // The request the device refused goes out again as it was prepared.
  m_sentAfterGrant = true;
  m_job->Start(K15DelayMs);
}

void TK15Core::stopWork() { m_job->Cancel(); }

void TK15Core::onJob(TCComOutcome outcome, const QByteArray& request, const QByteArray& reply) {
  if (closed()) return;
  switch (outcome) {
    case TCComOutcome::Reply:
    case TCComOutcome::Ack:
      break;
    case TCComOutcome::Refused:
    case TCComOutcome::AccessDenied:
      // Refused again although access was granted: the level still does not suffice.
      if (m_sentAfterGrant) return ShowMessage(accessRefusedText());
      // Set before asking, so that even an answer given within the call is accepted.
      m_waitsForAccess = true;
      return askAccess();
    default:
      return ShowMessage(CComToolNoCommunication());
  }
  const quint8 service = CComService(request);
  const bool read = service == K15_0_LOGICAL_READ || service == K15_2_PHYSICAL_READ;
  const TCComParsed<TCComK15Reply> p = ParseK15Reply(reply, read);
  // A reply that cannot be parsed leaves the fields as the click emptied them.
  if (!p.Ok()) return;
  if (read) {
    // More data than the rows would name rows that do not exist: the first fifteen are shown.
    const QByteArray& data = p.Value.Data;
    // With 4 data bytes ReadRows is 4 and the remaining texts are emptied; with 20 it stays at 15.
    // The cast to quint8 shows 0xC8 as 200, not -56.
    ReadRows = int(std::min<qsizetype>(data.size(), CComK15MaxRead));
    for (int i = 0; i < CComK15MaxRead; ++i)
      ReadData[size_t(i)] = i < ReadRows ? QString::number(quint8(data[i])) : QString();
    ReadStatus = QString::number(p.Value.Status);
  } else {
    WriteStatus = QString::number(p.Value.Status);
  }
  emit Changed();
}
