#pragma once
// The main window's side of the bus scan and the device selection: lends
// the scan the bus-structure window, status panel 3, the cursor, the offline
// model menu, the access-level item and the open device windows, and lets
// the device table follow the window that comes to the front.

#include <QString>

#include "core/func.h"
#include "shell/scancontroller.h"

class TMainForm;

class TMainFormScanHost final : public IScanHost, public IDeviceSelection {
 public:
  // Installs itself as the device selection and the table as the bus tree's devices.
  explicit TMainFormScanHost(TMainForm& form);
  ~TMainFormScanHost() override;
  TMainFormScanHost(const TMainFormScanHost&) = delete;
  TMainFormScanHost& operator=(const TMainFormScanHost&) = delete;

  // ---- IScanHost ----
  QString ProtocolText() const override;
  void ResetBusTree() override;
  void AddDeviceNode(const QString& name) override;
  bool HasBusTree() const override;
  void ShowScanProgress(int maximum, int position) override;
  void HideScanProgress() override;
  void SetPanel3(const QString& text) override;
  void SetBusyCursor(bool busy) override;
  void SetOfflineMenuEnabled(bool enabled) override;
  void SetPasswordMenuVisible(bool visible) override;
  void CloseOfflineWindows() override;
  QList<TOpenWindow> OpenWindows() const override;
  void CloseStaleWindow(int index, const QString& message) override;
  void ClickBusScan() override;
  void OtherProtocol(TWinMessage& message) override;

  // ---- IDeviceSelection ----
  int EntryCount() const override;
  QString EntryName(int i) const override;
  std::optional<QString> ActiveChildCaption() const override;
  void SelectEntry(int i) override;

 private:
  TMainForm& m_form;
};
