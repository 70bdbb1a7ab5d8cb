#pragma once
// The K15 memory test without its window: up to 15 bytes read and up to 5
// written at a logical address, or at a physical one in one of the five
// memory areas (core/chipcomcodes.h); the device's data and status bytes are
// shown in decimal. The window copies its controls into the fields before a
// press and shows the fields after Changed.
//
// One raw job and no busy state: a new request takes the place of one still
// queued. A refusal asks for access, once for that request: a grant sends the
// refused request again, a refused access (or a refusal again after the
// grant) says "No Access", so that a write the device did not take never ends
// in silence. A failed exchange shows the communication error; a reply that
// does not hold together is ignored. Bad input is refused with its message,
// in the order the checks run, before anything is sent.

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

#include "core/chipcomcodes.h"
#include "tools/ccom/ccomtoolcore.h"

// Waits of the tool.
inline constexpr int K15DelayMs = 100;

// The address as typed: after "0x" hexadecimal digits, else a decimal
// integer; within 0..CComK15MaxAddress.
std::optional<quint32> K15Address(const QString& text);

// A request the controls give, or the message that refuses them.
struct TK15Request {
  QByteArray Telegram;
  QString Error;
};

class TK15Core : public TCComToolCore {
  Q_OBJECT
 public:
  // requester: the window that asks for access (its hourglass, too); access
  // may be null (nobody asks).
  TK15Core(QObject* requester, IAccessRequests* access, QObject* parent = nullptr);
  ~TK15Core() override;

  // ---- the controls (the window copies them in before a press) ----
  bool ReadPhysical = true;   // RGRpTypeRead: "Physikalische Adresse"
  int ReadArea = -1;          // CbbxMemType, -1: none selected
  int ReadCountItem = -1;     // CbBxReadAnz: items "1".."15" and an empty one
  QString ReadAddress;        // EdtReadAdr
  bool WritePhysical = true;  // RGRpTypeWrite
  int WriteArea = -1;         // CbbxMemTypeWrite
  int WriteCountItem = 0;     // RGrpAnz: items "1".."5"
  QString WriteAddress;       // EdtWriteAdr
  std::array<QString, CComK15MaxWrite> WriteData;  // EGrpAdr_Data "Nutzdatum 1".."Nutzdatum 5"

  // ---- what the window shows ----
  std::array<QString, CComK15MaxRead> ReadData;  // EGrpReadResult "Datum 1".."Datum 15"
  int ReadRows = CComK15MaxRead;                 // the data rows enabled
  QString ReadStatus;                            // EGrpReadResult "Status"
  QString WriteStatus;                           // EGrpWriteResult "Status"

  // The requests the controls give (or the message), without sending.
  TK15Request BuildRead() const;
  TK15Request BuildWrite() const;

  // ---- presses ----
  void ReadClick();   // BtnRead
  void WriteClick();  // BtnWrite

  TCComJob* Job() const { return m_job; }

 protected:
  void stopWork() override;
  void modeReady() override {}
  void accessAnswered(bool granted) override;

 private:
  void send(const TK15Request& request);
  void onJob(TCComOutcome outcome, const QByteArray& request, const QByteArray& reply);

  TCComJob* m_job = nullptr;
  bool m_waitsForAccess = false;  // the job's request was refused and waits for the access road
  bool m_sentAfterGrant = false;  // the job's request went out again after a grant
};
