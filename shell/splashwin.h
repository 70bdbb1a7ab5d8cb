#pragma once
// The splash window of the start: the program's caption and logo text under
// an optional picture ("Desktop.bmp", else "Desktop.jpg", in the working
// directory), shown for five seconds, then it closes and frees itself.

#include <QRect>
#include <QSize>
#include <QWidget>

class QLabel;
class QTimer;

// Where the splash shows a picture of size picture on a form formWidth wide:
// a picture up to 320 x 150 keeps its size, a larger one is shrunk by
// max(w / 320, h / 150) to whole pixels; it is centred horizontally with its
// middle at 105 pixels from the top. An empty size gives an empty rectangle.
QRect splashImageRect(const QSize& picture, int formWidth);

// The splash picture in dir: "Desktop.bmp" when it exists, otherwise
// "Desktop.jpg" (letter case of the names on disk ignored); empty when
// neither does.
QString splashPictureFile(const QString& dir);

class TfrmSplashWin : public QWidget {
  Q_OBJECT
 public:
  static constexpr int ClientWidth = 392;
  static constexpr int ClientHeight = 273;
  static constexpr int ShowMs = 5000;

  // caption: the main window's caption; logo: the text of its status panel 0.
  TfrmSplashWin(const QString& caption, const QString& logo, const QString& dir);

  QLabel* Image1;
  QLabel* Label1;  // logo text
  QLabel* Label2;  // main window caption
  QTimer* Timer1;

  // The picture file shown; empty when none.
  QString PictureFile() const { return m_pictureFile; }

  // The show time is over: stop the timer and close (the window frees itself).
  void Timer1Timer();

 private:
  QString m_pictureFile;
};
