#pragma once
// The test-bench data editor's window ("frmPruefstand", caption
// "Prüfstandsdaten"): the controls of TTestBenchCore, which does the work.
// One of its two groups shows, by the path the core took: "RAdi2" with the
// block's fields, the statistics clear and the reset options, or
// "ChipCom/RAdi2" with the rows of the test data. The PIN row is a password
// field. "Variante ändern" hides and locks controls of this window by name.

#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TCheckGroup;
class TTestBenchCore;
class TToolCore;
struct TTestBenchInput;
class TWindowContext;

class TfrmPruefstand : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* FormName = "frmPruefstand";

  explicit TfrmPruefstand(const TWindowContext& context, QWidget* parent = nullptr);
  ~TfrmPruefstand() override;

  TTestBenchCore& Core() { return *m_core; }
  // The edit of a row of the test-data group (null for none).
  QLineEdit* Row(const QString& name) const;

  QGroupBox* GrpBxRadi2;
  QLabel* LblKunde_IDNr;
  QLabel* LblParaNr;
  QLineEdit* EdtBaustand;
  QComboBox* CbBxKunde;
  QLineEdit* EdtIdNr;
  QLineEdit* EdtVariante;
  QLineEdit* EdtSerNr;
  QLineEdit* EdtCRC;
  QLineEdit* edtParaNr;
  QCheckBox* ChkBxMSB;
  QCheckBox* ChkBxVTK370Fw03;
  QPushButton* btnPruefRead;
  QPushButton* btnPruefWrite;
  QPushButton* btnClearstatistic;
  QGroupBox* GroupBox1;
  TCheckGroup* ChkGrpOptions;
  QPushButton* Btnreset;
  QGroupBox* GrpBxCCOM;
  QWidget* EGrpPruefdata;
  QPushButton* BtnRead;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void fromCore();
  // The block's controls as the user left them (trimmed: as a write takes them).
  TTestBenchInput input(bool trimmed) const;
  void updateStrings();
  void finish();

  bool m_closing = false;
  bool m_finished = false;
  std::unique_ptr<TToolCore> m_tool;
  std::unique_ptr<TTestBenchCore> m_core;
};
