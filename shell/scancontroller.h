#pragma once
// The bus scan: finds the device on the active interface, reads its identity
// and enters it in the device table. Three variants by the main window's
// protocol text: the SCom scan reads ten identity bytes ('C' 239..248) and
// then, through the device's symbol file, its variant and ident-number bytes;
// the ChipCom scan reads a chain of identity info numbers; the eBUS scan
// walks five slave addresses.
//
// The controller is the result window of its three exchange buffers and
// takes their messages itself. It has no widgets: the main window lends it
// the bus-structure tree, the status panel, the cursor, the menus and the
// open device windows through IScanHost.
//
// Every way a scan ends - identification, failure, a buffer the protocol
// refuses, an eBUS slave that answers, Stop Scan - clears ScanActive, so the
// program never stays locked in "Scan active!".

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

#include "shell/devicetable.h"
#include "shell/identify.h"

class TWinMessage;
class TXChgBytes;
class TXChgBytes_CCom;
class TXChgBytes_eBus;

class IScanHost {
 public:
  virtual ~IScanHost() = default;
  // "SCom", "CCom", "eBus", ...
  virtual QString ProtocolText() const = 0;
  // The bus-structure window shows the single root "PC" (created when
  // missing); the child that was active stays in front.
  virtual void ResetBusTree() = 0;
  // Adds a device under "PC" and selects it.
  virtual void AddDeviceNode(const QString& name) = 0;
  // Progress bar of the bus-structure window; nothing without the window.
  virtual bool HasBusTree() const = 0;
  virtual void ShowScanProgress(int maximum, int position) = 0;
  virtual void HideScanProgress() = 0;
  virtual void SetPanel3(const QString& text) = 0;
  virtual void SetBusyCursor(bool busy) = 0;
  // The offline model menu: enabled only takes effect while it is visible.
  virtual void SetOfflineMenuEnabled(bool enabled) = 0;
  virtual void SetPasswordMenuVisible(bool visible) = 0;
  // Every window opened offline loses that mark and is closed.
  virtual void CloseOfflineWindows() = 0;
  // The open MDI children in order.
  virtual QList<TOpenWindow> OpenWindows() const = 0;
  // Child index comes to the front restored, message is shown, the child is closed.
  virtual void CloseStaleWindow(int index, const QString& message) = 0;
  // Clicks the Bus scan menu item.
  virtual void ClickBusScan() = 0;
  // The device answered in the other serial protocol (WM_XCHG_OTHER_PROTOCOL).
  virtual void OtherProtocol(TWinMessage& message) = 0;
};

class TScanController : public QObject {
 public:
  explicit TScanController(IScanHost* host, TDeviceTable& table = DeviceTable(), QObject* parent = nullptr);
  ~TScanController() override;

  // Bus scan (F3, start-up, WM_START_BUS_SCAN).
  void BusScanClick();
  // Stop Scan (F9).
  void StopScanClick();
  // "&Find Adr": looks for a YJ controller's address on the SCom bus.
  void FindAdrClick();
  // Progress of the eBUS walk for a slave address; at the last address the
  // bar is hidden 200 ms later.
  void ShowScanProgress(int slaveAddress);
  // The scan ends now without a device: buffers out of the protocol, not active.
  void EndScan();

  // The buffers (created on first use).
  TXChgBytes* ScanBuffer();
  TXChgBytes_CCom* IdentBuffer();
  TXChgBytes_eBus* EBusScanBuffer();

  QString IdentText;  // identity being collected
  qint32 ArticleNumber = 0;
  int TypeNumber = 0;  // ChipCom: 3167 when it held 255 or more
  int ChainStep = 0;   // ChipCom: request 1..4 of the identity chain in flight

 protected:
  bool event(QEvent* e) override;

 private:
  void WMXChgItemDone(TWinMessage& m);
  void WMXChgDone(TWinMessage& m);
  void WMXChgFailed(TWinMessage& m);
  void WMXChgRejected(TWinMessage& m);

  bool Queue(TXChgBytes* buffer, qint64 dueMs);
  void FillIdentityItems();
  void SComStepDone();
  void IdentifySComDevice();
  void ChipComReply(QByteArray reply);
  void SendChainStep(int step, qint64 dueMs);
  void IdentifyChipComDevice();
  void ScanFailed(TXChgBytes* buffer);
  void EBusWalkStep();
  void ScanEnded();
  std::shared_ptr<TBusDevice> LoadDescription(const QString& name, const QString& base,
                                              const TDeviceEntry& entry);

  IScanHost* m_host;
  TDeviceTable& m_table;
  std::unique_ptr<TXChgBytes> m_scanBuffer;
  std::unique_ptr<TXChgBytes_CCom> m_identBuffer;
  std::unique_ptr<TXChgBytes_eBus> m_eBusBuffer;
};

// The scan's texts join the program's text table (once).
void LoadScanTexts();
// A text of that table in the current language with its line breaks.
QString ScanText(const char* key, const char* english);
