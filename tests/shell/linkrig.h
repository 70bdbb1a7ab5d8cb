#pragma once
// What the link tests share: the link controller started from a Tyn.Ini
// fixture against the simulator, without a main window. A recording host
// plays the window: it keeps the panels and the title's state, opens a
// terminal window of its own, and runs the program's real bus scan, whose
// side of the window is the scan tests' recording host.

#include <QString>
#include <functional>
#include <memory>

#include "bus/terminal.h"
#include "shell/linkcontroller.h"
#include "shell/scancontroller.h"
#include "tests/shell/mainformrig.h"
#include "tests/shell/scanrig.h"

// The main window as the link sees it.
class TLinkHostStub final : public ILinkHost {
 public:
  QString Panels[5];
  bool Offline = false;
  int TitleCalls = 0;
  int LinkStates = 0;
  bool LinkOpen = false;  // as the last status tick showed it
  int ScanClicks = 0;
  int TerminalOpens = 0;
  bool IsClosing = false;
  std::unique_ptr<TSComTerminal> Terminal;
  std::function<void()> OnClickBusScan;
  std::function<void()> OnEndScan;

  void SetPanelText(int panel, const QString& text) override {
    if (panel >= 0 && panel < 5) Panels[panel] = text;
  }
  void SetTitleOffline(bool offline) override {
    Offline = offline;
    ++TitleCalls;
  }
  void ShowLinkState(bool open) override {
    LinkOpen = open;
    ++LinkStates;
  }
  void ClickBusScan() override {
    ++ScanClicks;
    if (OnClickBusScan) OnClickBusScan();
  }
  void OpenTerminal() override {
    ++TerminalOpens;
    if (Terminal) return;
    Terminal = std::make_unique<TSComTerminal>();
    Terminal->setObjectName(QStringLiteral("frmSComTerminal"));
    Terminal->PrepareMenus(4);
    if (ActiveProtocol) Terminal->AttachProtocol(ActiveProtocol);
  }
  void AttachTerminal(TBusProtocol* protocol) override {
    if (Terminal && protocol) Terminal->AttachProtocol(protocol);
  }
  void EndScan() override {
    if (OnEndScan) OnEndScan();
  }
  bool Closing() const override { return IsClosing; }
};

class TLinkRig : public TWorkDirRig {
 public:
  TLinkRig() {
    Host.OnClickBusScan = [this] {
      ScanHost.Protocol = Controller->ProtocolText;
      if (Scan) Scan->BusScanClick();
    };
    Host.OnEndScan = [this] {
      if (Scan) Scan->EndScan();
    };
    ScanHost.OnOtherProtocol = [this] { Controller->OtherProtocol(); };
  }
  ~TLinkRig() {
    if (Scan) Scan->EndScan();
    Host.Terminal.reset();
    Controller.reset();
    Scan.reset();
  }

  // The controller started from the directory's Tyn.Ini, the idle turns
  // driving the protocol; with the bus scan behind Bus scan and the serial
  // set-up dialogs behind the protocols, as the main window installs them.
  TLinkController& Start() {
    InstallSerialSetupDialogs();
    Scan = std::make_unique<TScanController>(&ScanHost);
    Controller = std::make_unique<TLinkController>(&Host, Dir());
    Controller->Start(TTynIni(Dir()));
    Controller->RunIdleTurns();
    return *Controller;
  }

  bool TerminalHas(const QString& part) const {
    if (Host.Terminal)
      for (const QString& line : Host.Terminal->Lines().Lines)
        if (line.contains(part)) return true;
    return false;
  }

  TLinkHostStub Host;
  TScanHostStub ScanHost;
  std::unique_ptr<TScanController> Scan;
  std::unique_ptr<TLinkController> Controller;
};
