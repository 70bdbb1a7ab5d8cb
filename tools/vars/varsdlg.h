#pragma once
// The controller-variables dialog ("frmVarsDlg", caption the description's
// symbol file): the pages of the dialog's table over TVarsCore, which does
// the work. A click in a list names the symbol, a double click or Space
// reads it, a click or key in a value edit (the SFR's: a key; Enter in a list
// outside "Bits") writes it, a right click toggles the list's order, Escape closes.

#include <QWidget>
#include <array>
#include <memory>

#include "tools/vars/varscore.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class RadioGroup;
class TEditGroup;
class TWindowContext;

class TVarsDlg : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* FormName = "frmVarsDlg";

  explicit TVarsDlg(const TWindowContext& context, QWidget* parent = nullptr);
  ~TVarsDlg() override;

  TVarsCore& Core() { return *m_core; }

  struct TPageControls {
    QListWidget* List = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLineEdit* ValueEdit = nullptr;
    RadioGroup* Display = nullptr;
    QCheckBox* AutoType = nullptr;
  };
  const TPageControls& Controls(int page) const { return m_controls[size_t(page)]; }

  QTabWidget* PageControl1;
  TEditGroup* EGrpROM;
  QLabel* LblFw;
  QLabel* LblDate;
  QLabel* LblCRC;
  QPushButton* BtnReadROM;
  QPushButton* BtnSave;
  QLabel* lblAdrBit;
  RadioGroup* RGrpAdr;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  int pageOf(const QObject* control) const;
  void toCore();
  void fromCore();
  void fillLists();
  void updateStrings();

  std::unique_ptr<TVarsCore> m_core;
  std::array<TPageControls, VarsPageCount> m_controls{};
  int m_shownTab = 0;
};
