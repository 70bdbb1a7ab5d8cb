/*
 * Carries out on the main window what the bus scan asks for: the device tree with its progress
 * bar, the panels, menus and MDI children. The tree is looked up by its form name on each call, so
 * no pointer to it is kept after its window closes. ResetBusTree is the call that creates it;
 * until then device nodes and progress are dropped. From construction to destruction the object
 * also serves as the global device selection and lends the device table to the tree.
 */
#include "shell/mainscanhost.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>

#include "core/prompt.h"
#include "shell/busstruct.h"
#include "shell/dispatch.h"
#include "shell/linkcontroller.h"
#include "shell/mainform.h"

namespace {
constexpr char BusStructForm[] = "frmBusstruct";

TfrmBusstruct* BusTree(const TMainForm& form) {
  return qobject_cast<TfrmBusstruct*>(form.FindForm(QString::fromLatin1(BusStructForm)));
}
}  // namespace

TMainFormScanHost::TMainFormScanHost(TMainForm& form) : m_form(form) {
  SetDeviceSelection(this);
  SetBusTreeDevices(&DeviceTable());
}

TMainFormScanHost::~TMainFormScanHost() {
  // Only this object's own registrations are withdrawn; a selection or table that another has set
  // since then stays.
  if (DeviceSelection() == this) SetDeviceSelection(nullptr);
  if (BusTreeDevices() == &DeviceTable()) SetBusTreeDevices(nullptr);
}

QString TMainFormScanHost::ProtocolText() const {
  return m_form.Link ? m_form.Link->ProtocolText : QString();
}

void TMainFormScanHost::ResetBusTree() {
  // The active child is remembered by name because adding a new tree window may bring that to the
  // front; the last step makes the remembered child active again.
  QMdiSubWindow* active = m_form.MdiArea->activeSubWindow();
  const QString activeName = active && active->widget() ? active->widget()->objectName() : QString();
  if (TfrmBusstruct* tree = BusTree(m_form)) {
    tree->ResetTree(QStringLiteral("PC"));
  } else {
    auto* created = new TfrmBusstruct();
    created->setObjectName(QString::fromLatin1(BusStructForm));
    created->setWindowTitle(ScanText("strcBusstructCaptionVTK", "Devices..."));
    created->ResetTree(QStringLiteral("PC"));
    m_form.AddChild(created);
    if (QWidget* frame = created->parentWidget()) frame->move(0, 0);
  }
  if (!activeName.isEmpty()) m_form.FindFormByName(activeName);
}

void TMainFormScanHost::AddDeviceNode(const QString& name) {
  if (TfrmBusstruct* tree = BusTree(m_form)) tree->AddDeviceNode(name);
}

bool TMainFormScanHost::HasBusTree() const { return BusTree(m_form) != nullptr; }

void TMainFormScanHost::ShowScanProgress(int maximum, int position) {
  TfrmBusstruct* tree = BusTree(m_form);
  if (!tree) return;
  // The maximum goes first: QProgressBar ignores a value outside its range, so position 150 would
  // be lost while the maximum is still 100.
  tree->ProgBarScan->setMaximum(maximum);
  tree->ProgBarScan->setValue(position);
  tree->ProgBarScan->show();
}

void TMainFormScanHost::HideScanProgress() {
  if (TfrmBusstruct* tree = BusTree(m_form)) tree->ProgBarScan->hide();
}

void TMainFormScanHost::SetPanel3(const QString& text) { m_form.SetPanelText(3, text); }

void TMainFormScanHost::SetBusyCursor(bool busy) {
  if (busy)
    m_form.setCursor(Qt::WaitCursor);
  else
    m_form.unsetCursor();
}

void TMainFormScanHost::SetOfflineMenuEnabled(bool enabled) {
  auto* menu = m_form.findChild<QMenu*>(QStringLiteral("mnuVTKForm"));
  if (!menu) return;
  QAction* item = menu->menuAction();
  // Disabling is always done, enabling only while the menu is visible, so a hidden menu stays
  // disabled.
  if (!enabled || item->isVisible()) item->setEnabled(enabled);
}

void TMainFormScanHost::SetPasswordMenuVisible(bool visible) {
  if (auto* item = m_form.findChild<QAction*>(QStringLiteral("mnuPasswordVTK"))) item->setVisible(visible);
}

void TMainFormScanHost::CloseOfflineWindows() {
  for (QMdiSubWindow* child : m_form.MdiArea->subWindowList()) {
    if (!child->property(OfflineProperty).toBool()) continue;
    // The mark is cleared first, so that whatever runs during the close no longer finds the child
    // marked as an offline window.
    child->setProperty(OfflineProperty, false);
    child->close();
  }
}

QList<TOpenWindow> TMainFormScanHost::OpenWindows() const {
  QList<TOpenWindow> windows;
  for (QMdiSubWindow* child : m_form.MdiArea->subWindowList()) {
    QWidget* w = child->widget();
    windows.append({w ? w->objectName() : child->objectName(), child->windowTitle()});
  }
  return windows;
}

void TMainFormScanHost::CloseStaleWindow(int index, const QString& message) {
  // index counts in the same list order as OpenWindows, so it fits only while no child before it
  // has closed since.
  const QList<QMdiSubWindow*> children = m_form.MdiArea->subWindowList();
  if (index < 0 || index >= children.size()) return;
  const QPointer<QMdiSubWindow> child = children.at(index);
  if (child->isMinimized()) child->showNormal();
  m_form.MdiArea->setActiveSubWindow(child);
  ShowMessage(message);
  // The child may be gone when ShowMessage returns; the QPointer is then null and nothing is
  // closed.
  if (child) child->close();
}

void TMainFormScanHost::ClickBusScan() { m_form.ClickBusScan(); }

void TMainFormScanHost::OtherProtocol(TWinMessage& message) { m_form.WMXChgOtherProtocol(message); }

int TMainFormScanHost::EntryCount() const { return TDeviceTable::Size; }

QString TMainFormScanHost::EntryName(int i) const {
  const TDeviceEntry* entry = DeviceTable().Entry(i);
  return entry ? entry->Name : QString();
}

std::optional<QString> TMainFormScanHost::ActiveChildCaption() const {
  QMdiSubWindow* active = m_form.MdiArea->activeSubWindow();
  if (!active) return std::nullopt;
  return active->windowTitle();
}

void TMainFormScanHost::SelectEntry(int i) { DeviceTable().SelectEntry(i); }
