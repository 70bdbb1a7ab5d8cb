#pragma once
// The about box: product name from Tyn.Ini, the program's version and two
// lines of our own. Created once at program start after the main window and
// kept for the whole run; the Info menu's About item shows it modally.

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* VersionText = "Version 3.9.4f";

  // Reads [Statusbar] Name from the Tyn.Ini in dir.
  explicit TAboutBox(const QString& dir, QWidget* parent = nullptr);

  QLabel* ProgramIcon;
  QLabel* ProductName;
  QLabel* Version;
  QLabel* Copyright;
  QLabel* Comments;
  QLabel* Image1;
  QPushButton* OKButton;

  void OKButtonClick();

 protected:
  // Escape closes, as the OK button does.
  void keyPressEvent(QKeyEvent* event) override;
};

// The program's about box, set by the program block.
extern QPointer<TAboutBox> AboutBox;
