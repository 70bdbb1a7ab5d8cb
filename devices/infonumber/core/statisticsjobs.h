#pragma once
// The statistics tab's jobs of the VTK 570 and HLD 500 windows, on the
// window's core (job table, buffers, failure table, access road). One class
// serves both models; it reaches the controls only through IStatisticsView.
//
//  - Reads (no read gate): the maker and operator statistics, the fault
//    history and the power-module counters, each a list job. The history
//    texts follow the codes; the HLD 500 from generation 3 goes on with the
//    ten diagnosis records of data block 4 (one every 100 ms).
//  - Warning list (data block 3): the VTK 570 builds its warning rows once at
//    opening; the HLD 500 from generation 3 reads the list again at every
//    statistics read and rebuilds the rows of the pages asked for before
//    their list read. The size is bounded (statisticsdata.h).
//  - Clears: one telegram each; status 0 empties the rows and releases the
//    access, status 1 polls again (bounded by the write sequence's busy
//    deadline), a refusal waits for access and a grant repeats the clear.
//  - The tab: a sub-page shown is read (VTK 570 once, HLD 500 every time,
//    hidden sub-pages count as read); the timer tick of the window refreshes
//    the shown sub-page, offline it loads the standard parameters once.
//
// A read that is refused, times out or is rejected ends with its message and
// nothing else: it never waits for access, so no grant can ever start a clear
// in its place. Everything runs in the user-interface thread.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <limits>
#include <optional>

#include "devices/infonumber/core/infodata.h"
#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/core/infowindowcore.h"
#include "devices/infonumber/core/statisticsdata.h"

// How a family clears a statistics page.
enum class TStatClearForm {
  // [06][type][code][00][00] answered by a status: busy polls, the access given back once done.
  StatusPoll,
  // The 8-byte K8 through the page's buffer, answered by an acknowledgement: no poll, no release.
  K8Ack,
};

// One telegram of a family's own clear ([06][type][code hi][code lo][param][00], its CRC added when sent):
// sent when the step before it is done, polled with its last byte 01 while the device is busy. A reply
// without a status shows ShortReplyText; the step's "done" sets the groups of Cleared.
struct TStatClearStep {
  QByteArray Telegram;
  QString ShortReplyText;
  QList<QPair<QString, QString>> Cleared;
};

// One page of the statistics jobs: its job and list, its buttons, what a read
// blanks and what a confirmed clear shows.
struct TStatPageSpec {
  int Job = 0;
  TInfoList List = TInfoList::TotalStat;
  TStatisticsClear Clear = TStatisticsClear::Maker;
  QString Read;
  QString ClearButton;  // "#": the style's PowerClearButton; empty: the page has no clear
  QStringList Blanked;
  QList<QPair<QString, QString>> Cleared;  // group, the text its rows show
  // Not empty: the clear is these telegrams, one after the other (else the table's command).
  QList<TStatClearStep> ClearSteps = {};
  // Not empty: a finished read puts the fault text of each row of CodeGroup into the same row of TextGroup.
  QString CodeGroup = {};
  QString TextGroup = {};
};

// How a family's statistics tab reads and shows (the defaults: none of the
// special readings).
struct TInfoStatisticsStyle {
  // The pages in TStatPage order; empty: the VTK 570 / HLD 500 tab's.
  QList<TStatPageSpec> Pages;
  TStatClearForm ClearForm = TStatClearForm::StatusPoll;
  // The power-module page's clear button when its page row names none.
  QString PowerClearButton = QStringLiteral("BtnStatisticPelmClear");
  // A maker-statistics read disables its page's clear button as the other pages' reads do.
  bool DisablesMakerClear = false;
  // From this firmware generation a statistics read reads the warning list first.
  int WarningListFirstFrom = std::numeric_limits<int>::max();
  // From this generation the history read goes on with the diagnosis records.
  int DiagnosisFrom = std::numeric_limits<int>::max();
  // The warning list builds both statistics pages once, with units (else the pages asked for, in more
  // columns the more rows they get); the list read at opening reads it whole (else its first piece waits
  // for a statistics read).
  bool WarningPagesOnce = false;
  bool WarningRowUnits = false;
  bool WholeWarningListAtOpening = false;
  // The history's codes are one-byte warning codes (else fault words).
  bool HistoryWarningCodes = false;
  // A sub-page is read once (else every time it is shown).
  bool SubPageReadOnce = false;
  // Sub-pages before this one are read by their buttons only, never by being shown.
  int ReadOnShowFrom = 0;
  // Not empty: showing the history sub-page clicks this button (the family's own history read) instead of
  // the history list read.
  QString HistoryShowClicks;
  // The check groups a confirmed history clear unticks (the masks of the history records it emptied).
  QStringList HistoryClearedMasks;
  // "Auto-Refresh" reads the shown statistics sub-page again and again.
  bool AutoRefresh = false;
  // A page's read is due this many ms after its button (-1: TStatisticsJobs::ReadDelayMs); a clear of
  // ClearSteps this many after its button and each further step this many after the step before is done.
  int ReadDelayMs = -1;
  int StepClearDelayMs = OtherClearDelayMs;
  int NextStepDelayMs = AccessReleaseDelayMs;
  // A finished clear gives the device's access back (level 0).
  bool ReleaseAfterClear = true;
  // A history read (or clear) empties the diagnosis display.
  bool HistoryClearsDiagnosis = false;
};

class QWidget;

// The sub-pages of the statistics tab, in page order.
enum class TStatPage { Operator = 0, Maker = 1, History = 2, PowerModule = 3 };
inline constexpr int StatPageCount = 4;

// What the statistics jobs need of the window's controls.
class IStatisticsView {
 public:
  virtual ~IStatisticsView() = default;
  virtual void SetRowsText(const QString& group, const QString& text) = 0;
  virtual void SetRowText(const QString& group, int row, const QString& text) = 0;
  virtual QString RowText(const QString& group, int row) const = 0;
  virtual int RowCount(const QString& group) const = 0;
  // The group's rows become these (label, unit) in columns; answers the row edits in order.
  virtual QList<QWidget*> SetRows(const QString& group, const QList<QPair<QString, QString>>& rows,
                                  int columns) = 0;
  // ECodeToError and FCodeToError of the window.
  virtual QString WarningText(quint32 code) const = 0;
  // A row's label alone (its value stays).
  virtual void SetRowLabel(const QString& group, int row, const QString& label) = 0;
  virtual QString FaultText(quint32 code) const = 0;
};

class TStatisticsJobs : public QObject {
  Q_OBJECT
 public:
  // The warning rows' labels in the window's language now (after a language switch); their values stay.
  void RelabelWarningRows();
  // Delays (ms); tests may shorten them.
  static inline int ReadDelayMs = 100;          // a list read after its button
  static inline int WarningReadDelayMs = 10;    // HLD 500: the warning list ahead of a statistics read
  static inline int ListAfterWarningsMs = 100;  // ... and the list read after it
  static inline int AutoRefreshMs = 15000;      // HLD 500 "Auto-Refresh"
  static inline int OfflineTimerMs = 1000;      // offline: the standard parameters after opening

  TStatisticsJobs(TInfoModel model, int gen, TInfoWindowCore* core, IStatisticsView* view, TControlLookup lookup,
                  QObject* parent = nullptr);
  ~TStatisticsJobs() override;

  // The VTK 570 / HLD 500 tab's job and read button of a page.
  static int JobOf(TStatPage page);
  static QString ReadButtonOf(TStatPage page);
  // The family's page, its read and clear buttons.
  const TStatPageSpec& Page(TStatPage page) const;
  QString ReadButton(TStatPage page) const { return Page(page).Read; }
  QString ClearButtonOf(TStatPage page) const;

  // ---- jobs ----
  // The read of a sub-page; false when its job runs or nothing could be sent.
  bool Read(TStatPage page);
  // The clear of a sub-page; false when its job runs or nothing could be sent.
  bool Clear(TStatPage page);
  // The warning list's block information, asked at opening (VTK 570; HLD 500 from generation 3).
  bool StartWarningList(int delayMs);
  bool WarningListRunning() const { return m_warnPhase != WarnIdle; }
  // The warning codes whose rows the pages show (last list read).
  QList<int> WarningCodes() const { return m_warningCodes; }

  // ---- the diagnosis records (HLD 500 from generation 3) ----
  const std::array<std::optional<TDiagnosisEntry>, DiagnosisRecordCount>& Diagnosis() const { return m_diagnosis; }
  std::function<void(int index)> DiagnosisRecordRead;  // a record was read and decoded
  std::function<void()> DiagnosisReadDone;             // the tenth record is in
  std::function<void()> DiagnosisCleared;              // a history read or clear starts: the display empties

  // ---- the tab ----
  // The sub-page shown (PgeCtrlStatChange): VTK 570 reads it once, HLD 500
  // every time; visible: which sub-pages have their tab shown (hidden ones
  // count as read). Nothing for an offline window or a closed protocol.
  void SubPageShown(int index, const std::array<bool, StatPageCount>& visible, bool online);
  // The window's timer ticked. Offline: the standard parameters (DefaultParams), and false: the timer
  // stops. Online HLD 500: the shown sub-page is read again when the statistics tab is shown and its job
  // is idle. Answers whether the timer keeps running.
  bool TimerTick(bool online, bool statisticsShown, int subPage);
  std::function<void()> DefaultParams;  // BtnDefaultParas

  // Every sub-page read has succeeded (a hidden one counts): the report may be made.
  bool AllReadsSucceeded() const;
  bool ReadSucceeded(TStatPage page) const { return m_succeeded[size_t(page)]; }
  std::function<void()> ReadsChanged;

  int BusyCount() const { return m_cursor.Count(); }
  // True while another job holds the device's access (the protected write): a finished clear then leaves
  // the access to it instead of giving it back.
  std::function<bool()> AccessHeld;

 private:
  enum TWarnPhase { WarnIdle, WarnInfo, WarnPieces };
  void onListComplete(int job);
  void onRoleDone(int role, TXChgBytes_CCom& buffer);
  bool onJobFailure(int role, TInfoEvent event);
  void onRoleFailed(int role, TInfoEvent event);
  void onJobEnded(int job, TInfoAction action, bool ok);
  void clearReply(int job, TXChgBytes_CCom& buffer);
  void resetReply(int job, TXChgBytes_CCom& buffer);
  void clearDone(TStatPage page);
  void stepReply(int job, TXChgBytes_CCom& buffer);
  void codeTexts(const QString& codes, const QString& texts);
  void clearRefused(int job);
  void historyTexts();
  bool startDiagnosis();
  void diagnosisReply(const QByteArray& reply);
  void diagnosisFailed(const QString& text);
  void warningReply(const QByteArray& reply);
  void warningFailed(const QString& text);
  void warningDone();
  bool sendWarningPiece(const QByteArray& telegram, int delayMs);
  bool startWarningPieces();
  void buildWarningRows(TStatPage page, int columns, bool units);
  bool startListAfterWarnings(TStatPage page);
  void setSucceeded(TStatPage page, bool ok);
  void message(const QString& text);
  TStatPage pageOfJob(int job) const;

  TInfoModel m_model;
  const TInfoStatisticsStyle m_style;
  int m_gen;
  TInfoWindowCore* m_core;
  IStatisticsView* m_view;
  TControlLookup m_lookup;
  const TInfoListTables& m_tables;
  int m_warningRole = -1;
  int m_diagnosisRole = -1;
  int m_accessRole = -1;
  // The warning list.
  TWarnPhase m_warnPhase = WarnIdle;
  TWarningListRead m_warnRead;
  QByteArray m_infoReply;       // the block information learnt (HLD 500: reused by every read)
  bool m_warnFor[StatPageCount] = {};  // HLD 500: the pages waiting for the list
  QList<int> m_warningCodes;
  QHash<QString, QList<int>> m_rowCodes;  // the codes each warning group's rows were built from, by group
  // The diagnosis read.
  bool m_diagRunning = false;
  int m_diagIndex = 0;
  std::array<std::optional<TDiagnosisEntry>, DiagnosisRecordCount> m_diagnosis;
  // The clears' busy polls and the step of a clear of ClearSteps running.
  int m_polls[StatPageCount] = {};
  int m_step[StatPageCount] = {};
  // The tab.
  bool m_readOnce[StatPageCount] = {};
  bool m_succeeded[StatPageCount] = {};
  bool m_hidden[StatPageCount] = {};
  TInfoBusyCursor m_cursor;  // the warning list at opening
};
