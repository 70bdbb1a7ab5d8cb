#pragma once
// The main window's side of a bus scan for benchmarks: it does nothing, so
// the scan's own work is what is timed.

#include "shell/scancontroller.h"

class TQuietScanHost final : public IScanHost {
 public:
  QString Protocol;
  QString ProtocolText() const override { return Protocol; }
  void ResetBusTree() override {}
  void AddDeviceNode(const QString&) override {}
  bool HasBusTree() const override { return false; }
  void ShowScanProgress(int, int) override {}
  void HideScanProgress() override {}
  void SetPanel3(const QString&) override {}
  void SetBusyCursor(bool) override {}
  void SetOfflineMenuEnabled(bool) override {}
  void SetPasswordMenuVisible(bool) override {}
  void CloseOfflineWindows() override {}
  QList<TOpenWindow> OpenWindows() const override { return {}; }
  void CloseStaleWindow(int, const QString&) override {}
  void ClickBusScan() override {}
  void OtherProtocol(TWinMessage&) override {}
};
