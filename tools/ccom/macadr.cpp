/*
 * Builds the MAC-address window and moves text between its widgets and the core. Reading and
 * writing go through toCore first, while the two programming-mode buttons call the core directly
 * because they use none of its fields. The way back is fromCore, run by the core's Changed signal
 * and once by the constructor. Captions are assigned by object name, so the names given through
 * Named and those in updateStrings must agree.
 */
#include "tools/ccom/macadr.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/langtexts.h"
#include "core/widgets/editgroup.h"
#include "tools/ccom/ccomtoolwindow.h"
#include "shell/windowcontext.h"

namespace {

QString MacAdrText(const char* key, const char* german) {
  return LangText(QStringLiteral("frmMacAdr.") + QLatin1String(key), QString::fromUtf8(german));
}

}  // namespace

TfrmMacAdr::TfrmMacAdr(const TWindowContext& context, QWidget* parent) : QWidget(parent) {
  m_core = std::make_unique<TMacAdrCore>(this, &context.Access());
  auto* top = new QGridLayout(this);
  top->addWidget(Named(new QLabel(this), "LblMacAdr"), 0, 0);
  EdtMacAdr = Named(new QLineEdit(this), "EdtMacAdr");
  top->addWidget(EdtMacAdr, 0, 1);
  QStringList macRows, paraRows;
  // Table order decides the split: items 0 to 5 label the MAC rows and items 6 to 15 the
  // production rows, so row i of EGrpParas is item MacBytes + i.
  for (int i = 0; i < MacItemCount; ++i)
    (i < MacBytes ? macRows : paraRows) << QString::fromLatin1(MacAdrItems[size_t(i)].Label);
  EGrpMacAdr = ToolRows(this, "EGrpMacAdr", macRows, false, ToolByteLength, 3);
  EGrpMacAdr->setEnabled(false);  // the MAC is entered in EdtMacAdr only
  EGrpParas = ToolRows(this, "EGrpParas", paraRows, false, ToolWordLength, 5);
  // The rows were created with the word length, so the byte items are cut down here. Row 0 is item
  // 6, "Busreg", a byte; row 3 is item 9, "ID-Nr Low", a word that keeps its length.
  for (int i = 0; i < MacParaCount; ++i)
    if (!MacAdrItems[size_t(MacBytes + i)].Word) EGrpParas->SetRowMaxLength(i, ToolByteLength);
  top->addWidget(EGrpMacAdr, 1, 0);
  top->addWidget(EGrpParas, 1, 1);
  BtnRead = Named(new QPushButton(this), "BtnRead");
  BtnGetMode = Named(new QPushButton(this), "BtnGetMode");
  ChkBxManuellerCRC = Named(new QCheckBox(this), "ChkBxManuellerCRC");
  top->addWidget(BtnRead, 2, 0);
  top->addWidget(BtnGetMode, 2, 1);
  top->addWidget(ChkBxManuellerCRC, 3, 1);
  GrpBxMenuDevice = Named(new QGroupBox(this), "GrpBxMenuDevice");
  auto* hidden = new QVBoxLayout(GrpBxMenuDevice);
  BtnProgModeON = Named(new QPushButton(GrpBxMenuDevice), "BtnProgModeON");
  BtnProgModeOFF = Named(new QPushButton(GrpBxMenuDevice), "BtnProgModeOFF");
  BtnWrite = Named(new QPushButton(GrpBxMenuDevice), "BtnWrite");
  hidden->addWidget(BtnProgModeON);
  hidden->addWidget(BtnProgModeOFF);
  hidden->addWidget(BtnWrite);
  GrpBxMenuDevice->setVisible(false);
  top->addWidget(GrpBxMenuDevice, 4, 0, 1, 2);

  connect(BtnRead, &QPushButton::clicked, this, [this] {
    toCore();
    m_core->ReadClick();
  });
  connect(BtnGetMode, &QPushButton::clicked, this, [this] {
    toCore();
    m_core->WriteClick();
  });
  connect(BtnProgModeON, &QPushButton::clicked, this, [this] { m_core->ProgModeClick(true); });
  connect(BtnProgModeOFF, &QPushButton::clicked, this, [this] { m_core->ProgModeClick(false); });
  connect(m_core.get(), &TMacAdrCore::Changed, this, &TfrmMacAdr::fromCore);
  connect(&TLangTexts::Instance(), &TLangTexts::LanguageChanged, this, [this] { updateStrings(); });
  updateStrings();
  // No Changed has reached the window yet, so the first fill is done by hand.
  fromCore();
}

// A window can be deleted without a close event, so the core is closed here as well. The child
// widgets still exist at this point, and a last Changed can still be shown.
TfrmMacAdr::~TfrmMacAdr() { m_core->Close(); }

void TfrmMacAdr::closeEvent(QCloseEvent* e) {
  m_core->Close();
  QWidget::closeEvent(e);
}

bool TfrmMacAdr::event(QEvent* e) {
  if (TakeToolMessage(e, *m_core)) return true;
  return QWidget::event(e);
}

void TfrmMacAdr::toCore() {
  TMacAdrCore& c = *m_core;
  // While a job runs the core's fields belong to it. Text typed meanwhile is not taken over, and
  // the next Changed replaces it with the core's.
  if (c.Busy()) return;
  c.MacText = EdtMacAdr->text();
  for (int i = 0; i < MacParaCount; ++i) c.Paras[size_t(i)] = EGrpParas->GetEditText(i);
  c.ManualCrc = ChkBxManuellerCRC->isChecked();
}

// This also runs in the middle of a read, so the rows fill up pair by pair. The check box is left
// out because the core does not change ManualCrc.
void TfrmMacAdr::fromCore() {
  const TMacAdrCore& c = *m_core;
  EdtMacAdr->setText(c.MacText);
  for (int i = 0; i < MacBytes; ++i) EGrpMacAdr->SetEditText(i, c.MacRows[size_t(i)]);
  for (int i = 0; i < MacParaCount; ++i) EGrpParas->SetEditText(i, c.Paras[size_t(i)]);
  BtnRead->setEnabled(!c.Busy());
  BtnGetMode->setEnabled(!c.Busy());
}

void TfrmMacAdr::updateStrings() {
  ShowToolTitle(this, MacAdrText("Caption", "Mac-Adresse"));
  auto caption = [this](const char* name, const char* german) {
    SetToolCaption(this, name, MacAdrText(name, german));
  };
  caption("LblMacAdr", "Mac-Adresse (1=LSB)");
  caption("BtnRead", "Auslesen");
  caption("BtnGetMode", "Eintragen");
  caption("ChkBxManuellerCRC", "Manueller CRC");
  caption("BtnProgModeON", "ProgMode ON");
  caption("BtnProgModeOFF", "ProgMode OFF");
  caption("BtnWrite", "BtnWrite");
}
