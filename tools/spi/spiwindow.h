#pragma once
// The SPI test window ("frmSPI", caption the current entry's name): the rows
// of its table with edits and combo boxes over TSpiCore, which does the work.
// A window without a description closes right after opening.

#include <QWidget>
#include <memory>

#include "tools/spi/spicore.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TWindowContext;

class TfrmSPI : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* FormName = "frmSPI";

  explicit TfrmSPI(const TWindowContext& context, QWidget* parent = nullptr);
  ~TfrmSPI() override;

  TSpiCore& Core() { return *m_core; }

  QList<QLineEdit*> Edits;       // by row of the table
  QList<QComboBox*> Combos;      // by row; null where the row has none
  QComboBox* CbbxBusError;
  QPushButton* BtnStartCom;
  QPushButton* BtnStopCom;
  QPushButton* BtnKaltstart;
  QGroupBox* GrpBxMenuDevice;
  QPushButton* BtnProgModeON;
  QPushButton* BtnProgModeOFF;

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void fromCore();
  void updateStrings();

  std::unique_ptr<TSpiCore> m_core;
};
