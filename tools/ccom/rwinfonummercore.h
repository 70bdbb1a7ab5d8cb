#pragma once
// The info-number read/write tool without its window: the controls' values
// as plain fields, the five jobs (read/write, command, mode, Kx, firmware)
// on the ChipCom kit, the rules that turn the fields into telegrams, and the
// replies into the texts the window shows. The window copies its controls
// into the fields before each press and shows the texts after Changed.
//
// Every telegram goes to the active protocol, whatever protocol it is (the
// tool is a developer's instrument: the device's own access levels are the
// guard, nothing is added here). Bad input is refused with " Value out of
// limits!" and nothing is sent; no protocol, or a protocol that refuses the
// request, gives "No communication to device!". A press while its group's
// request is on the wire leaves that request alone and says so in the status
// bar; a press while it is only queued queues it again.
//
// Each request ends in one outcome (TCComJob); what a failure does is the
// job's refusal policy: access asked once for a refused read or write and
// for "access not allowed", the communication error for the others, a
// refused K8 or K2.2 shown as its reply "82 ". The access road's answer
// (AccessResult) finishes what asked for it: a grant sends the refused
// request again, once; a refused access, or a refusal again after the grant,
// says "No Access", so that a write the device did not take never ends in
// silence after the dialog's "OK". Cyclic communication tests
// repeat after every outcome; a cyclic Kx test repeats after every reply.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <memory>
#include <optional>

#include "bus/ccomjob.h"

class IAccessRequests;
class IStatusSink;
class TViewListCCom;

// ---- data types -------------------------------------------------------------------------------------

// The items of "Datentyp".
enum TRWDataType { rwU8, rwS8, rwU8U8, rwU8S8, rwS8U8, rwS8S8, rwU16, rwS16 };
inline constexpr int RWDataTypeCount = 8;
// "u8", "s8", "u8 u8", "u8 s8", "s8 u8", "s8 s8", "u16", "s16".
QString RWDataTypeText(int type);
// The 16-bit value (high byte first on the wire) as the type shows it. The
// two-byte types show two numbers separated by a blank: "u8 s8" shows the
// high byte signed first, "s8 u8" the high byte unsigned first.
QString RWShowValue(int type, quint16 value);
// The value bytes of a decimal entry in the type: u8 0..255, s8 -128..255,
// the byte pairs and u16 0..65535, s16 -32768..65535; a negative value is
// sent as its two's complement in the type's width. nullopt outside.
std::optional<quint16> RWDecimalToWire(int type, qint64 value);
// The byte-pair types, whose decimal entry is sent as typed after a note.
inline bool RWTypeWithoutConversion(int type) { return type >= rwU8U8 && type <= rwS8S8; }
// "1234" -> "12 34"; the value's bits with a blank after the first eight.
QString RWHexText(quint16 value);
QString RWBinText(quint16 value);
// The firmware string of the values of 537..541: two characters each, high
// byte first; a byte 32..126 is its character, any other "<" decimal ">".
QString RWFirmwareText(const QList<quint16>& values);

// ---- the ready K8 telegrams -----------------------------------------------------------------------

struct TRWK8Telegram {
  QString Text;   // the list's item
  QString State;  // the text before the ":"
  std::array<QString, 5> Fields;  // type, code H, code L, para 1, para 2 (empty for the empty item)
};
// Reads a list file; empty with the reason in *error ("file:line: ...") when a line is malformed.
QList<TRWK8Telegram> LoadRWK8Telegrams(const QString& fileName, QString* error = nullptr);
// The program's list (tools/data/k8telegrams.txt), read once.
const QList<TRWK8Telegram>& RWK8Telegrams();

// ---- the tool -----------------------------------------------------------------------------------------

// Waits the tool uses.
inline constexpr int RWRequestDelayMs = 100;
inline constexpr int RWModeDelayMs = 10;
// The info numbers of the firmware string, and how many one telegram reads.
inline constexpr quint16 RWFirmwareFirstId = 537;
inline constexpr int RWFirmwareIds = 5;
inline constexpr int RWFirmwareIdsPerRead = 2;
// The default level of the access telegram.
inline constexpr const char* RWDefaultLevel = "77";

class TRWInfonummerCore : public QObject {
  Q_OBJECT
 public:
  // requester: the window WM_ACCESS_RESULT goes to (and whose hourglass the
  // jobs hold); access and status may be null (nobody asks, no status).
  TRWInfonummerCore(QObject* requester, IAccessRequests* access, IStatusSink* status, QObject* parent = nullptr);
  ~TRWInfonummerCore() override;

  // ---- the controls' values (the window copies them in before a press) ----
  QString InfoNr, Value;  // EdtINr, EdtValINr
  bool Hex = false;       // ChkBxHex
  int DataType = rwU8;    // RGrpDataType
  bool Stress = false;    // ChkBxStress
  int Count = 1;          // RgrpAnz: 1..4
  std::array<QString, 4> StressNr, StressValue;  // EGrpInfoNr, EgrpValue
  bool Cyclic = false;    // ChkBxCycl (SetCyclic while running)
  QString SampleRate;     // EdtSampleRate, ms
  QString Type, CodeH, CodeL, Para1, Para2, Data1, Data2;  // K8 edits
  bool WithData = false;  // ChkBxWithData
  bool Seq = false;       // ChkBxSeq
  int TelIndex = -1;      // cbbxtel: the chosen item, -1 none
  QString Level = QString::fromLatin1(RWDefaultLevel), PwH, PwL;  // K2.2 edits
  QString TxStr;          // EdtTxStr
  bool CyclicKx = false;  // ChkBxCycKx (SetCyclicKx while running)
  QString CycKx;          // EdtCycKx, ms

  // ---- what the window shows ----
  QString ResultDec, ResultHex, ResultBin;  // EdtResultINr, EdtResultHex, EdtResultBin
  std::array<QString, 4> StressResult;      // EGrpResult
  QString State = QStringLiteral("Test");   // LblState
  QString TxStrReceived, RxStr;             // EdtTxStrReceived, EdtRxStr
  QString FwStr;                            // EdtFWStr
  quint16 LastValue = 0;                    // the last answered single read

  // ---- presses ----
  void ReadClick();             // "&Auslesen"
  void WriteClick();            // "&Eintragen"
  void DataTypeChanged(int type);
  void TelegramChosen(int index);  // cbbxtelChange
  void SendK8Click();
  void SendK22Click();
  void ProgModeClick(bool on);
  void SendKxClick();
  void ReadFirmwareClick();
  // The "zyklisch" boxes: cleared, a repeat still waiting is dropped.
  void SetCyclic(bool on);
  void SetCyclicKx(bool on);
  // The window closes: every job out of the queue; nothing arrives after.
  void Close();
  // WM_ACCESS_RESULT to the window; looked at only while a refused request waits for it.
  void AccessResult(bool granted);

  // The jobs, in the order of the window's buffers.
  enum TJobKind { ReadWriteJob, CommandJob, ModeJob, KxJob, FirmwareJob, JobCount };
  TCComJob* Job(TJobKind kind) const { return m_jobs[size_t(kind)]; }
  // The policy a job's failures follow now (cyclic runs repeat).
  TCComRefusalPolicy Policy(TJobKind kind) const;

 signals:
  // The shown texts changed.
  void Changed();

 private:
  void finished(TJobKind kind, TCComOutcome outcome, const QByteArray& request, const QByteArray& reply);
  void readWriteDone(const QByteArray& request, const QByteArray& reply);
  void firmwareDone(const QByteArray& request);
  void failure(TJobKind kind, TCComOutcome outcome, const QByteArray& request);
  bool start(TJobKind kind, const QByteArray& telegram, qint32 replyKind, int delayMs);
  bool repeat(TJobKind kind, int intervalMs);
  std::optional<qint64> number(const QString& text) const;
  std::optional<quint16> infoNumber(const QString& text) const;
  std::optional<quint16> wireValue(const QString& text, bool noteShown, bool& noted) const;
  std::optional<int> interval(const QString& text) const;
  std::optional<quint8> hexByte(const QString& text) const;
  void outOfLimits() const;
  void clearResults();

  QPointer<QObject> m_requester;
  IAccessRequests* m_access = nullptr;
  IStatusSink* m_status = nullptr;
  std::array<TCComJob*, JobCount> m_jobs{};
  std::unique_ptr<TViewListCCom> m_firmware;
  QByteArray m_lastCommandReply, m_lastKxReply;  // what a bare acknowledgement shows again
  int m_rwInterval = 0, m_kxInterval = 0;         // the repeat intervals taken at the press
  bool m_rwRepeat = false, m_kxRepeat = false;    // the job's queued request is a repeat
  int m_accessFor = -1;                           // the job whose refused request waits for the access road
  std::array<bool, JobCount> m_afterGrant{};      // the job's request went out again after a grant
  bool m_closed = false;
};
