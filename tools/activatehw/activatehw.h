#pragma once
// The hardware-option activation's window ("frmActivateHW"): the controls of
// TActivateHwCore, which does the work, captioned with the current entry's
// name. It shows the group of the family the caption names ("VTK4xx/MRQ7xx"
// or "VTK370") and closes at once, after the core's message, for any other
// device or without its symbol file.

#include <QWidget>
#include <memory>

class QCheckBox;
class QGroupBox;
class QPushButton;
class RadioGroup;
class TActivateHwCore;
class TCheckGroup;
class TToolCore;
class TWindowContext;

class TfrmActivateHW : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* FormName = "frmActivateHW";

  explicit TfrmActivateHW(const TWindowContext& context, QWidget* parent = nullptr);
  ~TfrmActivateHW() override;

  TActivateHwCore& Core() { return *m_core; }

  QGroupBox* GrpBxVTK4;
  RadioGroup* RGrpP33;
  QPushButton* BtnReadVTK4;
  QPushButton* btnWriteVTK4;
  QCheckBox* ChkBxOptE1;
  QCheckBox* ChkBx460L;
  QGroupBox* GrpBxVTK370;
  QGroupBox* GrpBxVarVTK;
  TCheckGroup* ChkGrpVarVTK;
  QPushButton* btnReadVTK370;
  QPushButton* btnWriteVTK370;
  QCheckBox* ChkBxRestart;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void fromCore();
  void updateStrings();
  void closeWindow();
  void finish();

  bool m_closing = false;
  bool m_finished = false;
  std::unique_ptr<TToolCore> m_tool;
  std::unique_ptr<TActivateHwCore> m_core;
};
