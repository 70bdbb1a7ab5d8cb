#include "shell/langdlg.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/langtexts.h"

TFrmLangDlg::TFrmLangDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmLangDlg"));
  setWindowTitle(QGuiApplication::applicationDisplayName());

  Label1 = new QLabel(LangText(QStringLiteral("FrmLangDlg.Label1"), QStringLiteral("Select your language:")),
                      this);
  Label1->setObjectName(QStringLiteral("Label1"));
  CbBxLang = new QComboBox(this);
  CbBxLang->setObjectName(QStringLiteral("CbBxLang"));
  CbBxLang->addItems({QStringLiteral("Deutsch"), QStringLiteral("English"), QStringLiteral("English (USA)"),
                      QStringLiteral("French"), QStringLiteral("Spain"), QStringLiteral("Italian"),
                      QStringLiteral("Czech")});
  CbBxLang->setEditable(false);
  Label1->setBuddy(CbBxLang);
  BtnOk = new QPushButton(LangText(QStringLiteral("FrmLangDlg.BtnOk"), QStringLiteral("&OK")), this);
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnOk->setDefault(true);
  connect(BtnOk, &QPushButton::clicked, this, &TFrmLangDlg::BtnOkClick);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(CbBxLang);
  layout->addWidget(BtnOk, 0, Qt::AlignHCenter);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFrmLangDlg::PrepareStartChoice() {
  CbBxLang->setCurrentIndex(1);
  CbBxLang->removeItem(CbBxLang->count() - 1);
}

void TFrmLangDlg::BtnOkClick() { done(QDialog::Accepted); }

int TFrmLangDlg::ChooseStartIndex(QWidget* parent) {
  TFrmLangDlg dialog(parent);
  dialog.PrepareStartChoice();
  dialog.exec();
  // Closed by its window button the dialog still answers the item shown.
  return dialog.CbBxLang->currentIndex();
}

namespace {
TLangChooser& InstalledChooser() {
  static TLangChooser chooser;
  return chooser;
}
}  // namespace

TLangChooser SetStartLangChooser(TLangChooser chooser) {
  TLangChooser previous = std::move(InstalledChooser());
  InstalledChooser() = std::move(chooser);
  return previous;
}

int ChooseStartLangIndex(QWidget* parent) {
  const TLangChooser& chooser = InstalledChooser();
  return chooser ? chooser(parent) : TFrmLangDlg::ChooseStartIndex(parent);
}
