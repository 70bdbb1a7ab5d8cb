#pragma once
// The K15 memory test window ("frmK15Test", caption "K15 Test"): the
// controls of TK15Core, which does the work. Before each press the window
// copies its controls into the core; after the core's Changed it shows the
// core's fields. WM_ACCESS_RESULT goes to the core.

#include <QWidget>
#include <memory>

#include "tools/ccom/k15testcore.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class RadioGroup;
class TEditGroup;
class TWindowContext;

class TfrmK15Test : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* FormName = "frmK15Test";
  explicit TfrmK15Test(const TWindowContext& context, QWidget* parent = nullptr);
  ~TfrmK15Test() override;

  TK15Core& Core() { return *m_core; }

  RadioGroup* RGRpTypeRead;
  QComboBox* CbbxMemType;
  QComboBox* CbBxReadAnz;
  QLineEdit* EdtReadAdr;
  QPushButton* BtnRead;
  TEditGroup* EGrpReadResult;
  RadioGroup* RGRpTypeWrite;
  QComboBox* CbbxMemTypeWrite;
  RadioGroup* RGrpAnz;
  TEditGroup* EGrpAdr_Data;
  QLineEdit* EdtWriteAdr;
  QPushButton* BtnWrite;
  TEditGroup* EGrpWriteResult;

  void RGRpTypeReadClick();
  void RGRpTypeWriteClick();
  void RGrpAnzClick();

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void toCore();
  void fromCore();
  void updateStrings();

  std::unique_ptr<TK15Core> m_core;
};
