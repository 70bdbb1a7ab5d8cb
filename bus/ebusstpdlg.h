#pragma once
// The set-up dialog of the eBUS protocol ("eBus einstellen") and the table
// of the eBUS master addresses ("Zuordnung MasterAdressen").
//
// The dialog edits a working copy of eBusSettings, connects and disconnects
// through the protocol, and reaches the driver library's version, debug
// window, the adapter's stop counter and the PC's AutoSyn generator. Its
// logic lives in TeBusStpPresenter, which holds what the controls show; the
// dialog copies the user's choices into the presenter before each handler
// and shows the presenter's state afterwards. Every message and input box
// goes through the prompt service.

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include "bus/protebus.h"

class QPushButton;
class QTableWidget;
class RadioGroup;

// The AutoSyn interval set last in ms (0 = off).
extern qint32 eBusAutoSynTime;

// Switches the PC's AutoSyn generator on with interval: only for 30..500 ms
// while the active eBUS protocol is open with the passive adapter
// (connection kind 20). Then eBusAutoSynTime and eBusSettings.AutoSyn hold
// the interval. False, and nothing changed, otherwise.
bool eBusSetAutoSyn(qint32 interval);

// A number as typed into an input box: decimal, or hexadecimal after "$" or
// "0x"; blanks around it are ignored. False when it is none.
bool eBusParseNumber(const QString& text, qint32& value);

// One row of the master-address table.
struct TeBusAdrRow {
  quint8 Master = 0;
  quint8 Slave = 0;  // master + 5, modulo 256
  QString Function;  // the usual function of the address, may be empty
};
// The 25 master addresses: high nibble and low nibble each from 0, 1, 3, 7,
// F, the high nibble changing fastest.
QList<TeBusAdrRow> eBusMasterAddressTable();
// "$" + two hex digits + " = " + the decimal value.
QString eBusAddressText(quint8 address);

class TeBusStpPresenter {
 public:
  enum TFocus { FocusNone, FocusConnect, FocusDisconnect };

  // Works on protocol (which may go away meanwhile).
  explicit TeBusStpPresenter(TeBusProtocol* protocol);

  // ---- the working copy and the controls ----
  TeBusSettings Copy;
  int Level = 4;
  int PortIndex = -1;            // COM port - 1 (items "&1".."&8"); -1: none selected
  int ConnectionTypeIndex = -1;  // the adapter type 0..3; -1: none selected
  int AdrIndex = 0;              // 0 "$00", 1 "$FF", 2 "sonst"
  bool PortGroupEnabled = false;
  bool ConnectionTypeVisible = true;
  bool ConnectEnabled = true;
  bool DisconnectEnabled = false;
  TFocus Focus = FocusNone;
  int ConnectStateIndex = 1;  // 0 connected, 1 disconnected
  QString ConnectStateText0;  // item 0 of the state group: the connection-kind text
  bool VersionEnabled = true;
  bool DebugWinEnabled = true;
  bool StopCounterEnabled = false;
  bool AutoSynEnabled = false;
  QString AutoSynCaption;

  // ---- the handlers ----
  void ApplyLevel(int level);
  void FormShow();
  // The controls into the copy; with ask, "sonst" asks for the PC address.
  void ReadControls(bool ask);
  void UpdateState();
  void ConnectClick();
  void DisconnectClick();
  void VersionClick();
  void DebugWinClick();
  void StopCounterClick();
  void AutoSynClick();
  void AutoRepeatClick();
  // Unloads the library when the protocol is not open.
  void FormClose();
  // The controls (without asking) into the copy, the copy into eBusSettings.
  void FormHide();

  TeBusProtocol* Protocol() const { return m_protocol; }
  bool ProtocolOpen() const;
  int ConnKind() const;

  // The version text: decimal with a point after the first digit.
  static QString VersionText(qint32 version);

 private:
  QPointer<TeBusProtocol> m_protocol;
};

class TeBusStpDlg : public QDialog {
  Q_OBJECT
 public:
  TeBusStpDlg(TeBusProtocol* protocol, QWidget* parent = nullptr);

  // Prepares the dialog for level (the program passes 4): the port group is
  // enabled and the adapter type shown.
  void ApplyLevel(int level);
  // Takes eBusSettings into the working copy and the controls (on showing).
  void FormShow();
  void ReadControls(bool ask);
  void UpdateState();
  // The master-address table, not modal.
  void ShowAddressTable();

  TeBusStpPresenter& Presenter() { return m_presenter; }

  RadioGroup* RGrpComPort = nullptr;
  RadioGroup* RGrpConnectionType = nullptr;
  RadioGroup* RGrpAdr = nullptr;
  RadioGroup* RGrpConnectState = nullptr;
  QPushButton* btnConnect = nullptr;
  QPushButton* btnTrennen = nullptr;
  QPushButton* btnVersion = nullptr;
  QPushButton* btnDebugWin = nullptr;
  QPushButton* btnStopCounter = nullptr;
  QPushButton* btnAutoRepeat = nullptr;
  QPushButton* btnAutoSyn = nullptr;
  QPushButton* btnClose = nullptr;

 public slots:
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // The user's choices into the presenter, and the presenter's state onto
  // the controls.
  void pull();
  void render();
  template <typename Handler>
  void handle(Handler handler);

  TeBusStpPresenter m_presenter;
};

class TeBusAdr : public QDialog {
  Q_OBJECT
 public:
  explicit TeBusAdr(QWidget* parent = nullptr);

  // Fills the grid: row 0 the headers, rows 1..25 the master addresses.
  void FormShow();

  QTableWidget* Grid = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
};
