#include "shell/splashwin.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/anycasefile.h"

QRect splashImageRect(const QSize& picture, int formWidth) {
  if (picture.isEmpty()) return QRect();
  int w = picture.width();
  int h = picture.height();
  if (w > 320 || h > 150) {
    const double f = std::max({1.0, w / 320.0, h / 150.0});
    w = qRound(w / f);
    h = qRound(h / f);
  }
  return QRect(formWidth / 2 - w / 2, 105 - h / 2, w, h);
}

QString splashPictureFile(const QString& dir) {
  const QString bmp = FindFileAnyCase(dir, QStringLiteral("Desktop.bmp"));
  return bmp.isEmpty() ? FindFileAnyCase(dir, QStringLiteral("Desktop.jpg")) : bmp;
}

TfrmSplashWin::TfrmSplashWin(const QString& caption, const QString& logo, const QString& dir)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("frmSplashWin"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral(" "));
  setFixedSize(ClientWidth, ClientHeight);

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setScaledContents(true);

  auto* labels = new QVBoxLayout(this);
  labels->setContentsMargins(0, 0, 0, 4);
  labels->addStretch();
  Label1 = new QLabel(logo, this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignCenter);
  labels->addWidget(Label1);
  Label2 = new QLabel(caption, this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setAlignment(Qt::AlignCenter);
  labels->addWidget(Label2);

  // A picture that is missing or cannot be decoded leaves the image empty;
  // the labels still show.
  m_pictureFile = splashPictureFile(dir);
  QPixmap picture;
  if (!m_pictureFile.isEmpty()) {
    QImageReader reader(m_pictureFile);
    reader.setDecideFormatFromContent(true);
    picture = QPixmap::fromImageReader(&reader);
  }
  if (picture.isNull()) {
    Image1->hide();
  } else {
    Image1->setPixmap(picture);
    Image1->setGeometry(splashImageRect(picture.size(), width()));
  }

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(ShowMs);
  connect(Timer1, &QTimer::timeout, this, &TfrmSplashWin::Timer1Timer);
  Timer1->start();
}

void TfrmSplashWin::Timer1Timer() {
  Timer1->stop();
  close();
}
