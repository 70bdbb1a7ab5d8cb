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

// Protocol results to a buffer's window and to the terminal.
enum ProtocolMessage : int {
  WM_XCHG_DONE = WM_APP + 1,            // 0x8001
  WM_XCHG_FAILED = WM_APP + 2,          // 0x8002
  WM_XCHG_ITEM_DONE = WM_APP + 3,       // 0x8003
  WM_XCHG_OTHER_PROTOCOL = WM_APP + 4,  // 0x8004
  WM_XCHG_REJECTED = WM_APP + 5,        // 0x8005
  WM_XCHG_BUSY = WM_APP + 6,            // 0x8006
  WM_XCHG_ACCESS_DENIED = WM_APP + 7,   // 0x8007
  WM_XCHG_WRONG_VERSION = WM_APP + 8,   // 0x8008
  // 0x8009 .. 0x8013: the rest of the protocol range, named by the protocol
  // code that uses them.
  WM_PROTOCOL_LAST = WM_APP + 0x13,
};

// First and last number of the range used between windows (0x8064..0x8075);
// the individual names belong to the shell's message contract.
constexpr int WM_WINDOW_FIRST = WM_APP + 100;
constexpr int WM_WINDOW_LAST = WM_APP + 117;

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
