/*
 * Builds the selection dialog and turns clicks into calls on the TDataSelectCore member, which
 * holds the marks and reads and writes the file. The constructor opens the core, fills the tree
 * from it and connects the signals last. From then on the current tree node picks a device, and
 * ShowItems rebuilds the check list from the core's items, while a changed box goes back to the
 * core as a mark. Run shows the finished dialog, through a replacement runner if one is set.
 */
#include "logger/dataselect.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/langtexts.h"
#include "logger/dlini.h"
#include "logger/legends.h"
#include "shell/devicetable.h"

using namespace Qt::StringLiterals;

// A local static is built on first use, so SetRunner works however early it is called. An empty
// function stands for the modal default.
static TfrmDataSelect::TRunner& Runner() {
  static TfrmDataSelect::TRunner runner;
  return runner;
}

// Hands back the previous runner so that a caller can restore it later; setting an empty one
// brings back exec().
TfrmDataSelect::TRunner TfrmDataSelect::SetRunner(TRunner runner) {
  TRunner old = std::move(Runner());
  Runner() = std::move(runner);
  return old;
}

void TfrmDataSelect::Run(TfrmDataSelect& dialog) {
  if (Runner())
    Runner()(dialog);
  else
    dialog.exec();
}

static QString SuffixNow() { return LangText(u"strsLanguage"_s); }

TfrmDataSelect::TfrmDataSelect(const TDeviceTable& table, QWidget* parent)
    : QDialog(parent), m_core(table, DlIniPath(), SuffixNow()) {
  setObjectName(u"frmDataSelect"_s);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  Label1 = new QLabel(this);
  TreeViewClients = new QTreeWidget(this);
  TreeViewClients->setHeaderHidden(true);
  Label2 = new QLabel(this);
  ChkLstBxData = new QListWidget(this);
  BtnCancel = new QPushButton(this);
  BtnSetData = new QPushButton(this);
  BtnResetData = new QPushButton(this);
  ChkBxLines = new QCheckBox(this);
  ChkBxTmpFile = new QCheckBox(this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(TreeViewClients, 1, 0);
  grid->addWidget(Label2, 0, 1);
  grid->addWidget(ChkLstBxData, 1, 1);
  grid->addWidget(ChkBxLines, 2, 0);
  grid->addWidget(ChkBxTmpFile, 3, 0);
  // Reset-all in the set-all button's place, set-all in the hidden accept button's.
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnResetData);
  buttons->addWidget(BtnSetData);
  buttons->addWidget(BtnCancel);
  grid->addLayout(buttons, 4, 0, 1, 2);

  UpdateStrings();
  // Must come before the lines below: LineWidth and Devices() are filled here. If DL.INI can't be
  // read, the device list stays empty and the nodes below get -1.
  m_core.Open();
  ChkBxLines->setChecked(m_core.LineWidth > 1);
  ChkBxTmpFile->setChecked(true);
  auto* root = new QTreeWidgetItem(TreeViewClients, {DataSelectText(u"IDS_0"_s, u"PC"_s)});
  // The user role carries an index into the core's Devices(); -1 makes Show empty the list.
  root->setData(0, Qt::UserRole, -1);
  // One node per entry with a name and a type; one without channels shows an empty list.
  for (int e = 0; e < TDeviceTable::Size; ++e) {
    const TDeviceEntry* entry = table.Entry(e);
    if (!entry || entry->Name.isEmpty() || entry->TypeName.isEmpty()) continue;
    // The core leaves out entries without channels, so its indexes can lag behind the table's:
    // with channels on entries 0 and 2 but not 1, entry 2 is device 1. Matching on Entry also
    // keeps devices of the same name apart.
    int device = -1;
    for (int d = 0; d < m_core.Devices().size(); ++d)
      if (m_core.Devices()[d].Entry == e) device = d;
    auto* node = new QTreeWidgetItem(root, {entry->Name});
    node->setData(0, Qt::UserRole, device);
  }
  TreeViewClients->expandAll();

  // The click signal covers a click on the node that is already current, the other one covers the
  // keyboard. Both may fire for one click, which only rebuilds the same list.
  connect(TreeViewClients, &QTreeWidget::itemClicked, this, [this] { TreeViewClientsClick(); });
  connect(TreeViewClients, &QTreeWidget::currentItemChanged, this, [this] { TreeViewClientsClick(); });
  connect(ChkLstBxData, &QListWidget::itemChanged, this, &TfrmDataSelect::ItemChanged);
  connect(BtnSetData, &QPushButton::clicked, this, &TfrmDataSelect::BtnSetDataClick);
  connect(BtnResetData, &QPushButton::clicked, this, &TfrmDataSelect::BtnResetDataClick);
  connect(BtnCancel, &QPushButton::clicked, this, &TfrmDataSelect::BtnCancelClick);
  connect(ChkBxLines, &QCheckBox::clicked, this, &TfrmDataSelect::ChkBxLinesClick);
  connect(ChkBxTmpFile, &QCheckBox::toggled, this, [this](bool on) { m_core.TmpFile = on; });
}

TfrmDataSelect::~TfrmDataSelect() = default;

void TfrmDataSelect::UpdateStrings() {
  setWindowTitle(DataSelectText(u"Caption"_s, u"Datenauswahl"_s));
  Label1->setText(DataSelectText(u"Label1"_s, u"Busteilnehmer"_s));
  Label2->setText(DataSelectText(u"Label2"_s, u"Messgrößen"_s));
  BtnCancel->setText(DataSelectText(u"BtnCancel"_s, u"&Schließen"_s));
  BtnSetData->setText(DataSelectText(u"BtnSetData"_s, u"&Alle anwählen"_s));
  BtnResetData->setText(DataSelectText(u"BtnResetData"_s, u"Alle &Resetten"_s));
  ChkBxLines->setText(DataSelectText(u"ChkBxLines"_s, u"&Dicke Linien"_s));
  ChkBxTmpFile->setText(DataSelectText(u"ChkBxTmpFile"_s, u"temporäre Sicherungsdatei"_s));
}

void TfrmDataSelect::TreeViewClientsClick() {
  const QTreeWidgetItem* node = TreeViewClients->currentItem();
  m_core.Show(node ? node->data(0, Qt::UserRole).toInt() : -1);
  ShowItems();
}

void TfrmDataSelect::ShowItems() {
  // Setting flags and check state emits itemChanged. Without this guard a new, still unchecked row
  // would be passed to Mark and would wipe the "+" it is about to show.
  m_filling = true;
  ChkLstBxData->clear();
  for (const TDataSelectCore::TItem& it : m_core.Items()) {
    auto* item = new QListWidgetItem(it.Text, ChkLstBxData);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(it.Checked ? Qt::Checked : Qt::Unchecked);
  }
  m_filling = false;
}

void TfrmDataSelect::ItemChanged(QListWidgetItem* item) {
  if (m_filling || !item) return;
  // The row serves as the item index because ShowItems adds the rows in the order of Items();
  // sorting the list would break this.
  m_core.Mark(ChkLstBxData->row(item), item->checkState() == Qt::Checked);
}

// Saves at once through the accept step, so closing with Esc later doesn't undo it. The dialog
// stays open whatever the result, and ShowItems then redraws the boxes from the core's marks.
void TfrmDataSelect::BtnSetDataClick() {
  BtnCancel->setEnabled(false);
  m_core.SetAll(true);
  BtnCancel->setEnabled(true);
  ShowItems();
}

void TfrmDataSelect::BtnResetDataClick() {
  BtnCancel->setEnabled(false);
  m_core.SetAll(false);
  BtnCancel->setEnabled(true);
  ShowItems();
}

// This button saves: the dialog closes only when the accept step succeeds, otherwise it stays open
// with its marks kept.
void TfrmDataSelect::BtnCancelClick() {
  BtnCancel->setEnabled(false);
  const bool ok = m_core.Accept();
  BtnCancel->setEnabled(true);
  if (ok) accept();
}

// Changes the core alone; the width reaches DL.INI with the next accept step.
void TfrmDataSelect::ChkBxLinesClick() { m_core.LineWidth = ChkBxLines->isChecked() ? 2 : 1; }

void TfrmDataSelect::keyPressEvent(QKeyEvent* e) {
  // Esc closes without the accept step.
  if (e->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(e);
}
