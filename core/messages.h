#pragma once
// Window messages between the protocols and the windows, and between the
// windows and the main window. Each message is a custom QEvent that carries
// the message number with its two parameters. LParam is often an object (an
// exchange buffer, a window); it travels as a guarded pointer so that a
// message whose object was freed on the way is dropped instead of reaching a
// handler with a dangling pointer.
//
// Delivery follows the sender's choice: posted messages are handled later
// from the event loop, sent messages run their handler inside the caller.

#include <QEvent>
#include <QObject>
#include <QPointer>

// Base of the application's message numbers (the old WM_APP).
constexpr int WM_APP = 0x8000;

// Messages of the protocols to a buffer's window and to the terminal.
// Whether each is posted or sent is part of its meaning and noted with it.
constexpr int WM_TERMINAL_RX = WM_APP + 0x01;          // posted (RAdi2), sent (eBUS): byte received
constexpr int WM_TERMINAL_TX = WM_APP + 0x02;          // posted (RAdi2), sent (ChipCom, eBUS): byte/telegram sent
constexpr int WM_XCHG_ITEM_DONE = WM_APP + 0x03;       // posted: one item answered; WParam item index
constexpr int WM_XCHG_DONE = WM_APP + 0x04;            // posted: buffer finished; WParam CurIndex
constexpr int WM_SCOM_FAST_SYNC = WM_APP + 0x0B;       // sent: foreign sync characters close together
constexpr int WM_SCOM_SYNC_FAILED = WM_APP + 0x0C;     // posted: five sync attempts without answer
constexpr int WM_XCHG_FAILED = WM_APP + 0x0D;          // sent: the buffer failed
constexpr int WM_XCHG_OTHER_PROTOCOL = WM_APP + 0x0F;  // posted right after WM_XCHG_FAILED
constexpr int WM_XCHG_REJECTED = WM_APP + 0x10;        // sent: inverted checksum after the repeats
constexpr int WM_XCHG_BUSY = WM_APP + 0x11;            // sent: device busy, the request is repeated
constexpr int WM_XCHG_ACCESS_DENIED = WM_APP + 0x12;   // sent: the device refused for lack of access
constexpr int WM_XCHG_WRONG_VERSION = WM_APP + 0x13;   // sent: the device does not know the request
constexpr int WM_PROTOCOL_LAST = WM_APP + 0x13;
// RAdi2 listener: another master's telegram was acknowledged; a thread
// message of its own number, not in the WM_APP range.
constexpr int WM_SCOM_FOREIGN_ACK = 1001;

// Messages between the windows and the main window (WM_APP+100..117).
constexpr int WM_SAVE_REPORT = WM_APP + 100;          // sent: ReportLines filled; WParam widest caption
constexpr int WM_PRINT_REPORT = WM_APP + 101;         // sent: print ReportLines
constexpr int WM_OPEN_DEVICE_WINDOW = WM_APP + 102;   // sent: open the window of CurrentDevice
// WM_APP + 103 is not used.
constexpr int WM_START_BUS_SCAN = WM_APP + 104;       // sent: start a bus scan
// WM_APP + 105 is not used.
constexpr int WM_OPEN_RQ40_MANUAL = WM_APP + 106;     // sent: open the RQ 40 manual-operation window
constexpr int WM_RQ40_POSITION_BYTE = WM_APP + 107;   // posted: WParam EEPROM address, LParam byte value
constexpr int WM_RQ40_SHOW_CURVE = WM_APP + 108;      // sent to itself: WParam 0 or 1
constexpr int WM_RQ40_CURVE_VIEW = WM_APP + 109;      // sent to itself
constexpr int WM_ACCESS_REQUEST = WM_APP + 110;       // sent or posted: open the access-level dialog
constexpr int WM_ACCESS_RESULT = WM_APP + 111;        // sent: WParam 1 granted, 0 not granted
constexpr int WM_SEND_NET_TELEGRAM = WM_APP + 112;    // sent: send NetTelegram over the network link
constexpr int WM_OPEN_FLAME_MONITOR = WM_APP + 113;   // sent: WParam 1
constexpr int WM_FLAME_PILOT = WM_APP + 114;          // sent: WParam whole uA, LParam tenths
constexpr int WM_FLAME_MAIN = WM_APP + 115;           // sent: WParam whole uA, LParam tenths
constexpr int WM_CLOSE_FLAME_MONITOR = WM_APP + 116;  // sent: WParam 1
constexpr int WM_STREAM_VALUE = WM_APP + 117;         // posted: WParam value, LParam number of the pair
constexpr int WM_WINDOW_FIRST = WM_SAVE_REPORT;
constexpr int WM_WINDOW_LAST = WM_STREAM_VALUE;

class TWinMessage : public QEvent {
 public:
  // The one QEvent type that all window messages share.
  static QEvent::Type eventType();

  TWinMessage(int msg, qintptr wParam, qintptr lParam);
  TWinMessage(int msg, qintptr wParam, QObject* lObject);

  int Msg;
  qintptr WParam;
  qintptr LParam;                 // numeric LParam (0 when an object is carried)
  QPointer<QObject> LObject;      // object LParam, null once the object is freed
  bool CarriesObject = false;     // true when LParam was an object at sending time
  qintptr Result = 0;             // a handler's answer to SendMessage
  qint64 Time = 0;                // TickCount when the message was made (posted or sent)

  // True when the message carried an object that has been freed since.
  bool IsStale() const { return CarriesObject && LObject.isNull(); }
};

// The live window message in e, or nullptr for any other event and for a
// message whose object was freed after it was posted (such a message is
// accepted and thereby dropped).
TWinMessage* AsWinMessage(QEvent* e);

// Posts a message to target; a null target means the message goes nowhere.
void PostMessage(QObject* target, int msg, qintptr wParam = 0, qintptr lParam = 0);
void PostMessage(QObject* target, int msg, qintptr wParam, QObject* lObject);

// Sends a message: the target's handler runs before this returns. Answers
// the handler's result (TWinMessage::Result), 0 when the target is null.
qintptr SendMessage(QObject* target, int msg, qintptr wParam = 0, qintptr lParam = 0);
qintptr SendMessage(QObject* target, int msg, qintptr wParam, QObject* lObject);
