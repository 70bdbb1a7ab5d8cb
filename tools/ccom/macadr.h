#pragma once
// The MAC-address and production-data tool's window ("frmMacAdr", caption
// "Mac-Adresse"): the controls of TMacAdrCore, which does the work. Before
// each press the window copies its controls into the core; after the core's
// Changed it shows the core's fields, "Auslesen" and "Eintragen" disabled
// while a job runs. WM_ACCESS_RESULT goes to the core.

#include <QWidget>
#include <memory>

#include "tools/ccom/macadrcore.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TEditGroup;
class TWindowContext;

class TfrmMacAdr : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmMacAdr(const TWindowContext& context, QWidget* parent = nullptr);
  ~TfrmMacAdr() override;

  TMacAdrCore& Core() { return *m_core; }

  QLineEdit* EdtMacAdr;
  TEditGroup* EGrpMacAdr;
  TEditGroup* EGrpParas;
  QPushButton* BtnRead;
  QPushButton* BtnGetMode;
  QCheckBox* ChkBxManuellerCRC;
  QGroupBox* GrpBxMenuDevice;
  QPushButton* BtnProgModeON;
  QPushButton* BtnProgModeOFF;
  QPushButton* BtnWrite;

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void toCore();
  void fromCore();
  void updateStrings();

  std::unique_ptr<TMacAdrCore> m_core;
};
