#pragma once
// The machine of the four compact EEPROM-image windows (UKN 110, UKP 45x,
// RQ 20, Ovrex), without a widget. A window is this core plus its data: the
// core's layout and binding files and a TCompactDescription; what one device does
// beyond that hangs on the hooks (TCompactHooks).
//
// It rests on the EEPROM-image core: the images, the symbols, the form and
// its bindings, the job engine (two jobs: the parameter page's read and
// write, the statistics page's read and clear) and one process poller per
// poll view. What it adds:
//   - online: symbols usable and the protocol open; offline the four job
//     buttons are disabled, and nothing is sent or polled;
//   - the first visit of the parameter or statistics page reads it once;
//   - a read blanks the page's controls; a write converts the parameter
//     lists in order (the first refusal takes the focus, or "Disabled
//     parameter out of limits!"), seals the blocks and sends the changed
//     bytes ascending with the closing item; nothing changed asks whether
//     all should be written. No verification: the write ends when every item
//     is answered. A write over a block that is not valid (never read, or a
//     failed job over it) reads the device's bytes first;
//   - the statistics clear asks nothing; its zeros, the description's fixed values;
//   - polls run while their page shows; a failed poll is sent again at once,
//     but only while its page shows; leaving the page withdraws it;
//   - the parameter file (header: the parameter page's caption and the
//     window caption) and the statistics file.
// A refused Send ends its job at once with the failure text; before every
// write and clear the identity items are checked against the scan's ident.
// Close() withdraws every buffer: nothing is sent after it and late answers
// are dropped.
//
// The window shows the form (FormChanged), the buttons and the cursor
// (StateChanged); it tells the core which page shows and when it was
// activated, and lends it the focus (FocusControl).

#include <QHash>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "devices/eeprom/compact/compactdescription.h"
#include "devices/eeprom/core/eeprombindings.h"
#include "devices/eeprom/core/eepromform.h"
#include "devices/eeprom/core/eepromimage.h"
#include "devices/eeprom/core/eepromjobs.h"
#include "devices/eeprom/core/eepromsymbols.h"

class TCompactWindowCore;
class TProcessPoller;
struct TDeviceEntry;

// A device's own rules.
struct TCompactHooks {
  // Before a write converts the lists (times computed, a question asked);
  // false stops the write.
  std::function<bool(TCompactWindowCore&)> PrepareWrite;
  // A parameter read ended well, before the block checks are reported.
  std::function<void(TCompactWindowCore&)> AfterRead;
  // A parameter write ended well, after the buttons and the cursor are back.
  std::function<void(TCompactWindowCore&)> AfterWrite;
  std::function<void(TCompactWindowCore&)> AfterStatisticsRead;
  // A poll's every item was answered while its page shows.
  std::function<void(TCompactWindowCore&, const QString& poll)> PollEvaluated;
  // A selection changed (by the user, a read, a file, the program).
  std::function<void(TCompactWindowCore&, const QString& control, TChangeSource source)> SelectionChanged;
  // The state the rules give the selections as they stand, whether they
  // changed or not: once the form is built, at the end of every parameter
  // read (before AfterRead) and after every file load. It changes no
  // selection, so no rule runs from it.
  std::function<void(TCompactWindowCore&)> Settle;
  // A button of the device's own was clicked (calibration, conversions).
  std::function<void(TCompactWindowCore&, const QString& button)> ButtonClicked;
};

// One compact window: its form name, its three data files and its hooks.
struct TCompactKind {
  QString FormName;
  QByteArray Layout;
  QByteArray Bindings;
  QByteArray Description;
  TCompactHooks Hooks;
  // Makes the hooks anew for every window of the kind, so rules that keep
  // state (a span, the parameters known) keep it per window; when set, a
  // window's core takes its hooks from here rather than from Hooks.
  std::function<TCompactHooks()> MakeHooks;

  // The files ":/eeprom/compact/<form>.layout", ".bind" and ".txt"; false
  // when one is missing.
  bool LoadResources(const QString& formName);
};

// The hooks of a compact form that has rules of its own (empty otherwise).
TCompactHooks CompactHooksOf(const QString& formName);

// The names of the compact forms that have their three data files, sorted.
QStringList CompactFormNames();

// What the core takes from the window's context.
struct TCompactContext {
  QString Caption;        // the entry's display name
  QString Ident;          // the entry's ident: names the symbol file
  QString ExpectedIdent;  // the ident the scan read (LastIdent)
  int MasterAdr = 3;
  int SlaveAdr = 8;
  TDeviceEntry* Entry = nullptr;  // keeps an ".slw" description
};

// The four job buttons.
inline const QString CompactFSRead = QStringLiteral("BtnFSRead");
inline const QString CompactFSWrite = QStringLiteral("BtnFSWrite");
inline const QString CompactStatisticRead = QStringLiteral("BtnStatisticRead");
inline const QString CompactStatisticClear = QStringLiteral("BtnStatisticClear");

class TCompactWindowCore : public QObject {
  Q_OBJECT
 public:
  TCompactWindowCore(const TCompactKind& kind, const TCompactContext& context, QObject* parent = nullptr);
  ~TCompactWindowCore() override;

  // Data files read (else the reason was shown and the window is empty).
  bool DataLoaded() const { return m_dataLoaded; }
  // Symbols loaded and every required one present.
  bool SymbolsUsable() const { return m_usable; }
  const QStringList& MissingSymbols() const { return m_missing; }
  int FirmwareNumber() const { return m_firmware; }
  // The device's variant (flags of the description, firmware of the ident):
  // the layout's rules and the bindings' conditions hold against it.
  const TVariant& Variant() const { return m_variant; }
  bool Online() const;
  QString Caption() const { return m_context.Caption; }
  const TCompactDescription& Description() const { return m_description; }
  const TCompactTexts& Texts() const { return m_texts; }
  // A caption key's text, or a message's.
  QString Text(const QString& key, const QString& fallback = QString()) const { return m_texts.Text(key, fallback); }
  // A radio group's or combo box's item texts.
  QStringList ItemsOf(const TFormControl& control) const;

  TEepromForm& Form() { return m_form; }
  const TEepromForm& Form() const { return m_form; }
  TEepromBindings& Bindings() { return m_bindings; }
  TEepromImagePair& Images() { return m_images; }
  TEepromSymbols& Symbols() { return m_symbols; }
  // Null offline (no symbols).
  TEepromJobEngine* Engine() const { return m_engine.get(); }
  TProcessPoller* Poller(const QString& poll) const;
  const TEepromImage& ProcessImage() const { return m_processImage; }

  // ---- what the window tells the core ---------------------------------------------------------
  // The page now shown (its index), and whether the window shows at all.
  void SetActivePage(int index);
  int ActivePage() const { return m_activePage; }
  void SetWindowShown(bool shown);
  // The window came to the front or was shown: buttons by the online rule,
  // a stopped poll of the page shown goes out again.
  void Activate();
  // Puts the focus on a control's widget; false when it cannot take it.
  std::function<bool(const QString& control)> FocusControl;

  // ---- state ---------------------------------------------------------------------------------
  bool ButtonEnabled(const QString& button) const { return m_buttons.value(button, false); }
  bool ParamBusy() const;
  bool StatisticsBusy() const;
  // A job runs: the hourglass.
  bool Busy() const { return ParamBusy() || StatisticsBusy(); }
  bool PageReadOnce(int index) const { return m_readOnce.contains(index); }
  // The buttons by the online rule (activation, the end of every job).
  void ApplyOnlineState();

  // ---- the jobs ------------------------------------------------------------------------------
  bool ReadParameters();
  TWriteStart WriteParameters();
  bool ReadStatistics();
  bool ClearStatistics();

  // A button of the device's own (the description's button rows).
  void ClickButton(const QString& button);

  // ---- files ---------------------------------------------------------------------------------
  // The buttons: the dialog, then the file.
  void SaveParametersClick();
  void LoadParametersClick();
  void SaveStatisticsClick();
  bool SaveParameters(const QString& fileName);
  bool LoadParameters(const QString& fileName);
  bool SaveStatistics(const QString& fileName);
  // The parameter file's rows and the statistics file's lines, as they would be written.
  QStringList ParameterFileLines();
  QStringList StatisticsFileLines(const QDateTime& now) const;

  // Withdraws every buffer; nothing is sent after it.
  void Close();
  bool Closed() const { return m_closed; }

 signals:
  // Controls whose value or state changed (empty: all of them).
  void FormChanged(const QStringList& controls);
  // Buttons or the cursor changed.
  void StateChanged();

 private:
  void loadData();
  void setupEngine(const TBusAddrPtr& link);
  void setupPolls(const TBusAddrPtr& link);
  void itemAnswered(int page, char cmd, int address);
  void jobEnded(int page, TEepromJob job, bool ok);
  void followPolls();
  bool pollShown(const TCompactPoll& poll) const;
  bool convert(const QStringList& lists, TEepromImage& image);
  TWriteStart startWrite(bool all);
  TWriteStart askAll();
  bool canRun() const { return !m_closed && m_engine && Online(); }
  void refused(const TEepromBindings::TRefusal& refusal);
  QList<const TFormControl*> fileRows() const;
  QString pageCaption(TCompactPageKind kind) const;
  std::optional<QString> applyFile(const QStringList& lines, const QString& name);

  TCompactKind m_kind;
  TCompactContext m_context;
  TCompactDescription m_description;
  TCompactTexts m_texts;
  TEepromSymbols m_symbols;
  TEepromBindings m_bindings;
  TEepromForm m_form;
  TEepromImagePair m_images;
  TEepromImage m_processImage;
  std::unique_ptr<TEepromJobEngine> m_engine;
  int m_paramPage = -1;  // the engine's pages
  int m_statsPage = -1;
  struct TPoll {
    TCompactPoll Description;
    TProcessPoller* Poller = nullptr;
  };
  std::vector<TPoll> m_polls;
  QHash<QString, bool> m_buttons;
  QSet<int> m_readOnce;
  QStringList m_missing;
  TVariant m_variant;
  int m_firmware = 0;
  int m_activePage = -1;
  bool m_shown = false;
  bool m_dataLoaded = false;
  bool m_usable = false;
  bool m_closed = false;
};
