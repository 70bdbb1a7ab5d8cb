/*
 * Builds the window for reading and writing device memory and carries texts between its controls
 * and the core. A press runs toCore and then the core's click method; the core's Changed signal
 * leads back into fromCore. The click handlers of the radio groups only enable, disable or preset
 * controls and send nothing. The constructor creates the edit groups without rows, so
 * updateStrings has to run before a row can be enabled or filled. Input is not checked here: the
 * core refuses what does not fit.
 */
#include "tools/ccom/k15test.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/langtexts.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/radiogroup.h"
#include "shell/windowcontext.h"
#include "tools/ccom/ccomtoolwindow.h"

namespace {

// The texts share the prefix "frmK15Test." with those of the core, so "DataRow" names the same
// text in both. The German text must be UTF-8.
QString K15TestText(const char* key, const char* german) {
  return LangText(QStringLiteral("frmK15Test.") + QLatin1String(key), QString::fromUtf8(german));
}

// Labels count from 1 while rows count from 0: Numbered("Datum", 3) gives "Datum 1" to "Datum 3",
// and row 2 carries "Datum 3".
QStringList Numbered(const QString& label, int count) {
  QStringList rows;
  for (int i = 1; i <= count; ++i) rows << label + u' ' + QString::number(i);
  return rows;
}

// The position in this list is the area number: toCore hands over the bare combo index, so "0x03
// EEProm" must stay at index 3. Reordering or inserting an entry would address another memory
// area.
QStringList Areas() {
  return {QStringLiteral("0x00 SFR"), QStringLiteral("0x01 RAM"), QStringLiteral("0x02 ROM"),
          QStringLiteral("0x03 EEProm"), QStringLiteral("0x04 Flash")};
}

QComboBox* AreaList(QWidget* parent, const char* name) {
  auto* c = Named(new QComboBox(parent), name);
  c->addItems(Areas());
  // Qt selects the first item when an empty combo is filled. Going back to -1 makes the user
  // choose, since the core refuses a physical access without an area.
  c->setCurrentIndex(-1);
  return c;
}

}  // namespace

TfrmK15Test::TfrmK15Test(const TWindowContext& context, QWidget* parent) : QWidget(parent) {
  setObjectName(QLatin1String(FormName));
  // The window is passed as the requester, not as the parent; the unique_ptr alone owns the core.
  m_core = std::make_unique<TK15Core>(this, &context.Access());
  auto* top = new QHBoxLayout(this);

  auto* read = Named(new QGroupBox(this), "GrpBxRead");
  auto* readRows = new QVBoxLayout(read);
  RGRpTypeRead = Named(new RadioGroup(read), "RGRpTypeRead");
  readRows->addWidget(RGRpTypeRead);
  auto* readForm = new QFormLayout();
  readRows->addLayout(readForm);
  CbbxMemType = AreaList(read, "CbbxMemType");
  readForm->addRow(Named(new QLabel(read), "LblMemType"), CbbxMemType);
  CbBxReadAnz = Named(new QComboBox(read), "CbBxReadAnz");
  // Item i stands for i + 1 bytes, and BuildRead adds the one again. The empty item behind the
  // numbers and the initial -1 both fall outside the valid counts and are refused there.
  for (int i = 1; i <= CComK15MaxRead; ++i) CbBxReadAnz->addItem(QString::number(i));
  CbBxReadAnz->addItem(QString());
  CbBxReadAnz->setCurrentIndex(-1);
  readForm->addRow(Named(new QLabel(read), "LblReadAnz"), CbBxReadAnz);
  EdtReadAdr = Named(new QLineEdit(read), "EdtReadAdr");
  readForm->addRow(Named(new QLabel(read), "LblReadAdr"), EdtReadAdr);
  BtnRead = Named(new QPushButton(read), "BtnRead");
  readRows->addWidget(BtnRead);
  EGrpReadResult = ToolRows(read, "EGrpReadResult", QStringList(), true, ToolByteLength);
  readRows->addWidget(EGrpReadResult);
  top->addWidget(read);

  auto* write = Named(new QGroupBox(this), "GrpBxWrite");
  auto* writeRows = new QVBoxLayout(write);
  RGRpTypeWrite = Named(new RadioGroup(write), "RGRpTypeWrite");
  writeRows->addWidget(RGRpTypeWrite);
  auto* writeForm = new QFormLayout();
  writeRows->addLayout(writeForm);
  CbbxMemTypeWrite = AreaList(write, "CbbxMemTypeWrite");
  writeForm->addRow(Named(new QLabel(write), "LblMemTypeWrite"), CbbxMemTypeWrite);
  RGrpAnz = Named(new RadioGroup(write), "RGrpAnz");
  QStringList counts;
  for (int i = 1; i <= CComK15MaxWrite; ++i) counts << QString::number(i);
  RGrpAnz->SetItems(counts);
  // Index 0 means one byte, matching the core's initial WriteCountItem.
  RGrpAnz->SetItemIndex(0);
  writeRows->addWidget(RGrpAnz);
  EGrpAdr_Data = ToolRows(write, "EGrpAdr_Data", QStringList(), false, ToolByteLength);
  writeRows->addWidget(EGrpAdr_Data);
  EdtWriteAdr = Named(new QLineEdit(write), "EdtWriteAdr");
  auto* adrForm = new QFormLayout();
  adrForm->addRow(Named(new QLabel(write), "LblWriteAdr"), EdtWriteAdr);
  writeRows->addLayout(adrForm);
  BtnWrite = Named(new QPushButton(write), "BtnWrite");
  writeRows->addWidget(BtnWrite);
  EGrpWriteResult = ToolRows(write, "EGrpWriteResult", QStringList(), true, ToolByteLength);
  writeRows->addWidget(EGrpWriteResult);
  top->addWidget(write);

  // This fills the radio items and the edit rows which the following lines select and enable, so
  // it cannot move below them.
  updateStrings();
  // Physical addresses first, as the window opens.
  RGRpTypeRead->SetItemIndex(1);
  RGRpTypeWrite->SetItemIndex(1);
  // The handlers are called directly because their signals are connected only further down;
  // otherwise the controls would not yet match the chosen mode.
  RGRpTypeReadClick();
  RGRpTypeWriteClick();
  RGrpAnzClick();

  connect(RGRpTypeRead, &RadioGroup::Click, this, &TfrmK15Test::RGRpTypeReadClick);
  connect(RGRpTypeWrite, &RadioGroup::Click, this, &TfrmK15Test::RGRpTypeWriteClick);
  connect(RGrpAnz, &RadioGroup::Click, this, &TfrmK15Test::RGrpAnzClick);
  // toCore comes first, as the core builds its request from its own fields and never looks at the
  // controls.
  connect(BtnRead, &QPushButton::clicked, this, [this] {
    toCore();
    m_core->ReadClick();
  });
  connect(BtnWrite, &QPushButton::clicked, this, [this] {
    toCore();
    m_core->WriteClick();
  });
  connect(m_core.get(), &TK15Core::Changed, this, &TfrmK15Test::fromCore);
  connect(&TLangTexts::Instance(), &TLangTexts::LanguageChanged, this, [this] { updateStrings(); });
}

// The core is closed while the child controls still exist, so fromCore cannot meet deleted ones.
// After a closeEvent this is a second Close, which Close therefore has to tolerate.
TfrmK15Test::~TfrmK15Test() { m_core->Close(); }

// A closed window may live on hidden, so the core is closed here without waiting for the
// destructor.
void TfrmK15Test::closeEvent(QCloseEvent* e) {
  m_core->Close();
  QWidget::closeEvent(e);
}

bool TfrmK15Test::event(QEvent* e) {
  if (TakeToolMessage(e, *m_core)) return true;
  return QWidget::event(e);
}

// Item 0 is the logical address, item 1 the physical one. The area keeps its selection while
// locked; BuildRead then passes -1 in its place.
void TfrmK15Test::RGRpTypeReadClick() {
  const bool physical = RGRpTypeRead->ItemIndex() == 1;
  CbbxMemType->setEnabled(physical);
  CbBxReadAnz->setEnabled(physical);
  // A logical read takes one byte.
  if (!physical) CbBxReadAnz->setCurrentIndex(0);
}

void TfrmK15Test::RGRpTypeWriteClick() {
  const bool physical = RGRpTypeWrite->ItemIndex() == 1;
  CbbxMemTypeWrite->setEnabled(physical);
  RGrpAnz->setEnabled(physical);
  // BuildWrite sends one byte to a logical address whatever is selected here; the reset keeps the
  // display in step with that.
  if (!physical) RGrpAnz->SetItemIndex(0);
}

// Index 2 gives n = 3: rows 0 to 2 are enabled, rows 3 and 4 disabled. Texts in disabled rows stay
// and are still copied by toCore, but BuildWrite reads only the first n.
void TfrmK15Test::RGrpAnzClick() {
  const int n = RGrpAnz->ItemIndex() + 1;
  for (int i = 0; i < CComK15MaxWrite; ++i) EGrpAdr_Data->SetRowEnabled(i, i < n);
}

// Both halves are copied on either press, unchecked and as typed.
void TfrmK15Test::toCore() {
  TK15Core& c = *m_core;
  c.ReadPhysical = RGRpTypeRead->ItemIndex() == 1;
  c.ReadArea = CbbxMemType->currentIndex();
  c.ReadCountItem = CbBxReadAnz->currentIndex();
  c.ReadAddress = EdtReadAdr->text();
  c.WritePhysical = RGRpTypeWrite->ItemIndex() == 1;
  c.WriteArea = CbbxMemTypeWrite->currentIndex();
  c.WriteCountItem = RGrpAnz->ItemIndex();
  c.WriteAddress = EdtWriteAdr->text();
  for (int i = 0; i < CComK15MaxWrite; ++i) c.WriteData[size_t(i)] = EGrpAdr_Data->GetEditText(i);
}

// Each data row is written, including those past ReadRows, so no value of a longer earlier reply
// stays behind. After a reply of 4 bytes, rows 0 to 3 are enabled and the others are empty and
// disabled.
void TfrmK15Test::fromCore() {
  const TK15Core& c = *m_core;
  for (int i = 0; i < CComK15MaxRead; ++i) {
    EGrpReadResult->SetEditText(i, c.ReadData[size_t(i)]);
    EGrpReadResult->SetRowEnabled(i, i < c.ReadRows);
  }
  // The status row follows the data rows, so its index equals their number; updateStrings must
  // keep appending it last.
  EGrpReadResult->SetEditText(CComK15MaxRead, c.ReadStatus);
  EGrpWriteResult->SetEditText(0, c.WriteStatus);
}

void TfrmK15Test::updateStrings() {
  ShowToolTitle(this, K15TestText("Caption", "K15 Test"));
  // One name serves as the control's name and as the language key, so it has to match the name
  // given in the constructor.
  auto caption = [this](const char* name, const char* german) {
    SetToolCaption(this, name, K15TestText(name, german));
  };
  caption("GrpBxRead", "Lesen");
  caption("GrpBxWrite", "Schreiben");
  caption("LblMemType", "Speicherbereich");
  caption("LblMemTypeWrite", "Speicherbereich");
  caption("LblReadAnz", "Anzahl auszulesender Bytes");
  caption("LblReadAdr", "Adresse");
  caption("LblWriteAdr", "Adresse");
  caption("BtnRead", "Lesen");
  caption("BtnWrite", "Schreiben");
  const QStringList kinds{K15TestText("Logical", "Logische Adresse"),
                          K15TestText("Physical", "Physikalische Adresse")};
  RGRpTypeRead->SetItems(kinds);
  RGRpTypeWrite->SetItems(kinds);
  RGrpAnz->SetCaption(K15TestText("RGrpAnz", "Anzahl Nutzdaten"));
  // Row labels change with the language; the texts in the rows stay.
  const QString status = K15TestText("Status", "Status");
  QStringList readRows = Numbered(K15TestText("ReadRow", "Datum"), CComK15MaxRead);
  readRows << status;
  const QStringList dataRows = Numbered(K15TestText("DataRow", "Nutzdatum"), CComK15MaxWrite);
  // On the first run there are no rows yet and all three groups are filled; later runs only
  // relabel. The read group stands for all three because they are always filled together.
  if (EGrpReadResult->RowCount() != readRows.size()) {
    EGrpReadResult->SetItems(readRows);
    EGrpAdr_Data->SetItems(dataRows);
    EGrpWriteResult->SetItems({status});
    // ToolRows was called with empty lists, so the length limit has to be set once the rows exist.
    for (TEditGroup* g : {EGrpReadResult, EGrpAdr_Data, EGrpWriteResult}) SetToolRowLengths(g, ToolByteLength);
  } else {
    for (int i = 0; i < readRows.size(); ++i) EGrpReadResult->SetLabelText(i, readRows[i]);
    for (int i = 0; i < dataRows.size(); ++i) EGrpAdr_Data->SetLabelText(i, dataRows[i]);
    EGrpWriteResult->SetLabelText(0, status);
  }
}
