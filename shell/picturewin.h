#pragma once
// The picture viewer: an MDI child that shows one picture file centred, with
// the file name as its caption. Frees itself when closed.

#include <QWidget>

class QLabel;

class TfrmPicture : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmPicture(QWidget* parent = nullptr);

  QLabel* Image1;  // the whole client area, picture centred

  // Loads fileName into Image1 and makes it the caption. False, and nothing
  // changed, when the file cannot be read as a picture (the caller reports it).
  bool LoadPicture(const QString& fileName);
};
