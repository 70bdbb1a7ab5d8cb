#pragma once
// The FSoE configuration editor's window ("frmFSoE", caption
// "FSoE-Parameter"): the pages "Masterkonfig", "Slavekonfig" (shown first)
// and "Überprüfung" over TFSoECore, which does the work. Before each press
// the window copies its controls into the core; after the core's Changed it
// shows the core's fields. WM_ACCESS_RESULT goes to the core.

#include <QWidget>
#include <array>
#include <memory>

#include "tools/ccom/fsoecore.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TEditGroup;
class TWindowContext;

class TfrmFSoE : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* FormName = "frmFSoE";
  explicit TfrmFSoE(const TWindowContext& context, QWidget* parent = nullptr);
  ~TfrmFSoE() override;

  TFSoECore& Core() { return *m_core; }

  // The controls of one configuration page (suffix _M or _S in their names).
  struct TPage {
    QWidget* Sheet = nullptr;  // TbShtMaster, TbShtSlaves
    TEditGroup* EGrpID = nullptr;
    QGroupBox* GrpBxK9 = nullptr;
    TEditGroup* EGrpK9_0 = nullptr;
    QPushButton* BtnK9_0 = nullptr;  // hidden
    QGroupBox* GrpBxK10 = nullptr;
    TEditGroup* EGrpK10_0 = nullptr;
    QPushButton* BtnK10_0 = nullptr;  // hidden
    QPushButton* BtnRead = nullptr;   // BtnReadMaster, BtnReadSlave
    TEditGroup* EGrpConf = nullptr;   // EGrpMasterConf, EGrpSlaveConf
    QLineEdit* EdtProjektName = nullptr;
    QPushButton* BtnReset = nullptr;
    QPushButton* BtnStartWrite = nullptr;
    TEditGroup* EGrpCRC = nullptr;  // EGrpMasterCRC, EGrpSlaveCRC
    QPushButton* BtnReadCRC = nullptr;
  };
  std::array<TPage, FSoEPages> Pages;
  TPage& Page(TFSoEPage p) { return Pages[size_t(p)]; }

  QTabWidget* PageControl;
  QWidget* TbShtFSoECheck;
  // The master's slave entries.
  TEditGroup* EGrpSlaveIdent;
  QPushButton* BtnBack;
  QPushButton* BtnForward;

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void buildPage(TFSoEPage p);
  void toCore();
  void fromCore();
  void updateStrings();
  template <typename F>
  void press(F&& what) {
    toCore();
    what(*m_core);
  }

  std::unique_ptr<TFSoECore> m_core;
};
