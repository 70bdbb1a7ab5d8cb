#pragma once
// The EEPROM-image window: the machine of devices/eeprom/core plus the
// widgets that show it. Everything it shows comes from its form's data files
// (layout, bindings, language table); what one device kind does beyond that
// are the hooks of its TEepromWindowKind.
//
// At creation it takes what it needs from its context (device name, ident,
// the ident the scan read, bus addresses), loads the symbol file and checks
// the symbols the window cannot do without: without a symbol file, or with
// one that lacks any of them, the window works offline (level 99: no device
// buttons; the controls stay usable for files). With an open protocol it is
// at level 4. Showing a page reads it once; its read button reads it again,
// its write button writes what changed (TEepromJobEngine). Closing withdraws
// every buffer: nothing is sent after it and late answers are dropped.

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "devices/eeprom/core/eeprombindings.h"
#include "devices/eeprom/core/eepromcomposer.h"
#include "devices/eeprom/core/eepromform.h"
#include "devices/eeprom/core/eepromimage.h"
#include "devices/eeprom/core/eepromjobs.h"
#include "devices/eeprom/core/eepromparamfile.h"
#include "devices/eeprom/core/eepromsymbols.h"
#include "devices/eeprom/core/eepromvariants.h"
#include "devices/eeprom/ui/formbinder.h"

class QBoxLayout;
class QPushButton;
class TProcessPoller;
class QTabWidget;
class TEepromWindow;
class TWindowContext;
class IReportRoad;

// What sets one kind of EEPROM-image window apart: its data files (by form
// name), how its firmware is read, how it writes, and its own rules.
struct TEepromWindowKind {
  QString FormName;
  QString DescriptionName = QStringLiteral("VTK");  // the name the symbol file loads under
  TFirmwareDigits Digits = TFirmwareDigits::First4;
  TComposerPolicy Policy;
  // The write button is the copy write: the device's bytes are read first.
  bool WriteReadsFirst = true;
  // Pages whose write, when no byte changed, asks "Transfer all data?" and on
  // Yes writes every byte of the span; the others say "No data changed.".
  QStringList TransferAllPages;
  // A page's jobs as the kind wants them, once the symbols are usable: its
  // write policy (target, identity, tail), whether a write is verified, the
  // further spans it writes, its hold, its delay. Empty: Policy, verified.
  std::function<void(TEepromWindow& window, const QString& page, TEepromPageSpec& spec, TComposerPolicy& policy)>
      PageSetup;
  // A selection changed (by the user, a read or a file).
  std::function<void(TEepromWindow& window, const QString& control, TChangeSource source)> SelectionChanged;
  // Before a page's read (and before its controls are emptied); false stops
  // the read (the hook told the user why).
  std::function<bool(TEepromWindow& window, const QString& page)> BeforeRead;
  // A job of a page ended (after the window showed it); ok false for refused,
  // failed and cancelled jobs.
  std::function<void(TEepromWindow& window, const QString& page, TEepromJob job, bool ok)> JobEnded;
  // A statistics page's clear asks "Reset statistics?" first.
  bool ClearAsks = true;
  // Before a statistics page's clear: false refuses it (the hook told the
  // user why); items it fills are the clear's own items in place of 'W' 0
  // over the page's write span.
  std::function<bool(TEepromWindow& window, const QString& page, QList<TComposedItem>& items)> BeforeClear;
  // The rules before a page's write; false stops the write (the hook told the user why).
  std::function<bool(TEepromWindow& window, const QString& page)> BeforeWrite;
  // A page's read ended well (the statistics page decodes its ident number).
  std::function<void(TEepromWindow& window, const QString& page)> AfterRead;
  // Before the symbols load: the caption and ident the window works with (a
  // unit that has no symbol file of its own gets another name and no ident).
  std::function<void(QString& caption, QString& ident)> Opening;
  // How the caption's variant is read; empty: VariantOf with Digits.
  std::function<TVariant(const QString& caption, const QString& ident)> VariantOfCaption;
  // Once the symbols are usable, before the rows are bound: the caption the
  // window takes (a device option read from the device may change it).
  std::function<QString(TEepromWindow& window, const QString& caption)> AdjustCaption;
  // When AdjustCaption changed the caption: the type name the window's
  // device-table entry takes with it (its Name becomes the caption). Empty:
  // the entry keeps its name.
  std::function<QString(const QString& caption)> EntryTypeName;
  // After AdjustCaption: false keeps the window offline, as without a symbol
  // file (the hook told the user why).
  std::function<bool(TEepromWindow& window)> GoesOnline;
  // The form into the edit image for a page's write, in the window's own pass
  // order; empty: every enabled control of the page's lists in list order.
  std::function<std::optional<TEepromBindings::TRefusal>(TEepromWindow& window, const QString& page)> FormToImage;
  // The item texts of a radio group or combo box as the window shows them.
  std::function<QStringList(const TEepromWindow& window, const TFormControl& control, QStringList items)> AdjustItems;
  // After the widgets are made (a window's own buttons).
  std::function<void(TEepromWindow& window)> Built;
  // A page was shown (each time, online or not), before its first read.
  std::function<void(TEepromWindow& window, const QString& page)> PageShown;
  // An answer of the process poll was shown.
  std::function<void(TEepromWindow& window)> ProcessAnswered;
  // The level was applied to the page buttons (the window's own buttons follow).
  std::function<void(TEepromWindow& window)> LevelApplied;
  // A language switch reads every page again when it is shown next; false:
  // the pages stay read (a window whose texts are one language only, or one
  // that sets its texts again itself).
  bool LanguageRereads = true;
  // The language was switched (after the texts; what the rules made shown or enabled stays).
  std::function<void(TEepromWindow& window)> LanguageSwitched;
  // The window's own parameter files and report body; empty: the machine's
  // (eepromparamfile.h). The file hooks tell the user why when they answer false.
  std::function<bool(TEepromWindow& window, const QString& fileName)> SaveFile;
  std::function<bool(TEepromWindow& window, const QString& fileName)> LoadFile;
  std::function<QStringList(const TEepromWindow& window, int* width)> Report;
  // The file of a layout's file group in a layout of the window's own; empty:
  // the machine's (SavePageFile, LoadPageFile). False with the user told why.
  std::function<bool(TEepromWindow& window, const QString& group, const QString& fileName)> SaveGroupFile;
  std::function<bool(TEepromWindow& window, const QString& group, const QString& fileName)> LoadGroupFile;
  // Before the dialog of a file group's button (save true for its save
  // button): false ends the click there (the hook told the user why).
  std::function<bool(TEepromWindow& window, const QString& group, bool save)> BeforeFileDialog;
  // The report button's own action; empty: SaveReport.
  std::function<void(TEepromWindow& window)> ReportClicked;
  // The load dialog's filter and default extension; empty: FileFilter and FileExt.
  QString LoadFileFilter;
  QString LoadFileExt;
  // The buttons of the complete parameter file and of the report, and the file's dialog texts.
  QString SaveButton = QStringLiteral("BtnZBSave");
  QString LoadButton = QStringLiteral("BtnZBLoad");
  QString ReportButton = QStringLiteral("btnSaveAll");
  QString FileFilter = QStringLiteral("Parameter (*.EPC)|*.EPC");
  QString FileExt = QStringLiteral("*.EPC");
};

class TEepromWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int LevelOnline = 4;
  static constexpr int LevelOffline = 99;

  TEepromWindow(const TWindowContext& context, const TEepromWindowKind& kind, QWidget* parent = nullptr);
  ~TEepromWindow() override;

  const TEepromWindowKind& Kind() const { return m_kind; }
  QString Caption() const { return m_caption; }
  // The caption as the window was opened, before Opening renamed it.
  QString TypeText() const { return m_typeText; }
  // The device's ident as the window opened it.
  QString Ident() const { return m_ident; }
  // The ident the scan read when the window was made (the identity items are checked against it).
  QString ExpectedIdent() const { return m_expectedIdent; }
  const TVariant& Variant() const { return m_variant; }
  int Level() const { return m_level; }
  // Symbols loaded and every required one present.
  bool SymbolsUsable() const { return m_usable; }
  // The required symbols the symbol file lacks.
  const QStringList& MissingSymbols() const { return m_missing; }

  TEepromForm& Form() { return m_form; }
  const TEepromForm& Form() const { return m_form; }
  TEepromBindings& Bindings() { return m_bindings; }
  TEepromImagePair& Images() { return m_images; }
  TEepromSymbols& Symbols() { return m_symbols; }
  TFormBinder& Binder() { return m_binder; }
  // Null offline.
  TEepromJobEngine* Engine() const { return m_engine.get(); }
  QTabWidget* Pages() const { return m_tabs; }
  // The column a page's rows stand in (inside its scroll area); null for no such page.
  QBoxLayout* PageColumn(const QString& page) const;
  // The (first) poll of the process page; null without one (or offline).
  TProcessPoller* Poller() const { return m_polls.empty() ? nullptr : m_polls.front().Poller; }
  // A poll by its name in the binding file; null for none.
  TProcessPoller* Poller(const QString& name) const;
  // A poll grows by a list of the process page that the device's answers
  // call for (a variable only some devices have): the list's bytes join the
  // poll, which goes out again delayMs after the answer being handled. Only
  // between two polls (a Refreshed handler); false when the poll or list is
  // unknown, the list already polled or the poll queued.
  bool ExtendPoll(const QString& poll, const QString& list, int delayMs);

  // The page buttons (what the read and write buttons do). The write button
  // of a statistics page clears its counters after a question.
  bool ReadPage(const QString& page);
  TWriteStart WritePage(const QString& page);
  bool PageBusy(const QString& page) const;
  bool PageReadOnce(const QString& page) const { return m_readOnce.contains(page); }
  // The engine's page of a layout page (-1: none), and back.
  int EnginePage(const QString& page) const { return enginePage(page); }
  QString PageOfEngine(int page) const { return pageOfEngine(page); }

  // The pages of the complete parameter file: the parameter pages with rows shown.
  QStringList ParameterPages() const;
  // The complete parameter file (after the validation of every row), and
  // back: parsed whole, applied only when every line passed. False with the
  // user told why.
  bool SaveParameters(const QString& fileName);
  bool LoadParameters(const QString& fileName);
  // The file of one page that a file group of the layout names: the page's
  // rows (single) or its counters (statistics). Saving validates the page
  // first (with usable symbols) and writes the file whole (the overwrite
  // question, atomic); loading checks line 1 by the group's header policy,
  // parses the whole file and changes the form only when every line passed.
  // False with the user told why. The group's buttons run them through the
  // file dialogs.
  bool SavePageFile(const QString& group, const QString& fileName);
  bool LoadPageFile(const QString& group, const QString& fileName);
  // The validation before a save: the pages' rows into a scratch image; false
  // (the user told why) at the first refusal.
  bool ValidatePages(const QStringList& pages) { return validate(pages); }
  // Every page as report lines, handed to the report road (WM_SAVE_REPORT).
  QStringList ReportLines(int* width = nullptr) const;
  void SaveReport();
  TParamFileTexts FileTexts() const;

  // Applies the level as the window computes it (creation, activation, end
  // of every job, language switch).
  void ApplyLevel();
  // Shows each control's caption in the current language, or the caption a
  // file gave it (TFormControl::CaptionText).
  void ShowCaptions();
  // A button the window made (page buttons, file and report buttons, a kind's own).
  QPushButton* Button(const QString& name) const { return m_buttons.value(name); }
  void AddButton(const QString& name, QPushButton* button) { m_buttons.insert(name, button); }
  // The item texts a radio group or combo box shows in the current language.
  QStringList ItemsOf(const TFormControl& c) const { return itemsOf(c); }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void loadData(const TWindowContext& context);
  void buildWidgets();
  void buildPage(const QString& page, QWidget* sheet);
  void buildFileGroup(const TFormFileGroup& group, QWidget* sheet, QBoxLayout* row);
  QString fileDialogTitle(const TFormFileGroup& group, bool save) const;
  void retranslate();
  void showVariant();
  void showVariantItems();
  void pageChanged(int index);
  void itemAnswered(int page, char cmd, int address);
  void jobEnded(int page, TEepromJob job, bool ok);
  int enginePage(const QString& page) const { return m_enginePages.value(page, -1); }
  QString pageOfEngine(int page) const;
  QList<std::pair<int, int>> readRanges(const TPageBinding& page) const;
  QString text(const QString& key, const QString& fallback) const;
  TWriteStart clearPage(const QString& page, const TPageBinding& pb);
  TWriteStart writePage(const QString& page, bool all, bool readFirst);
  TWriteStart nothingChanged(const QString& page);
  QStringList itemsOf(const TFormControl& c) const;
  bool validate(const QStringList& pages);

  TEepromWindowKind m_kind;
  QString m_caption;
  QString m_typeText;
  QString m_ident;
  QString m_expectedIdent;
  TEepromSymbols m_symbols;
  TEepromBindings m_bindings;
  TEepromForm m_form;
  TEepromImagePair m_images;
  TVariant m_variant;
  QStringList m_missing;
  bool m_usable = false;
  int m_level = LevelOffline;
  std::unique_ptr<TEepromJobEngine> m_engine;
  QHash<QString, int> m_enginePages;
  QHash<QString, TComposerPolicy> m_policies;  // by page; none: the kind's
  QSet<QString> m_readOnce;
  TFormBinder m_binder{m_form};
  QTabWidget* m_tabs = nullptr;
  QHash<QString, QPushButton*> m_buttons;
  bool m_activationHooked = false;
  struct TWindowPoll {
    QString Name;
    QStringList Lists;
    int FirstDelayMs = 0;
    TProcessPoller* Poller = nullptr;
    QList<int> Index;  // the image index of each item
    TBusAddrPtr Link;
  };
  std::vector<TWindowPoll> m_polls;
  QString m_processPage;
  QHash<int, quint8> m_processValues;  // the polled bytes by image index
  void setupPoller(const TBusAddrPtr& link);
  void addPoll(const TBusAddrPtr& link, const QString& name, const QStringList& lists, int period, int firstDelay,
               int failureDelay, bool blank);
  void fillPoll(TWindowPoll& poll, TXChgBytes& buffer) const;
  void pollAnswered(const TWindowPoll& poll, int item);
  void pollBlank();
  bool processShown() const;
  void followPoll();
  IReportRoad* m_reports = nullptr;
};
