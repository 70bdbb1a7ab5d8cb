#include "shell/busstruct.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "core/langtexts.h"
#include "core/waitcursor.h"
#include "core/windowhandles.h"
#include "shell/shellmessages.h"

namespace {
IBusTreeDevices* g_selection = nullptr;

}  // namespace

void SetBusTreeDevices(IBusTreeDevices* selection) { g_selection = selection; }
IBusTreeDevices* BusTreeDevices() { return g_selection; }

TfrmBusstruct::TfrmBusstruct(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmBusstruct"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(LangText(QStringLiteral("frmBusstruct.Caption"), QStringLiteral("Busstructure")));

  trVBus = new QTreeWidget(this);
  trVBus->setObjectName(QStringLiteral("trVBus"));
  trVBus->setHeaderHidden(true);
  trVBus->setColumnCount(1);
  trVBus->setIndentation(19);
  trVBus->setEditTriggers(QAbstractItemView::NoEditTriggers);
  trVBus->setSelectionMode(QAbstractItemView::SingleSelection);
  trVBus->installEventFilter(this);
  connect(trVBus, &QTreeWidget::itemClicked, this, [this] { trVBusClick(); });
  connect(trVBus, &QTreeWidget::itemDoubleClicked, this, [this] { trVBusDblClick(); });

  ProgBarScan = new QProgressBar(this);
  ProgBarScan->setObjectName(QStringLiteral("ProgBarScan"));
  ProgBarScan->setRange(0, 100);
  ProgBarScan->hide();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(trVBus, 1);
  layout->addWidget(ProgBarScan);
}

void TfrmBusstruct::ResetTree(const QString& text) {
  trVBus->clear();
  m_current = new QTreeWidgetItem(trVBus, QStringList{text});
}

void TfrmBusstruct::AddRootNode(const QString& text) {
  m_current = nullptr;
  trVBus->addTopLevelItem(new QTreeWidgetItem(QStringList{text}));
}

void TfrmBusstruct::AddDeviceNode(const QString& text) {
  // Without a root yet (no ResetTree) the device becomes a root itself.
  m_current = trVBus->topLevelItem(0);
  auto* node = new QTreeWidgetItem(QStringList{text});
  if (m_current) {
    m_current->addChild(node);
    m_current->setExpanded(true);
  } else {
    trVBus->addTopLevelItem(node);
  }
  QTreeWidgetItem* last = nullptr;
  for (QTreeWidgetItemIterator it(trVBus); *it; ++it) last = *it;
  m_current = last;
  trVBus->setCurrentItem(last);
}

int TfrmBusstruct::AbsoluteIndex(const QTreeWidgetItem* node) const {
  if (!node) return -1;
  int index = 0;
  for (QTreeWidgetItemIterator it(trVBus); *it; ++it, ++index) {
    if (*it == node) return index;
  }
  return -1;
}

QTreeWidgetItem* TfrmBusstruct::SelectedNode() const {
  const QList<QTreeWidgetItem*> selected = trVBus->selectedItems();
  return selected.isEmpty() ? nullptr : selected.first();
}

QTreeWidgetItem* TfrmBusstruct::TakeSelectedDevice(int* index) {
  QTreeWidgetItem* node = SelectedNode();
  if (!node) return nullptr;
  *index = AbsoluteIndex(node);
  if (*index == 0) {
    m_current = node;  // the root: current, but no device
    return nullptr;
  }
  const int count = g_selection ? g_selection->DeviceCount() : 0;
  if (*index < 1 || *index > count) return nullptr;
  m_current = node;
  g_selection->SetCurrentDevice(*index);
  return node;
}

void TfrmBusstruct::trVBusClick() {
  int index = -1;
  TakeSelectedDevice(&index);
}

void TfrmBusstruct::trVBusDblClick() {
  int index = -1;
  QTreeWidgetItem* node = TakeSelectedDevice(&index);
  if (!node || node->text(0) == QLatin1String("PC")) return;
  const TWaitCursor hourglass;
  SendMessage(MainWindowHandle, WM_OPEN_DEVICE_WINDOW, 0, qintptr(0));
}

bool TfrmBusstruct::FormKeyPress(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    trVBusDblClick();
    return true;
  }
  // Tab keeps moving the focus; keys without a character (arrows, F keys) go to the tree.
  if (event->text().isEmpty() || event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) return false;
  trVBusClick();
  return true;
}

void TfrmBusstruct::FormKeyUp(QKeyEvent* event) {
  if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) trVBusClick();
}

bool TfrmBusstruct::eventFilter(QObject* watched, QEvent* event) {
  if (watched == trVBus) {
    if (event->type() == QEvent::KeyPress) return FormKeyPress(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::KeyRelease) {
      // Taken here, so it does not reach the form a second time.
      FormKeyUp(static_cast<QKeyEvent*>(event));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TfrmBusstruct::keyPressEvent(QKeyEvent* event) {
  if (!FormKeyPress(event)) QWidget::keyPressEvent(event);
}

void TfrmBusstruct::keyReleaseEvent(QKeyEvent* event) {
  FormKeyUp(event);
  QWidget::keyReleaseEvent(event);
}
