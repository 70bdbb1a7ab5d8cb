/*
 * Hands each request of the link controller straight to the main window; only attaching the
 * terminal and ending a scan test first that their target exists.
 */
#include "shell/mainlinkhost.h"

#include "bus/terminal.h"
#include "shell/mainform.h"
#include "shell/scancontroller.h"

void TMainFormLinkHost::SetPanelText(int panel, const QString& text) { m_form.SetPanelText(panel, text); }

void TMainFormLinkHost::SetTitleOffline(bool offline) { m_form.SetTitleOffline(offline); }

void TMainFormLinkHost::ShowLinkState(bool open) { m_form.ShowLinkState(open); }

void TMainFormLinkHost::ClickBusScan() { m_form.ClickBusScan(); }

void TMainFormLinkHost::OpenTerminal() { m_form.mnuTerminalClick(); }

void TMainFormLinkHost::AttachTerminal(TBusProtocol* protocol) {
  auto* terminal = qobject_cast<TSComTerminal*>(m_form.FindForm(QStringLiteral("frmSComTerminal")));
  // Without an open terminal window or without a protocol the call does nothing.
  if (terminal && protocol) terminal->AttachProtocol(protocol);
}

void TMainFormLinkHost::EndScan() {
  // Without a scan controller there is no scan to end.
  if (m_form.Scan) m_form.Scan->EndScan();
}

bool TMainFormLinkHost::Closing() const { return m_form.Closing(); }
