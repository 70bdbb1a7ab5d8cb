#pragma once
// The compact EEPROM-image window (UKN 110, UKP 45x, RQ 20, Ovrex): an MDI
// child of a fixed 692 x 470 client with the page control PgeCtrlZIR. It
// only shows TCompactWindowCore and forwards to it: the pages and controls
// come from the core's form, the parameter page carries the groups
// "Automatenparameter" (BtnFSRead, BtnFSWrite) and "Parameterdatei"
// (BtnFSLoad, BtnFSSave), the statistics page "Gerätestatistik"
// (BtnStatisticRead, BtnStatisticClear) and "Statistikdatei"
// (BtnStatisticSave). Its texts are the core's German ones, whatever the
// program's language.
//
// The form's rows "EGrpX/N" make the edit group EGrpX and its check boxes
// "ChkGrpX.N" the check group ChkGrpX (box N; the group keeps the text
// ChkGrpX, when there is one, as its caption) and its LEDs "LEDGrpX.N" the
// LED group LEDGrpX (titled by the text LEDGrpX, when there is one). A
// button's text KEY.hint is its tooltip. A button of the device's own
// stands in its frame when the description names one.
//
// Nothing is sent from a paint: showing and activating the window restart
// the poll of the page shown; a change of page reads a page at its first
// visit. BtnFSWrite and BtnStatisticClear start disabled.

#include <QHash>
#include <QWidget>
#include <memory>

#include "devices/eeprom/compact/compactcore.h"
#include "devices/eeprom/ui/formbinder.h"

class QPushButton;
class QTabWidget;
class TWindowContext;
class TWindowRegistry;

class TCompactWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int ClientWidth = 692;
  static constexpr int ClientHeight = 470;

  TCompactWindow(const TWindowContext& context, const TCompactKind& kind, QWidget* parent = nullptr);
  ~TCompactWindow() override;

  TCompactWindowCore& Core() { return *m_core; }
  QTabWidget* Pages() const { return m_tabs; }
  TFormBinder& Binder() { return m_binder; }

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void buildPage(const TCompactPage& page, QWidget* sheet);
  QPushButton* button(const QString& name, QWidget* parent);
  void showState();

  std::unique_ptr<TCompactWindowCore> m_core;
  TFormBinder m_binder;
  QTabWidget* m_tabs = nullptr;
  QHash<QString, QPushButton*> m_buttons;
  bool m_activationHooked = false;
};

// Registers a window for every compact form that has its data files.
void RegisterCompactWindows(TWindowRegistry& registry);
// Registers the compact window of kind under its form name (a test's own data).
void RegisterCompactWindow(TWindowRegistry& registry, const TCompactKind& kind);
