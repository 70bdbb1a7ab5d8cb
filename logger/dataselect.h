#pragma once
// The modal dialog "Datenauswahl": the devices as a tree, the channels of
// the one clicked as a check list. It only shows TDataSelectCore and
// forwards to it; DL.INI is its only output.
//
// The dialog is shown through a replaceable runner (the program's runs it
// modally), so that tests drive the real dialog without a modal loop.

#include <QDialog>
#include <functional>
#include <memory>

#include "logger/dataselectcore.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTreeWidget;

class TfrmDataSelect : public QDialog {
  Q_OBJECT
 public:
  TfrmDataSelect(const TDeviceTable& table, QWidget* parent = nullptr);
  ~TfrmDataSelect() override;

  TDataSelectCore& Core() { return m_core; }

  QLabel* Label1;
  QTreeWidget* TreeViewClients;
  QLabel* Label2;
  QListWidget* ChkLstBxData;
  QPushButton* BtnCancel;
  QPushButton* BtnSetData;
  QPushButton* BtnResetData;
  QCheckBox* ChkBxLines;
  QCheckBox* ChkBxTmpFile;

  void TreeViewClientsClick();
  void BtnSetDataClick();
  void BtnResetDataClick();
  void BtnCancelClick();
  void ChkBxLinesClick();
  void UpdateStrings();

  // How the logger shows the dialog; the default runs it modally.
  using TRunner = std::function<void(TfrmDataSelect& dialog)>;
  static TRunner SetRunner(TRunner runner);
  static void Run(TfrmDataSelect& dialog);

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void ShowItems();
  void ItemChanged(QListWidgetItem* item);

  TDataSelectCore m_core;
  bool m_filling = false;
};
