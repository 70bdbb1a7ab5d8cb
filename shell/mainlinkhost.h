#pragma once
// The main window's side of the link: lends the link controller the status
// panels, the title, the items that follow the link, the bus scan and the
// terminal window.

#include "shell/linkcontroller.h"

class TMainForm;

class TMainFormLinkHost final : public ILinkHost {
 public:
  explicit TMainFormLinkHost(TMainForm& form) : m_form(form) {}
  TMainFormLinkHost(const TMainFormLinkHost&) = delete;
  TMainFormLinkHost& operator=(const TMainFormLinkHost&) = delete;

  void SetPanelText(int panel, const QString& text) override;
  void SetTitleOffline(bool offline) override;
  void ShowLinkState(bool open) override;
  void ClickBusScan() override;
  void OpenTerminal() override;
  void AttachTerminal(TBusProtocol* protocol) override;
  void EndScan() override;
  bool Closing() const override;

 private:
  TMainForm& m_form;
};
