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
class QTabWidget;
class TWindowContext;

class TfrmEEpromDyn : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* FormName = "frmEEpromDyn";

  explicit TfrmEEpromDyn(const TWindowContext& context, QWidget* parent = nullptr);
  ~TfrmEEpromDyn() override;

  TEditorFrame& Frame() { return *m_frame; }
  QTabWidget* PgCtrlDyn = nullptr;
  std::array<QWidget*, EditorPageCount> Sheets{};
  QCheckBox* ChkBxRedundFS = nullptr;
  QCheckBox* ChkBxRedundNFS = nullptr;
  QCheckBox* ChkBxRedundMR = nullptr;

  // FormActivate: the editor's entry becomes the current device.
  void FormActivate();

 protected:
  bool event(QEvent* e) override;

 private:
  void buildPage(int index);

  std::unique_ptr<TEditorFrame> m_frame;
};
