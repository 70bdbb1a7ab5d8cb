#include "tools/editor/eepromdyn.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QRadioButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QPushButton>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "bus/busprot.h"
#include "core/busdevice.h"
#include "core/func.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"
#include "core/workdir.h"
#include "tools/common/toolcore.h"
#include "tools/editor/editorchoices.h"
#include "tools/editor/editorcore.h"

using namespace Qt::StringLiterals;

namespace {

struct TSheet {
  const char* Name;
  const char* Caption;
};
constexpr TSheet SheetTable[EditorPageCount] = {
    {"TbShtFS", "FS-Paras"},          {"TbShtNFS", "NFS-Paras"},        {"TbShtStat", "Statistik"},
    {"TbShtFunc", "Funktionen"},      {"TbShtPVars", "Prozesswerte"},   {"TbShtMR", "MasterReset/HW/etc"},
    {"TbShtKLSID", "KLS-ID"},         {"TbShtLogger", "Logger"},        {"TbShtMemory", "..Memory remains.."},
    {"TbShtIon", "Ion-Kalib"},
};

// The edit group of a page and its bit groups, by page index.
const char* GroupName(int index) {
  switch (index) {
    case EpFS: return "EGrpFS";
    case EpNFS: return "EGrpNFS";
    case EpStat: return "EGrpStat";
    case EpMR: return "EGrpMR";
    default: return "";
  }
}

// Rows laid out in columns, label beside a read-only value field.
QWidget* RowGrid(const QList<TBuiltRow>& rows, int columns, const QString& name, QList<QLineEdit*>& edits) {
  auto* grid = new QWidget;
  grid->setObjectName(name);
  auto* layout = new QGridLayout(grid);
  const int perColumn = columns > 0 ? (int(rows.size()) + columns - 1) / columns : int(rows.size());
  for (int i = 0; i < rows.size(); ++i) {
    const int column = perColumn > 0 ? i / perColumn : 0;
    const int row = perColumn > 0 ? i % perColumn : i;
    auto* field = new QLineEdit;
    field->setObjectName(name + u'/' + QString::number(i));
    field->setReadOnly(true);
    field->setMaximumWidth(80);
    edits << field;
    auto* label = new QLabel(rows[i].Label);
    label->setBuddy(field);
    layout->addWidget(label, row, column * 2);
    layout->addWidget(field, row, column * 2 + 1);
  }
  layout->setRowStretch(perColumn, 1);
  return grid;
}

QWidget* BitGrid(const QList<TBitBox>& boxes, const QString& name, QList<QCheckBox*>* out = nullptr) {
  auto* grid = new QWidget;
  grid->setObjectName(name);
  auto* layout = new QVBoxLayout(grid);
  for (const TBitBox& box : boxes) {
    auto* check = new QCheckBox(box.Caption);
    layout->addWidget(check);
    if (out) *out << check;
  }
  layout->addStretch(1);
  return grid;
}

}  // namespace

TfrmEEpromDyn::TfrmEEpromDyn(const TWindowContext& context, QWidget* parent) : QWidget(parent) {
  setObjectName(QString::fromLatin1(FormName));
  TDeviceTable& table = context.Table() ? *context.Table() : DeviceTable();
  m_frame = std::make_unique<TEditorFrame>(table, WorkDir);

  auto* layout = new QVBoxLayout(this);
  PgCtrlDyn = new QTabWidget(this);
  PgCtrlDyn->setObjectName(u"PgCtrlDyn"_s);
  layout->addWidget(PgCtrlDyn);
  for (int i = 0; i < EditorPageCount; ++i) {
    Sheets[size_t(i)] = new QWidget;
    Sheets[size_t(i)]->setObjectName(QString::fromLatin1(SheetTable[i].Name));
    PgCtrlDyn->addTab(Sheets[size_t(i)], QString::fromUtf8(SheetTable[i].Caption));
  }

  m_frame->Open(CurrentBusDevice);
  if (!m_frame->Inert()) {
    m_tool = std::make_unique<TToolCore>(context, [this] { return m_closing; });
    m_tool->Adopt(m_frame->Device());
    m_core = std::make_unique<TEditorCore>(*m_tool, *m_frame);
    connect(m_core.get(), &TEditorCore::PageChanged, this, [this](int index) { showPage(index); });
    m_choices = std::make_unique<TEditorChoices>(m_frame->Device(), ActiveProtocol ? ActiveProtocol->Name : QString());
  }
  const QString caption = m_frame->Caption().isEmpty() ? context.DeviceName() : m_frame->Caption();
  setWindowTitle(caption);
  for (int i : {int(EpFS), int(EpNFS), int(EpStat), int(EpMR)}) buildPage(i);
  if (m_choices) buildChoices();
  PgCtrlDyn->setCurrentIndex(EditorStartPage);
  PgCtrlDyn->setEnabled(!m_frame->Inert());
  if (m_core) {
    connect(PgCtrlDyn, &QTabWidget::currentChanged, m_core.get(), &TEditorCore::PageShown);
    for (int i : {int(EpFS), int(EpNFS), int(EpStat)}) showPage(i);
  }
}

TfrmEEpromDyn::~TfrmEEpromDyn() {
  // The jobs go before the tool core they run on.
  m_core.reset();
  m_tool.reset();
}

void TfrmEEpromDyn::closeEvent(QCloseEvent* e) {
  m_closing = true;
  if (m_core) m_core->Close();
  QWidget::closeEvent(e);
}

namespace {

// A radio group of items in a titled box; the button ids are the item indexes.
QButtonGroup* RadioGroup(QWidget* page, const QString& name, const QString& caption, const QStringList& items,
                         int checked, QWidget** box = nullptr) {
  auto* frame = new QGroupBox(caption, page);
  frame->setObjectName(name);
  auto* layout = new QGridLayout(frame);
  auto* group = new QButtonGroup(frame);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], frame);
    group->addButton(button, i);
    layout->addWidget(button, i / 5, i % 5);
    button->setChecked(i == checked);
  }
  page->layout()->addWidget(frame);
  if (box) *box = frame;
  return group;
}

QStringList AddressItems() {
  QStringList items;
  for (quint8 a : EditorBusAddresses) items << QStringLiteral("%1H").arg(a, 2, 16, QLatin1Char('0')).toUpper();
  return items;
}

}  // namespace

void TfrmEEpromDyn::buildChoices() {
  TEditorChoices& c = *m_choices;
  QWidget* func = Sheets[EpFunc];
  new QVBoxLayout(func);
  RGrpAdr = RadioGroup(func, u"RGrpAdr"_s, QString(), AddressItems(), c.AddressIndex(), &RGrpAdrBox);
  RGrpAdrBox->setVisible(c.AddressShown());
  connect(RGrpAdr, &QButtonGroup::idClicked, this, [this](int id) { m_choices->ChooseAddress(id); });
  func->layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

  QWidget* pvars = Sheets[EpPVars];
  new QVBoxLayout(pvars);
  LstBxVar = new QListWidget(pvars);
  LstBxVar->setObjectName(u"LstBxVar"_s);
  pvars->layout()->addWidget(LstBxVar);
  LstBxVar->addItems(c.VarLines());
  RGrpLists = RadioGroup(pvars, u"RGrpLists"_s, u"Aktuelle Liste:"_s, c.Lists(), c.ListIndex());
  connect(RGrpLists, &QButtonGroup::idClicked, this, [this](int id) {
    m_choices->ChooseList(id);
    LstBxVar->clear();
    LstBxVar->addItems(m_choices->VarLines());
  });

  QWidget* memory = Sheets[EpMemory];
  new QVBoxLayout(memory);
  RGrpSpeicher = RadioGroup(memory, u"RGrpSpeicher"_s, u"Speicherbereich"_s, c.MemoryAreas(), 1);
  const auto rows = [](const QStringList& labels) {
    QList<TBuiltRow> r;
    for (const QString& l : labels) r << TBuiltRow{l};
    return r;
  };
  QList<QLineEdit*> mem, crc;
  memory->layout()->addWidget(RowGrid(rows({u"StartAdr"_s, u"ZielAdr"_s}), 1, u"EGrpMemAdrs"_s, mem));
  memory->layout()->addWidget(
      RowGrid(rows({u"StartAdr"_s, u"ZielAdr (CRC-Adr)"_s, u"CRC"_s}), 1, u"EGrpCRCAdrs"_s, crc));
  for (int i = 0; i < mem.size(); ++i) {
    mem[i]->setReadOnly(false);
    mem[i]->setText(c.MemoryRows().value(i));
  }
  for (int i = 0; i < crc.size(); ++i) {
    crc[i]->setReadOnly(false);
    crc[i]->setText(c.CrcRows().value(i));
  }

  auto* bench = new QGroupBox(u"Prüfstandsbefehle"_s, memory);
  bench->setObjectName(u"GroupBox6"_s);
  auto* benchLayout = new QVBoxLayout(bench);
  CbBxPruefbefehl = new QComboBox(bench);
  CbBxPruefbefehl->setObjectName(u"CbBxPruefbefehl"_s);
  CbBxPruefbefehl->addItems(c.TestCommands());
  CbBxPruefbefehl->setCurrentIndex(c.TestCommandIndex());
  benchLayout->addWidget(CbBxPruefbefehl);
  benchLayout->addWidget(RowGrid(rows({u"HighAdr"_s, u"LowAdr"_s, u"HighByte"_s, u"LowByte"_s}), 2,
                                 u"EGrpPruefData"_s, m_testEdits));
  const auto showTestRows = [this] {
    for (int i = 0; i < m_testEdits.size(); ++i) m_testEdits[i]->setText(m_choices->TestCommandRows().value(i));
  };
  showTestRows();
  connect(CbBxPruefbefehl, &QComboBox::currentIndexChanged, this, [this, showTestRows](int item) {
    m_choices->ChooseTestCommand(item);
    showTestRows();
  });
  memory->layout()->addWidget(bench);
}

void TfrmEEpromDyn::showPage(int index) {
  if (!m_core || index < EpFS || index > EpStat) return;
  const QStringList& texts = m_core->RowTexts(index);
  for (int i = 0; i < m_edits[size_t(index)].size() && i < texts.size(); ++i) m_edits[size_t(index)][i]->setText(texts[i]);
  if (index == EpStat)
    for (int i = 0; i < m_counterEdits.size() && i < m_core->CounterTexts().size(); ++i)
      m_counterEdits[i]->setText(m_core->CounterTexts()[i]);
  const TBuiltPage* page = m_frame->BuiltPage(index);
  for (int i = 0; page && i < m_boxes[size_t(index)].size() && i < page->Bits.size(); ++i)
    m_boxes[size_t(index)][i]->setChecked(m_core->BitMask(index) & page->Bits[i].Mask);
  QPushButton* read = index == EpFS ? BtnFSRead : index == EpNFS ? BtnNFSRead : BtnStatRead;
  if (read) read->setEnabled(m_core->ReadEnabled(index));
}

void TfrmEEpromDyn::buildPage(int index) {
  QWidget* sheet = Sheets[size_t(index)];
  auto* layout = new QVBoxLayout(sheet);
  QCheckBox* redund = nullptr;
  if (index != EpStat) {
    redund = new QCheckBox(u"Redund"_s, sheet);
    redund->setObjectName(index == EpFS ? u"ChkBxRedundFS"_s : index == EpNFS ? u"ChkBxRedundNFS"_s : u"ChkBxRedundMR"_s);
    layout->addWidget(redund);
    (index == EpFS ? ChkBxRedundFS : index == EpNFS ? ChkBxRedundNFS : ChkBxRedundMR) = redund;
  }
  const TBuiltPage* page = m_frame->BuiltPage(index);
  if (redund) redund->setEnabled(page && page->RedundEnabled);
  if (index != EpMR) {
    auto* read = new QPushButton(u"&Auslesen"_s, sheet);
    read->setObjectName(index == EpFS ? u"BtnFSRead"_s : index == EpNFS ? u"BtnNFSRead"_s : u"BtnStatRead"_s);
    (index == EpFS ? BtnFSRead : index == EpNFS ? BtnNFSRead : BtnStatRead) = read;
    read->setEnabled(false);
    layout->addWidget(read);
    connect(read, &QPushButton::clicked, this, [this, index] {
      if (m_core) m_core->Read(index);
    });
    if (redund)
      connect(redund, &QCheckBox::toggled, this, [this, index](bool on) {
        if (m_core) m_core->SetRedund(index, on);
      });
  }
  if (!page) {
    layout->addStretch(1);
    return;
  }
  auto* body = new QHBoxLayout;
  layout->addLayout(body, 1);
  if (!page->Bits.isEmpty())
    body->addWidget(BitGrid(page->Bits, index == EpFS ? u"ChkGrpFS"_s : u"ChkGrpNFS"_s, &m_boxes[size_t(index)]));
  if (!page->Bits2.isEmpty()) body->addWidget(BitGrid(page->Bits2, u"ChkGrpFS2"_s));
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(page->HScroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
  QWidget* rows = RowGrid(page->Rows, page->Columns, QString::fromLatin1(GroupName(index)), m_edits[size_t(index)]);
  if (index == EpStat && !page->Counters.isEmpty()) {
    auto* both = new QWidget;
    auto* h = new QHBoxLayout(both);
    h->addWidget(rows);
    h->addWidget(RowGrid(page->Counters, page->CounterColumns, u"EGrpCounter"_s, m_counterEdits));
    rows = both;
  }
  scroll->setWidget(rows);
  body->addWidget(scroll, 1);
}

void TfrmEEpromDyn::FormActivate() { SelectActiveWindowDevice(); }

bool TfrmEEpromDyn::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return QWidget::event(e);
}
