#include "tools/editor/eepromdyn.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/busdevice.h"
#include "core/func.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"
#include "core/workdir.h"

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
QWidget* RowGrid(const QList<TBuiltRow>& rows, int columns, const QString& name) {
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
    auto* label = new QLabel(rows[i].Label);
    label->setBuddy(field);
    layout->addWidget(label, row, column * 2);
    layout->addWidget(field, row, column * 2 + 1);
  }
  layout->setRowStretch(perColumn, 1);
  return grid;
}

QWidget* BitGrid(const QList<TBitBox>& boxes, const QString& name) {
  auto* grid = new QWidget;
  grid->setObjectName(name);
  auto* layout = new QVBoxLayout(grid);
  for (const TBitBox& box : boxes) layout->addWidget(new QCheckBox(box.Caption));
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
  const QString caption = m_frame->Caption().isEmpty() ? context.DeviceName() : m_frame->Caption();
  setWindowTitle(caption);
  for (int i : {int(EpFS), int(EpNFS), int(EpStat), int(EpMR)}) buildPage(i);
  PgCtrlDyn->setCurrentIndex(EditorStartPage);
  PgCtrlDyn->setEnabled(!m_frame->Inert());
}

TfrmEEpromDyn::~TfrmEEpromDyn() = default;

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
  if (!page) {
    layout->addStretch(1);
    return;
  }
  auto* body = new QHBoxLayout;
  layout->addLayout(body, 1);
  if (!page->Bits.isEmpty())
    body->addWidget(BitGrid(page->Bits, index == EpFS ? u"ChkGrpFS"_s : u"ChkGrpNFS"_s));
  if (!page->Bits2.isEmpty()) body->addWidget(BitGrid(page->Bits2, u"ChkGrpFS2"_s));
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(page->HScroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
  QWidget* rows = RowGrid(page->Rows, page->Columns, QString::fromLatin1(GroupName(index)));
  if (index == EpStat && !page->Counters.isEmpty()) {
    auto* both = new QWidget;
    auto* h = new QHBoxLayout(both);
    h->addWidget(rows);
    h->addWidget(RowGrid(page->Counters, page->CounterColumns, u"EGrpCounter"_s));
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
