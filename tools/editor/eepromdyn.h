#pragma once
// The EEPROM editor's window ("frmEEpromDyn"): ten pages in the page control
// PgCtrlDyn, opening on "Funktionen". The window only shows TEditorFrame:
// the rows the builders made on the FS, NFS, statistics and master-reset
// pages, the bit groups, the "Redund" boxes; inert (page control disabled)
// without a loaded description. Its texts are German only.

#include <QWidget>
#include <array>
#include <memory>

#include "tools/editor/editorframe.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QButtonGroup;
class QListWidget;
class TEditorChoices;
class TEditorCore;
class TToolCore;
class TWindowContext;

class TfrmEEpromDyn : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* FormName = "frmEEpromDyn";

  explicit TfrmEEpromDyn(const TWindowContext& context, QWidget* parent = nullptr);
  ~TfrmEEpromDyn() override;
  // FormClose: every buffer withdrawn; nothing is sent afterwards.
  void closeEvent(QCloseEvent* e) override;

  TEditorFrame& Frame() { return *m_frame; }
  // The jobs; null while inert.
  TEditorCore* Core() { return m_core.get(); }
  QTabWidget* PgCtrlDyn = nullptr;
  std::array<QWidget*, EditorPageCount> Sheets{};
  QCheckBox* ChkBxRedundFS = nullptr;
  QCheckBox* ChkBxRedundNFS = nullptr;
  QCheckBox* ChkBxRedundMR = nullptr;
  QPushButton* BtnFSRead = nullptr;
  QPushButton* BtnNFSRead = nullptr;
  QPushButton* BtnStatRead = nullptr;
  // The choices (lists, symbols, memory areas, bus address); null while inert.
  TEditorChoices* Choices() { return m_choices.get(); }
  QButtonGroup* RGrpLists = nullptr;
  QListWidget* LstBxVar = nullptr;
  QButtonGroup* RGrpAdr = nullptr;
  QWidget* RGrpAdrBox = nullptr;
  QButtonGroup* RGrpSpeicher = nullptr;
  QComboBox* CbBxPruefbefehl = nullptr;

  // FormActivate: the editor's entry becomes the current device.
  void FormActivate();

 protected:
  bool event(QEvent* e) override;

 private:
  void buildPage(int index);
  void showPage(int index);
  void buildChoices();

  std::unique_ptr<TEditorFrame> m_frame;
  std::unique_ptr<TToolCore> m_tool;
  std::unique_ptr<TEditorCore> m_core;
  std::unique_ptr<TEditorChoices> m_choices;
  // The edits of the rows by page index (statistics: the fault rows), the counters, the first bit groups.
  std::array<QList<QLineEdit*>, EditorPageCount> m_edits;
  QList<QLineEdit*> m_counterEdits;
  QList<QLineEdit*> m_testEdits;  // EGrpPruefData
  std::array<QList<QCheckBox*>, EditorPageCount> m_boxes;
  bool m_closing = false;
};
