/*
 * Builds the editor window from the layout's control list and the builders' rows, then carries
 * state between the controls and the core, choices, functions and memory objects. What the user
 * does goes into those objects; the show methods write their state into the form model or the
 * widgets, and the binder puts the model on the screen. An inert frame leaves the four objects
 * null, so handlers test them before use. Once m_closing is set, the functions and memory displays
 * stop. The fixed controls are built first, since later steps add to their layouts.
 */
#include "tools/editor/eepromdyn.h"

#include <QCheckBox>
#include <QChart>
#include <QDateTimeAxis>
#include <QLegend>
#include <algorithm>
#include <functional>
#include <QGroupBox>
#include <QListWidget>
#include <QSignalBlocker>
#include <QCloseEvent>
#include <QShowEvent>
#include <QComboBox>
#include <QPushButton>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "bus/busprot.h"
#include "core/busdevice.h"
#include "core/func.h"
#include "core/messages.h"
#include "core/prompt.h"
#include "core/widgets/checkgroup.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/radiogroup.h"
#include "core/widgets/typinglimit.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"
#include "core/workdir.h"
#include "tools/common/toolcore.h"
#include "tools/editor/editorchoices.h"
#include "tools/editor/editorcore.h"
#include "tools/editor/editorfunctions.h"
#include "tools/editor/editormemorypage.h"
#include "tools/editor/editorpvars.h"
#include "shell/linechart.h"
#include "tools/editor/editortables.h"

using namespace Qt::StringLiterals;

namespace {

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

// The rows' edits take at most this many characters.
constexpr int EditLength = 10;

// Rows laid out in columns, label beside a value field (read-only unless editable).
QWidget* RowGrid(const QList<TBuiltRow>& rows, int columns, const QString& name, QList<QLineEdit*>& edits,
                 bool editable = false) {
  auto* grid = new QWidget;
  grid->setObjectName(name);
  auto* layout = new QGridLayout(grid);
  // Rounds up, so the columns fill from the left: 7 rows in 3 columns give 3 per column, filled 3,
  // 3 and 1. Zero columns mean one column with all rows.
  const int perColumn = columns > 0 ? (int(rows.size()) + columns - 1) / columns : int(rows.size());
  for (int i = 0; i < rows.size(); ++i) {
    const int column = perColumn > 0 ? i / perColumn : 0;
    const int row = perColumn > 0 ? i % perColumn : i;
    auto* field = new QLineEdit;
    field->setObjectName(name + u'/' + QString::number(i));
    field->setReadOnly(!editable);
    LimitTyping(field, EditLength);
    field->setMaximumWidth(80);
    // Appended in row order: showPage and the typing handlers take the index in this list as the
    // row number.
    edits << field;
    auto* label = new QLabel(rows[i].Label);
    label->setBuddy(field);
    layout->addWidget(label, row, column * 2);
    layout->addWidget(field, row, column * 2 + 1);
  }
  // The row below the last field takes the spare height, so the fields stay together at the top.
  layout->setRowStretch(perColumn, 1);
  return grid;
}

// The frames whose controls stand side by side rather than one under the other.
constexpr QLatin1StringView RowFrames[] = {QLatin1StringView("GrpInitcmds"), QLatin1StringView("GrpLogger")};

// A plain edit of the layout: with a length one the user types into (at most
// that many characters), without one a display; its caption, when it has one,
// stands left of it as a label named after the layout's label= (else the
// control's name and "Label"), shown and hidden with it.
QBoxLayout* PlainEdit(const TFormControl& c, const QString& caption, QWidget* owner, TFormBinder& binder) {
  QWidget* value = nullptr;
  if (c.Length > 0) {
    auto* edit = new QLineEdit(owner);
    LimitTyping(edit, c.Length);
    value = edit;
  } else {
    value = new QLabel(owner);
  }
  value->setObjectName(c.Name);
  // The layout has no parent yet; buildFixed hands it over with addLayout.
  auto* row = new QHBoxLayout;
  QLabel* label = nullptr;
  if (!caption.isEmpty()) {
    label = new QLabel(caption, owner);
    label->setObjectName(ComboLabelName(c));
    label->setBuddy(value);
    row->addWidget(label);
  }
  row->addWidget(value, 1);
  binder.Attach(c.Name, value, nullptr, -1, label);
  return row;
}

QWidget* BitGrid(const QList<TBitBox>& boxes, const QString& name, QList<QCheckBox*>* out = nullptr) {
  auto* grid = new QWidget;
  grid->setObjectName(name);
  auto* layout = new QVBoxLayout(grid);
  for (const TBitBox& box : boxes) {
    auto* check = new QCheckBox(box.Caption);
    layout->addWidget(check);
    // The order must stay that of the bit list, since box i is later checked through mask i.
    if (out) *out << check;
  }
  layout->addStretch(1);
  return grid;
}

}  // namespace

TfrmEEpromDyn::TfrmEEpromDyn(const TWindowContext& context, QWidget* parent)
    : TfrmEEpromDyn(context, EepromEditorVariant(), parent) {}

TfrmEEpromDyn::TfrmEEpromDyn(const TWindowContext& context, const TEditorVariant& variant, QWidget* parent)
    : QWidget(parent), m_variant(variant) {
  setObjectName(QString::fromLatin1(variant.FormName));
  // The window context's own device table wins; the program's table serves when the context has
  // none.
  TDeviceTable& table = context.Table() ? *context.Table() : DeviceTable();
  m_frame = std::make_unique<TEditorFrame>(table, WorkDir, variant);
  QString error;
  // A broken layout is the program's fault: said once, the pages then hold only the builders' rows.
  if (!m_form.Load(variant, &error)) ShowMessage(error);

  auto* layout = new QVBoxLayout(this);
  PgCtrlDyn = new QTabWidget(this);
  PgCtrlDyn->setObjectName(u"PgCtrlDyn"_s);
  layout->addWidget(PgCtrlDyn);
  const QStringList& pages = Form().Pages();
  for (int i = 0; i < EditorPageCount; ++i) {
    const QString page = pages.value(i, u"TbSht%1"_s.arg(i));
    Sheets[size_t(i)] = new QWidget;
    // The sheet's object name is the layout's page name; buildFixed picks the controls of a page
    // by comparing against it. Pages the layout does not name get the fallback names TbSht0,
    // TbSht1 and so on.
    Sheets[size_t(i)]->setObjectName(page);
    PgCtrlDyn->addTab(Sheets[size_t(i)], m_form.Text(Form().PageCaptionKey(page)));
  }

  m_frame->Open(CurrentBusDevice);
  if (m_frame->Invalid() && variant.CloseOnInvalid) {
    // The file chosen did not load: no description stays current, the window goes.
    CurrentBusDevice.reset();
    // Queued, because the constructor is still running; the rest of the window is built before the
    // close takes effect.
    closeLater();
  }
  // The later objects are built on the earlier ones: the core needs the tool with the frame's
  // device adopted, and the functions and the memory page need both.
  if (!m_frame->Inert()) {
    m_tool = std::make_unique<TToolCore>(context, [this] { return m_closing; });
    m_tool->Adopt(m_frame->Device());
    m_core = std::make_unique<TEditorCore>(*m_tool, *m_frame, variant);
    connect(m_core.get(), &TEditorCore::PageChanged, this, [this](int index) { showPage(index); });
    m_choices = std::make_unique<TEditorChoices>(m_frame->Device(), ActiveProtocol ? ActiveProtocol->Name : QString());
    m_functions = std::make_unique<TEditorFunctions>(*m_tool, *m_core);
    m_functions->Precision = QString::fromLatin1(variant.Precision);
    m_memory = std::make_unique<TEditorMemory>(*m_tool, *m_core);
  }
  const QString caption = m_frame->Caption().isEmpty() ? context.DeviceName() : m_frame->Caption();
  setWindowTitle(caption);
  // Comes before the other builders because it gives each sheet its layout; buildChart, buildPage
  // and buildProcessPage fetch that layout and add to it.
  for (int i = 0; i < EditorPageCount; ++i) buildFixed(i);
  if (m_functions) buildChart();
  for (int i : {int(EpFS), int(EpNFS), int(EpStat), int(EpMR)}) buildPage(i);
  buildSystem();
  if (m_choices) buildChoices();
  wireButtons();
  if (m_functions) {
    buildProcessPage();
    wireFunctions();
    wireMemory();
  }
  // Set only now, so that filling the controls above does not reach selectionChanged.
  Form().SelectionChanged = [this](const QString& control, TChangeSource source) { selectionChanged(control, source); };
  m_binder.ShowAll();
  // The start page is chosen before currentChanged is connected, so opening the window does not
  // call PageShown.
  PgCtrlDyn->setCurrentIndex(EditorStartPage);
  PgCtrlDyn->setEnabled(!m_frame->Inert());
  if (m_core) {
    // The core is the context object, so the connection ends with it.
    connect(PgCtrlDyn, &QTabWidget::currentChanged, m_core.get(), [this](int index) {
      m_core->SetShownPage(index);
      m_core->PageShown(index);
    });
    // First display of the rows and button states; later ones come with PageChanged.
    for (int i : {int(EpFS), int(EpNFS), int(EpStat), int(EpMR), int(EpKLSID)}) showPage(i);
  }
}

void TfrmEEpromDyn::closeLater() {
  // parentWidget() is asked when the queued call runs, since the form may enter its MDI frame only
  // after construction. With such a frame the frame is closed, otherwise the form itself. A form
  // destroyed first takes the pending call with it.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
          sub->close();
        else
          close();
      },
      Qt::QueuedConnection);
}

TfrmEEpromDyn::~TfrmEEpromDyn() {
  // The jobs go before the tool core they run on.
  m_memory.reset();
  // Both the functions and the memory page were built on the core, so they go before it.
  m_functions.reset();
  m_core.reset();
  m_tool.reset();
}

void TfrmEEpromDyn::buildChart() {
  ChartLogger = new TLineChart(Sheets[EpLogger]);
  ChartLogger->setObjectName(u"ChartLogger"_s);
  ChartLogger->SetRightVisible(false);
  // The chart is given a pointer to the functions' line list; LinesRebuilt makes it build anew,
  // while a tick only sets the axis ranges.
  ChartLogger->SetModel(&m_functions->Lines());
  if (auto* box = qobject_cast<QBoxLayout*>(Sheets[EpLogger]->layout())) {
    if (m_variant.ChartHeight > 0) {
      // At the top of the page at its own height; what the page has beside it stays below.
      ChartLogger->setFixedHeight(m_variant.ChartHeight);
      box->insertWidget(0, ChartLogger, 0);
      // The stretch sits directly under the chart and takes the spare height, which the fixed
      // chart cannot.
      box->insertStretch(1, 1);
    } else {
      box->insertWidget(0, ChartLogger, 1);
    }
  }
  connect(m_functions.get(), &TEditorFunctions::LinesRebuilt, ChartLogger, &TLineChart::Rebuild);
  connect(m_functions.get(), &TEditorFunctions::Ticked, ChartLogger, [this] {
    ChartLogger->SetLeftRange(m_functions->LeftMin, m_functions->LeftMax);
    ChartLogger->SetRange(m_functions->AxisMin, m_functions->AxisMax);
  });
}

void TfrmEEpromDyn::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  frame();
}

// The frame in the main window, once it is there (shown or not): system menu and minimise box only; the quVell
// window's frame is not resizable either.
void TfrmEEpromDyn::frame() {
  auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  // Without an MDI area yet, m_framed stays false and a later show, polish or parent change tries
  // again; once done, further calls return here.
  if (m_framed || !sub || !sub->mdiArea()) return;
  m_framed = true;
  // setWindowFlags hides a visible widget, so the earlier state is kept and the frame is shown
  // again if needed.
  const bool shown = sub->isVisible();
  sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowMinimizeButtonHint);
  if (shown && !sub->isVisible()) sub->show();
  // The frame is reparented before the sub-window has taken the form into its layout: its size is fixed once
  // that is done, or it would be fixed at the empty frame's size and every page would have no height.
  if (m_variant.FixedFrame)
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Asked anew because this runs later; the form may have left its frame by then.
          auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
          if (!frame) return;
          // Activating the layout brings sizeHint up to date, so the fixed size is not smaller
          // than the contents ask for in either direction.
          if (QLayout* l = frame->layout()) l->activate();
          frame->setFixedSize(frame->size().expandedTo(frame->sizeHint()));
        },
        Qt::QueuedConnection);
}

void TfrmEEpromDyn::closeEvent(QCloseEvent* e) {
  // Set before the Close calls, so that a Changed signal they raise finds showFunctions and
  // showMemory returning at once. The tool core asks the same flag through the callback given in
  // the constructor.
  m_closing = true;
  if (m_functions) m_functions->Close();  // the stream window released, the timers off
  if (m_memory) m_memory->Close();
  if (m_core) m_core->Close();
  QWidget::closeEvent(e);
}

namespace {

QStringList AddressItems() {
  QStringList items;
  // Upper case comes last, over the whole text: 0x0a becomes "0aH" and then "0AH".
  for (quint8 a : EditorBusAddresses()) items << QStringLiteral("%1H").arg(a, 2, 16, QLatin1Char('0')).toUpper();
  return items;
}

// The page whose "Redund" box a control is; -1 for any other control.
int RedundPage(const QString& control) {
  if (control == u"ChkBxRedundFS"_s) return EpFS;
  if (control == u"ChkBxRedundNFS"_s) return EpNFS;
  if (control == u"ChkBxRedundMR"_s) return EpMR;
  if (control == u"ChkBxRedundID"_s) return EpKLSID;
  return -1;
}

// The read-only byte rows beside the bit groups.
constexpr const char* ByteRows[] = {"EGrpFSByte/0", "EGrpFSByte2/0", "EGrpNFSByte/0"};

// The write buttons of the block pages (the statistics: its resets).
const char* WriteButton(int index) {
  switch (index) {
    case EpFS: return "BtnFSWrite";
    case EpNFS: return "BtnNFSWrite";
    case EpMR: return "BtnMRWrite";
    case EpKLSID: return "BtnWriteKLSID";
    default: return "";
  }
}

// EpMR and EpKLSID get no name here; wireButtons connects their read buttons and showPage names
// them itself.
const char* ReadButton(int index) {
  switch (index) {
    case EpFS: return "BtnFSRead";
    case EpNFS: return "BtnNFSRead";
    case EpStat: return "BtnStatRead";
    default: return "";
  }
}

}  // namespace

// The layout's controls of one page, in its order: those of a frame in its
// titled box, the rows of an edit group in one group, each under its name.
void TfrmEEpromDyn::buildFixed(int index) {
  QWidget* sheet = Sheets[size_t(index)];
  auto* layout = new QVBoxLayout(sheet);
  const TEepromForm& form = Form();
  const QString page = sheet->objectName();
  // First pass over the page: a group is created with its row count and digits, so both must be
  // known beforehand. Rows EGrpMemAdrs/0 and EGrpMemAdrs/1 give a count of 2; a row without a
  // length counts as 5 digits.
  QHash<QString, int> rowCounts, digits;
  for (const TFormControl& c : form.Controls()) {
    const auto [group, row] = TFormBinder::GroupRow(c.Name);
    if (c.Page != page || row < 0) continue;
    rowCounts[group] = qMax(rowCounts.value(group), row + 1);
    digits[group] = qMax(digits.value(group), c.Length > 0 ? c.Length : 5);
  }
  QHash<QString, QBoxLayout*> frames;
  QHash<QString, TEditGroup*> groups;
  for (const TFormControl& c : form.Controls()) {
    if (c.Page != page) continue;
    QWidget* owner = sheet;
    QBoxLayout* into = layout;
    if (!c.Frame.isEmpty()) {
      // The box is made when its first control turns up, which also fixes its place on the page;
      // later controls of the frame find it in the hash.
      if (!frames.contains(c.Frame)) {
        const TFormFrame* f = form.Frame(c.Frame);
        auto* box = new QGroupBox(f ? m_form.Text(f->CaptionKey) : QString(), sheet);
        box->setObjectName(c.Frame);
        const bool row = std::find(std::begin(RowFrames), std::end(RowFrames), c.Frame) != std::end(RowFrames);
        frames.insert(c.Frame, row ? static_cast<QBoxLayout*>(new QHBoxLayout(box)) : new QVBoxLayout(box));
        layout->addWidget(box);
      }
      into = frames.value(c.Frame);
      // The layout was created on the box, so its parent widget is the box.
      owner = into->parentWidget();
    }
    const QString caption = m_form.Text(c.CaptionKey);
    const auto [groupName, row] = TFormBinder::GroupRow(c.Name);
    if (row >= 0) {
      TEditGroup* group = groups.value(groupName);
      // One group per name, made at its first row with the count found in the first pass.
      if (!group) {
        group = TFormBinder::NewGroup(owner, groupName, digits.value(groupName), rowCounts.value(groupName));
        // The test-bench data rows show the command and the device's answer only.
        if (groupName == u"EGrpPruefData"_s) {
          group->SetColumns(2);
          group->SetpReadOnly(true);
        }
        groups.insert(groupName, group);
        into->addWidget(group);
      }
      // Each row takes its own length, whatever its neighbours hold.
      if (c.Length > 0) group->SetRowMaxLength(row, c.Length);
      group->SetLabelText(row, caption);
      QLineEdit* edit = group->GetEdit(row);
      // Each field carries the full control name, group and row, so it can be looked up like a
      // single control.
      edit->setObjectName(c.Name);
      m_binder.Attach(c.Name, edit, group, row);
      continue;
    }
    // Plain edits leave the loop here, as they may bring a label and a layout of their own; the
    // Edit case in the switch below is therefore never reached and only completes it.
    if (c.Kind == TFormKind::Edit) {
      into->addLayout(PlainEdit(c, caption, owner, m_binder));
      continue;
    }
    QWidget* w = nullptr;
    switch (c.Kind) {
      case TFormKind::Check: w = new QCheckBox(caption, owner); break;
      case TFormKind::Button: w = new QPushButton(caption, owner); break;
      case TFormKind::Radio: {
        auto* radio = new RadioGroup(owner);
        radio->SetCaption(caption);
        w = radio;
        break;
      }
      case TFormKind::List: w = new QListWidget(owner); break;
      case TFormKind::Combo: w = new QComboBox(owner); break;
      case TFormKind::Label:
        // A caption only: the model holds its text, so that showing the model keeps it.
        Form().SetText(c.Name, caption);
        [[fallthrough]];
      case TFormKind::Edit:
      case TFormKind::Led: w = new QLabel(caption, owner); break;
    }
    w->setObjectName(c.Name);
    into->addWidget(w);
    m_binder.Attach(c.Name, w);
  }
  if (auto* read = qobject_cast<QPushButton*>(fixed(QString::fromLatin1(ReadButton(index))))) {
    (index == EpFS ? BtnFSRead : index == EpNFS ? BtnNFSRead : BtnStatRead) = read;
    // Stays disabled until showPage asks the core for ReadEnabled; without a core it remains so.
    Form().Control(read->objectName())->Enabled = false;
    connect(read, &QPushButton::clicked, this, [this, index] {
      if (m_core) m_core->Read(index);
    });
  }
  // Looked up again after each page, so a pointer is set as soon as the page that holds its
  // control has been built.
  ChkBxRedundFS = qobject_cast<QCheckBox*>(fixed(u"ChkBxRedundFS"_s));
  ChkBxRedundNFS = qobject_cast<QCheckBox*>(fixed(u"ChkBxRedundNFS"_s));
  ChkBxRedundMR = qobject_cast<QCheckBox*>(fixed(u"ChkBxRedundMR"_s));
  if (index == EpMR || index == EpNFS || index == EpFS) {
    const char* redund = index == EpFS ? "ChkBxRedundFS" : index == EpNFS ? "ChkBxRedundNFS" : "ChkBxRedundMR";
    const TBuiltPage* built = m_frame->BuiltPage(index);
    // Without a built page the box is disabled as well.
    if (TFormControl* box = Form().Control(QString::fromLatin1(redund))) box->Enabled = built && built->RedundEnabled;
  }
  RGrpLists = qobject_cast<RadioGroup*>(fixed(u"RGrpLists"_s));
  RGrpAdr = qobject_cast<RadioGroup*>(fixed(u"RGrpAdr"_s));
  RGrpSpeicher = qobject_cast<RadioGroup*>(fixed(u"RGrpSpeicher"_s));
  LstBxVar = qobject_cast<QListWidget*>(fixed(u"LstBxVar"_s));
  CbBxPruefbefehl = qobject_cast<QComboBox*>(fixed(u"CbBxPruefbefehl"_s));
}

void TfrmEEpromDyn::setItems(const QString& name, const QStringList& texts, int index) {
  // The model gets the count and index first, because the final Show puts the model's state on the
  // refilled widget. The Read source keeps selectionChanged from taking this as the user's choice.
  Form().SetItems(name, int(texts.size()));
  Form().SetIndex(name, index, TChangeSource::Read);
  QWidget* w = fixed(name);
  const QSignalBlocker quiet(w);  // new items are no choice of the user's
  if (auto* radio = qobject_cast<RadioGroup*>(w)) {
    radio->SetItems(texts);
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    combo->clear();
    combo->addItems(texts);
  } else if (auto* list = qobject_cast<QListWidget*>(w)) {
    list->clear();
    list->addItems(texts);
  }
  m_binder.Show(name);
}

void TfrmEEpromDyn::showTestRows() {
  // Fills only the model; the binder's next pass brings the rows to the screen. A shorter list
  // gives empty rows.
  for (int i = 0; i < 4; ++i)
    Form().SetText(u"EGrpPruefData/%1"_s.arg(i), m_choices->TestCommandRows().value(i));
}

void TfrmEEpromDyn::buildChoices() {
  TEditorChoices& c = *m_choices;
  setItems(u"RGrpAdr"_s, AddressItems(), c.AddressIndex());
  if (TFormControl* adr = Form().Control(u"RGrpAdr"_s)) adr->Visible = c.AddressShown();
  setItems(u"RGrpLists"_s, c.Lists(), c.ListIndex());
  // No symbol is chosen at first; the same -1 is used when the list is exchanged later.
  setItems(u"LstBxVar"_s, c.VarLines(), -1);
  if (m_functions) m_functions->TypeCaption = c.DataType();  // the type a new P-variable gets
  // The second memory area is the one chosen at the start.
  setItems(u"RGrpSpeicher"_s, c.MemoryAreas(), 1);
  for (int i = 0; i < 2; ++i) Form().SetText(u"EGrpMemAdrs/%1"_s.arg(i), c.MemoryRows().value(i));
  for (int i = 0; i < 3; ++i) Form().SetText(u"EGrpCRCAdrs/%1"_s.arg(i), c.CrcRows().value(i));
  setItems(u"CbBxPruefbefehl"_s, c.TestCommands(), c.TestCommandIndex());
  showTestRows();
}

// A choice the user made; the binder shows the model again afterwards.
void TfrmEEpromDyn::selectionChanged(const QString& control, TChangeSource source) {
  // Changes the program makes carry the Read source and stop here; handling them would feed shown
  // values back as new choices.
  if (source != TChangeSource::User) return;
  const TFormControl* c = Form().Control(control);
  if (!c) return;
  if (const int page = RedundPage(control); page >= 0) {
    if (m_core) m_core->SetRedund(page, c->Checked);
    return;
  }
  if (m_core && control.startsWith(u"EGRpKLSID/"_s)) {
    m_core->SetRowText(EpKLSID, TFormBinder::GroupRow(control).second, c->Text);
    return;
  }
  if (m_core && control == u"ChkBxNum"_s) {
    if (c->Checked) m_core->NumberRows();  // unchecking leaves the numbers
    return;
  }
  if (m_core && control == u"ChkBxFCODE_Not"_s) {
    m_core->SetFCodeNot(c->Checked);
    return;
  }
  // Both helpers return true only for a control they know, so any other one passes on to the
  // choices below.
  if (m_functions && functionChoice(control, *c)) return;
  if (m_memory && memoryChoice(control, *c)) return;
  if (!m_choices) return;
  if (control == u"RGrpLists"_s) {
    // A new list brings new symbols and its own data type, so the list box, the type for new
    // P-variables and the type choice's enabled state all follow.
    m_choices->ChooseList(c->Index);
    setItems(u"LstBxVar"_s, m_choices->VarLines(), -1);
    if (m_functions) m_functions->TypeCaption = m_choices->DataType();
    showFunctions();
  } else if (control == u"RGrpAdr"_s) {
    m_choices->ChooseAddress(c->Index);
  } else if (control == u"CbBxPruefbefehl"_s) {
    m_choices->ChooseTestCommand(c->Index);
    // The memory page keeps its own copy of these rows and writes it over the same fields in
    // showMemory; without this step the old command would come back.
    if (m_memory) {
      m_memory->TestRows[0] = m_choices->TestCommandRows().value(0);
      m_memory->TestRows[1] = m_choices->TestCommandRows().value(1);
    }
    showTestRows();
  }
}

void TfrmEEpromDyn::showPage(int index) {
  if (!m_core) return;
  const QStringList& texts = m_core->RowTexts(index);
  QStringList shown;
  // This page has no builder rows: its three texts go through the form model, and the row loops
  // below find empty lists.
  if (index == EpKLSID) {
    for (int i = 0; i < 3; ++i) {
      Form().SetText(u"EGRpKLSID/%1"_s.arg(i), texts.value(i));
      shown << u"EGRpKLSID/%1"_s.arg(i);
    }
    showSystem();
  }
  // Unchanged fields are left alone, because setText would move the cursor of the field being
  // typed in.
  for (int i = 0; i < m_edits[size_t(index)].size() && i < texts.size(); ++i)
    if (m_edits[size_t(index)][i]->text() != texts[i]) m_edits[size_t(index)][i]->setText(texts[i]);
  if (index == EpStat)
    for (int i = 0; i < m_counterEdits.size() && i < m_core->CounterTexts().size(); ++i)
      m_counterEdits[i]->setText(m_core->CounterTexts()[i]);
  // A box is checked when its mask meets the byte: mask 4 is set in 6 but not in 8. The loop stops
  // at the shorter of boxes and bit entries.
  const TBuiltPage* page = m_frame->BuiltPage(index);
  for (int i = 0; page && i < m_boxes[size_t(index)].size() && i < page->Bits.size(); ++i)
    m_boxes[size_t(index)][i]->setChecked(m_core->BitMask(index) & page->Bits[i].Mask);
  if (index == EpFS) {
    for (int i = 0; page && i < m_boxes2.size() && i < page->Bits2.size(); ++i)
      m_boxes2[i]->setChecked(m_core->BitMask2() & page->Bits2[i].Mask);
    Form().SetText(QString::fromLatin1(ByteRows[0]), m_core->ByteText(EpFS));
    Form().SetText(QString::fromLatin1(ByteRows[1]), m_core->ByteText2());
    shown << QString::fromLatin1(ByteRows[0]) << QString::fromLatin1(ByteRows[1]);
  } else if (index == EpNFS) {
    Form().SetText(QString::fromLatin1(ByteRows[2]), m_core->ByteText(EpNFS));
    shown << QString::fromLatin1(ByteRows[2]);
  }
  const auto enable = [&](const char* name, bool on) {
    if (TFormControl* c = Form().Control(QString::fromLatin1(name))) c->Enabled = on;
  };
  // Names are picked here for the two pages ReadButton leaves out. A name without a control
  // changes nothing, as with the empty write name of the statistics, whose two reset buttons
  // follow below.
  enable(index == EpMR ? "BtnMRRead" : index == EpKLSID ? "BtnReadKLSID" : ReadButton(index), m_core->ReadEnabled(index));
  enable(WriteButton(index), m_core->WriteEnabled(index));
  if (index == EpStat) {
    enable("BtnStatWrite", m_core->WriteEnabled(EpStat));
    enable("BtnResetCounter", m_core->WriteEnabled(EpStat));
  }
  // A refused edit gets the focus.
  if (const int row = m_core->RefusedRow(); row >= 0 && row < m_edits[size_t(index)].size())
    m_edits[size_t(index)][row]->setFocus();
  // Show gets just the texts written above; the flags set by enable need ShowStates.
  m_binder.Show(shown);
  m_binder.ShowStates();
}

void TfrmEEpromDyn::showSystem() {
  // value() gives an empty text past the end, so rows without data are blanked.
  for (int i = 0; i < m_sysEdits.size(); ++i) m_sysEdits[i]->setText(m_core->SysTexts().value(i));
  for (int i = 0; i < m_sysResultEdits.size(); ++i) m_sysResultEdits[i]->setText(m_core->SysResults().value(i));
  // Null when buildSystem found no box in the layout.
  if (MemoSys) MemoSys->setPlainText(m_core->SysMemo().join(u'\n'));
}

// The buttons of the block pages, the statistics and the system statistics.
void TfrmEEpromDyn::wireButtons() {
  // Connects a button only if the layout has it; on an inert frame the click does nothing, because
  // the core is tested at click time.
  const auto on = [this](const char* name, const std::function<void()>& act) {
    if (auto* b = qobject_cast<QPushButton*>(fixed(QString::fromLatin1(name))))
      connect(b, &QPushButton::clicked, this, [this, act] {
        if (m_core) act();
      });
  };
  for (int index : {int(EpFS), int(EpNFS), int(EpMR), int(EpKLSID)})
    on(WriteButton(index), [this, index] {
      // Takes the three texts from the model right before the write, so the core and the fields
      // agree when the job starts.
      if (index == EpKLSID)
        for (int i = 0; i < 3; ++i)
          if (const TFormControl* c = Form().Control(u"EGRpKLSID/%1"_s.arg(i))) m_core->SetRowText(EpKLSID, i, c->Text);
      m_core->Write(index);
    });
  on("BtnMRRead", [this] { m_core->Read(EpMR); });
  on("BtnReadKLSID", [this] { m_core->Read(EpKLSID); });
  on("BtnFSLoad", [this] { m_core->LoadFile(EpFS); });
  on("BtnNFSLoad", [this] { m_core->LoadFile(EpNFS); });
  on("BtnMRLoad", [this] { m_core->LoadFile(EpMR); });
  on("BtnFSSave", [this] { m_core->SaveFile(EpFS, windowTitle()); });
  on("BtnNFSSave", [this] { m_core->SaveFile(EpNFS, windowTitle()); });
  on("BtnMRSave", [this] { m_core->SaveFile(EpMR, windowTitle()); });
  on("BtnStatWrite", [this] { m_core->ResetStatistics(); });
  on("BtnResetCounter", [this] { m_core->ResetCounters(); });
  on("btnSaveStatistics", [this] {
    const TFormControl* excel = Form().Control(u"chkBxExcelFormat"_s);
    m_core->SaveStatistics(windowTitle(), excel && excel->Checked);
  });
  on("BtnReadSysStat", [this] { m_core->ReadSystem(); });
  on("BtnResetSysStat", [this] { m_core->ResetSystem(); });
  for (const char* name : ByteRows)
    if (auto* edit = qobject_cast<QLineEdit*>(fixed(QString::fromLatin1(name)))) edit->setReadOnly(true);
  // The KLS-ID rows' typed text goes into the core as it is typed, as the block rows' does: a later
  // answer of the same page (the system statistics) shows the core's texts again.
  for (int i = 0; i < 3; ++i)
    if (auto* edit = qobject_cast<QLineEdit*>(fixed(u"EGRpKLSID/%1"_s.arg(i))))
      connect(edit, &QLineEdit::textEdited, this, [this, i](const QString& text) {
        if (m_core) m_core->SetRowText(EpKLSID, i, text);
      });
  // Without a built page the second byte row is hidden, the FCODE_Not box stays visible and no
  // parameter type is chosen.
  const TBuiltPage* fs = m_frame->BuiltPage(EpFS);
  const TBuiltPage* stat = m_frame->BuiltPage(EpStat);
  const TBuiltPage* mr = m_frame->BuiltPage(EpMR);
  const auto show = [this](const char* name, bool visible) {
    if (TFormControl* c = Form().Control(QString::fromLatin1(name))) c->Visible = visible;
  };
  show("EGrpFSByte2/0", fs && fs->Bits2Visible);
  show("ChkBxFCODE_Not", !(stat && stat->HideFCodeNot));
  setItems(u"RgrpParaType"_s, {u"MR"_s, u"HW"_s, u"Analog"_s}, mr ? mr->ParaType : -1);
  if (TFormControl* kind = Form().Control(u"RgrpParaType"_s)) kind->Enabled = false;  // shown, not chosen
}

void TfrmEEpromDyn::buildPage(int index) {
  auto* layout = qobject_cast<QBoxLayout*>(Sheets[size_t(index)]->layout());
  const TBuiltPage* page = m_frame->BuiltPage(index);
  // No builder rows for this page: the stretch keeps its fixed controls at the top.
  if (!page) {
    layout->addStretch(1);
    return;
  }
  auto* body = new QHBoxLayout;
  layout->addLayout(body, 1);
  if (!page->Bits.isEmpty())
    body->addWidget(BitGrid(page->Bits, index == EpFS ? u"ChkGrpFS"_s : u"ChkGrpNFS"_s, &m_boxes[size_t(index)]));
  if (!page->Bits2.isEmpty()) body->addWidget(BitGrid(page->Bits2, u"ChkGrpFS2"_s, &m_boxes2));
  // A box clicked: into the core, which refreshes its byte row.
  for (int second = 0; second < 2; ++second) {
    // Pass 0 wires the first bit group, pass 1 the second, which only EpFS has.
    const QList<QCheckBox*>& boxes = second ? m_boxes2 : m_boxes[size_t(index)];
    if (second && index != EpFS) break;
    // clicked comes from the user's action; setChecked in showPage does not raise it, so showing a
    // byte does not write it back.
    for (int i = 0; i < boxes.size(); ++i)
      connect(boxes[i], &QCheckBox::clicked, this, [this, index, i, second](bool checked) {
        if (m_core) m_core->SetBox(index, i, checked, second);
      });
  }
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(page->HScroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
  QWidget* rows = RowGrid(page->Rows, page->Columns, QString::fromLatin1(GroupName(index)), m_edits[size_t(index)],
                          index != EpStat);
  // textEdited likewise stays silent for setText, so only typed text reaches the core. The
  // statistics rows are read-only and take no typing.
  for (int i = 0; i < m_edits[size_t(index)].size(); ++i)
    connect(m_edits[size_t(index)][i], &QLineEdit::textEdited, this, [this, index, i](const QString& text) {
      if (m_core) m_core->SetRowText(index, i, text);
    });
  // The scroll area holds one widget, so the rows and the counters are put side by side into a
  // common one.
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

// The system statistics' rows from their table, in the box of their buttons.
void TfrmEEpromDyn::buildSystem() {
  auto* box = qobject_cast<QGroupBox*>(Sheets[EpKLSID]->findChild<QGroupBox*>(u"GrpSysStat"_s));
  if (!box) return;
  const TSysStatTable& table = SysStatTable();
  QList<TBuiltRow> params, results;
  // Only the caption is set, since RowGrid reads nothing else of a row.
  for (const QString& caption : table.Rows) params << TBuiltRow{caption};
  for (const QString& caption : table.Results) results << TBuiltRow{caption};
  auto* h = new QHBoxLayout;
  // 37 captions in 2 columns give 19 per column, so the second holds 18. An empty table gives an
  // empty grid.
  h->addWidget(RowGrid(params, 2, u"EGrpSysParas"_s, m_sysEdits));
  h->addWidget(RowGrid(results, 1, u"EGrpSysStatResult"_s, m_sysResultEdits));
  MemoSys = new QPlainTextEdit;
  MemoSys->setObjectName(u"MemoSys"_s);
  MemoSys->setReadOnly(true);
  h->addWidget(MemoSys, 1);
  qobject_cast<QBoxLayout*>(box->layout())->addLayout(h);
}

void TfrmEEpromDyn::FormActivate() { SelectActiveWindowDevice(); }

bool TfrmEEpromDyn::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) FormActivate();
  // Two more chances to set the frame, besides the show event, for a form that enters the main
  // window in another order.
  if (e->type() == QEvent::ParentChange || e->type() == QEvent::Polish) frame();
  // WMAccessResult: what waits on the page shown goes on (the poll) or is dropped (a read).
  if (TWinMessage* m = AsWinMessage(e); m && m->Msg == WM_ACCESS_RESULT && m_variant.AccessResults) {
    // The answer concerns the page on top, so its index goes along.
    if (m_core) m_core->AccessResult(PgCtrlDyn->currentIndex());
    return true;
  }
  return QWidget::event(e);
}

// ---- "Funktionen", "Prozesswerte", "Logger" ----

namespace {

// The edits the user types the functions' texts into.
struct TFunctionEdit {
  const char* Name;
  QString TEditorFunctions::*Field;
};
// One table serves both ways: wireFunctions uses it to store typed text and showFunctions to show
// the fields again, so a new edit needs a single entry.
constexpr TFunctionEdit FunctionEdits[] = {
    {"EdtSendstring", &TEditorFunctions::SendString}, {"EdtInterval", &TEditorFunctions::Interval},
    {"EdtTime", &TEditorFunctions::Time},             {"EdtKommentar", &TEditorFunctions::Comment},
    {"EdtGain", &TEditorFunctions::Gain},             {"EdtOffset", &TEditorFunctions::Offset},
    {"EdtPrecision", &TEditorFunctions::Precision}};

// The controls the cyclic sending enables.
constexpr const char* CyclicControls[] = {"EdtInterval", "EdtTime"};

}  // namespace

// The rows and boxes of "Prozesswerte": empty until a visualisation.
void TfrmEEpromDyn::buildProcessPage() {
  auto* layout = qobject_cast<QBoxLayout*>(Sheets[EpPVars]->layout());
  ChkGrpBits = new TCheckGroup(Sheets[EpPVars]);
  ChkGrpBits->setObjectName(u"ChkGrpBits"_s);
  ChkGrpBits->SetColumns(BitColumnsWide);
  EGrpByteVars = new TEditGroup(Sheets[EpPVars]);
  EGrpByteVars->setObjectName(u"EGrpByteVars"_s);
  EGrpByteVars->SetColumns(ByteRowColumns);
  EGrpByteVars->SetWidthLabel(ByteRowLabelWidth);
  EGrpByteVars->SetMaxLength(0);
  EGrpByteVars->SetpReadOnly(true);
  layout->addWidget(ChkGrpBits);
  layout->addWidget(EGrpByteVars);
  layout->addStretch(1);
}

// The groups made anew for the visualised lines, sized by their rule.
void TfrmEEpromDyn::rebuildProcess() {
  const TEditorFunctions& fn = *m_functions;
  // Remembered so that showFunctions can tell by comparison when the groups must be made anew.
  m_builtRows = fn.RowLabels;
  m_builtBoxes = fn.BoxCaptions;
  // The reduced editor keeps both groups at their size and columns.
  const bool sized = !m_variant.ReducedPVars;
  if (sized) ChkGrpBits->SetColumns(BitColumns(fn.BoxCaptions));
  ChkGrpBits->SetItems(fn.BoxCaptions);
  if (sized) ChkGrpBits->setFixedHeight(ChkGrpBits->sizeHint().height() + BitBoxesExtraHeight);
  // Each row starts with the text "#" until the first value is written over it.
  EGrpByteVars->SetItems(QStringList(fn.RowLabels.size(), u"#"_s));
  for (int i = 0; i < fn.RowLabels.size(); ++i) EGrpByteVars->SetLabelText(i, fn.RowLabels[i]);
  // Measured after the rows are in, because the size hint follows their number.
  if (sized) EGrpByteVars->setFixedHeight(EGrpByteVars->sizeHint().height() + ByteRowsExtraHeight);
}

void TfrmEEpromDyn::wireFunctions() {
  TEditorFunctions& fn = *m_functions;
  QStringList init;
  for (int i = 0; i < 3; ++i) init << m_form.Text(u"RGrpInitcmds.%1"_s.arg(i));
  setItems(u"RGrpInitcmds"_s, init, 0);
  // No type is chosen here; showFunctions sets the index from TypeCaption at the end of this
  // method.
  setItems(u"RGrpDataTyp"_s, PVarTables().Captions(m_variant.ReducedPVars), -1);
  // Typed texts go into the functions as they are typed.
  for (const TFunctionEdit& e : FunctionEdits)
    if (auto* edit = qobject_cast<QLineEdit*>(fixed(QString::fromLatin1(e.Name))))
      connect(edit, &QLineEdit::textEdited, this, [this, field = e.Field](const QString& text) {
        // The member pointer is captured by value, so one form of handler can write any of the
        // fields.
        if (m_functions) (*m_functions).*field = text;
      });
  const auto on = [this](const char* name, const std::function<void(TEditorFunctions&)>& act) {
    if (auto* b = qobject_cast<QPushButton*>(fixed(QString::fromLatin1(name))))
      connect(b, &QPushButton::clicked, this, [this, act] {
        if (!m_functions || m_closing) return;
        act(*m_functions);
        // Tested again because the window may have been closed while the action ran.
        if (!m_closing) showFunctions();
      });
  };
  on("btnReset", [this](TEditorFunctions& f) { f.SendInit(Form().Control(u"RGrpInitcmds"_s)->Index); });
  on("BtnSend", [](TEditorFunctions& f) { f.Send(); });
  on("BtnSelVal", [this](TEditorFunctions& f) {
    // Nothing without a chosen symbol.
    if (const QListWidgetItem* item = LstBxVar ? LstBxVar->currentItem() : nullptr) f.AddSelected(item->text());
  });
  on("BtnVisiVars", [](TEditorFunctions& f) { f.Visualise(); });
  on("btnPVarsClear", [](TEditorFunctions& f) { f.ClearSelVars(); });
  on("BtnLoadList", [](TEditorFunctions& f) { f.LoadList(); });
  on("BtnSaveList", [](TEditorFunctions& f) { f.SaveList(); });
  on("BtnStartStop", [this](TEditorFunctions& f) {
    f.StartStop();
    // The locale's time format is set at each start, before showChart, which puts the millisecond
    // format in its place when StreamFormat is set.
    if (f.LoggerRunning()) {
      ChartLogger->UseLocaleTimeFormat();
      ChartLogger->Rebuild();  // the pens' widths
    }
    showChart();
  });
  on("BtnPause", [](TEditorFunctions& f) { f.Pause(); });
  on("BtnMinMax", [this](TEditorFunctions& f) {
    if (f.AskMinMax()) showChart();
  });
  on("BtnClearGraph", [this](TEditorFunctions& f) {
    f.ClearGraph();
    ChartLogger->Redraw();
  });
  on("BtnDisplayAll", [this](TEditorFunctions& f) {
    if (f.DisplayAll()) showChart();
  });
  on("BtnSaveData", [](TEditorFunctions& f) { f.SaveData(); });
  on("btnOvrex", [this](TEditorFunctions& f) {
    f.StartStream();
    if (!m_closing) showChart();
  });
  on("BtnStartStopOvrex", [this](TEditorFunctions& f) {
    f.StartStopStream();
    showChart();
  });
  connect(LstBxVar, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    // An absent box counts as unchecked.
    const TFormControl* autoType = Form().Control(u"ChkBxAutoType"_s);
    if (m_functions && item) m_functions->ChooseSymbol(item->text(), autoType && autoType->Checked);
  });
  if (auto* sel = qobject_cast<QListWidget*>(fixed(u"LstBxSelVar"_s)))
    connect(sel, &QListWidget::itemDoubleClicked, this, [this, sel](QListWidgetItem* item) {
      // The widget's row equals the index in SelVars, because showFunctions fills the list from it
      // in order.
      if (m_functions && item) m_functions->DeleteSelVar(sel->row(item));
    });
  connect(&fn, &TEditorFunctions::Changed, this, [this] { showFunctions(); });
  // Without a chart legend choice made the legend stands right of the lines (below a chart at the top).
  ChartLogger->chart()->legend()->setAlignment(m_variant.ChartHeight > 0 ? Qt::AlignBottom : Qt::AlignRight);
  showFunctions();
}

// A choice of the function pages' controls; false for any other control.
bool TfrmEEpromDyn::functionChoice(const QString& control, const TFormControl& c) {
  TEditorFunctions& fn = *m_functions;
  if (control == u"RGrpDataTyp"_s) {
    // An index of -1 or past the end keeps the type already set.
    fn.TypeCaption = PVarTables().Captions(m_variant.ReducedPVars).value(c.Index, fn.TypeCaption);
  } else if (control == u"ChkBxCyclic"_s) {
    fn.SetCyclic(c.Checked);
  } else if (control == u"ChkBxASAP"_s) {
    fn.SetAsap(c.Checked);
  } else if (control == u"ChkBxAnzeige"_s) {
    fn.Compressed = c.Checked;
  } else if (control == u"ChkBxTimeStamp"_s) {
    fn.OneStamp = c.Checked;
  } else if (control == u"ChkBxLegendBottom"_s) {
    fn.LegendBottom = c.Checked;
    showChart();
  } else if (control == u"ChkBxLines"_s) {
    fn.ThickLines = c.Checked;
    // The widths must be in the lines before the chart is rebuilt from them.
    fn.ApplyLineWidth();
    ChartLogger->Rebuild();
  } else {
    return false;
  }
  showFunctions();
  return true;
}

// The functions' state into the controls: texts the functions changed, the
// list, the rows and boxes, the buttons' captions and states.
void TfrmEEpromDyn::showFunctions() {
  // A signal can still arrive while the window is closing; the controls are left alone then.
  if (!m_functions || m_closing) return;
  const TEditorFunctions& fn = *m_functions;
  TEepromForm& form = Form();
  QStringList names;
  for (const TFunctionEdit& e : FunctionEdits) {
    form.SetText(QString::fromLatin1(e.Name), fn.*(e.Field));
    names << QString::fromLatin1(e.Name);
  }
  form.SetText(u"EdtReceivedString"_s, fn.ReceivedString);
  names << u"EdtReceivedString"_s;
  // indexOf gives -1 for a caption missing from this editor's choices, and then no type is shown
  // as chosen.
  form.SetIndex(u"RGrpDataTyp"_s, int(PVarTables().Captions(m_variant.ReducedPVars).indexOf(fn.TypeCaption)), TChangeSource::Read);
  names << u"RGrpDataTyp"_s;
  if (TFormControl* type = form.Control(u"RGrpDataTyp"_s)) type->Enabled = !m_choices || m_choices->DataTypeEnabled();
  for (const char* name : CyclicControls)
    if (TFormControl* c = form.Control(QString::fromLatin1(name))) c->Enabled = fn.Cyclic();
  if (auto* label = findChild<QLabel*>(u"lblInterval"_s)) label->setEnabled(fn.Cyclic());
  // Refilled only on a change, since setItems clears the list and with it the line the user has
  // marked.
  if (fn.SelVars != m_shownSelVars) {
    m_shownSelVars = fn.SelVars;
    setItems(u"LstBxSelVar"_s, fn.SelVars, -1);
  }
  // Comes before the texts and boxes are written, which need the new groups.
  if (fn.RowLabels != m_builtRows || fn.BoxCaptions != m_builtBoxes) rebuildProcess();
  for (int i = 0; i < fn.RowTexts.size() && i < EGrpByteVars->RowCount(); ++i)
    if (EGrpByteVars->GetEditText(i) != fn.RowTexts[i]) EGrpByteVars->SetEditText(i, fn.RowTexts[i]);
  // Only boxes whose state differs are switched, and the smaller of both counts bounds the loop.
  for (int i = 0; i < fn.Boxes.size() && i < ChkGrpBits->BoxCount(); ++i)
    if (ChkGrpBits->IsChecked(i) != fn.Boxes[i]) fn.Boxes[i] ? ChkGrpBits->Check(i) : ChkGrpBits->Uncheck(i);
  const auto button = [this](const char* name) { return qobject_cast<QPushButton*>(fixed(QString::fromLatin1(name))); };
  // A running logger turns the button into its stop; otherwise the layout's caption returns. The
  // stream's button works the same way.
  if (QPushButton* b = button("BtnStartStop")) b->setText(fn.LoggerRunning() ? u"&Stop"_s : m_form.Text(u"BtnStartStop"_s));
  if (QPushButton* b = button("BtnStartStopOvrex"))
    b->setText(fn.StreamRunning() ? u"Stop"_s : m_form.Text(u"BtnStartStopOvrex"_s));
  if (TFormControl* c = form.Control(u"BtnStartStop"_s)) c->Enabled = fn.StartStopEnabled;
  if (TFormControl* c = form.Control(u"BtnSaveData"_s)) c->Enabled = fn.SaveEnabled();
  m_binder.Show(names);
  m_binder.ShowStates();
}

void TfrmEEpromDyn::showChart() {
  if (!m_functions || !ChartLogger || m_closing) return;
  const TEditorFunctions& fn = *m_functions;
  // The || binds before the ?:, so a chart at fixed height has its legend below, whatever the user
  // chose.
  ChartLogger->chart()->legend()->setAlignment(fn.LegendBottom || m_variant.ChartHeight > 0 ? Qt::AlignBottom
                                                                                             : Qt::AlignRight);
  // Only sets the stream's format; going back to the locale's happens when the logger is started.
  if (fn.StreamFormat) ChartLogger->BottomAxis()->setFormat(u"hh:mm:ss.zzz"_s);
  ChartLogger->SetLeftRange(fn.LeftMin, fn.LeftMax);
  ChartLogger->SetRange(fn.AxisMin, fn.AxisMax);
}

// ---- "..Memory remains..", "Ion-Kalib" ----

void TfrmEEpromDyn::wireMemory() {
  TEditorMemory& mem = *m_memory;
  MemoMemory = new QPlainTextEdit(Sheets[EpMemory]);
  MemoMemory->setObjectName(u"MemoMemory"_s);
  MemoMemory->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Goes above the fixed controls and takes the spare height.
  qobject_cast<QBoxLayout*>(Sheets[EpMemory]->layout())->insertWidget(0, MemoMemory, 1);
  // Rows 0 and 1 come from the chosen command, as in selectionChanged; showMemory then shows the
  // page's own copy.
  mem.TestRows[0] = m_choices->TestCommandRows().value(0);
  mem.TestRows[1] = m_choices->TestCommandRows().value(1);
  setItems(u"CbBxPruefAck"_s, EditorTestAcks(), -1);
  QStringList presets;
  for (const TCrcPreset& p : EditorCrcPresets()) presets << p.Text;
  setItems(u"CbBxCRC"_s, presets, -1);
  if (TFormControl* inv = Form().Control(u"ChkBxInvCRC"_s)) inv->Enabled = false;  // shown, not chosen
  if (TFormControl* crc = Form().Control(u"EdtCComCRC"_s)) crc->Enabled = false;
  // Takes the initial state from the memory object, with the Read source so that it does not count
  // as a choice.
  Form().SetChecked(u"ChkBxTakeZIon"_s, mem.TakeZIon, TChangeSource::Read);
  // A control the layout lacks reads as an empty text.
  const auto text = [this](const QString& name) {
    const TFormControl* c = Form().Control(name);
    return c ? c->Text : QString();
  };
  const auto on = [this](const char* name, const std::function<void(TEditorMemory&)>& act) {
    if (auto* b = qobject_cast<QPushButton*>(fixed(QString::fromLatin1(name))))
      connect(b, &QPushButton::clicked, this, [this, act] {
        if (m_memory && !m_closing) act(*m_memory);
      });
  };
  on("BtnReadMem", [text](TEditorMemory& m) {
    m.Start = text(u"EGrpMemAdrs/0"_s);
    m.End = text(u"EGrpMemAdrs/1"_s);
    m.Dump();
  });
  on("BtnCancelMem", [](TEditorMemory& m) { m.CancelDump(); });
  on("BtnClC_CRC", [this, text](TEditorMemory& m) {
    // Rows 0 and 1 are input; row 2 of the same group is filled by showMemory from CrcText.
    m.CrcStart = text(u"EGrpCRCAdrs/0"_s);
    m.CrcTarget = text(u"EGrpCRCAdrs/1"_s);
    m.Lines = MemoMemory->toPlainText().split(u'\n');  // lines the user pasted count too
    m.Checksum();
  });
  on("BtnCalcCrc", [text](TEditorMemory& m) {
    m.CComText = text(u"edtCComStr"_s);
    m.CComChecksum();
  });
  on("BtnSendCRC", [this](TEditorMemory& m) { m.SendCrcPreset(Form().Control(u"CbBxCRC"_s)->Index); });
  on("BtnPruefSend", [](TEditorMemory& m) { m.SendCommand(); });
  on("BtnPruefRead", [](TEditorMemory& m) { m.ReadCommand(); });
  on("BtnReadKalib", [](TEditorMemory& m) { m.ReadIon(); });
  on("BtnWriteKalib", [text](TEditorMemory& m) {
    // Reads each row from the model once more, so the write starts from what the fields hold.
    for (int i = 0; i < m.IonRows.size(); ++i) m.IonRows[i] = text(u"EGrpIonKalib/%1"_s.arg(i));
    m.WriteIon();
  });
  // Typed addresses and ion rows go into the page's state as they are typed: every dump line and job
  // end shows that state again.
  const auto typed = [this](const QString& name, const std::function<void(TEditorMemory&, const QString&)>& into) {
    if (auto* edit = qobject_cast<QLineEdit*>(fixed(name)))
      connect(edit, &QLineEdit::textEdited, this, [this, into](const QString& text) {
        if (m_memory) into(*m_memory, text);
      });
  };
  typed(u"EGrpMemAdrs/0"_s, [](TEditorMemory& m, const QString& t) { m.Start = t; });
  typed(u"EGrpMemAdrs/1"_s, [](TEditorMemory& m, const QString& t) { m.End = t; });
  // i is captured by value, so each handler keeps its own row number after the loop.
  for (int i = 0; i < mem.IonRows.size(); ++i)
    typed(u"EGrpIonKalib/%1"_s.arg(i), [i](TEditorMemory& m, const QString& t) { m.IonRows[i] = t; });
  connect(&mem, &TEditorMemory::Changed, this, [this] { showMemory(); });
  showMemory();
}

bool TfrmEEpromDyn::memoryChoice(const QString& control, const TFormControl& c) {
  TEditorMemory& mem = *m_memory;
  if (control == u"RGrpSpeicher"_s) {
    // Index -1 means no choice and must not be turned into a TDumpArea.
    if (c.Index >= 0) mem.ChooseArea(TDumpArea(c.Index));
  } else if (control == u"ChkBxAutoRead"_s) {
    mem.AutoRead = c.Checked;
  } else if (control == u"ChkBxTakeZIon"_s) {
    mem.TakeZIon = c.Checked;
  } else {
    return false;
  }
  showMemory();
  return true;
}

// The memory page's state into its controls; the dump's lines appended as they come.
void TfrmEEpromDyn::showMemory() {
  if (!m_memory || m_closing) return;
  const TEditorMemory& mem = *m_memory;
  TEepromForm& form = Form();
  QStringList names;
  // Collects the name with the text, so that the final Show covers what was written.
  const auto set = [&](const QString& name, const QString& value) {
    form.SetText(name, value);
    names << name;
  };
  set(u"EGrpMemAdrs/0"_s, mem.Start);
  set(u"EGrpMemAdrs/1"_s, mem.End);
  set(u"EGrpCRCAdrs/2"_s, mem.CrcText);
  set(u"EdtCComCRC"_s, mem.CComCrc);
  for (int i = 0; i < mem.TestRows.size(); ++i) set(u"EGrpPruefData/%1"_s.arg(i), mem.TestRows[i]);
  for (int i = 0; i < mem.IonRows.size(); ++i) set(u"EGrpIonKalib/%1"_s.arg(i), mem.IonRows[i]);
  form.SetChecked(u"ChkBxInvCRC"_s, mem.InverseCrc(), TChangeSource::Read);
  form.SetIndex(u"CbBxPruefAck"_s, mem.AckIndex, TChangeSource::Read);
  names << u"ChkBxInvCRC"_s << u"CbBxPruefAck"_s;
  // An empty memo still counts one block, so 1 is taken off and shown becomes 0; with three lines
  // it is 3.
  const int shown = MemoMemory->blockCount() - (MemoMemory->document()->isEmpty() ? 1 : 0);
  // A running dump without lines has nothing to show yet, so the text left from before goes.
  if (mem.Lines.isEmpty() && shown > 0 && mem.DumpBusy()) {
    MemoMemory->clear();
  } else if (mem.Lines.size() > shown && shown >= 0 && mem.DumpBusy()) {
    for (int i = shown; i < mem.Lines.size(); ++i) MemoMemory->appendPlainText(mem.Lines[i]);
  } else if (mem.Lines.join(u'\n') != MemoMemory->toPlainText()) {
    // Outside a growing dump the text is replaced as a whole, but only if it differs.
    MemoMemory->setPlainText(mem.Lines.join(u'\n'));
  }
  m_binder.Show(names);
}
