#pragma once
// The device service commands of the info-number windows (the "K8" group of
// the hardware page), widget-free. Each button is one row of a table: the
// telegram it sends, what goes before it and what follows its reply. The
// commands run on one telegram chain of their own (bus/chipcomchain.h), so
// every reply is evaluated and every way out ends the same way:
//
//  - A refusal shows "Service can not be executed!" ("Error Infonumber: " +
//    the number for a single read or write), a silent device the text of
//    strcErrorDuringTranslation; the busy cursor always ends.
//  - Numbers are whole numbers in 0..65535; anything else shows
//    " Value out of limits!" and sends nothing. Write InfoNr checks first,
//    then switches programming mode on and, once that is acknowledged,
//    writes; programming mode stays on (ProgModeShown). A refused write
//    switches it off again.
//  - Test mode: 4021 := the key file's test-mode code, 4022 := 2; only
//    after that write is acknowledged, WarmStartDelayMs later, the warm start.
//  - Init All and InitHW run the block-CRC pass (blockpass.h), which ends
//    with programming mode off. A family whose device re-seals a block by one
//    K8 service (CheckValue rows) gets the block's CRC in the reply and the
//    check value goes into the block's cell by one evaluated write; the
//    programming mode stays as the user set it.
//  - A family's rows (SetRows) replace the table: another code, a single
//    write without programming mode, another follow.
//  - A row may send a refused K8 service down the access road: the refusal is
//    shown, then the access dialog opens.
//  - A command is refused (nothing sent) while another one runs or while the
//    window's write sequence holds the access road (AccessHeld).
//
// The group does not check the device access level itself: the device's own
// levels refuse what the user may not do, and the refusal is shown.
//
// Everything runs in the user-interface thread.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "devices/infonumber/core/infodata.h"
#include "devices/infonumber/core/infowindowcore.h"

class TBlockPass;
class TCComChain;
struct TCComChainResult;
class QTimer;

enum class TServiceButton {
  ColdStart, InitAll, InitHW, DisplayOn, DisplayOff, ReadInfoNr, WriteInfoNr, ProgModeOn, ProgModeOff,
  TestMode, WarmStart, SetOutputs, ResetOutputs, InitFS,
  // A reset of the device's hardware; the outputs as four masks of eight (a coordinator's output groups).
  HWReset, SetOutputGroups,
  // The flame relay held on ignition (the data's first byte 1) or released (0).
  SetIgnition,
  // The request of access level 100 (PIN 0); in the production sequence its challenge is answered.
  AccessLevel100,
};

// What follows a button's reply.
enum class TServiceFollow {
  None,       // the acknowledgement ends it
  Result,     // the value read is shown
  ProgMode,   // programming mode shown on or off
  WarmStart,  // the warm start, WarmStartDelayMs after the acknowledgement
  BlockPass,  // the block-CRC pass (blockpass.h): every block, or block 1 only
  CheckValue, // the reply's block CRC (data bytes 1 and 2): its check value into CheckCell
};

struct TServiceCommandRow {
  TServiceButton Button;
  const char* Control;      // the button's name in the form
  quint8 Type = 0;          // K8 type byte (0: an info-number or mode telegram)
  quint16 Code = 0;         // K8 code
  bool ProgModeFirst = false;
  TServiceFollow Follow = TServiceFollow::None;
  quint16 CheckCell = 0;    // CheckValue: the info number of the block's check cell
  // A refused programming mode on (the row's own or the one before its write) goes down the access road:
  // the access dialog opens, nothing more is sent (else "Prog-Mode ON failed! Please retry.").
  bool AccessOnRefusal = false;
  // A refused K8 service telegram of the row is shown and then the access dialog opens.
  bool AccessOnServiceRefusal = false;
};

// The table of the VTK 570 / HLD 500 group; a family may bring its own rows.
std::span<const TServiceCommandRow> ServiceCommandTable();
const TServiceCommandRow* ServiceCommandRow(TServiceButton button,
                                            std::span<const TServiceCommandRow> rows = ServiceCommandTable());

// The info number whose value the bus-module page also shows in hex.
inline constexpr quint16 SwitchAddressInfoNr = 3958;

class TServiceCommands : public QObject {
  Q_OBJECT
 public:
  // Delays (ms); tests may shorten them.
  static inline int SendDelayMs = 100;
  static inline int WarmStartDelayMs = 700;
  // The answer to a level-100 challenge, this long after the challenge came.
  static inline int ResponseDelayMs = 2;

  // owner: the window the chain works for (its core); message: the window's message box.
  TServiceCommands(QObject* owner, std::function<void(const QString&)> message, QObject* parent = nullptr);
  ~TServiceCommands() override;

  // True while the window's write sequence holds the access road.
  std::function<bool()> AccessHeld;
  // The family's rows instead of the table (kept by reference: a static table).
  void SetRows(std::span<const TServiceCommandRow> rows) { m_rows = rows; }
  std::span<const TServiceCommandRow> Rows() const { return m_rows; }

  // Each answers false when nothing was sent (busy, bad number, no protocol).
  bool ColdStart() { return k8(TServiceButton::ColdStart, {}); }
  bool WarmStart() { return k8(TServiceButton::WarmStart, {}); }
  bool DisplayTest(bool on);
  bool ReadInfoNr(const QString& number);
  bool WriteInfoNr(const QString& number, const QString& value);
  bool ProgMode(bool on);
  bool TestMode();
  // mask: bit i is box i; type: the output type's index (-1: none, sent as FF).
  bool SetOutputs(quint16 mask, int type);
  bool ResetOutputs(int type) { return SetOutputs(0, type); }
  bool HWReset() { return k8(TServiceButton::HWReset, {}); }
  // The four output groups' masks in one telegram, the first group's first.
  bool SetOutputGroups(const std::array<quint8, 4>& masks);
  // One 16-bit mask in the data's first two bytes (high first) and nothing else, a mask of 0 included.
  bool SetOutputMask(quint16 mask);
  bool SetIgnition(bool on);
  // The level-100 request [06][12][64][00][00][00], acknowledged alone or answered with a challenge.
  // respond false: the answer is not used. respond true: the challenge (data bytes 1 and 2) is answered by
  // AccessResponse at level 100, ResponseDelayMs later; the command succeeds when the device acknowledges that
  // answer. A refusal, an answer without a challenge or an answer not acknowledged ends it with
  // "Accesslevel 100 failed"; no answer is ever computed from bytes the device did not send.
  bool ProductionAccess(bool respond);
  // The three-mask form: [08][8A][80][01][a][b][type][c] (all zero: the reset).
  bool SetOutputs(quint8 a, quint8 b, quint8 c, quint8 type);
  // The block-CRC pass over every block (copy: chkBxCopy2KLS), or over block 1 only.
  bool InitAll(TInfoModel model, int gen, bool copy);
  bool InitHW(TInfoModel model, int gen);
  // A CheckValue row's re-seal of the parameter block.
  bool InitFS();

  bool Busy() const;
  // A whole number in 0..65535, or nothing.
  static std::optional<quint16> Number(const QString& text);
  // 0x00A5 -> "0A5": four upper-case hex digits, one leading "0" dropped.
  static QString SwitchAddressText(quint16 value);
  // The telegram of a button (CRC included); data: the K8 data or the read/write numbers.
  static QByteArray Telegram(TServiceButton button, quint16 a = 0, quint16 b = 0, quint8 c = 0,
                             std::span<const TServiceCommandRow> rows = ServiceCommandTable());
  // The three-mask outputs telegram (CRC included).
  static QByteArray OutputsTelegram(quint8 a, quint8 b, quint8 c, quint8 type,
                                    std::span<const TServiceCommandRow> rows = ServiceCommandTable());
  // The value a block's cell takes for the CRC a re-seal reported: its complement within 8 bits when it fits
  // into 8 bits, else within 16.
  static quint16 CheckValueOf(quint16 crc);

 signals:
  // A single read's value; switchAddress is set for SwitchAddressInfoNr.
  void ResultRead(quint16 number, quint16 value, const QString& switchAddress);
  void ProgModeShown(bool on);   // ChkBxProgModeON
  void BusyChanged(bool busy);   // the group is disabled while busy
  void Finished(TServiceButton button, bool ok);
  // A telegram handed to the protocol, due delayMs later (secrets included: never to be logged).
  void Sent(const QByteArray& telegram, int delayMs);

 private:
  bool k8(TServiceButton button, QByteArray data);
  // A CheckValue row: the K8 service, then the cell write of its check value.
  bool reseal(TServiceButton button);
  bool begin(TServiceButton button);
  // The row sends a refusal of this request down the access road.
  bool accessRoad(const QByteArray& request) const;
  // A K8 service's refusal on a row that asks for access.
  void serviceRefused(const QByteArray& reply);
  bool send(const QByteArray& telegram, qint32 kind, int delayMs,
            std::function<void(const QByteArray&)> onReply);
  // A step whose every reply goes to onReply (refusals end the chain as failures).
  bool sendRaw(const QByteArray& telegram, qint32 kind, int delayMs,
               std::function<void(const QByteArray&)> onReply);
  void onEnded(const TCComChainResult& result);
  void end(bool ok, const QString& text = {});

  std::function<void(const QString&)> m_message;
  QPointer<QObject> m_owner;  // the window an access request names
  std::span<const TServiceCommandRow> m_rows = ServiceCommandTable();
  std::unique_ptr<TCComChain> m_chain;
  std::unique_ptr<QTimer> m_warmStart;
  std::unique_ptr<TBlockPass> m_pass;
  TInfoBusyCursor m_cursor;
  TServiceButton m_button = TServiceButton::ColdStart;
  bool m_running = false;
  bool m_accessRefused = false;  // programming mode refused on the access road's row
  bool m_serviceRefused = false; // a K8 service refused on a row that then asks for access
  quint16 m_number = 0;   // the single read's or write's number
  QString m_failText;     // the text of a refusal, by button
};
