#pragma once
// The MAC-address and production-data tool without its window: sixteen info
// numbers (the six MAC bytes and ten production values, K8 block 0xE1 with
// its check cell 4216) read and written two per telegram, the write's mode
// step, the block-CRC confirmation (or the check value typed by hand), the
// MAC-address service 0x8010 and programming mode off. The window copies its
// controls into the fields before each press and shows the fields after
// Changed.
//
// One job at a time: while Busy() the presses do nothing (the window
// disables "Auslesen" and "Eintragen"). Every way a job fails ends it the
// same way: programming mode off when the job reached it, the message, the
// busy flag cleared, the hourglass given back. A granted access resumes the
// write that waited for it; a refused one ends it.
//
// Input: the MAC text is six groups of two hex digits, each but the last
// followed by one separator character (a trailing one is allowed); the
// production rows are whole numbers 0..255 (bytes) or 0..65535 (words). Bad
// input is refused before anything is sent. A byte row (a MAC byte, bus
// register, FS and NFS type, CRC) shows the low byte of its number and
// writes only that byte: the high byte goes back as the last read found it,
// so a write with nothing changed writes back exactly what was read.
// A write that ends for want of access says "No Access".

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <optional>

#include "bus/chipcomservices.h"
#include "tools/ccom/ccomtoolcore.h"

// One of the sixteen numbers, in the order the tool reads and writes them.
struct TMacAdrItem {
  quint16 Nr = 0;
  const char* Label = "";  // the row's label
  bool Word = false;       // the whole 16-bit value; else the low byte
};
inline constexpr int MacItemCount = 16;
inline constexpr int MacBytes = 6;  // the first six items: MacAdr1 (least significant) .. MacAdr6
inline constexpr std::array<TMacAdrItem, MacItemCount> MacAdrItems{{
    {5110, "MacAdr1"},       {5111, "MacAdr2"},        {5112, "MacAdr3"},      {5113, "MacAdr4"},
    {5114, "MacAdr5"},       {5115, "MacAdr6"},        {4219, "Busreg"},       {4217, "FS-Typ"},
    {4218, "NFS-Typ"},       {4226, "ID-Nr Low", true}, {4227, "ID-Nr High", true}, {4228, "Baustand", true},
    {4229, "KW_YY", true},   {4230, "Serial-No Low", true}, {4231, "Serial-No High", true}, {4216, "CRC"},
}};
inline constexpr int MacParaCount = MacItemCount - MacBytes;
inline constexpr quint16 MacCellInfoNr = 4216;
inline constexpr quint8 MacConfirmBlock = 0xE1;
inline constexpr int MacReadDelayMs = 10;
inline constexpr int MacFirstWriteDelayMs = 200;
inline constexpr int MacWriteNextDelayMs = 100;
inline constexpr int MacCellDelayMs = 10;

// "00:1B:2C:3D:4E:5F:": each byte as two upper-case hex digits and ":", MacAdr1 first.
QString MacAdrText(const std::array<quint8, MacBytes>& bytes);
// The bytes of a MAC text; nullopt when it is not six groups of two hex digits
// with one separator character after each of the first five (and at most one after the last).
std::optional<std::array<quint8, MacBytes>> ParseMacAdrText(const QString& text);

class TMacAdrCore : public TCComToolCore {
  Q_OBJECT
 public:
  TMacAdrCore(QObject* requester, IAccessRequests* access, QObject* parent = nullptr);
  ~TMacAdrCore() override;

  // ---- the controls ----
  QString MacText;                             // EdtMacAdr
  std::array<QString, MacParaCount> Paras;     // EGrpParas, in item order
  bool ManualCrc = false;                      // ChkBxManuellerCRC
  // ---- shown ----
  std::array<QString, MacBytes> MacRows;       // EGrpMacAdr

  void ReadClick();   // "Auslesen"
  void WriteClick();  // "Eintragen"
  void ProgModeClick(bool on);  // the hidden ProgMode buttons

  TCComJob* ReadWriteJob() const { return m_rw; }

 protected:
  void stopWork() override;
  void modeReady() override;

 private:
  enum TTask { Idle, Reading, WriteMode, Writing, Confirming, WriteCell, MacService, ProgModeOnly };
  void begin(TTask task);
  bool startRw(const QByteArray& telegram, int delayMs);
  void readAt(int index);
  void writeNext(int delayMs);
  void writeCell(quint16 value);
  void onRw(TCComOutcome outcome, const QByteArray& request, const QByteArray& reply);
  void onConfirm(const TCComConfirmResult& result);
  bool checkInput();
  // The value to write for a byte row showing shown: its low byte, the rest as the device holds it.
  quint16 withHeld(int index, quint8 shown) const;

  TCComJob* m_rw = nullptr;
  TTask m_task = Idle;
  std::array<quint16, MacItemCount> m_values{};
  std::array<quint16, MacItemCount> m_lastRead{};  // whole values, as read or written
  bool m_haveRead = false;
  QList<int> m_toWrite;  // item indexes
};
