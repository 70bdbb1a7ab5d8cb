/*
 * Builds the fault history test window and mirrors the state of its core. Button presses, and the
 * core's start at the end of the constructor, go through press, which hands over the ID and Index
 * texts before calling the core. Results return through Changed into fromCore, which redraws from
 * the core's fields alone and can therefore run at any time. The window keeps only the device name
 * and the number of raw rows built.
 */
#include "tools/ccom/k9test.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/langtexts.h"
#include "core/widgets/checkgroup.h"
#include "core/widgets/editgroup.h"
#include "shell/windowcontext.h"
#include "tools/ccom/ccomtoolwindow.h"

namespace {

QString K9TestText(const char* key, const char* german) {
  return LangText(QStringLiteral("frmK9Test.") + QLatin1String(key), QString::fromUtf8(german));
}

// The group is disabled as a whole because it only displays: fromCore sets the boxes with SetMask
// and ClearAll, and the user cannot tick them.
TCheckGroup* Bits(QWidget* parent, const char* name) {
  auto* g = Named(new TCheckGroup(parent), name);
  g->SetCaption(QStringLiteral("test"));
  g->SetItems(K9BitCaptions());
  g->setEnabled(false);
  return g;
}

}  // namespace

TfrmK9Test::TfrmK9Test(const TWindowContext& context, QWidget* parent) : QWidget(parent) {
  setObjectName(QLatin1String(FormName));
  // Taken once at opening, so the title keeps naming this device even if another one becomes
  // current later.
  m_deviceName = context.CurrentDeviceName();
  m_core = std::make_unique<TK9TestCore>(this, &context.Access());
  auto* top = new QVBoxLayout(this);

  auto* head = new QHBoxLayout();
  top->addLayout(head);
  EGrpID = ToolRows(this, "EGrpID", {QStringLiteral("ID")}, false, ToolWordLength, 10);
  // The edits start with the core's own defaults; press copies them back, so the start below runs
  // with the same values.
  EGrpID->SetEditText(0, m_core->Id);
  head->addWidget(EGrpID);
  GrpBxK9 = Named(new QGroupBox(this), "GrpBxK9");
  EGrpK9_0 = ToolRows(GrpBxK9, "EGrpK9_0",
                      {QStringLiteral("Size"), QStringLiteral("Tel-Size"), QStringLiteral("Accesslevel")}, true,
                      ToolWordLength, 10);
  (new QVBoxLayout(GrpBxK9))->addWidget(EGrpK9_0);
  // Disabling the box disables the rows inside it as well; they only show what the core has read.
  GrpBxK9->setEnabled(false);
  head->addWidget(GrpBxK9);
  auto* buttons = new QVBoxLayout();
  BtnK9_0 = Named(new QPushButton(this), "BtnK9_0");
  BtnReadNetwork = Named(new QPushButton(this), "BtnReadNetwork");
  buttons->addWidget(BtnK9_0);
  buttons->addWidget(BtnReadNetwork);
  head->addLayout(buttons);
  EgrpIndex = ToolRows(this, "EgrpIndex", {QStringLiteral("Index")}, false, ToolWordLength, 10);
  EgrpIndex->SetEditText(0, m_core->Index);
  head->addWidget(EgrpIndex);

  auto* record = new QHBoxLayout();
  top->addLayout(record);
  ChkGrpHW = Bits(this, "ChkGrpHW");
  ChkGrpDiag1 = Bits(this, "ChkGrpDiag1");
  ChkGrpDiag2 = Bits(this, "ChkGrpDiag2");
  record->addWidget(ChkGrpHW);
  record->addWidget(ChkGrpDiag1);
  record->addWidget(ChkGrpDiag2);
  EgrpRecord = ToolRows(this, "EgrpRecord",
                    {QStringLiteral("Betriebsstd"), QStringLiteral("FCode"), QStringLiteral("FCode_short"),
                     QStringLiteral("Step")},
                    true, ToolLongLength, 10);
  record->addWidget(EgrpRecord);

  GrpBxRawdata = Named(new QGroupBox(this), "GrpBxRawdata");
  RawScroll = new QScrollArea(GrpBxRawdata);
  // Lets the scroll area resize the row group when fromCore changes the number of its rows.
  RawScroll->setWidgetResizable(true);
  EGrpRawData = ToolRows(RawScroll, "EGrpRawData", QStringList(), true, ToolByteLength, 10);
  // The scroll area takes ownership of the group here. It has no rows yet, as their number comes
  // from the core.
  RawScroll->setWidget(EGrpRawData);
  (new QVBoxLayout(GrpBxRawdata))->addWidget(RawScroll);
  top->addWidget(GrpBxRawdata);

  connect(BtnK9_0, &QPushButton::clicked, this, [this] { press(&TK9TestCore::K9Click); });
  connect(BtnReadNetwork, &QPushButton::clicked, this, [this] { press(&TK9TestCore::ReadClick); });
  // Connected before Created is called, so changes made during the start already reach the window.
  connect(m_core.get(), &TK9TestCore::Changed, this, &TfrmK9Test::fromCore);
  connect(&TLangTexts::Instance(), &TLangTexts::LanguageChanged, this, [this] { updateStrings(); });
  updateStrings();
  // Draws the core's initial state, so the window is consistent even if the start reports no
  // change.
  fromCore();
  press(&TK9TestCore::Created);
}

// Closing comes before the members and child controls are destroyed, so a late Changed cannot
// write into deleted edits.
TfrmK9Test::~TfrmK9Test() { m_core->Close(); }

void TfrmK9Test::closeEvent(QCloseEvent* e) {
  m_core->Close();
  QWidget::closeEvent(e);
}

// Messages meant for the core end here; the rest must reach QWidget, or painting and input would
// stop working.
bool TfrmK9Test::event(QEvent* e) {
  if (TakeToolMessage(e, *m_core)) return true;
  return QWidget::event(e);
}

// The member pointer gives K9Click, ReadClick and Created one common path. While the core is busy
// the texts are not copied, so a running exchange keeps the Id and Index it began with; the call
// itself still goes through, and the core decides what to do with it.
void TfrmK9Test::press(void (TK9TestCore::*what)()) {
  TK9TestCore& c = *m_core;
  if (!c.Busy()) {
    c.Id = EGrpID->GetEditText(0);
    c.Index = EgrpIndex->GetEditText(0);
  }
  (c.*what)();
}

void TfrmK9Test::fromCore() {
  const TK9TestCore& c = *m_core;
  EGrpK9_0->SetEditText(0, c.K9Size);
  EGrpK9_0->SetEditText(1, c.K9TelSize);
  EGrpK9_0->SetEditText(2, c.K9Level);
  // Rows are rebuilt only when their number changes; otherwise new values go into the existing
  // edits. Rebuilt rows need their length limit again.
  if (c.RawRowCount != m_rawRows) {
    m_rawRows = c.RawRowCount;
    QStringList rows;
    for (int i = 0; i < m_rawRows; ++i) rows << QStringLiteral("Data %1").arg(i);
    EGrpRawData->SetItems(rows);
    SetToolRowLengths(EGrpRawData, ToolByteLength);
    // The bar is switched by the row count alone: with exactly K9TestScrollRows rows it is already
    // shown, with one fewer it is hidden.
    RawScroll->setVerticalScrollBarPolicy(m_rawRows >= K9TestScrollRows ? Qt::ScrollBarAlwaysOn
                                                                        : Qt::ScrollBarAlwaysOff);
  }
  // value(i) yields an empty text past the end of the list, so with 8 rows and 5 values the last
  // three rows are blank instead of reading out of range.
  for (int i = 0; i < m_rawRows; ++i) EGrpRawData->SetEditText(i, c.RawValues.value(i));
  for (TCheckGroup* g : {ChkGrpHW, ChkGrpDiag1, ChkGrpDiag2}) g->setVisible(c.ShowWords);
  EgrpRecord->setVisible(c.ShowRecord);
  // Without a record the old one is wiped from the display, and the return keeps the code below
  // from dereferencing an empty Record.
  if (!c.Record) {
    for (TCheckGroup* g : {ChkGrpHW, ChkGrpDiag1, ChkGrpDiag2}) g->ClearAll();
    EgrpRecord->SetAllEditTexts(QString());
    return;
  }
  const TK9Record& r = *c.Record;
  // Only a record that carries the three words changes the boxes; whether they are visible was
  // decided above by ShowWords.
  if (r.HasWords) {
    // The words go in unsigned: bit 31 shows like any other.
    ChkGrpHW->SetMask(qint64(r.Hardware));
    ChkGrpDiag1->SetMask(qint64(r.Diag1));
    ChkGrpDiag2->SetMask(qint64(r.Diag2));
  }
  // The order must match the labels given to EgrpRecord in the constructor, since the rows are
  // addressed by index.
  EgrpRecord->SetEditText(0, QString::number(r.Hours));
  EgrpRecord->SetEditText(1, QString::number(r.FaultCode));
  EgrpRecord->SetEditText(2, QString::number(r.ShortCode));
  EgrpRecord->SetEditText(3, QString::number(r.Step));
}

// A known device name takes the place of the translated title and so stays the same when the
// language changes. The row labels are fixed texts and are not touched here.
void TfrmK9Test::updateStrings() {
  ShowToolTitle(this, m_deviceName.isEmpty() ? K9TestText("Caption", "Fehlerhistorie-Test") : m_deviceName);
  auto caption = [this](const char* name, const char* german) {
    SetToolCaption(this, name, K9TestText(name, german));
  };
  caption("GrpBxK9", "K9.0");
  caption("BtnK9_0", "K9.0");
  // The ampersand marks the next letter as the button's keyboard shortcut, here Alt+U.
  caption("BtnReadNetwork", "A&uslesen");
  caption("GrpBxRawdata", "Rohdaten");
}
