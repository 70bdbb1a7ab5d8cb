#pragma once
// What the scan tests share: the main window's side of the scan played by a
// recording host, and the simulator's identity set up for a device.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/messages.h"
#include "shell/scancontroller.h"

// The main window as the scan sees it: records what the scan shows and does.
class TScanHostStub final : public IScanHost {
 public:
  QString Protocol = QStringLiteral("CCom");
  QStringList Tree;  // "PC" and the device nodes
  int TreeResets = 0;
  QString Panel3;
  bool Busy = false;
  bool OfflineMenuEnabled = true;
  bool PasswordMenuVisible = true;
  bool ProgressVisible = false;
  int ProgressMax = 0;
  QList<int> ProgressPositions;
  int OfflineClosed = 0;
  QList<TOpenWindow> Windows;
  QStringList StaleMessages;
  QStringList Closed;
  int ScanClicks = 0;
  int OtherProtocolCount = 0;
  std::function<void()> OnClickBusScan;
  std::function<void()> OnOtherProtocol;

  QString ProtocolText() const override { return Protocol; }
  void ResetBusTree() override {
    ++TreeResets;
    Tree = QStringList{QStringLiteral("PC")};
  }
  void AddDeviceNode(const QString& name) override { Tree.append(name); }
  bool HasBusTree() const override { return TreeResets > 0; }
  void ShowScanProgress(int maximum, int position) override {
    ProgressVisible = true;
    ProgressMax = maximum;
    ProgressPositions.append(position);
  }
  void HideScanProgress() override { ProgressVisible = false; }
  void SetPanel3(const QString& text) override { Panel3 = text; }
  void SetBusyCursor(bool busy) override { Busy = busy; }
  void SetOfflineMenuEnabled(bool enabled) override { OfflineMenuEnabled = enabled; }
  void SetPasswordMenuVisible(bool visible) override { PasswordMenuVisible = visible; }
  void CloseOfflineWindows() override { ++OfflineClosed; }
  QList<TOpenWindow> OpenWindows() const override { return Windows; }
  void CloseStaleWindow(int index, const QString& message) override {
    StaleMessages.append(message);
    Closed.append(Windows.at(index).FormName);
    Windows.removeAt(index);
  }
  void ClickBusScan() override {
    ++ScanClicks;
    if (OnClickBusScan) OnClickBusScan();
  }
  void OtherProtocol(TWinMessage&) override {
    ++OtherProtocolCount;
    if (OnOtherProtocol) OnOtherProtocol();
  }
};
