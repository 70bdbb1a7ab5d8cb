#pragma once
// The info-number window. One form, built from the model's layout, shows
// and forwards; the work is its TInfoWindowCore (jobs, routing, failures,
// access, poll, read gate) plus the model's tables and rules: lists and
// layout (infolisttables.h, pagelayout.h), the config of the core (the
// family entry, infofamily.h), the variant and the control rules.
//
// Opening online (the ident is not "Sim" and a ChipCom protocol is open): the
// hardware list is read 20 ms after creation with the page control disabled
// until the read ends (however it ends); its completion builds the variant
// caption and the identity the read gate compares. Offline the window asks
// (HLD 500) for the firmware and (both) for the hardware type and sends
// nothing.

#include <QHash>
#include <functional>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "devices/infonumber/core/infodata.h"
#include "devices/infonumber/core/infofamily.h"
#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/core/infowindowcore.h"
#include "devices/infonumber/core/modulejobs.h"
#include "devices/infonumber/core/paramfiles.h"
#include "devices/infonumber/core/pagelayout.h"
#include "devices/infonumber/core/servicecommands.h"
#include "devices/infonumber/core/statisticsjobs.h"
#include "devices/infonumber/core/writesequence.h"

class QTabWidget;
class TProcessPage;
class TParameterPage;
class TStatisticsPage;
struct TDeviceEntry;
class TWindowContext;

// The mode SetButtonsForAccessLevel takes for an offline window.
inline constexpr int OfflineButtons = 99;
inline constexpr int OnlineButtons = 4;

class TInfoNumberForm : public QWidget, public IInfoWindowView {
  Q_OBJECT
 public:
  // Delays of the opening (ms); tests may shorten them.
  static inline int HWReadDelayMs = 20;
  static inline int WarningBlockDelayMs = 10;
  static inline int PollStartDelayMs = 100;
  static inline int GatedReadDelayMs = 100;

  // The family's entry is kept by reference: it outlives every window (the program's table does).
  TInfoNumberForm(const TInfoFamily& family, const TWindowContext& context, QWidget* parent = nullptr);
  ~TInfoNumberForm() override;

  TInfoModel Model() const { return m_model; }
  // The family's entry: what the form asks of its device family.
  const TInfoFamily& Family() const { return m_family; }
  TInfoWindowCore& Core() { return *m_core; }
  TInfoLists& Lists() { return m_lists; }
  QWidget* Control(const QString& name, int part = -1) const;
  const TControlSet& Controls() const { return m_controls; }
  QTabWidget* Pages() const;

  // ---- IInfoWindowView ----
  void EnableControl(const QString& name, bool enabled) override;
  void ShowControl(const QString& name, bool visible) override;
  void Message(const QString& text) override;
  int ActivePage() const override;

  // ---- the form's handlers ----
  void FormShow();
  void FormActivate();
  void FormPaint();
  void FormClose();
  void PageControlChange();
  void BtnHWReadClick();
  void BtnReadNetworkSettingsClick();
  // The parameter (*.EPK) and hardware parameter (*.EPB) files.
  void BtnParasSaveClick();
  void BtnParasLoadClick();
  void BtnHWSaveClick();
  void BtnHWLoadClick();
  // What the files need of the window.
  TParamFileWindow FileWindow() const;
  // A list job's write button: the controls' values, checked against their
  // limits, go through the protected write sequence.
  void WriteClick(int job);
  // A list filled after the window was built (a family's own pages): the core
  // holds it and the write buttons of its jobs are bound to WriteClick then,
  // once each, as the window binds those whose list it has at creation.
  void SetJobList(int list, TViewListCCom* view);
  TWriteSequence& Writes() { return *m_writes; }
  // The test-bench, module-id, device-name and network pages.
  ModuleJobs& Modules() { return *m_modules; }
  // The process page (image, polls, watchdog).
  TProcessPage& Process() { return *m_process; }
  // The K8 group's device service commands.
  TServiceCommands& Service() { return *m_service; }
  // The statistics tab's jobs.
  TStatisticsJobs& Statistics() { return *m_stats; }
  // The statistics sub-page shown changed (also on every showing of the statistics tab).
  void PgeCtrlStatChange();
  // The statistics sub-page shown (TStatPage order); -1 without one.
  int StatisticsSubPage() const;
  // TimerTest: offline the standard parameters once after opening; HLD 500 "Auto-Refresh".
  QTimer& TimerTest() { return m_timerTest; }
  void TimerTestTimer();
  void ChkBxAutoRefreshClick();
  void SetButtonsForAccessLevel(int mode);
  // The variant, caption and identity from the HW values; the variant's warning is shown.
  void BuildVariantCaption();
  // The items a combo box or radio group of the window has in a language (a TLanguage), as the window fills
  // it in that language; empty for a control without items.
  QStringList ControlItems(const QString& control, int language) const;
  // The program's language changed (a TLanguage): the layout's texts in the window's new language, the
  // parts' own texts (LanguageSwitched), the variant and the buttons again.
  void LanguageChanged(int language);

 signals:
  // The window's language changed from before (a TLanguage) to Language: the pages and families put the
  // texts they set themselves into it. The values shown and the choices made stay.
  void LanguageSwitched(int before);

 public:

  // ---- hooks of the pages built later ----
  // After the variant caption: the parameter pages' change handlers.
  std::function<void()> VariantChangeHandlers;
  // With the buttons: the warning rows of the statistics pages.
  std::function<void(bool online)> WarningRows;
  // The fault text of a code as the window shows it now (a family whose texts follow its device variant);
  // none: the family's FaultText.
  std::function<QString(quint32 code)> FaultTextOf;
  // Asked before the window closes: true keeps it open for now (it closes itself later).
  std::function<bool()> CloseGuard;
  // A list job's read has started from its read button (its telegrams come after the start delay).
  std::function<void(int job)> ListReadStarted;
  // A list job's write button was clicked (job idle, window online), before its controls are read: the
  // page's cross-checks; false stops the write.
  std::function<bool(int job)> WriteChecks;
  // A list job's write has read its controls into the list (before the limits are checked).
  std::function<void(int job, TViewListCCom& list)> ControlsRead;
  // Before a list job's write goes out (values within limits, changed): false stops it.
  std::function<bool(int job)> WriteRules;
  TParameterPage& ParameterPage() { return *m_params; }
  // The statistics tab's diagnosis display and service report.
  TStatisticsPage& StatisticsPage() { return *m_statistics; }

  // ---- state ----
  QString Caption() const { return windowTitle(); }
  QString WindowIdent;
  int FirmwareGen = 0;
  QString SimHardwareText;
  QString DeviceTypeName;
  int Language = 0;  // the window's language (a TLanguage)
  int Variant = 0;   // the device variant a family identifies itself (the control rules' variant:N)
  bool Offline() const { return WindowIdent == QLatin1String("Sim"); }
  bool Online() const { return !Offline() && m_core->ProtocolReady(); }
  // Pages read once since the window opened (entries 0..7; 5..7 the statistics sub-pages).
  bool PageRead[8] = {};
  quint8 ManualSequence = 1;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void arrange();
  // The language the window shows for the program's language (a TLanguage).
  int windowLanguage(int language) const;
  void fitValueBoxes();
  void InitModulePages();
  void applyRules(const QString& set, bool online);
  void fillVariantCombos();
  // BuildVariantCaption; warn false leaves the variant's warning unsaid (a language change, the offline
  // window's simulated identity: nothing the device said).
  void buildVariantCaption(bool warn);
  void jobEnded(int job, TInfoAction action, bool ok);
  void listReadComplete(int job);
  void hwReadComplete();
  void clickEntry(const QString& name);
  // Binds the job's write button to WriteClick (once; not the parameter page's, not without a list).
  void bindWrite(const TInfoJobSpec& spec);
  void updateProtocolSave();
  // The page change of a family that names its pages' reads.
  void familyPageChange(int index);
  void initStatistics();
  void closeWindow();

  TInfoModel m_model;
  const TInfoFamily& m_family;
  TDeviceEntry* m_entry = nullptr;
  TPageLayout m_layout;
  TControlSet m_controls;
  TInfoLists m_lists;
  std::unique_ptr<TInfoWindowCore> m_core;
  std::unique_ptr<TWriteSequence> m_writes;
  std::unique_ptr<IModulePageView> m_moduleView;
  std::unique_ptr<ModuleJobs> m_modules;
  TProcessPage* m_process = nullptr;
  std::unique_ptr<TServiceCommands> m_service;
  std::unique_ptr<IStatisticsView> m_statView;
  std::unique_ptr<TStatisticsJobs> m_stats;
  QTimer m_timerTest;
  std::unique_ptr<TParameterPage> m_params;
  QSet<int> m_boundWrites;  // the jobs whose write button is bound
  TStatisticsPage* m_statistics = nullptr;
  bool m_closed = false;
  bool m_shown = false;
};
