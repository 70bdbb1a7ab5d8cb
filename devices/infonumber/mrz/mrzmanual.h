#pragma once
// The MRZ's manual mode (firmware 1 on), widget-free over its three buffers:
//
//  - State poll (3796 state, 3797 minutes left): StatePollMs after the process
//    page shows, ImageDelayMs after every image used (a request already queued
//    keeps its due time), RepeatMs after each answer while the process page is
//    shown. State 2 shows the 32 output boxes, 1 keeps them hidden with the
//    manual-mode button locked, any other value counts as 0; the time left
//    shows with states 1 and 2.
//  - On [06][80][51][5B][01][m] (m: the chosen minutes, the first item when
//    none is chosen) and off [06][80][51][5B][00][00]; an answer holding
//    [03][00][00] shows or hides the boxes, any other changes nothing (the
//    state poll shows the device's state).
//  - Outputs [0A][80][51][64][02][01][b1..b4] from the boxes' bit table. One
//    telegram carries the latest state: boxes changed while it is queued or
//    on the wire make a pending state, sent once the buffer is free, so that
//    hiding the boxes (every box unticked at once) ends with all outputs off.
//    Offline the boxes light the picture LEDs and nothing is sent. An on or
//    off clicked while the buffer is busy goes once it is free, before the
//    pending outputs.
//  - "ShowRawData" shows the raw LED groups in place of the picture.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class TInfoNumberForm;
class TPageLayout;
class TXChgBytes_CCom;

// An output box and the picture LED it lights offline.
struct TMrzOutputBox {
  QString Box;
  QString Led;
};
// The output boxes of the window's layout (the check boxes that name a LED), in bit order: box i is bit i % 8
// of output byte i / 8.
QList<TMrzOutputBox> MrzOutputBoxes(const TPageLayout& layout);
// The four output bytes from the boxes that are ticked.
std::array<quint8, 4> MrzOutputBytes(const QList<TMrzOutputBox>& boxes,
                                     const std::function<bool(const QString& box)>& ticked);

// What a state answer shows.
struct TMrzManualState {
  int State = 0;             // 0, 1 or 2 (other values as 0)
  bool ShowOutputs = false;  // the boxes and the manual-mode box
  bool ManualButton = true;  // BtnHB enabled
  bool RestVisible = false;
  QString RestText;
};
// s and r from the answer; unlimited: the window's "strcUnlimited" text.
TMrzManualState MrzManualStateOf(quint16 s, quint16 r, const QString& unlimited);
// The answer's s and r (bytes 1, 2 and 3, 4, high first): none for a refusal or fewer than 5 bytes.
std::optional<std::pair<quint16, quint16>> MrzManualStateReply(const QByteArray& reply);

QByteArray MrzManualOnTelegram(int minutes);
QByteArray MrzManualOffTelegram();
QByteArray MrzOutputsTelegram(const std::array<quint8, 4>& bytes);

class TMrzManualMode : public QObject {
  Q_OBJECT
 public:
  static inline int StatePollMs = 500;
  static inline int ImageDelayMs = 1500;
  static inline int RepeatMs = 2000;
  static inline int SendDelayMs = 100;

  explicit TMrzManualMode(TInfoNumberForm& form);

  // The process page shows.
  void PageShown();
  void BtnActivateClick();
  void BtnDeactivateClick();
  // Every box's click.
  void OutputsChanged();
  // Shows or hides the boxes; hiding unticks them all, which sends the all-off state once.
  void ShowManualOutputs(bool show);
  // The telegrams handed to the manual buffer so far (the last one last).
  int OutputTelegramsSent() const { return m_outputsSent; }

 private:
  enum class TKind { None, On, Off, Outputs };
  void stateReply(const TXChgBytes_CCom& buffer);
  void manualReply(const TXChgBytes_CCom& buffer);
  void manualFree();
  void send(TKind kind, const QByteArray& telegram);
  bool sendOutputs();
  bool boxTicked(const QString& box) const;
  QString unlimitedText() const;

  TInfoNumberForm& m_form;
  QList<TMrzOutputBox> m_boxes;
  int m_stateRole = -1;
  int m_manualRole = -1;
  TKind m_onWire = TKind::None;  // what the manual buffer carries
  std::pair<TKind, QByteArray> m_command{TKind::None, QByteArray()};  // an on or off waiting for the buffer
  bool m_outputsPending = false;
  bool m_showing = false;         // inside ShowManualOutputs: one telegram for every box
  int m_outputsSent = 0;
};
