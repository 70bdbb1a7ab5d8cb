#include "shell/aboutbox.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/langtexts.h"
#include "shell/tynini.h"

QPointer<TAboutBox> AboutBox;

TAboutBox::TAboutBox(const QString& dir, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(LangText(QStringLiteral("AboutBox.Caption"), QStringLiteral("Info")));

  auto* Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::StyledPanel);

  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
  const QIcon icon = QApplication::windowIcon();
  if (!icon.isNull()) ProgramIcon->setPixmap(icon.pixmap(32, 32));

  const TTynIni tyn(dir);
  ProductName = new QLabel(tyn.Settings.Name, Panel1);
  ProductName->setObjectName(QStringLiteral("ProductName"));
  Version = new QLabel(QString::fromLatin1(VersionText), Panel1);
  Version->setObjectName(QStringLiteral("Version"));
  Copyright = new QLabel(
      LangText(QStringLiteral("AboutBox.Copyright"), QStringLiteral("Service program for burner controls")),
      Panel1);
  Copyright->setObjectName(QStringLiteral("Copyright"));
  Comments = new QLabel(
      LangText(QStringLiteral("AboutBox.Comments"),
               QStringLiteral("Reads, sets and tests devices over serial, wireless, eBUS and network links")),
      Panel1);
  Comments->setObjectName(QStringLiteral("Comments"));
  Comments->setWordWrap(true);
  Image1 = new QLabel(Panel1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->hide();

  auto* texts = new QVBoxLayout;
  texts->addWidget(ProductName);
  texts->addWidget(Version);
  texts->addWidget(Copyright);
  texts->addWidget(Comments);
  auto* panelLayout = new QHBoxLayout(Panel1);
  panelLayout->addWidget(ProgramIcon, 0, Qt::AlignTop);
  panelLayout->addLayout(texts, 1);
  panelLayout->addWidget(Image1);

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Panel1);
  layout->addWidget(OKButton, 0, Qt::AlignHCenter);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    adjustSize();
    move(screen->availableGeometry().center() - rect().center());
  }
}

void TAboutBox::OKButtonClick() { done(QDialog::Accepted); }

void TAboutBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    OKButtonClick();
    return;
  }
  QDialog::keyPressEvent(event);
}
