#pragma once
// The network parameter tool's window ("frmNetwork", caption
// "Netzwerkparameter"): the controls of TNetworkCore, which does the work.
// Before each press the window copies its controls into the core; after the
// core's Changed it shows the core's fields. While a job runs the presses do
// nothing (the core is busy); WM_ACCESS_RESULT goes to the core.

#include <QWidget>
#include <memory>

#include "tools/ccom/networkcore.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TEditGroup;
class TWindowContext;

class TfrmNetwork : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmNetwork(const TWindowContext& context, QWidget* parent = nullptr);
  ~TfrmNetwork() override;

  TNetworkCore& Core() { return *m_core; }

  QLineEdit* EdtName;
  QLineEdit* EdtIPAdr;
  QLineEdit* EdtSubNetAdr;
  QLineEdit* EdtGatewayAdr;
  QGroupBox* GrpBxK9;
  TEditGroup* EGrpK9_0;
  QGroupBox* GrpBxK10;
  TEditGroup* EGrpK10_0;
  TEditGroup* EGrpID;
  TEditGroup* EgrpInfonr;
  QGroupBox* GrpBxMenuDevice;
  QPushButton* BtnReadNetwork;
  QPushButton* BtnGetMode;
  QCheckBox* ChkBxShowButtons;
  QPushButton* BtnWriteNetwork;
  QPushButton* BtnProgModeON;
  QPushButton* BtnProgModeOFF;
  QPushButton* BtnK9_0;
  QPushButton* BtnK10_0;
  QPushButton* BtnK5Read;
  QPushButton* BtnK6Write;
  QCheckBox* ChkBxAutoK5_6;

  void ChkBxShowButtonsClick();

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void press(void (TNetworkCore::*what)());
  void toCore();
  void fromCore();
  void updateStrings();

  std::unique_ptr<TNetworkCore> m_core;
  QString m_deviceName;  // the current device's name when the window opened
};
