#pragma once
// The K9 fault-record test window ("frmK9Test"), captioned with the current
// device's name (else "Fehlerhistorie-Test"): the controls of TK9TestCore,
// which does the work. Before each press the window copies its controls
// into the core; after the core's Changed it shows the core's fields.
// WM_ACCESS_RESULT goes to the core.

#include <QWidget>
#include <memory>

#include "tools/ccom/k9testcore.h"

class QGroupBox;
class QPushButton;
class QScrollArea;
class TCheckGroup;
class TEditGroup;
class TWindowContext;

class TfrmK9Test : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* FormName = "frmK9Test";
  explicit TfrmK9Test(const TWindowContext& context, QWidget* parent = nullptr);
  ~TfrmK9Test() override;

  TK9TestCore& Core() { return *m_core; }

  TEditGroup* EGrpID;
  QGroupBox* GrpBxK9;
  TEditGroup* EGrpK9_0;
  QPushButton* BtnK9_0;
  QPushButton* BtnReadNetwork;
  TEditGroup* EgrpIndex;
  TCheckGroup* ChkGrpHW;
  TCheckGroup* ChkGrpDiag1;
  TCheckGroup* ChkGrpDiag2;
  TEditGroup* EgrpRecord;
  QGroupBox* GrpBxRawdata;
  QScrollArea* RawScroll;
  TEditGroup* EGrpRawData;

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void press(void (TK9TestCore::*what)());
  void fromCore();
  void updateStrings();

  std::unique_ptr<TK9TestCore> m_core;
  QString m_deviceName;
  int m_rawRows = -1;
};
