#pragma once
// Manual operation of a burner control from its process page (VTK 570, HLD 500, VTK 5xx), widget-free: the
// handlers of the manual controls, the manual telegrams with their sequence number, the manual access
// (level 5) with its renewal, the keep-alive chain and the close that gives manual mode back. The controls
// are reached through IManualControls; what the device reports (mode, step) comes from the process page.
// The device code of the telegram and the simulation boxes with their bits are the family's setup values.
//
//  - Telegram [0A][8A][80][02][dev][01][client][seq][request][data] (CRC appended by the core): the
//    sequence number is the window's byte, incremented before each send (255 is followed by 0).
//  - Activation: level 5 with the manual-mode code 100 ms, request 2 200 ms, the P40 poll 200 ms. The
//    access is renewed RenewalMs after every acknowledged level-5 request; every reply to a manual
//    telegram is followed KeepAliveMs later by request 0 carrying the data byte on, until request 1 with
//    data 0 (recognised by the telegram itself) is acknowledged.
//  - A manual or access buffer that fails stops its chain with a message (the core's failure rows); the
//    controls follow the next image.
//  - Closing while this window holds manual operation sends request 1 and the release first and closes
//    after both replies or CloseWaitMs.
//  - The flap search's pause between stop and search is a continuation that looks again at the closing
//    flag, the mode, the step and the button before it sends.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

#include "devices/infonumber/core/infodata.h"

class TInfoWindowCore;
class TXChgBytes_CCom;

// The manual telegram without its CRC.
QByteArray ManualTelegram(quint8 device, quint8 client, quint8 sequence, quint8 request, quint8 data);
// The access request for manual operation (level 5 with code) and its release (level 0, code 0).
QByteArray ManualAccessTelegram(quint16 code);
QByteArray ManualReleaseTelegram();

// Request codes.
namespace manualreq {
inline constexpr quint8 Nothing = 0, Off = 1, On = 2, Standby = 3, NextStep = 4, FlapOpen = 5, FlapClose = 6,
                        FlapStop = 8, AdjustRQ20 = 9, FindOpen = 10, FindClosed = 11, FindIgnition = 12,
                        Simulate = 13, Unlock = 14;
}

class IManualControls {
 public:
  virtual ~IManualControls() = default;
  virtual bool Checked(const QString& box) const = 0;
  virtual void SetChecked(const QString& box, bool on) = 0;
  // The selected item of a radio group or list (-1: none).
  virtual int Selected(const QString& list) const = 0;
  virtual bool Enabled(const QString& control) const = 0;
  virtual void Enable(const QString& control, bool on) = 0;
  virtual void Show(const QString& control, bool on) = 0;
  virtual bool Pressed(const QString& button) const = 0;
  virtual void SetPressed(const QString& button, bool down) = 0;
  virtual void SetLedOnColour(const QString& led, const QColor& colour) = 0;
  virtual bool PictureShown() const = 0;
  virtual QString Caption() const = 0;
};

class TManualOperation : public QObject {
  Q_OBJECT
 public:
  static inline int KeepAliveMs = 1000;
  static inline int RenewalMs = 180000;
  static inline int CloseWaitMs = 2000;
  static inline int FlapPauseMs = 1000;

  struct TSetup {
    TInfoModel Model{};
    int Gen = 0;
    quint8 DeviceCode = 0;                    // byte 4 of the manual telegram
    // The simulation boxes and their bit in the data byte of request 13. Empty: the VTK 570's and HLD 500's
    // boxes (picture and LED view in pairs).
    QList<std::pair<QString, int>> SimulationBits;
    quint8* Sequence = nullptr;               // the window's sequence byte
    std::function<quint8()> Client;           // the client byte now
    std::function<int()> Mode, Step;          // as the last image reported (-1: none yet)
    std::function<bool()> FlapAvailable;      // the P40 poll read 1 or 2
    std::function<bool()> OperatingFlag23, OperatingFlag24;
  };
  TManualOperation(TInfoWindowCore& core, IManualControls& controls, TSetup setup, QObject* parent = nullptr);

  // ---- handlers ----
  void BtnActivateHBClick();
  void BtnDeactivateHBClick();
  void TbOKClick();
  void TbBackClick();
  void TbUpClick();
  void TbDownClick();
  void tbResetClick();
  void ChkBxStartClick();
  void BtnStandbyHBClick();
  void BtnSimInputsClick();
  void BtnOperationSimClick();
  void BtnRQ20FlapClick();
  void BtnSendHandTel1Click();
  void Button1Click();

  // A reply of the manual or manual-access buffer; false for any other role.
  bool Reply(int role, TXChgBytes_CCom& buffer);

  // The window is asked to close: true when it must wait (request 1 and the release are on their way);
  // closeNow is called once they are answered or CloseWaitMs has passed.
  bool BeginClose(std::function<void()> closeNow);

  // ---- state ----
  bool Held() const { return m_held; }
  int BackTag = 0, UpTag = 0, DownTag = 0;          // TbBack; the VTK 570's "Verfahren" tags
  int SimInputsTag = 0, OperationSimTag = 0;        // HLD 500

 private:
  void send(quint8 request, quint8 data, int delayMs, bool withdrawFirst);
  quint8 inputs() const;
  void enableHldButtons(bool on);
  void flapSearch(const QString& button, quint8 request);
  void finishClose();
  // The VTK 570's rules (tags, flap buttons); the VTK 5xx follows them, the HLD 500 has its own buttons.
  bool vtk() const { return m_setup.Model != TInfoModel::HLD500; }
  bool ownBoxes() const { return !m_setup.SimulationBits.isEmpty(); }

  TInfoWindowCore& m_core;
  IManualControls& m_controls;
  TSetup m_setup;
  int m_manual = -1, m_access = -1, m_p40 = -1;
  bool m_held = false;
  bool m_closing = false;
  bool m_offAnswered = false, m_releaseAnswered = false;
  std::function<void()> m_closeNow;
  QTimer m_closeTimer;
};
