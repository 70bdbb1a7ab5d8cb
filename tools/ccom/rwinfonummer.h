#pragma once
// The info-number read/write tool's window ("frmRWInfonummer", caption
// "Infonummer"): the controls of TRWInfonummerCore, which does the work.
// Before each press the window copies its controls into the core; after the
// core's Changed it shows the core's texts. Both PIN edits echo as password
// fields; their defaults come from the key file.

#include <QWidget>
#include <memory>

#include "tools/ccom/rwinfonummercore.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RadioGroup;
class TEditGroup;
class TWindowContext;

class TFrmRWInfonummer : public QWidget {
  Q_OBJECT
 public:
  explicit TFrmRWInfonummer(const TWindowContext& context, QWidget* parent = nullptr);
  ~TFrmRWInfonummer() override;

  TRWInfonummerCore& Core() { return *m_core; }

  // Single read and write.
  QLineEdit* EdtINr;
  QLineEdit* EdtValINr;
  QCheckBox* ChkBxHex;
  QLineEdit* EdtResultINr;
  QLineEdit* EdtResultHex;
  QLineEdit* EdtResultBin;
  RadioGroup* RGrpDataType;
  QPushButton* BtnReadINr;
  QPushButton* BtnWriteINr;
  // Communication test.
  QCheckBox* ChkBxStress;
  QGroupBox* GrpBxStress;
  RadioGroup* RgrpAnz;
  TEditGroup* EGrpInfoNr;
  TEditGroup* EgrpValue;
  TEditGroup* EGrpResult;
  QCheckBox* ChkBxCycl;
  QLineEdit* EdtSampleRate;
  // K8.
  QGroupBox* GrpBxK8;
  QLineEdit* edtType;
  QLineEdit* EdtCodeH;
  QLineEdit* EdtCodeL;
  QLineEdit* EdtPara1;
  QLineEdit* EdtPara2;
  QLineEdit* EdtData1;
  QLineEdit* EdtData2;
  QComboBox* cbbxtel;
  QCheckBox* ChkBxWithData;
  QCheckBox* ChkBxSeq;
  QLabel* LblState;
  QPushButton* BtnSendK8;
  // K2.2 and K2.0.
  QLineEdit* edtLevel;
  QLineEdit* EdtPWH;
  QLineEdit* EdtPWL;
  QPushButton* BtnSendK6;
  QPushButton* BtnProgModeON;
  QPushButton* BtnProgModeOFF;
  // Kx test.
  QGroupBox* GrpBxKx;
  QLineEdit* EdtTxStr;
  QLineEdit* EdtTxStrReceived;
  QLineEdit* EdtRxStr;
  QPushButton* BtnSendKx;
  QCheckBox* ChkBxCycKx;
  QLineEdit* EdtCycKx;
  // Firmware string.
  QGroupBox* GrpBxFW;
  QPushButton* BtnReadFW;
  QLineEdit* EdtFWStr;

  void BtnReadINrClick();
  void BtnWriteINrClick();
  void RGrpDataTypeClick();
  void ChkBxStressClick();
  void RgrpAnzClick();
  void BtnSendK8Click();
  void cbbxtelChange();
  void BtnSendK6Click();
  void BtnProgModeONClick();
  void BtnProgModeOFFClick();
  void BtnSendKxClick();
  void BtnReadFWClick();

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void toCore();
  void fromCore();
  void updateStrings();

  std::unique_ptr<TRWInfonummerCore> m_core;
  bool m_showing = false;
};
