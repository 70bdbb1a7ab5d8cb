#pragma once
// The check of the FSoE configuration, the third page ("Überprüfung") of the
// FSoE window: the device's check service 0x8013 on block 0 is started, then
// polled every FSoECheckPollMs while it answers 03 01 ("still checking"); 03 00
// ends it. Every reply shows its first two bytes in "Byte 1" and "Byte 2"
// (decimal; a one-byte reply only "Byte 1"). A refusal (0x82) ends the check
// with "Start der Überprüfung: NAK!"; any other answer to a poll ends it with
// its bytes shown, since its meaning is the device's own.
//
// TFSoECheckCore does the work without a widget, on the ChipCom kit's tool
// core: a TCComBlockConfirm of its own (the FSoE writes confirm on theirs), a
// busy flag (a press while it is set does nothing), the access road (a
// refusal for lack of access asks for it; a grant starts the check again,
// none ends it with "No Access"), and a failed exchange ending with "Error
// during data transfer!" ("No communication to device!" when there is no
// open protocol to send over). Closing sends nothing more.
//
// TFSoECheckPage is the page's widget over its core: group "Status" with
// EGrpResponse ("Byte 1", "Byte 2") and BtnStartCheck ("Starten"). The FSoE
// window creates it in its tab with the window's context; it asks for access
// in its own name, so WM_ACCESS_RESULT for the check comes to the page.

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <memory>

#include "tools/ccom/ccomtoolcore.h"

class QGroupBox;
class QPushButton;
class TEditGroup;
class TWindowContext;

// The device's check service and its block.
inline constexpr quint16 FSoECheckService = 0x8013;
inline constexpr quint8 FSoECheckBlock = 0;
// Waits of the check: before the start goes out, and between polls.
inline constexpr int FSoECheckStartDelayMs = 100;
inline constexpr int FSoECheckPollMs = 100;
// How long the device may go on answering "still checking".
inline constexpr int FSoECheckDeadlineMs = 300000;

// One reply of the check, read.
struct TFSoECheckStep {
  enum TAction {
    Poll,   // poll (again): the start was answered, or the device still checks (03 01)
    Done,   // the check is through (03 00)
    Nak,    // refused (first byte 0x82)
    Other,  // another answer to a poll: the check ends with it shown
  };
  TAction Action = Other;
  int Byte1 = -1;  // what "Byte 1" shows, -1: left as it is
  int Byte2 = -1;  // ... "Byte 2"
};
// The reply to the start (start) or to a poll.
TFSoECheckStep FSoECheckRead(const QByteArray& reply, bool start);

class TFSoECheckCore : public TCComToolCore {
  Q_OBJECT
 public:
  // requester: the page (it asks for access and gets WM_ACCESS_RESULT).
  TFSoECheckCore(QObject* requester, IAccessRequests* access, QObject* parent = nullptr);
  ~TFSoECheckCore() override;

  // What "Byte 1" and "Byte 2" show.
  QString Byte1, Byte2;

  // BtnStartCheck "Starten".
  void StartClick();

 protected:
  void stopWork() override {}
  void modeReady() override {}
  void accessAnswered(bool granted) override;

 private:
  void startCheck();
  void onReply(const QByteArray& reply);
  void onFinished(const TCComConfirmResult& result);
};

class TFSoECheckPage : public QWidget {
  Q_OBJECT
 public:
  explicit TFSoECheckPage(const TWindowContext& context, QWidget* parent = nullptr);
  ~TFSoECheckPage() override;

  TFSoECheckCore& Core() { return *m_core; }

  QGroupBox* GrpBxStatus;
  TEditGroup* EGrpResponse;
  QPushButton* BtnStartCheck;

 protected:
  bool event(QEvent* e) override;

 private:
  void fromCore();
  void updateStrings();

  // The page goes with its window (which frees itself when closed): nothing more is sent.
  std::unique_ptr<TFSoECheckCore> m_core;
};
