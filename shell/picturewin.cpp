#include "shell/picturewin.h"

#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

TfrmPicture::TfrmPicture(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmPicture"));
  setAttribute(Qt::WA_DeleteOnClose);
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Image1);
}

bool TfrmPicture::LoadPicture(const QString& fileName) {
  QImageReader reader(fileName);
  reader.setDecideFormatFromContent(true);
  const QPixmap picture = QPixmap::fromImageReader(&reader);
  if (picture.isNull()) return false;
  Image1->setPixmap(picture);
  setWindowTitle(fileName);
  return true;
}
