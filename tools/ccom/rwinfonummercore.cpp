/*
 * Turns the texts of the edits into device telegrams and the replies back into texts for display.
 * A press checks its input, builds a telegram and hands it to start(), which queues it in the job
 * of that kind; the job's Finished signal comes back to finished(). Successes are decoded there or
 * in readWriteDone and firmwareDone, while failure() acts on the rest according to Policy. Cyclic
 * requests go out again through repeat(), and a refused one waits in m_accessFor until
 * AccessResult restarts it. Once Close has set m_closed, presses and late outcomes have no effect.
 */
#include "tools/ccom/rwinfonummercore.h"

#include <QFile>
#include <algorithm>
#include <QStringList>

#include "bus/ccomtext.h"
#include "bus/chipcomcrc.h"
#include "bus/chipcomservices.h"
#include "core/accesskeys.h"
#include "core/langtexts.h"
#include "core/messages.h"
#include "core/prompt.h"
#include "core/sinks.h"
#include "core/strtools.h"
#include "core/viewlistccom.h"
#include "core/windowhandles.h"
#include "shell/windowcontext.h"

// Stands outside the unnamed namespace because Q_INIT_RESOURCE cannot be used inside one. It
// registers the resource that holds the telegram list, which a static library might otherwise
// leave unregistered.
static void InitToolsData() { Q_INIT_RESOURCE(toolsdata); }

namespace {

// Looks the key up under the "frmRWInfonummer." prefix. Fallbacks are read as UTF-8, since some
// contain umlauts.
QString RWInfonummerCoreText(const char* key, const char* fallback) {
  return LangText(QStringLiteral("frmRWInfonummer.") + QLatin1String(key), QString::fromUtf8(fallback));
}

qint8 Signed(quint8 b) { return qint8(b); }

// The byte pairs of a read of n numbers: exactly n values or nothing.
std::optional<QList<quint16>> Values(const QByteArray& reply, int n) {
  const TCComParsed<QList<quint16>> parsed = ParseReadReply(reply, n);
  if (!parsed.Ok()) return std::nullopt;
  return parsed.Value;
}

// The high half of the second byte is the service, the low half the count: a read whose low half
// is 3 asks for 3 numbers. Other services and requests shorter than two bytes give 0, which
// callers take as "not a read".
int ReadCount(const QByteArray& request) {
  return request.size() >= 2 && (quint8(request[1]) & 0xF0) == K5_READ ? quint8(request[1]) & 0x0F : 0;
}

}  // namespace

// ---- data types -------------------------------------------------------------------------------------

QString RWDataTypeText(int type) {
  // The type is the index, so the order must follow the rw constants. A type out of range gives an
  // empty text.
  static const char* const texts[RWDataTypeCount] = {"u8", "s8", "u8 u8", "u8 s8", "s8 u8", "s8 s8", "u16", "s16"};
  return type >= 0 && type < RWDataTypeCount ? QString::fromLatin1(texts[type]) : QString();
}

// The one-byte types show the low byte and drop the high one. For example 0x01FF shows as 255 for
// u8, -1 for s8, "1 255" for u8 u8 and 511 for u16. An unknown type gives an empty text.
QString RWShowValue(int type, quint16 value) {
  const quint8 hi = quint8(value >> 8), lo = quint8(value & 0xFF);
  auto pair = [](int a, int b) { return QString::number(a) + QLatin1Char(' ') + QString::number(b); };
  switch (type) {
    case rwU8:
      return QString::number(lo);
    case rwS8:
      return QString::number(Signed(lo));
    case rwU8U8:
      return pair(hi, lo);
    case rwU8S8:
      return pair(Signed(hi), lo);
    case rwS8U8:
      return pair(hi, Signed(lo));
    case rwS8S8:
      return pair(Signed(hi), Signed(lo));
    case rwU16:
      return QString::number(value);
    case rwS16:
      return QString::number(qint16(value));
    default:
      return QString();
  }
}

// Checks the range of the type and folds negative numbers into two's complement. For s8, -1
// becomes 0x100 - 1 = 255 and goes out as 0x00FF; for s16, -2 becomes 0x10000 - 2 = 0xFFFE. The
// upper limits are the unsigned ones, so 200 is also accepted for s8. The pair types take one
// number from 0 to 65535 that already holds both bytes: 258 is the pair 1 and 2.
std::optional<quint16> RWDecimalToWire(int type, qint64 value) {
  qint64 low = 0, high = 0xFFFF, modulus = 0;
  switch (type) {
    case rwU8:
      high = 0xFF;
      break;
    case rwS8:
      low = -128;
      high = 0xFF;
      modulus = 0x100;
      break;
    case rwS16:
      low = -32768;
      modulus = 0x10000;
      break;
    case rwU8U8:
    case rwU8S8:
    case rwS8U8:
    case rwS8S8:
    case rwU16:
      break;
    default:
      return std::nullopt;
  }
  // Only s8 and s16 let a negative value past this check, and both have set modulus, so the 0 of
  // the other types is never added.
  if (value < low || value > high) return std::nullopt;
  return quint16(value < 0 ? modulus + value : value);
}

QString RWHexText(quint16 value) {
  return IntToHexBytes(value >> 8, 1) + QLatin1Char(' ') + IntToHexBytes(value & 0xFF, 1);
}

QString RWBinText(quint16 value) {
  return IntToBinBytes(value >> 8, 1) + QLatin1Char(' ') + IntToBinBytes(value & 0xFF, 1);
}

// High byte first, two characters per number. Bytes outside printable ASCII appear as their
// decimal code in angle brackets, so 0x4100 gives "A<0>" and nothing is lost silently.
QString RWFirmwareText(const QList<quint16>& values) {
  QString text;
  for (quint16 v : values) {
    for (const quint8 b : {quint8(v >> 8), quint8(v & 0xFF)}) {
      if (b >= 32 && b <= 126)
        text += QChar(char16_t(b));
      else
        text += QLatin1Char('<') + QString::number(b) + QLatin1Char('>');
    }
  }
  return text;
}

// ---- the ready K8 telegrams -----------------------------------------------------------------------

QList<TRWK8Telegram> LoadRWK8Telegrams(const QString& fileName, QString* error) {
  // All or nothing: the first bad line empties the result and is named in error, counted from 1.
  // error may be null.
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = fileName + QStringLiteral(": ") + file.errorString();
    return {};
  }
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  QList<TRWK8Telegram> list;
  for (int i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    // A comment needs its # in the first column; after a leading blank the line is taken as an
    // item.
    if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    auto fail = [&](const QString& why) {
      if (error) *error = QStringLiteral("%1:%2: %3").arg(fileName).arg(i + 1).arg(why);
      return QList<TRWK8Telegram>();
    };
    TRWK8Telegram item;
    if (line == QLatin1String(":")) {
      list.append(item);  // the empty item
      continue;
    }
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0) return fail(QStringLiteral("no \":\""));
    // Splitting at single blanks makes a double or trailing blank an extra empty field, so such a
    // line fails the count of 5.
    const QStringList fields = line.mid(colon + 1).split(QLatin1Char(' '));
    if (fields.size() != 5) return fail(QStringLiteral("%1 fields, 5 expected").arg(fields.size()));
    for (int f = 0; f < 5; ++f) {
      bool ok = false;
      HexToInt(fields[f], &ok);
      if (!ok || fields[f].size() != 2) return fail(QStringLiteral("field %1 is no two-digit hex byte").arg(f + 1));
      item.Fields[size_t(f)] = fields[f];
    }
    item.Text = line;
    // The part before the colon is the state text, while Text keeps the whole line.
    item.State = line.left(colon);
    list.append(item);
  }
  if (list.isEmpty()) {
    if (error) *error = fileName + QStringLiteral(": no items");
  }
  return list;
}

const QList<TRWK8Telegram>& RWK8Telegrams() {
  // Read once, at the first call, and kept for the life of the program. A load failure leaves an
  // empty list, so callers must check an index against the size before using it.
  static const QList<TRWK8Telegram> list = [] {
    InitToolsData();
    return LoadRWK8Telegrams(QStringLiteral(":/tools/k8telegrams.txt"));
  }();
  return list;
}

// ---- the tool -----------------------------------------------------------------------------------------

TRWInfonummerCore::TRWInfonummerCore(QObject* requester, IAccessRequests* access, IStatusSink* status,
                                     QObject* parent)
    : QObject(parent), m_requester(requester), m_access(access), m_status(status) {
  for (int k = 0; k < JobCount; ++k) {
    auto* job = new TCComJob(requester, this);
    m_jobs[size_t(k)] = job;
    // k is captured by value because the loop variable is gone when the signal arrives; it tells
    // finished() which job is reporting.
    connect(job, &TCComJob::Finished, this,
            [this, k](TCComOutcome outcome, const QByteArray& request, const QByteArray& reply) {
              finished(TJobKind(k), outcome, request, reply);
            });
  }
  // The firmware string: five numbers of kind "16 bits", two per telegram.
  m_firmware = std::make_unique<TViewListCCom>();
  for (int i = 0; i < RWFirmwareIds; ++i) m_firmware->Add(TViewItemCComArgs{.InfoNr = RWFirmwareFirstId + i, .ValueKind = cvWord});
  // The ids must be added before the list is built, and the read telegrams are made from it later.
  // Five numbers at two per telegram take three reads.
  m_firmware->BuildIdList();
  m_firmware->IdsPerRead = RWFirmwareIdsPerRead;
  m_firmware->IdsPerWrite = RWFirmwareIdsPerRead;
  // The offered PIN comes from the key file; it is never logged.
  const std::optional<quint32> pin = TAccessKeys::Instance().Number(QString::fromLatin1(TAccessKeys::InfoToolPinName));
  // The PIN is split into its high and low byte, as the two edits hold it. Without an entry in the
  // key file both become 0.
  PwH = IntToHexBytes(pin.value_or(0) >> 8, 1);
  PwL = IntToHexBytes(pin.value_or(0) & 0xFF, 1);
}

TRWInfonummerCore::~TRWInfonummerCore() { Close(); }

TCComRefusalPolicy TRWInfonummerCore::Policy(TJobKind kind) const {
  switch (kind) {
    case ReadWriteJob:
      // Evaluated when the request fails, not when it was pressed, so switching Cyclic off during
      // a request brings back the default handling.
      return Stress && Cyclic ? CComRepeatPolicy() : CComDefaultPolicy();
    case FirmwareJob: {
      // Reading the identity needs no access: any failure is the communication error.
      TCComRefusalPolicy p = CComDefaultPolicy();
      p.Actions.fill(TCComAction::ShowError);
      // No message here, because failure() has already asked the main window to swap the protocol.
      p.Actions[size_t(TCComOutcome::OtherProtocol)] = TCComAction::Nothing;
      p.RefusedReadWrite = TCComAction::ShowError;
      return p;
    }
    default:
      return CComDefaultPolicy();
  }
}

void TRWInfonummerCore::outOfLimits() const {
  ShowWarning(LangText(QStringLiteral("IDS_7"), QStringLiteral(" Value out of limits!")));
}

// Hex decides how info numbers and values are read; the intervals and the K8 and K2 bytes do not
// come through here. A decimal number may be negative, so callers check the range themselves.
std::optional<qint64> TRWInfonummerCore::number(const QString& text) const {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  bool ok = false;
  if (Hex) {
    if (t.size() > 8) return std::nullopt;
    // The step through quint32 keeps eight-digit entries positive: FFFFFFFF becomes 4294967295 and
    // fails the callers' upper limit instead of passing as -1.
    const qint64 v = quint32(HexToInt(t, &ok));
    return ok ? std::optional<qint64>(v) : std::nullopt;
  }
  const qint64 v = t.toLongLong(&ok, 10);
  return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<quint16> TRWInfonummerCore::infoNumber(const QString& text) const {
  const std::optional<qint64> v = number(text);
  if (!v || *v < 0 || *v > 0xFFFF) return std::nullopt;
  return quint16(*v);
}

// Gives the 16 bits to send, or nothing when the text is no number or does not fit. noted reports
// that a decimal entry of a type without conversion was accepted, so the caller can tell the user;
// hex entries never set it.
std::optional<quint16> TRWInfonummerCore::wireValue(const QString& text, bool noteShown, bool& noted) const {
  noted = false;
  const std::optional<qint64> v = number(text);
  if (!v) return std::nullopt;
  if (Hex) {
    // Hex entry is never converted.
    if (*v < 0 || *v > 0xFFFF) return std::nullopt;
    return quint16(*v);
  }
  const std::optional<quint16> wire = RWDecimalToWire(DataType, *v);
  noted = wire && RWTypeWithoutConversion(DataType) && !noteShown;
  return wire;
}

// Milliseconds, decimal even when Hex is on. 0 is allowed, and the upper limit keeps the cast to
// int exact.
std::optional<int> TRWInfonummerCore::interval(const QString& text) const {
  bool ok = false;
  const qint64 v = text.trimmed().toLongLong(&ok, 10);
  if (!ok || v < 0 || v > 0x7FFFFFFF) return std::nullopt;
  return int(v);
}

std::optional<quint8> TRWInfonummerCore::hexByte(const QString& text) const {
  bool ok = false;
  const qint32 v = HexToInt(text.trimmed(), &ok);  // an empty edit is 0
  // The length check also rejects padded entries such as "0FF", although their value would fit.
  if (!ok || text.trimmed().size() > 2 || v < 0 || v > 0xFF) return std::nullopt;
  return quint8(v);
}

void TRWInfonummerCore::clearResults() {
  LastValue = 0;
  ResultDec.clear();
  ResultHex.clear();
  ResultBin.clear();
}

// Entry for new telegrams; true only if the request was queued. AccessResult and repeat() start
// the job directly instead, because they resend its prepared telegram and must not lose
// m_afterGrant, which is cleared here.
bool TRWInfonummerCore::start(TJobKind kind, const QByteArray& telegram, qint32 replyKind, int delayMs) {
  if (m_closed) return false;
  // A new press: what an earlier request of the job waited for is over.
  m_afterGrant[size_t(kind)] = false;
  // If this kind was waiting for access, its late answer must not resend anything: AccessResult
  // finds -1 and returns.
  if (m_accessFor == kind) m_accessFor = -1;
  switch (Job(kind)->Start(telegram, replyKind, delayMs)) {
    case TCComStart::Queued:
      return true;
    case TCComStart::OnTheWire:
      if (m_status)
        m_status->SetStatusText(
            RWInfonummerCoreText("StillRunning", "Die Anfrage dieser Gruppe läuft noch."));
      return false;
    case TCComStart::NoProtocol:
    case TCComStart::Refused:
      break;
  }
  ShowMessage(LangText(QStringLiteral("IDS_4"), QStringLiteral("No communication to device!")));
  return false;
}

// ---- presses --------------------------------------------------------------------------------------------

void TRWInfonummerCore::ReadClick() {
  if (m_closed) return;
  // Cleared and shown before the input is checked, so old results do not stand beside a rejected
  // entry.
  clearResults();
  emit Changed();
  QList<quint16> numbers;
  const int n = Stress ? std::clamp(Count, 1, 4) : 1;
  for (int i = 0; i < n; ++i) {
    const std::optional<quint16> nr = infoNumber(Stress ? StressNr[size_t(i)] : InfoNr);
    // One bad row stops the whole press; nothing is sent until each row has been checked.
    if (!nr) return outOfLimits();
    numbers.append(*nr);
  }
  if (Stress && Cyclic) {
    const std::optional<int> ms = interval(SampleRate);
    if (!ms) return outOfLimits();
    // The interval is fixed at the press. Later edits of the sample rate take effect with the next
    // press.
    m_rwInterval = *ms;
  }
  // Marks the request as the user's own, so that SetCyclic(false) does not cancel it while it is
  // queued.
  m_rwRepeat = false;
  start(ReadWriteJob, CComRead(numbers), ReplyKindData, RWRequestDelayMs);
}

void TRWInfonummerCore::WriteClick() {
  if (m_closed) return;
  clearResults();
  emit Changed();
  QList<TCComInfoValue> values;
  QList<bool> notes;
  const int n = Stress ? std::clamp(Count, 1, 4) : 1;
  for (int i = 0; i < n; ++i) {
    const std::optional<quint16> nr = infoNumber(Stress ? StressNr[size_t(i)] : InfoNr);
    bool noted = false;
    const std::optional<quint16> value = wireValue(Stress ? StressValue[size_t(i)] : Value, false, noted);
    if (!nr || !value) return outOfLimits();
    values.append({*nr, *value});
    // Notes are collected first and shown after the loop, so the user sees none of them when a
    // later row or the interval is rejected.
    notes.append(noted);
  }
  if (Stress && Cyclic) {
    const std::optional<int> ms = interval(SampleRate);
    if (!ms) return outOfLimits();
    m_rwInterval = *ms;
  }
  // The byte pairs are sent as typed: said once per row.
  for (bool noted : notes)
    if (noted) ShowMessage(RWInfonummerCoreText("NoConversion", "Es erfolgt keine Konvertierung!"));
  // Checked again because Close can have run while the messages were shown.
  if (m_closed) return;
  m_rwRepeat = false;
  start(ReadWriteJob, CComWrite(values), ReplyKindData, RWRequestDelayMs);
}

void TRWInfonummerCore::DataTypeChanged(int type) {
  DataType = std::clamp(type, 0, RWDataTypeCount - 1);
  // The last value read is shown anew without asking the device: 0x00FF changes from 255 to -1
  // when the type goes from u8 to s8. The hex and binary texts do not depend on the type.
  ResultDec = RWShowValue(DataType, LastValue);
  emit Changed();
}

// Copies the item into the edit texts and sets both data bytes back to 00. Nothing is sent; an
// index outside the list is ignored.
void TRWInfonummerCore::TelegramChosen(int index) {
  const QList<TRWK8Telegram>& list = RWK8Telegrams();
  if (index < 0 || index >= list.size()) return;
  TelIndex = index;
  const TRWK8Telegram& t = list[index];
  State = t.State;
  Type = t.Fields[0];
  CodeH = t.Fields[1];
  CodeL = t.Fields[2];
  Para1 = t.Fields[3];
  Para2 = t.Fields[4];
  Data1 = QStringLiteral("00");
  Data2 = QStringLiteral("00");
  emit Changed();
}

void TRWInfonummerCore::SendK8Click() {
  if (m_closed) return;
  TxStrReceived.clear();
  RxStr.clear();
  emit Changed();
  QList<std::optional<quint8>> bytes{hexByte(Type), hexByte(CodeH), hexByte(CodeL), hexByte(Para1), hexByte(Para2)};
  // The data bytes are checked only when they are to be sent, so bad text in them does not matter
  // without WithData.
  if (WithData) bytes << hexByte(Data1) << hexByte(Data2);
  QByteArray data;
  for (const std::optional<quint8>& b : bytes) {
    if (!b) return outOfLimits();
    data.append(char(*b));
  }
  // Byte 0 is the type and bytes 1 and 2 form the code, high byte first: 12 and 34 give 0x1234.
  // The remaining two or four bytes are the parameters and data.
  const QByteArray telegram = CComK8(quint8(data[0]), quint16(quint8(data[1]) << 8 | quint8(data[2])), data.mid(3));
  // Only the K8 types: any other telegram is the Kx test's.
  if (telegram.isEmpty()) return outOfLimits();
  if (!start(CommandJob, telegram, ReplyKindData, RWRequestDelayMs)) return;
  const QList<TRWK8Telegram>& list = RWK8Telegrams();
  if (TelIndex >= 0 && TelIndex < list.size()) {
    State = list[TelIndex].State;
    // The edits move on only after this telegram was queued, so a failed press can be repeated
    // with the same bytes. The step wraps: with 3 items, index 2 leads to (2 + 1) % 3 = 0.
    if (Seq) TelegramChosen((TelIndex + 1) % int(list.size()));
  }
  emit Changed();
}

void TRWInfonummerCore::SendK22Click() {
  if (m_closed) return;
  const std::optional<quint8> level = hexByte(Level), hi = hexByte(PwH), lo = hexByte(PwL);
  if (!level || !hi || !lo) return outOfLimits();
  // Uses the same job as the K8 telegrams, so neither can start while the other is on the wire.
  start(CommandJob, CComRequestAccess(*level, quint16(*hi << 8 | *lo)), ReplyKindData, RWRequestDelayMs);
}

void TRWInfonummerCore::ProgModeClick(bool on) {
  if (m_closed) return;
  // This request expects an acknowledgement, where the other presses expect data.
  start(ModeJob, CComProgMode(on), ReplyKindAck, RWModeDelayMs);
}

void TRWInfonummerCore::SendKxClick() {
  if (m_closed) return;
  RxStr.clear();
  emit Changed();
  const std::optional<QByteArray> bytes = ParseHexTelegram(TxStr);
  if (!bytes) return outOfLimits();
  if (CyclicKx) {
    const std::optional<int> ms = interval(CycKx);
    if (!ms) return outOfLimits();
    m_kxInterval = *ms;
  }
  m_kxRepeat = false;
  start(KxJob, CComRawTelegram(*bytes), ReplyKindData, RWRequestDelayMs);
}

void TRWInfonummerCore::ReadFirmwareClick() {
  if (m_closed) return;
  FwStr.clear();
  emit Changed();
  // Only the first part is requested here; firmwareDone asks for the rest one telegram at a time.
  // The checksum has to be appended to each telegram before it is started.
  QByteArray telegram = m_firmware->BuildReadTelegram(m_firmware->FirstId());
  ChipComAppendCrc(nullptr, telegram);
  start(FirmwareJob, telegram, ReplyKindData, RWRequestDelayMs);
}

void TRWInfonummerCore::SetCyclic(bool on) {
  Cyclic = on;
  // A repeat still waiting in the queue goes; one on the wire ends by itself.
  if (!on && m_rwRepeat && Job(ReadWriteJob)->Queued()) Job(ReadWriteJob)->Cancel();
}

void TRWInfonummerCore::SetCyclicKx(bool on) {
  CyclicKx = on;
  // Only a waiting repeat is cancelled, not a request the user has just pressed. One on the wire
  // finds CyclicKx off when it finishes and is not repeated.
  if (!on && m_kxRepeat && Job(KxJob)->Queued()) Job(KxJob)->Cancel();
}

void TRWInfonummerCore::Close() {
  // Set before the cancels, so that an outcome reported during them is ignored by finished().
  m_closed = true;
  for (TCComJob* job : m_jobs)
    if (job) job->Cancel();
}

void TRWInfonummerCore::AccessResult(bool granted) {
  if (m_closed || m_accessFor < 0) return;
  const TJobKind kind = TJobKind(m_accessFor);
  // Cleared before anything else happens, so one answer serves one request and a second answer
  // does nothing.
  m_accessFor = -1;
  if (!granted) return ShowMessage(RWInfonummerCoreText("NoAccess", "No Access"));
  // The request the device refused goes out again as it was prepared.
  m_afterGrant[size_t(kind)] = true;
  if (Job(kind)->Start(RWRequestDelayMs) == TCComStart::Queued) return;
  m_afterGrant[size_t(kind)] = false;
  ShowMessage(LangText(QStringLiteral("IDS_4"), QStringLiteral("No communication to device!")));
}

// The flag records whether a repeat is really waiting, which SetCyclic and SetCyclicKx rely on. If
// the job cannot be queued, the cycle ends without a message.
bool TRWInfonummerCore::repeat(TJobKind kind, int intervalMs) {
  if (m_closed) return false;
  // The same request again through the job's due delay.
  const bool queued = Job(kind)->Start(intervalMs) == TCComStart::Queued;
  if (kind == ReadWriteJob) m_rwRepeat = queued;
  if (kind == KxJob) m_kxRepeat = queued;
  return queued;
}

// ---- outcomes -----------------------------------------------------------------------------------------

void TRWInfonummerCore::finished(TJobKind kind, TCComOutcome outcome, const QByteArray& request,
                                 const QByteArray& reply) {
  if (m_closed) return;
  const bool failed = CComOutcomeFailed(outcome);
  // Success ends the wait after a grant. A failure keeps the mark, because failure() needs it to
  // recognise a second refusal.
  if (!failed) m_afterGrant[size_t(kind)] = false;
  // A refusal of a K8, K2 or free telegram is its reply ("82 "); of a read or write it is a failure.
  const bool refusedAsReply = outcome == TCComOutcome::Refused && ReadCount(request) == 0 &&
                              (request.size() < 2 || (quint8(request[1]) & 0xF0) != K6_WRITE);
  switch (kind) {
    case ReadWriteJob:
      if (!failed) return readWriteDone(request, reply);
      break;
    case CommandJob:
    case KxJob:
      if (!failed || refusedAsReply) {
        // Each job keeps its own last reply, but both share the two display texts, so the later
        // outcome is the one shown.
        QByteArray& last = kind == CommandJob ? m_lastCommandReply : m_lastKxReply;
        // A bare acknowledgement leaves the reply as it was: the previous one shows again.
        if (outcome != TCComOutcome::Ack) last = reply;
        TxStrReceived = MaskedHexText(request);
        RxStr = HexText(last);
        emit Changed();
        // CyclicKx is read after Changed, so a receiver that switches it off stops the cycle here.
        if (kind == KxJob && CyclicKx) repeat(KxJob, m_kxInterval);
        return;
      }
      break;
    case ModeJob:
      if (!failed) return;  // programming mode's replies are not evaluated
      break;
    case FirmwareJob:
      if (!failed) return firmwareDone(request);
      break;
    case JobCount:
      return;
  }
  failure(kind, outcome, request);
}

void TRWInfonummerCore::failure(TJobKind kind, TCComOutcome outcome, const QByteArray& request) {
  // The main window swaps the protocol when the device speaks the other one.
  if (outcome == TCComOutcome::OtherProtocol) PostMessage(MainWindowHandle, WM_XCHG_OTHER_PROTOCOL, 0, qintptr(0));
  switch (Policy(kind).For(outcome, request)) {
    case TCComAction::Nothing:
      break;
    case TCComAction::AskAccess:
      // Access is asked for once per request. Without this mark, a level that is too low would
      // lead to request, grant and refusal in an endless circle.
      if (m_afterGrant[size_t(kind)]) {
        // Refused again although access was granted: the level still does not suffice.
        m_afterGrant[size_t(kind)] = false;
        ShowMessage(RWInfonummerCoreText("NoAccess", "No Access"));
        break;
      }
      // Set before the request, so that an answer given during the call already finds the job it
      // belongs to.
      m_accessFor = kind;
      if (m_access && m_requester) m_access->RequestAccess(m_requester);
      break;
    case TCComAction::ShowError:
      ShowMessage(LangText(QStringLiteral("strcErrorDuringTranslation"), QStringLiteral("Error during data transfer!")));
      break;
    case TCComAction::Repeat:
      repeat(kind, kind == KxJob ? m_kxInterval : m_rwInterval);
      break;
  }
  emit Changed();
}

void TRWInfonummerCore::readWriteDone(const QByteArray& request, const QByteArray& reply) {
  const int n = ReadCount(request);
  // A write has a count of 0 and carries no values to show, so it goes straight to Changed and the
  // next cycle.
  if (n > 0) {
    const std::optional<QList<quint16>> values = Values(reply, n);
    if (!values) {
      // A reply that does not hold the values asked for is no value.
      failure(ReadWriteJob, TCComOutcome::TimedOut, request);
      return;
    }
    // A single number also fills the single result texts in the communication test; with more
    // numbers only the row results change.
    if (n == 1) {
      LastValue = values->at(0);
      ResultDec = RWShowValue(DataType, LastValue);
      ResultHex = RWHexText(LastValue);
      ResultBin = RWBinText(LastValue);
    }
    if (Stress)
      for (int i = 0; i < n && i < 4; ++i) StressResult[size_t(i)] = RWShowValue(DataType, values->at(i));
  }
  emit Changed();
  if (Stress && Cyclic) repeat(ReadWriteJob, m_rwInterval);
}

void TRWInfonummerCore::firmwareDone(const QByteArray& request) {
  Q_UNUSED(request);
  bool ok = false;
  const qint32 last = m_firmware->StoreReadReply(Job(FirmwareJob)->Buffer(), &ok);
  if (!ok) {
    failure(FirmwareJob, TCComOutcome::TimedOut, request);
    return;
  }
  const qint32 next = m_firmware->NextId(last);
  // NextId returning to the first id means that all numbers are stored. Counted from the first id,
  // the reads begin at 0, 2 and 4; until the last one is in, FwStr stays empty, so no partial text
  // is shown.
  if (next != m_firmware->FirstId()) {
    QByteArray telegram = m_firmware->BuildReadTelegram(next);
    ChipComAppendCrc(nullptr, telegram);
    start(FirmwareJob, telegram, ReplyKindData, RWRequestDelayMs);
    return;
  }
  QList<quint16> values;
  for (int i = 0; i < RWFirmwareIds; ++i) values.append(quint16(m_firmware->GetValue(RWFirmwareFirstId + i)));
  FwStr = RWFirmwareText(values);
  emit Changed();
}
