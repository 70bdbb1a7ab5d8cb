/*
 * Builds the window for reading and writing info numbers and sending test telegrams, and connects
 * it to TRWInfonummerCore, which does the work. Most presses copy the controls into the core with
 * toCore and then call the matching core method; the core's Changed signal brings results back
 * through fromCore. Captions are set by object name in updateStrings, both at the start and after
 * a language change. The core is closed before the window goes, and the answer to an access
 * request reaches it through event.
 */
#include "tools/ccom/rwinfonummer.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/langtexts.h"
#include "core/messages.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/radiogroup.h"
#include "tools/ccom/ccomtoolwindow.h"
#include "shell/windowcontext.h"

namespace {

// The control's name doubles as the key of its text, behind the prefix "frmRWInfonummer.". The
// German literal is decoded as UTF-8, so umlauts in it would survive.
QString RWInfonummerText(const char* key, const char* german) {
  return LangText(QStringLiteral("frmRWInfonummer.") + QLatin1String(key), QString::fromUtf8(german));
}

QLineEdit* Edit(QWidget* parent, const char* name, int maxLength = 0, bool readOnly = false) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  // 0 stands for no limit of its own. It must not reach setMaxLength, since a field with a maximum
  // of 0 takes no text at all.
  if (maxLength > 0) e->setMaxLength(maxLength);
  e->setReadOnly(readOnly);
  return e;
}

// The longest value a stress row shows or takes: two signed bytes, "-128 -128".
constexpr int StressValueLength = 9;

// One column of the communication test. Its four rows have to agree with the four choices of
// RgrpAnz and with the loops to 4 in toCore, fromCore and RgrpAnzClick.
TEditGroup* Column(QWidget* parent, const char* name, bool readOnly, int length) {
  auto* g = Named(new TEditGroup(parent), name);
  g->SetItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
  g->SetpReadOnly(readOnly);
  SetToolRowLengths(g, length);
  return g;
}

}  // namespace

TFrmRWInfonummer::TFrmRWInfonummer(const TWindowContext& context, QWidget* parent) : QWidget(parent) {
  // Created before the controls, because the connections and first texts below use it. The window
  // passes itself as the requester, and event() picks up the access answer.
  m_core = std::make_unique<TRWInfonummerCore>(this, &context.Access(), &context.Status());

  auto* top = new QVBoxLayout(this);
  // Single read and write.
  auto* single = new QGridLayout();
  top->addLayout(single);
  EdtINr = Edit(this, "EdtINr");
  EdtValINr = Edit(this, "EdtValINr");
  ChkBxHex = Named(new QCheckBox(this), "ChkBxHex");
  EdtResultINr = Edit(this, "EdtResultINr", 0, true);
  EdtResultHex = Edit(this, "EdtResultHex", 0, true);
  EdtResultBin = Edit(this, "EdtResultBin", 0, true);
  BtnReadINr = Named(new QPushButton(this), "BtnReadINr");
  BtnWriteINr = Named(new QPushButton(this), "BtnWriteINr");
  QStringList types;
  // The button's position is the data type: toCore passes the index on as it is, so the order has
  // to stay that of RWDataTypeText.
  for (int i = 0; i < RWDataTypeCount; ++i) types << RWDataTypeText(i);
  RGrpDataType = Named(new RadioGroup(QString(), types, this), "RGrpDataType");
  // The group's Click signal is not connected yet, so choosing the first entry here does not call
  // into the core.
  RGrpDataType->SetItemIndex(0);
  ChkBxStress = Named(new QCheckBox(this), "ChkBxStress");
  auto* lblINr = Named(new QLabel(this), "LblINr");
  auto* lblVal = Named(new QLabel(this), "LblValINr");
  auto* lblRes = Named(new QLabel(this), "LblResultINr");
  auto* lblHex = Named(new QLabel(this), "LblResultHex");
  single->addWidget(lblINr, 0, 0);
  single->addWidget(EdtINr, 0, 1);
  single->addWidget(lblVal, 1, 0);
  single->addWidget(EdtValINr, 1, 1);
  single->addWidget(ChkBxHex, 2, 1);
  single->addWidget(BtnReadINr, 0, 2);
  single->addWidget(BtnWriteINr, 1, 2);
  single->addWidget(lblRes, 0, 3);
  single->addWidget(EdtResultINr, 0, 4);
  single->addWidget(lblHex, 1, 3);
  single->addWidget(EdtResultHex, 1, 4);
  single->addWidget(EdtResultBin, 2, 4);
  single->addWidget(ChkBxStress, 2, 2);
  top->addWidget(RGrpDataType);

  // Communication test.
  GrpBxStress = Named(new QGroupBox(this), "GrpBxStress");
  auto* stress = new QGridLayout(GrpBxStress);
  RgrpAnz = Named(new RadioGroup(QString(), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                             QStringLiteral("4")},
                                 GrpBxStress),
                  "RgrpAnz");
  RgrpAnz->SetItemIndex(0);
  EGrpInfoNr = Column(GrpBxStress, "EGrpInfoNr", false, ToolWordLength);
  EgrpValue = Column(GrpBxStress, "EgrpValue", false, StressValueLength);
  EGrpResult = Column(GrpBxStress, "EGrpResult", true, StressValueLength);
  ChkBxCycl = Named(new QCheckBox(GrpBxStress), "ChkBxCycl");
  EdtSampleRate = Edit(GrpBxStress, "EdtSampleRate");
  // A starting value only; toCore passes on the text as it stands at a press.
  EdtSampleRate->setText(QStringLiteral("1000"));
  stress->addWidget(RgrpAnz, 0, 0, 2, 1);
  stress->addWidget(EGrpInfoNr, 0, 1, 2, 1);
  stress->addWidget(EgrpValue, 0, 2, 2, 1);
  stress->addWidget(EGrpResult, 0, 3, 2, 1);
  stress->addWidget(ChkBxCycl, 0, 4);
  stress->addWidget(EdtSampleRate, 1, 4);
  // Matches the unticked ChkBxStress; ChkBxStressClick keeps the two in step from here on.
  GrpBxStress->setVisible(false);
  top->addWidget(GrpBxStress);

  // K8.
  GrpBxK8 = Named(new QGroupBox(this), "GrpBxK8");
  auto* k8 = new QGridLayout(GrpBxK8);
  edtType = Edit(GrpBxK8, "edtType", 2);
  EdtCodeH = Edit(GrpBxK8, "EdtCodeH", 2);
  EdtCodeL = Edit(GrpBxK8, "EdtCodeL", 2);
  EdtPara1 = Edit(GrpBxK8, "EdtPara1", 2);
  EdtPara2 = Edit(GrpBxK8, "EdtPara2", 2);
  EdtData1 = Edit(GrpBxK8, "EdtData1", 2);
  EdtData2 = Edit(GrpBxK8, "EdtData2", 2);
  int column = 0;
  // Seven fields fill columns 0 to 6. The row below covers the same seven: four for the list, two
  // for ChkBxWithData and one for ChkBxSeq.
  for (QLineEdit* e : {edtType, EdtCodeH, EdtCodeL, EdtPara1, EdtPara2, EdtData1, EdtData2})
    k8->addWidget(e, 0, column++);
  cbbxtel = Named(new QComboBox(GrpBxK8), "cbbxtel");
  // The position in the list is the core's TelIndex, so the entries must stay in the order of
  // RWK8Telegrams().
  for (const TRWK8Telegram& t : RWK8Telegrams()) cbbxtel->addItem(t.Text);
  // Adding the first item to an empty combo box selects it. Going back to -1 leaves no telegram
  // chosen until the user picks one.
  cbbxtel->setCurrentIndex(-1);
  ChkBxWithData = Named(new QCheckBox(GrpBxK8), "ChkBxWithData");
  ChkBxSeq = Named(new QCheckBox(GrpBxK8), "ChkBxSeq");
  LblState = Named(new QLabel(GrpBxK8), "LblState");
  BtnSendK8 = Named(new QPushButton(GrpBxK8), "BtnSendK8");
  k8->addWidget(cbbxtel, 1, 0, 1, 4);
  k8->addWidget(ChkBxWithData, 1, 4, 1, 2);
  k8->addWidget(ChkBxSeq, 1, 6);
  k8->addWidget(LblState, 2, 0, 1, 4);
  k8->addWidget(BtnSendK8, 2, 6);
  top->addWidget(GrpBxK8);

  // K2.2 and K2.0.
  auto* modes = new QHBoxLayout();
  auto* k22 = Named(new QGroupBox(this), "GrpBxK22");
  auto* k22Layout = new QGridLayout(k22);
  edtLevel = Edit(k22, "edtLevel", 2);
  EdtPWH = Edit(k22, "EdtPWH", 2);
  EdtPWL = Edit(k22, "EdtPWL", 2);
  // The echo mode changes only what is shown; text() still returns the typed characters, which is
  // what toCore passes on.
  EdtPWH->setEchoMode(QLineEdit::Password);
  EdtPWL->setEchoMode(QLineEdit::Password);
  BtnSendK6 = Named(new QPushButton(k22), "BtnSendK6");
  k22Layout->addWidget(Named(new QLabel(k22), "LblLevel"), 0, 0);
  k22Layout->addWidget(Named(new QLabel(k22), "LblPWH"), 0, 1);
  k22Layout->addWidget(Named(new QLabel(k22), "LblPWL"), 0, 2);
  k22Layout->addWidget(edtLevel, 1, 0);
  k22Layout->addWidget(EdtPWH, 1, 1);
  k22Layout->addWidget(EdtPWL, 1, 2);
  k22Layout->addWidget(BtnSendK6, 1, 3);
  auto* k20 = Named(new QGroupBox(this), "GrpBxK20");
  auto* k20Layout = new QHBoxLayout(k20);
  BtnProgModeON = Named(new QPushButton(k20), "BtnProgModeON");
  BtnProgModeOFF = Named(new QPushButton(k20), "BtnProgModeOFF");
  k20Layout->addWidget(BtnProgModeON);
  k20Layout->addWidget(BtnProgModeOFF);
  modes->addWidget(k22);
  modes->addWidget(k20);
  top->addLayout(modes);

  // Kx test.
  GrpBxKx = Named(new QGroupBox(this), "GrpBxKx");
  auto* kx = new QGridLayout(GrpBxKx);
  EdtTxStr = Edit(GrpBxKx, "EdtTxStr");
  // The read-only fields in this group are outputs, filled by fromCore; toCore does not read them.
  EdtTxStrReceived = Edit(GrpBxKx, "EdtTxStrReceived", 0, true);
  EdtRxStr = Edit(GrpBxKx, "EdtRxStr", 0, true);
  BtnSendKx = Named(new QPushButton(GrpBxKx), "BtnSendKx");
  ChkBxCycKx = Named(new QCheckBox(GrpBxKx), "ChkBxCycKx");
  EdtCycKx = Edit(GrpBxKx, "EdtCycKx");
  EdtCycKx->setText(QStringLiteral("1000"));
  kx->addWidget(EdtTxStr, 0, 0);
  kx->addWidget(BtnSendKx, 0, 1);
  kx->addWidget(EdtTxStrReceived, 1, 0);
  kx->addWidget(ChkBxCycKx, 1, 1);
  kx->addWidget(EdtRxStr, 2, 0);
  kx->addWidget(EdtCycKx, 2, 1);
  top->addWidget(GrpBxKx);

  // Firmware string.
  GrpBxFW = Named(new QGroupBox(this), "GrpBxFW");
  auto* fw = new QHBoxLayout(GrpBxFW);
  BtnReadFW = Named(new QPushButton(GrpBxFW), "BtnReadFW");
  EdtFWStr = Edit(GrpBxFW, "EdtFWStr", 0, true);
  fw->addWidget(BtnReadFW);
  fw->addWidget(EdtFWStr);
  top->addWidget(GrpBxFW);

  connect(BtnReadINr, &QPushButton::clicked, this, &TFrmRWInfonummer::BtnReadINrClick);
  connect(BtnWriteINr, &QPushButton::clicked, this, &TFrmRWInfonummer::BtnWriteINrClick);
  connect(RGrpDataType, &RadioGroup::Click, this, &TFrmRWInfonummer::RGrpDataTypeClick);
  // clicked comes only from the user, while toggled, used for the two cyclic boxes below, also
  // follows a change made by code.
  connect(ChkBxStress, &QCheckBox::clicked, this, &TFrmRWInfonummer::ChkBxStressClick);
  connect(RgrpAnz, &RadioGroup::Click, this, &TFrmRWInfonummer::RgrpAnzClick);
  connect(BtnSendK8, &QPushButton::clicked, this, &TFrmRWInfonummer::BtnSendK8Click);
  // activated reports only a choice by the user. When fromCore moves the list with
  // setCurrentIndex, cbbxtelChange is therefore not called and cannot choose the telegram a second
  // time.
  connect(cbbxtel, &QComboBox::activated, this, &TFrmRWInfonummer::cbbxtelChange);
  connect(BtnSendK6, &QPushButton::clicked, this, &TFrmRWInfonummer::BtnSendK6Click);
  connect(BtnProgModeON, &QPushButton::clicked, this, &TFrmRWInfonummer::BtnProgModeONClick);
  connect(BtnProgModeOFF, &QPushButton::clicked, this, &TFrmRWInfonummer::BtnProgModeOFFClick);
  connect(BtnSendKx, &QPushButton::clicked, this, &TFrmRWInfonummer::BtnSendKxClick);
  connect(BtnReadFW, &QPushButton::clicked, this, &TFrmRWInfonummer::BtnReadFWClick);
  // The cyclic boxes reach the core at once instead of waiting for the next press, so unticking
  // one takes effect without another button.
  connect(ChkBxCycl, &QCheckBox::toggled, this, [this](bool on) { m_core->SetCyclic(on); });
  connect(ChkBxCycKx, &QCheckBox::toggled, this, [this](bool on) { m_core->SetCyclicKx(on); });
  connect(m_core.get(), &TRWInfonummerCore::Changed, this, &TFrmRWInfonummer::fromCore);
  // The text table is shared and can outlive this window. With the window as context, Qt drops the
  // connection when the window is destroyed, so the lambda cannot run on a dead object.
  connect(&TLangTexts::Instance(), &TLangTexts::LanguageChanged, this, [this] { updateStrings(); });

  // Shows the core's starting values. Without this the first toCore would overwrite them with
  // empty text.
  edtLevel->setText(m_core->Level);
  EdtPWH->setText(m_core->PwH);
  EdtPWL->setText(m_core->PwL);
  // RgrpAnz was set before its signal was connected, so the rows have to be enabled by hand this
  // once.
  RgrpAnzClick();
  updateStrings();
  fromCore();
}

TFrmRWInfonummer::~TFrmRWInfonummer() {
  // Every buffer out of the queue before anything of the window goes.
  m_core->Close();
}

void TFrmRWInfonummer::closeEvent(QCloseEvent* e) {
  // Closed here as well as in the destructor: a closed window may live on, and a window can be
  // destroyed without a close event.
  m_core->Close();
  QWidget::closeEvent(e);
}

bool TFrmRWInfonummer::event(QEvent* e) {
  // WM_ACCESS_RESULT: the core finishes the request that asked for access.
  if (TWinMessage* m = AsWinMessage(e)) {
    // Only a WParam of 1 counts as a grant; any other value is passed on as a refusal.
    if (m->Msg == WM_ACCESS_RESULT) m_core->AccessResult(m->WParam == 1);
    // Other messages of this kind are taken as handled too and do not reach QWidget.
    return true;
  }
  return QWidget::event(e);
}

void TFrmRWInfonummer::updateStrings() {
  ShowToolTitle(this, RWInfonummerText("Caption", "Infonummer"));
  // The name finds the control and also selects its text, so a string here must equal the object
  // name given in the constructor. Labels such as LblINr have no member, which leaves the name as
  // the only way to reach them.
  auto caption = [this](const char* name, const char* german) {
    SetToolCaption(this, name, RWInfonummerText(name, german));
  };
  caption("BtnReadINr", "&Auslesen");
  caption("BtnWriteINr", "&Eintragen");
  caption("LblINr", "InfoNr");
  caption("LblValINr", "Parameterwert");
  caption("ChkBxHex", "Hexadezimale Eingabe");
  caption("LblResultINr", "Ergebnis dezimal");
  caption("LblResultHex", "(H/L)");
  caption("RGrpDataType", "Datentyp");
  caption("ChkBxStress", "Kommunikationstest");
  caption("GrpBxStress", "Kommunikationstest");
  caption("RgrpAnz", "Anzahl InfoNr");
  caption("ChkBxCycl", "zyklisch");
  caption("GrpBxK8", "K8");
  caption("ChkBxWithData", "Mit Data 1/2");
  caption("ChkBxSeq", "Seq");
  caption("BtnSendK8", "Senden");
  caption("GrpBxK22", "K2.2");
  caption("LblLevel", "Level");
  caption("LblPWH", "PW H");
  caption("LblPWL", "PW L");
  caption("BtnSendK6", "Senden");
  caption("GrpBxK20", "K2.0");
  caption("BtnProgModeON", "ProgMode ein");
  caption("BtnProgModeOFF", "ProgMode Aus");
  caption("GrpBxKx", "Kx-Test");
  caption("BtnSendKx", "Senden");
  caption("ChkBxCycKx", "zyklisch");
  caption("GrpBxFW", "Firmware-String");
  caption("BtnReadFW", "Auslesen");
}

// Copies the inputs as plain text, without checking them. Each press needs it first, or the core
// would work with the values of an earlier press.
void TFrmRWInfonummer::toCore() {
  TRWInfonummerCore& c = *m_core;
  c.InfoNr = EdtINr->text();
  c.Value = EdtValINr->text();
  c.Hex = ChkBxHex->isChecked();
  // A negative index, with no button chosen, becomes the first data type.
  c.DataType = std::max(RGrpDataType->ItemIndex(), 0);
  c.Stress = ChkBxStress->isChecked();
  // Button 0 means one info number and button 3 means four, so Count stays between 1 and 4.
  c.Count = std::max(RgrpAnz->ItemIndex(), 0) + 1;
  // All four rows are copied, disabled ones included; Count tells the core how many were chosen.
  for (int i = 0; i < 4; ++i) {
    c.StressNr[size_t(i)] = EGrpInfoNr->GetEditText(i);
    c.StressValue[size_t(i)] = EgrpValue->GetEditText(i);
  }
  c.Cyclic = ChkBxCycl->isChecked();
  c.SampleRate = EdtSampleRate->text();
  c.Type = edtType->text();
  c.CodeH = EdtCodeH->text();
  c.CodeL = EdtCodeL->text();
  c.Para1 = EdtPara1->text();
  c.Para2 = EdtPara2->text();
  c.Data1 = EdtData1->text();
  c.Data2 = EdtData2->text();
  c.WithData = ChkBxWithData->isChecked();
  c.Seq = ChkBxSeq->isChecked();
  c.TelIndex = cbbxtel->currentIndex();
  c.Level = edtLevel->text();
  c.PwH = EdtPWH->text();
  c.PwL = EdtPWL->text();
  c.TxStr = EdtTxStr->text();
  c.CyclicKx = ChkBxCycKx->isChecked();
  c.CycKx = EdtCycKx->text();
}

// Outputs are rewritten on each Changed, but input fields are left alone, apart from the K8 ones
// below, so text being typed is not lost.
void TFrmRWInfonummer::fromCore() {
  const TRWInfonummerCore& c = *m_core;
  EdtResultINr->setText(c.ResultDec);
  EdtResultHex->setText(c.ResultHex);
  EdtResultBin->setText(c.ResultBin);
  for (int i = 0; i < 4; ++i) EGrpResult->SetEditText(i, c.StressResult[size_t(i)]);
  LblState->setText(c.State);
  EdtTxStrReceived->setText(c.TxStrReceived);
  EdtRxStr->setText(c.RxStr);
  EdtFWStr->setText(c.FwStr);
  // The list item and its edits, as the core chose them (Seq steps on).
  if (c.TelIndex != cbbxtel->currentIndex() && c.TelIndex < cbbxtel->count()) {
    cbbxtel->setCurrentIndex(c.TelIndex);
    edtType->setText(c.Type);
    EdtCodeH->setText(c.CodeH);
    EdtCodeL->setText(c.CodeL);
    EdtPara1->setText(c.Para1);
    EdtPara2->setText(c.Para2);
    EdtData1->setText(c.Data1);
    EdtData2->setText(c.Data2);
  }
}

void TFrmRWInfonummer::BtnReadINrClick() {
  toCore();
  m_core->ReadClick();
}

void TFrmRWInfonummer::BtnWriteINrClick() {
  toCore();
  m_core->WriteClick();
}

void TFrmRWInfonummer::RGrpDataTypeClick() {
  // Brings the other inputs up to date first, so the core does not handle the new type with old
  // text.
  toCore();
  m_core->DataTypeChanged(std::max(RGrpDataType->ItemIndex(), 0));
}

void TFrmRWInfonummer::ChkBxStressClick() {
  const bool on = ChkBxStress->isChecked();
  GrpBxStress->setVisible(on);
  // The single fields and the test group take each other's place, while the read and write buttons
  // stay for both. The core learns of the switch with the next toCore.
  EdtINr->setVisible(!on);
  EdtValINr->setVisible(!on);
  if (on) RgrpAnzClick();
}

void TFrmRWInfonummer::RgrpAnzClick() {
  // Index 1 gives n = 2, so rows 0 and 1 are enabled and rows 2 and 3 disabled in all three
  // columns. Disabling does not clear a row's text.
  const int n = std::max(RgrpAnz->ItemIndex(), 0) + 1;
  for (TEditGroup* g : {EGrpInfoNr, EgrpValue, EGrpResult})
    for (int i = 0; i < 4; ++i) g->SetRowEnabled(i, i < n);
}

void TFrmRWInfonummer::BtnSendK8Click() {
  toCore();
  m_core->SendK8Click();
}

void TFrmRWInfonummer::cbbxtelChange() {
  // The order matters: toCore passes on the old field contents, TelegramChosen then sets those of
  // the new telegram, and the lines below show them. With the two steps swapped, the old contents
  // would overwrite the new ones.
  toCore();
  m_core->TelegramChosen(cbbxtel->currentIndex());
  // fromCore would not do this copy: after toCore the core's index already equals the list's, so
  // its test for a changed telegram fails.
  edtType->setText(m_core->Type);
  EdtCodeH->setText(m_core->CodeH);
  EdtCodeL->setText(m_core->CodeL);
  EdtPara1->setText(m_core->Para1);
  EdtPara2->setText(m_core->Para2);
  EdtData1->setText(m_core->Data1);
  EdtData2->setText(m_core->Data2);
}

// In spite of its name the button sits in the K2.2 group, and it sends the level and the two
// password fields through SendK22Click.
void TFrmRWInfonummer::BtnSendK6Click() {
  toCore();
  m_core->SendK22Click();
}

// No toCore here: the press needs nothing but the on or off flag, and the core's other fields keep
// the values of the last copy.
void TFrmRWInfonummer::BtnProgModeONClick() { m_core->ProgModeClick(true); }

void TFrmRWInfonummer::BtnProgModeOFFClick() { m_core->ProgModeClick(false); }

void TFrmRWInfonummer::BtnSendKxClick() {
  toCore();
  m_core->SendKxClick();
}

void TFrmRWInfonummer::BtnReadFWClick() {
  toCore();
  m_core->ReadFirmwareClick();
}
