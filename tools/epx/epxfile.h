#pragma once
// The EEPROM image file tool's window ("frmEPXFile"): the image text in the
// memo memoEpxFile (the shell prints it as a listing), the progress, the
// buttons and the six checksum rows, over TEpxCore, which does the work. It
// opens on the current entry's description or a symbol file the user
// chooses; without one it closes, unless the entry is a JNP device. The
// programming-mode buttons show only on the ChipCom protocol.

#include <QWidget>
#include <memory>

class QGroupBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TEditGroup;
class TEpxCore;
class TToolCore;
class TWindowContext;

class TfrmEPXFile : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* FormName = "frmEPXFile";

  explicit TfrmEPXFile(const TWindowContext& context, QWidget* parent = nullptr);
  ~TfrmEPXFile() override;

  TEpxCore& Core() { return *m_core; }
  // False when the opening was refused (the window is closing).
  bool Usable() const { return m_usable; }

  QPlainTextEdit* memoEpxFile;
  QProgressBar* pBarEpxFile;
  QGroupBox* GrpBxMenuDevice;
  QPushButton* BtnEpxcancel;
  QPushButton* BtnEpxWrite;
  QPushButton* BtnEpxRead;
  QPushButton* BtnEpxLoad;
  QPushButton* BtnEpxSave;
  QPushButton* BtnCreateKPX;
  QPushButton* BtnProgModeON;
  QPushButton* BtnProgModeOFF;
  QGroupBox* GrpBxCRCs;
  TEditGroup* EGrpCRCs;

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void press(void (TEpxCore::*what)());
  void fromCore();
  void resetMemo();
  void updateStrings();
  void closeWindow();

  bool m_closing = false;
  bool m_usable = false;
  bool m_framed = false;
  std::unique_ptr<TToolCore> m_tool;
  std::unique_ptr<TEpxCore> m_core;
};
