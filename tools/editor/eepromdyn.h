#pragma once
// The EEPROM editor's window ("frmEEpromDyn"): ten pages in the page control
// PgCtrlDyn, opening on "Funktionen". The window only shows TEditorFrame:
// the rows the builders made on the FS, NFS, statistics and master-reset
// pages, the bit groups; inert (page control disabled) without a loaded
// description. Its fixed controls (read buttons, "Redund" boxes, the choices)
// come from the editor's layout (TEditorForm) and are kept in step with it by
// a TFormBinder. Its texts are German only. The quVell platform editor
// (TfrmQuVell) is this window over its own variant row: it asks for a .MAP
// file at every opening, leaves some controls out and closes when the file
// chosen does not load.

#include <QWidget>
#include <array>
#include <memory>

#include "devices/eeprom/ui/formbinder.h"
#include "tools/editor/editorform.h"
#include "tools/editor/editorframe.h"
#include "tools/editor/editorvariant.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QListWidget;
class QPlainTextEdit;
class RadioGroup;
class TCheckGroup;
class TEditGroup;
class TEditorChoices;
class TEditorCore;
class TEditorFunctions;
class TEditorMemory;
class TLineChart;
class TToolCore;
class TWindowContext;

class TfrmEEpromDyn : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* FormName = "frmEEpromDyn";

  explicit TfrmEEpromDyn(const TWindowContext& context, QWidget* parent = nullptr);
  // The same frame for another variant of the editor (its own form name, data and rules).
  TfrmEEpromDyn(const TWindowContext& context, const TEditorVariant& variant, QWidget* parent = nullptr);
  ~TfrmEEpromDyn() override;
  // FormClose: every buffer withdrawn; nothing is sent afterwards.
  void closeEvent(QCloseEvent* e) override;
  // The frame in the main window: system menu and minimise box (the variant's fixed frame).
  void showEvent(QShowEvent* e) override;

  TEditorFrame& Frame() { return *m_frame; }
  // The jobs; null while inert.
  TEditorCore* Core() { return m_core.get(); }
  // The functions, process and logger pages; null while inert.
  TEditorFunctions* Functions() { return m_functions.get(); }
  // The logger page's chart over the functions' lines (null while inert):
  // rebuilt with the lines, redrawn on the logger's tick; no right axis.
  TLineChart* ChartLogger = nullptr;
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
  RadioGroup* RGrpLists = nullptr;
  QListWidget* LstBxVar = nullptr;
  RadioGroup* RGrpAdr = nullptr;
  RadioGroup* RGrpSpeicher = nullptr;
  QComboBox* CbBxPruefbefehl = nullptr;
  // "Prozesswerte": a box per bit P-variable, a read-only row per other one
  // (null while inert); made anew with every visualisation.
  TCheckGroup* ChkGrpBits = nullptr;
  TEditGroup* EGrpByteVars = nullptr;
  // The memory and ion pages; null while inert.
  TEditorMemory* Memory() { return m_memory.get(); }
  // The dump's lines (the user may paste lines of his own for the checksum).
  QPlainTextEdit* MemoMemory = nullptr;
  // The system statistics' faults, a line each.
  QPlainTextEdit* MemoSys = nullptr;
  // The fixed controls' model.
  TEepromForm& Form() { return m_form.Form(); }

  const TEditorVariant& Variant() const { return m_variant; }
  // FormActivate: the editor's entry becomes the current device.
  void FormActivate();

 protected:
  bool event(QEvent* e) override;

 private:
  void buildFixed(int index);
  void buildPage(int index);
  void showPage(int index);
  void buildChoices();
  void buildChart();
  void selectionChanged(const QString& control, TChangeSource source);
  // A radio group's, combo's or list box's items and selection, in the model and the widget.
  void setItems(const QString& name, const QStringList& texts, int index);
  void showTestRows();
  void showSystem();
  void buildSystem();
  void wireButtons();
  // The "Funktionen", "Prozesswerte" and "Logger" controls over TEditorFunctions.
  void buildProcessPage();
  void wireFunctions();
  void showFunctions();
  void rebuildProcess();
  bool functionChoice(const QString& control, const TFormControl& c);
  // The memory and ion pages over TEditorMemory.
  void wireMemory();
  void showMemory();
  bool memoryChoice(const QString& control, const TFormControl& c);
  // The chart's axes, time format and legend as the functions hold them.
  void showChart();
  QWidget* fixed(const QString& name) const { return m_binder.Widget(name); }
  void frame();
  // Closes the window (its frame in the main window) once the event loop runs again.
  void closeLater();

  const TEditorVariant& m_variant;

  TEditorForm m_form;
  TFormBinder m_binder{m_form.Form()};
  std::unique_ptr<TEditorFrame> m_frame;
  std::unique_ptr<TToolCore> m_tool;
  std::unique_ptr<TEditorCore> m_core;
  std::unique_ptr<TEditorChoices> m_choices;
  std::unique_ptr<TEditorFunctions> m_functions;
  std::unique_ptr<TEditorMemory> m_memory;
  // The edits of the rows by page index (statistics: the fault rows), the counters, the first bit groups.
  std::array<QList<QLineEdit*>, EditorPageCount> m_edits;
  QList<QLineEdit*> m_counterEdits;
  std::array<QList<QCheckBox*>, EditorPageCount> m_boxes;
  QList<QCheckBox*> m_boxes2;  // ChkGrpFS2
  QList<QLineEdit*> m_sysEdits, m_sysResultEdits;
  QStringList m_shownSelVars;
  QStringList m_builtRows, m_builtBoxes;
  bool m_closing = false;
  bool m_framed = false;
};

// The quVell platform editor ("frmQuVell"): the editor's frame over the quVell row.
class TfrmQuVell : public TfrmEEpromDyn {
  Q_OBJECT
 public:
  static constexpr const char* FormName = "frmQuVell";
  explicit TfrmQuVell(const TWindowContext& context, QWidget* parent = nullptr)
      : TfrmEEpromDyn(context, QuVellEditorVariant(), parent) {}
};
