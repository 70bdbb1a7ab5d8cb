#pragma once
// The production parameter-set loader's window ("frmSetParas", caption
// "VTK/MRQ configuration"): the controls of TSetParasCore, which does the
// work. It opens only for a VTK 4 or MRQ 7 entry on a protocol other than
// ChipCom ("Copy parameters is impossible!" and the window closes), fills the
// two fields from TestBox.ini, and writes them back there at closing; the
// core's temporary folder goes with the window.

#include <QWidget>
#include <memory>
#include <optional>

#include "core/waitcursor.h"

class Led;
class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TSetParasCore;
class TToolCore;
class TWindowContext;

class TfrmSetParas : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* FormName = "frmSetParas";

  explicit TfrmSetParas(const TWindowContext& context, QWidget* parent = nullptr);
  ~TfrmSetParas() override;

  TSetParasCore& Core() { return *m_core; }
  // False when the opening was refused (the window is closing).
  bool Usable() const { return m_usable; }

  QLineEdit* EdtIdentNr;
  QLineEdit* EdtParaSet;
  QPushButton* BtnLoad;
  QLineEdit* EdtTyp;
  QCheckBox* ChkBxPB;
  QCheckBox* ChkBxKTV;
  QPushButton* btnGo;
  Led* LEDOK;
  Led* LEDError;
  QProgressBar* ProgBar;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void fromCore();
  void updateStrings();
  void closeWindow();
  void finish();

  bool m_closing = false;
  bool m_usable = false;
  bool m_finished = false;
  std::optional<TWaitCursor> m_goCursor;
  std::unique_ptr<TToolCore> m_tool;
  std::unique_ptr<TSetParasCore> m_core;
};
