#pragma once
// The set-up dialogs of the two serial protocols: "COM-Port ChipCom"
// (TCComStpDlg) and "COM-Port RAdi2" (TSComStpDlg). They are twins built on
// one base; what differs (settings record, baud list, supported devices,
// wired adapter test) is the variant table and two small overrides.
//
// A dialog works on the protocol it was made for: it connects and
// disconnects that protocol's ports directly and keeps a copy of the
// protocol's settings record, which only Connect writes back.
//
// Port numbers stay the identity of a port. The port list shows every COM
// number of the port map whose location is present ("COM7 (/dev/ttyUSB0)");
// a location the user types into the port box (a pseudo-terminal or any
// device path) gets its number in the map at Connect, or the lowest free one.
//
// The protocols' ShowSetup/ShowSetupLevel open these dialogs through a hook
// that InstallSerialSetupDialogs sets.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "bus/portsettings.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class RadioGroup;
class TBTPort;
class TBusProtocol;
class TChipComProtocol;
class TComPort;
class TSComProtocol;

// What distinguishes the twins.
struct TSerialSetupVariant {
  QString FormName;                   // key prefix of the dialog's texts
  QString Caption;                    // window caption
  QStringList BaudItems;              // offered baud rates (the user may type others)
  QString Devices;                    // supported devices, shown in the Connect button's hint
  TPortSettings* Settings = nullptr;  // the protocol's settings record
};

class TComStpDlg : public QDialog {
  Q_OBJECT
 public:
  ~TComStpDlg() override;

  // The port number of a port-box text: the number after "COM" (letter case
  // ignored, anything after the digits ignored), 1 when there is none.
  static int PortFromItem(const QString& text);
  // The port-box items: "COM" + number for each port-map entry whose location
  // is present, in number order, the location beside it; "COM1" .. "COM50"
  // when there is none.
  static QStringList PortItems();
  // True when text is an entry of BaudTable.
  static bool BaudAccepted(const QString& text);

  // ---- the dialog's steps, as the user or the protocol runs them ----
  // Takes the protocol's record as the working copy and shows it (also run
  // when the dialog is shown).
  void FormShow();
  void btnConnectClick();
  void btnTrennenClick();
  // The DTR or RTS box was clicked: into the copy, and onto the open port.
  void cbxDTRClick(QCheckBox* box);
  void ChkBxBluetoothClick();
  void cbxHardWareEchoClick();
  void BtnFindComClick();
  // The adapter test; true when it passed. Shows its result.
  bool btnOptoTestClick();
  void BtnCloseClick();
  // Level 4 (what the program passes) enables the baud-rate box and the
  // DTR and RTS boxes and shows the Bluetooth box.
  void ApplyLevel(int level);
  // Captions and the supported-devices text in the current language.
  void UpdateStrings();

  // The working copy of the settings record.
  const TPortSettings& Copy() const { return m_copy; }
  TBusProtocol* Protocol() const { return m_protocol; }
  const TSerialSetupVariant& Variant() const { return m_variant; }

  // ---- controls ----
  QComboBox* CbBxComPort = nullptr;
  QComboBox* comboBaudRate = nullptr;
  QCheckBox* cbxDTR = nullptr;
  QCheckBox* cbxRTS = nullptr;
  QCheckBox* cbxHardWareEcho = nullptr;
  QCheckBox* ChkBxUSB = nullptr;
  QCheckBox* ChkBxBluetooth = nullptr;
  QPushButton* btnConnect = nullptr;
  QPushButton* btnTrennen = nullptr;
  RadioGroup* RGrpConnectState = nullptr;  // item 0 "verbunden", item 1 "getrennt"
  QPushButton* btnOptoTest = nullptr;
  QPushButton* BtnFindCom = nullptr;
  QPushButton* BtnClose = nullptr;

 protected:
  TComStpDlg(const TSerialSetupVariant& variant, TBusProtocol* protocol, QWidget* parent);

  void showEvent(QShowEvent* event) override;

  // The protocol's ports (null when it has none at the moment).
  virtual TComPort* PortComponent() const = 0;
  virtual TBTPort* WirelessPort() const = 0;
  // The protocol's echo, USB and Bluetooth flags.
  virtual void SetProtocolFlags(bool echo, bool usb, bool bluetooth) = 0;
  // Opens the protocol's port with settings (the wireless adapter with
  // Bluetooth, else the wired port); failures show their own message.
  virtual void OpenProtocolPort(const TPortSettings& settings) = 0;
  // The wired adapter test; true when the adapter answered as it should.
  virtual bool WiredAdapterTest() = 0;

  // A line for the terminal while it logs.
  static void AdapterLog(const QString& line);

 private:
  void buildControls();
  void showConnectState();
  void enableButtons();
  // The port number for the port box's text; a typed location is mapped.
  // newlyMapped is set when that mapping was made here.
  int portForConnect(bool& newlyMapped);
  bool wirelessAdapterTest();

  TSerialSetupVariant m_variant;
  QPointer<TBusProtocol> m_protocol;
  TPortSettings m_copy;
};

class TCComStpDlg : public TComStpDlg {
  Q_OBJECT
 public:
  explicit TCComStpDlg(TChipComProtocol* protocol, QWidget* parent = nullptr);
  static const TSerialSetupVariant& Table();

 protected:
  TComPort* PortComponent() const override;
  TBTPort* WirelessPort() const override;
  void SetProtocolFlags(bool echo, bool usb, bool bluetooth) override;
  void OpenProtocolPort(const TPortSettings& settings) override;
  bool WiredAdapterTest() override;

 private:
  TChipComProtocol* chipCom() const;
};

class TSComStpDlg : public TComStpDlg {
  Q_OBJECT
 public:
  explicit TSComStpDlg(TSComProtocol* protocol, QWidget* parent = nullptr);
  static const TSerialSetupVariant& Table();

 protected:
  TComPort* PortComponent() const override;
  TBTPort* WirelessPort() const override;
  void SetProtocolFlags(bool echo, bool usb, bool bluetooth) override;
  void OpenProtocolPort(const TPortSettings& settings) override;
  bool WiredAdapterTest() override;

 private:
  TSComProtocol* sCom() const;
};

// Makes the protocols' ShowSetup/ShowSetupLevel open these dialogs modally.
// The main window calls it once at start.
void InstallSerialSetupDialogs();
