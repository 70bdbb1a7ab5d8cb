#pragma once
// The K9 fault-record test without its window: the block info (K9.0) of the
// block in "ID", and single records of it (K9.1 of record "Index" at offset
// Tel-Size x Index, Tel-Size bytes), shown byte by byte; records of the
// fault history (block 4) are decoded as well. The window copies its
// controls into the fields before a press and shows the fields after Changed.
//
// One raw job and a busy flag: while a request is under way the presses do
// nothing. Every reply, refusal and failure clears the flag; a refusal asks
// for access, a failed exchange shows the communication error. Bad input is
// refused with " Value out of limits!" before anything is sent.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "tools/ccom/ccomtoolcore.h"

// Waits of the tool.
inline constexpr int K9TestDelayMs = 100;
// The fault-history block and the sizes of its record forms.
inline constexpr quint16 K9TestHistoryBlock = 4;
inline constexpr int K9TestLongRecord = 20;
inline constexpr int K9TestShortRecord = 8;
// The raw rows get a scroll bar from this many on.
inline constexpr int K9TestScrollRows = 20;

// A fault-history record, little-endian: the 20-byte form (hardware bits,
// two diagnosis words, hours, fault code, short fault code, step) or the
// 8-byte form (hours, fault code, short fault code, step).
struct TK9Record {
  bool HasWords = false;  // the 20-byte form
  quint32 Hardware = 0;
  quint32 Diag1 = 0;
  quint32 Diag2 = 0;
  qint32 Hours = 0;
  quint16 FaultCode = 0;
  quint8 ShortCode = 0;
  quint8 Step = 0;
};
// The record in data when data is exactly one of the two forms; nullopt
// otherwise (a shorter answer is never read past its end).
std::optional<TK9Record> K9DecodeRecord(const QByteArray& data);
// The captions of the 32 boxes of a word: "0.0" .. "3.7" (byte.bit).
QStringList K9BitCaptions();

class TK9TestCore : public TCComToolCore {
  Q_OBJECT
 public:
  TK9TestCore(QObject* requester, IAccessRequests* access, QObject* parent = nullptr);
  ~TK9TestCore() override;

  // ---- the controls (the window copies them in before a press) ----
  QString Id = QStringLiteral("4");     // EGrpID "ID"
  QString Index = QStringLiteral("0");  // EgrpIndex "Index"

  // ---- what the window shows ----
  QString K9Size, K9TelSize, K9Level;  // EGrpK9_0 "Size", "Tel-Size", "Accesslevel"
  int RawRowCount = 0;                 // EGrpRawData: "Data 0" .. "Data n-1"
  QStringList RawValues;               // as many as were answered (at most RawRowCount)
  bool ShowWords = false;              // ChkGrpHW, ChkGrpDiag1, ChkGrpDiag2
  bool ShowRecord = false;             // EgrpRecord
  std::optional<TK9Record> Record;     // the decoded record, none when blanked

  // ---- presses ----
  void Created();    // FormCreate: K9.0
  void K9Click();    // BtnK9_0
  void ReadClick();  // BtnReadNetwork "A&uslesen"

  TCComJob* Job() const { return m_job; }

 protected:
  void stopWork() override;
  void modeReady() override {}
  void accessAnswered(bool) override {}

 private:
  void start(const QByteArray& telegram);
  void onJob(TCComOutcome outcome, const QByteArray& request, const QByteArray& reply);

  TCComJob* m_job = nullptr;
  quint16 m_block = K9TestHistoryBlock;  // the block of the request under way
};
