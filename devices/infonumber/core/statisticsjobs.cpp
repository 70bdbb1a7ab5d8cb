/*
 * Runs the reads and clears of the statistics pages as jobs on the window's core. The constructor
 * puts its handlers in front of the core's hooks, and finished or failed transfers come back
 * through them to decide the next step. A statistics read may first fetch the warning list, which
 * builds the rows and then starts the counter read; a history read may go on with the diagnosis
 * records. The warning phase, the waiting flag of each page and the running diagnosis are shared
 * by these paths, so the end of a read has to reset them.
 */
#include "devices/infonumber/core/statisticsjobs.h"
#include "devices/infonumber/core/infofamily.h"

#include <QAbstractButton>
#include <algorithm>
#include <cmath>

#include "bus/chipcomservices.h"
#include "core/chipcomcodes.h"
#include "core/langtexts.h"
#include "core/viewlistccom.h"
#include "core/widgets/checkgroup.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/core/writesequence.h"

namespace {

// The VTK 570 / HLD 500 tab's pages.
const TStatPageSpec& RowOf(TStatPage page) {
  using L = QLatin1StringView;
  // Indexed by the page's number, so the order of the rows has to follow TStatPage. The clear name
  // "#" is a marker, not a control: ClearButtonOf replaces it by the family's PowerClearButton.
  static const TStatPageSpec rows[StatPageCount] = {
      {infojob::OperatorStatistics, TInfoList::OperatorStat, TStatisticsClear::Operator, L("BtnStatisticCustomRead"),
       L("BtnStatisticCustomClear"), {L("EGrpCustomWarnings"), L("EGrpCustomCounter")},
       {{L("EGrpCustomWarnings"), L("0")}, {L("EGrpCustomCounter"), L("0")}}},
      {infojob::MakerStatistics, TInfoList::TotalStat, TStatisticsClear::Maker, L("BtnStatisticRead"), L("#"),
       {L("EGrpWarnings"), L("EgrpCounter")}, {{L("EGrpWarnings"), L("0")}, {L("EgrpCounter"), L("0")}}},
      {infojob::History, TInfoList::History, TStatisticsClear::History, L("BtnHistRead"), L("BtnHistClear"),
       {L("EGrpHist"), L("EGrpHistStr"), L("EgrpBetriebsstd"), L("EGrpHistHoursAkt")},
       {{L("EgrpBetriebsstd"), L(" ")}, {L("EGrpHistStr"), L(" ")}}},
      {infojob::PowerModCounter, TInfoList::PowerModCounter, TStatisticsClear::PowerModule, L("BtnPowerModulRead"),
       L("BtnPowerModulClear"), {L("EGrpPowerModulCounter")}, {{L("EGrpPowerModulCounter"), L("0")}}},
  };
  return rows[int(page)];
}

const QString kInverseCrc = QStringLiteral("Inverse CRC! Service not supported by device.");

}  // namespace

TStatisticsJobs::TStatisticsJobs(TInfoModel model, int gen, TInfoWindowCore* core, IStatisticsView* view,
                                 TControlLookup lookup, QObject* parent)
    : QObject(parent),
      m_model(model),
      m_style(InfoFamily(model).Statistics),
      m_gen(gen),
      m_core(core),
      m_view(view),
      m_lookup(std::move(lookup)),
      m_tables(LoadedOnce<TInfoListTables>(model)) {
  m_warningRole = core->Config().RoleIndex(QLatin1String(inforole::WarningBlock));
  m_diagnosisRole = core->Config().RoleIndex(QLatin1String(inforole::DiagnosisBlock));
  m_accessRole = core->Config().RoleIndex(QLatin1String(inforole::Access));
  // The window's hooks keep running; this class looks at its own jobs and buffers first.
  auto complete = std::move(core->ListReadComplete);
  // The earlier hook is moved out and captured, so it can still run after this class's part. The
  // lambdas hold this, and the destructor does not put the old hooks back: the object must live as
  // long as the core can call them.
  core->ListReadComplete = [this, complete](int job) {
    onListComplete(job);
    if (complete) complete(job);
  };
  auto done = std::move(core->RoleDone);
  core->RoleDone = [this, done](int role, TXChgBytes_CCom& buffer) {
    const TInfoJobSpec* spec = m_core->Config().JobOfRole(role);
    // Clear replies are told by job and action, since a clear shares its role with the page's list
    // read. pageOfJob gives -1 for a job that is no statistics page, and its reply falls through
    // to the checks below.
    if (spec && m_core->Running(spec->Job) && m_core->Action(spec->Job) == TInfoAction::Clear &&
        int(pageOfJob(spec->Job)) >= 0)
      return clearReply(spec->Job, buffer);
    if (role == m_warningRole && m_warnPhase != WarnIdle) return warningReply(buffer.Reply);
    if (role == m_diagnosisRole && m_diagRunning) return diagnosisReply(buffer.Reply);
    if (done) done(role, buffer);
  };
  auto failure = std::move(core->JobFailure);
  core->JobFailure = [this, failure](int role, TInfoEvent event) {
    if (onJobFailure(role, event)) return true;
    return failure ? failure(role, event) : false;
  };
  auto failed = std::move(core->RoleFailed);
  core->RoleFailed = [this, failed](int role, TInfoEvent event) {
    if ((role == m_warningRole && m_warnPhase != WarnIdle) || (role == m_diagnosisRole && m_diagRunning))
      return onRoleFailed(role, event);
    if (failed) failed(role, event);
  };
  auto ended = std::move(core->JobEnded);
  core->JobEnded = [this, ended](int job, TInfoAction action, bool ok) {
    onJobEnded(job, action, ok);
    if (ended) ended(job, action, ok);
  };
}

TStatisticsJobs::~TStatisticsJobs() = default;

int TStatisticsJobs::JobOf(TStatPage page) { return RowOf(page).Job; }
QString TStatisticsJobs::ReadButtonOf(TStatPage page) { return RowOf(page).Read; }
const TStatPageSpec& TStatisticsJobs::Page(TStatPage page) const {
  // A family's own table counts only when it has all pages; otherwise the built-in one stands in.
  // warningDone and warningFailed find a job through JobOf, which reads the built-in table, so
  // both tables must give the statistics pages the same jobs.
  return m_style.Pages.size() == StatPageCount ? m_style.Pages.at(int(page)) : RowOf(page);
}
QString TStatisticsJobs::ClearButtonOf(TStatPage page) const {
  const QString& b = Page(page).ClearButton;
  if (b != QLatin1String("#")) return b;
  return m_style.PowerClearButton;
}

TStatPage TStatisticsJobs::pageOfJob(int job) const {
  for (int p = 0; p < StatPageCount; ++p)
    if (Page(TStatPage(p)).Job == job) return TStatPage(p);
  // No page has this job. The value must be tested before it is used as an index; for clear
  // replies the RoleDone hook has done so.
  return TStatPage(-1);
}

void TStatisticsJobs::message(const QString& text) {
  // An empty text means that there is nothing to show; callers pass it when a job ends without a
  // message of its own.
  if (IInfoWindowView* v = m_core->View(); v && !text.isEmpty()) v->Message(text);
}

// ---- reads ----------------------------------------------------------------------------------------

bool TStatisticsJobs::Read(TStatPage page) {
  const TStatPageSpec& row = Page(page);
  if (m_core->State(row.Job) != TInfoJobState::Idle || !m_core->ProtocolReady() || m_core->Closing()) return false;
  if (page != TStatPage::Maker || m_style.DisablesMakerClear)
    if (IInfoWindowView* v = m_core->View()) v->EnableControl(ClearButtonOf(page), false);
  for (const QString& group : row.Blanked) m_view->SetRowsText(group, QStringLiteral(" "));
  const bool statistics = page == TStatPage::Operator || page == TStatPage::Maker;
  // A family may read the warning list first (the HLD 500 from generation 3); so does a read while the list
  // of the opening is still coming. Its end rebuilds the rows and starts the list read.
  if (statistics && (m_gen >= m_style.WarningListFirstFrom || m_warnPhase != WarnIdle)) {
    // The job begins now although its own list read comes later, so the page counts as busy while
    // the warning list is fetched. The m_warnFor flag is what makes warningDone go on with this
    // page.
    if (!m_core->BeginJob(row.Job, TInfoAction::Read)) return false;
    m_warnFor[int(page)] = true;
    bool started = true;
    // If the list is already on its way, the job just waits for it. Otherwise a kept info reply
    // saves the block info request and leads straight to the pieces.
    if (m_warnPhase == WarnIdle) started = m_infoReply.isEmpty() ? StartWarningList(WarningReadDelayMs) : startWarningPieces();
    // startWarningPieces may already have ended the job through warningFailed; the running check
    // keeps it from being ended twice.
    if (!started && m_core->Running(row.Job)) {
      m_warnFor[int(page)] = false;
      m_core->EndJob(row.Job, false);
    }
    return started;
  }
  // A statistics list still without rows (the warning list never came) reads its counters.
  TViewListCCom* list = m_core->List(int(row.List));
  if (statistics && list && !list->IdList) buildWarningRows(page, 0, m_style.WarningRowUnits);
  const bool started =
      m_core->StartListRead(row.Job, m_style.ReadDelayMs >= 0 ? m_style.ReadDelayMs : ReadDelayMs, false);
  if (started && page == TStatPage::History && m_style.HistoryClearsDiagnosis && DiagnosisCleared) DiagnosisCleared();
  return started;
}

void TStatisticsJobs::onListComplete(int job) {
  const TStatPage page = pageOfJob(job);
  if (int(page) >= 0 && !Page(page).TextGroup.isEmpty()) return codeTexts(Page(page).CodeGroup, Page(page).TextGroup);
  if (job != infojob::History) return;
  // The job then stays open: diagnosisReply ends it after the last record, diagnosisFailed at the
  // first unusable one. Below that generation the texts come from the codes in the rows.
  if (m_gen >= m_style.DiagnosisFrom) {
    // The job goes on with the diagnosis records.
    if (startDiagnosis()) m_core->ContinueAfterList(job);
    return;
  }
  historyTexts();
}

void TStatisticsJobs::historyTexts() {
  const QString codes = QStringLiteral("EGrpHist"), texts = QStringLiteral("EGrpHistStr");
  for (int i = 0; i < m_view->RowCount(texts); ++i) {
    // Text that is no number reads as 0, and a negative number is raised to 0. Families with
    // warning codes look up the low byte alone: 273 (0x111) becomes 17.
    const quint32 value = quint32(std::max(0, m_view->RowText(codes, i).trimmed().toInt()));
    m_view->SetRowText(texts, i, m_style.HistoryWarningCodes ? m_view->WarningText(value & 0xFF) : m_view->FaultText(value));
  }
}

void TStatisticsJobs::codeTexts(const QString& codes, const QString& texts) {
  for (int i = 0; i < m_view->RowCount(texts); ++i) {
    // A row the firmware does not have reads nothing: its text stays empty, never a code's.
    const QString shown = m_view->RowText(codes, i).trimmed();
    bool number = false;
    const double value = shown.toDouble(&number);
    // The value is rounded and held in the 32-bit range before the cast, since converting a double
    // outside that range to quint32 is undefined. "12.6" is looked up as 13, "-1" as 0.
    m_view->SetRowText(texts, i, number ? m_view->FaultText(quint32(std::clamp(std::round(value), 0.0, 4294967295.0)))
                                        : QStringLiteral(" "));
  }
}

void TStatisticsJobs::onJobEnded(int job, TInfoAction action, bool ok) {
  const TStatPage page = pageOfJob(job);
  if (int(page) < 0) return;
  // With the flag gone, a warning list that arrives after the job's end no longer starts a read
  // for this page.
  m_warnFor[int(page)] = false;
  if (action == TInfoAction::Read) setSucceeded(page, ok);
}

void TStatisticsJobs::setSucceeded(TStatPage page, bool ok) {
  // The callback reports a change of the answer for all pages together: with no page hidden, the
  // third success of four stays silent and the fourth is reported.
  const bool before = AllReadsSucceeded();
  m_succeeded[int(page)] = ok;
  if (before != AllReadsSucceeded() && ReadsChanged) ReadsChanged();
}

bool TStatisticsJobs::AllReadsSucceeded() const {
  for (int p = 0; p < StatPageCount; ++p)
    if (!m_succeeded[p] && !m_hidden[p]) return false;
  return true;
}

bool TStatisticsJobs::onJobFailure(int role, TInfoEvent event) {
  const TInfoJobSpec* spec = m_core->Config().JobOfRole(role);
  if (!spec || int(pageOfJob(spec->Job)) < 0) return false;
  if (m_core->State(spec->Job) == TInfoJobState::Idle) return false;
  const bool clear = m_core->Action(spec->Job) == TInfoAction::Clear;
  // Only a refused clear is taken here, because it can be repeated after a grant. False leaves the
  // event to the hook that was there before.
  if (clear && event == TInfoEvent::Refusal) {
    clearRefused(spec->Job);
    return true;
  }
  // A job waiting at the diagnosis read or the warning list: the list buffer is idle, nothing to take.
  return false;
}

void TStatisticsJobs::onRoleFailed(int role, TInfoEvent event) {
  QString text;
  switch (event) {
    case TInfoEvent::Refusal:
      // The phase tells which request was refused: the block info (K9.0) or a piece (K9.1).
      // Diagnosis records are K9.1 reads as well.
      text = role == m_warningRole && m_warnPhase == WarnInfo ? QStringLiteral("Error K9.0") : QStringLiteral("Error K9.1");
      break;
    case TInfoEvent::Rejected:
      text = kInverseCrc;
      break;
    case TInfoEvent::Busy:
      return;  // the protocol asks again
    case TInfoEvent::OtherProtocol:
      text = QString();  // the failure table shows its own text
      break;
    default:
      text = TransferErrorText();
      break;
  }
  if (role == m_warningRole) return warningFailed(text);
  diagnosisFailed(text);
}

// ---- the diagnosis records ------------------------------------------------------------------------

bool TStatisticsJobs::startDiagnosis() {
  if (m_diagnosisRole < 0) return false;
  // Old records go before the first request, so a read that breaks off leaves empty slots rather
  // than records of an earlier history.
  m_diagIndex = 0;
  m_diagnosis.fill(std::nullopt);
  m_core->SetRequest(m_diagnosisRole, DiagnosisRecordRequest(0));
  m_diagRunning = m_core->StartTransfer(m_diagnosisRole, DiagnosisReadDelayMs);
  return m_diagRunning;
}

void TStatisticsJobs::diagnosisReply(const QByteArray& reply) {
  if (IsCComNak(reply)) return diagnosisFailed(QStringLiteral("Error K9.1"));
  const TCComReply r = ParseCComReply(reply);
  const std::optional<TDiagnosisEntry> entry =
      r.Kind == TCComReply::Telegram ? DecodeDiagnosisEntry(r.Data) : std::nullopt;
  // A record too short for its fields gives no record and no next request.
  if (!entry) return diagnosisFailed(QStringLiteral("Error K9.1"));
  const int k = m_diagIndex;
  m_diagnosis[size_t(k)] = entry;
  m_view->SetRowText(QStringLiteral("EGrpHistStr"), k, m_view->WarningText(entry->Code));
  m_view->SetRowText(QStringLiteral("EgrpBetriebsstd"), k, QString::number(entry->OperatingHours));
  if (DiagnosisRecordRead) DiagnosisRecordRead(k);
  // The callback above may have led to the end of the read or of the window; no further record is
  // asked for then.
  if (!m_diagRunning || m_core->Closing()) return;
  ++m_diagIndex;
  if (m_diagIndex >= DiagnosisRecordCount) {
    m_diagRunning = false;
    m_core->EndJob(infojob::History, true);
    if (DiagnosisReadDone) DiagnosisReadDone();
    return;
  }
  m_core->SetRequest(m_diagnosisRole, DiagnosisRecordRequest(m_diagIndex));
  if (!m_core->StartTransfer(m_diagnosisRole, DiagnosisReadDelayMs)) diagnosisFailed(QString());
}

// Records read so far stay in m_diagnosis and on the page; only the job ends as failed.
void TStatisticsJobs::diagnosisFailed(const QString& text) {
  m_diagRunning = false;
  m_core->Withdraw(m_diagnosisRole);
  m_core->EndJob(infojob::History, false);
  message(text);
}

// ---- the warning list -----------------------------------------------------------------------------

bool TStatisticsJobs::StartWarningList(int delayMs) {
  if (m_warningRole < 0 || m_warnPhase != WarnIdle || m_core->Closing()) return false;
  m_core->SetRequest(m_warningRole, CComBlockInfoRead(WarningListBlock));
  if (!m_core->StartTransfer(m_warningRole, delayMs)) return false;
  // Set only after the transfer was taken. From here the cursor is held as long as the phase is
  // not WarnIdle, so each way back to WarnIdle has to release it once.
  m_warnPhase = WarnInfo;
  m_cursor.Acquire();
  return true;
}

bool TStatisticsJobs::sendWarningPiece(const QByteArray& telegram, int delayMs) {
  m_core->SetRequest(m_warningRole, telegram);
  return m_core->StartTransfer(m_warningRole, delayMs);
}

bool TStatisticsJobs::startWarningPieces() {
  // Works from the info reply kept by warningReply. Read comes here with the page's flag already
  // set, so warningFailed finds the waiting job and ends it.
  const TCComBlockStep step = m_warnRead.Start(m_infoReply);
  if (!step.Send) {
    warningFailed(step.Error.isEmpty() ? QStringLiteral("Error K9.0") : step.Error);
    return false;
  }
  if (!sendWarningPiece(step.Telegram, WarningReadDelayMs)) {
    m_warnRead = TWarningListRead();
    return false;
  }
  if (m_warnPhase == WarnIdle) m_cursor.Acquire();
  m_warnPhase = WarnPieces;
  return true;
}

void TStatisticsJobs::warningReply(const QByteArray& reply) {
  if (m_warnPhase == WarnInfo) {
    if (IsCComNak(reply)) return warningFailed(QStringLiteral("Error K9.0"));
    // The information is kept: the HLD 500 reads the list again at every statistics read.
    const TCComBlockStep step = m_warnRead.Start(reply);
    if (!step.Send) return warningFailed(step.Error.isEmpty() ? QStringLiteral("Error K9.0") : step.Error);
    // Stored only after Start has accepted it, so a later Read does not begin its pieces from a
    // refused or unusable reply.
    m_infoReply = reply;
    // The pieces follow at once if the family wants the whole list at opening or if a statistics
    // page is already waiting for it.
    bool waiting = m_style.WholeWarningListAtOpening;
    for (bool f : m_warnFor) waiting = waiting || f;
    if (!waiting) {
      // HLD 500 at opening: the first piece waits for a statistics read.
      m_warnRead = TWarningListRead();
      m_warnPhase = WarnIdle;
      m_cursor.Release();
      return;
    }
    if (!sendWarningPiece(step.Telegram, WarningPieceDelayMs)) return warningFailed(QString());
    m_warnPhase = WarnPieces;
    return;
  }
  const TCComBlockStep step = m_warnRead.Take(reply);
  if (step.Send) {
    if (!sendWarningPiece(step.Telegram, WarningPieceDelayMs)) warningFailed(QString());
    return;
  }
  if (step.End != TCComBlockEnd::Done) return warningFailed(step.Error.isEmpty() ? QStringLiteral("Error K9.1") : step.Error);
  warningDone();
}

void TStatisticsJobs::warningDone() {
  m_warningCodes.clear();
  for (const TWarningRow& r : m_warnRead.Rows()) m_warningCodes.append(r.Code);
  m_warnPhase = WarnIdle;
  m_cursor.Release();
  const bool once = m_style.WarningPagesOnce;
  // Both pages once (the counters are read by the read buttons), or the pages asked for, in more columns
  // the more rows they get.
  if (once) {
    buildWarningRows(TStatPage::Maker, 0, m_style.WarningRowUnits);
    buildWarningRows(TStatPage::Operator, 0, m_style.WarningRowUnits);
  }
  const int n = int(m_warningCodes.size());
  // 22 warnings or fewer make one column, 30 make two, 44 or more make three. Families that build
  // both pages once pass 0 instead.
  const int columns = n > 43 ? 3 : n > 22 ? 2 : 1;
  for (TStatPage page : {TStatPage::Operator, TStatPage::Maker}) {
    // A page goes on only if it asked for the list and its job still runs; a job that ended
    // meanwhile must not be given a new transfer.
    if (!m_warnFor[int(page)] || !m_core->Running(JobOf(page))) continue;
    m_warnFor[int(page)] = false;
    if (!once) buildWarningRows(page, columns, m_style.WarningRowUnits);
    if (!startListAfterWarnings(page)) m_core->EndJob(JobOf(page), false);
  }
}

void TStatisticsJobs::warningFailed(const QString& text) {
  m_core->Withdraw(m_warningRole);
  m_warnRead = TWarningListRead();
  // Coming from startWarningPieces the phase can still be WarnIdle with no cursor held, so the
  // release depends on it. The kept info reply and the codes of the last complete read stay for
  // the next attempt.
  if (m_warnPhase != WarnIdle) m_cursor.Release();
  m_warnPhase = WarnIdle;
  for (TStatPage page : {TStatPage::Operator, TStatPage::Maker}) {
    if (!m_warnFor[int(page)]) continue;
    m_warnFor[int(page)] = false;
    if (m_core->Running(JobOf(page))) m_core->EndJob(JobOf(page), false);
  }
  message(text);
}

// Rebuilds the page's rows and its read list together from the same codes, so that a row, its edit
// and its info number belong to one warning. The counter rows follow after the warnings.
void TStatisticsJobs::buildWarningRows(TStatPage page, int columns, bool units) {
  const bool maker = page == TStatPage::Maker;
  TViewListCCom* list = m_core->List(int(maker ? TInfoList::TotalStat : TInfoList::OperatorStat));
  if (!list) return;
  QList<QPair<QString, QString>> rows;
  for (int code : m_warningCodes)
    rows.append({m_view->WarningText(quint32(code)), units ? QString::number(code) : QString()});
  const QString group = maker ? QStringLiteral("EGrpWarnings") : QStringLiteral("EGrpCustomWarnings");
  const QList<QWidget*> edits = m_view->SetRows(group, rows, columns);
  m_rowCodes.insert(group, m_warningCodes);
  list->Clear();
  // Read takes a missing IdList as a list never built, so the old one goes with the old rows.
  list->IdList.reset();
  const int base = (maker ? MakerWarningFirstId : OperatorWarningFirstId) - 1;
  // base is one below the first id: code 17 on the maker page becomes 3200 + 17 = 3217. If the
  // view returned fewer edits than codes, value(i) gives a null widget.
  for (int i = 0; i < m_warningCodes.size(); ++i) TInfoListTables::AddWarningRow(*list, base, m_warningCodes[i], edits.value(i));
  QStringList errors;
  if (maker)
    m_tables.AddTotalCounterRows(*list, m_gen, m_lookup, &errors);
  else
    m_tables.AddOperatorCounterRows(*list, m_gen, m_lookup, &errors);
  for (const QString& e : errors) qWarning("%s", qPrintable(e));
  TInfoListTables::FinishList(*list);
}

// Only the labels are set anew; the rows and their values stay. The smaller count bounds the loop,
// as the view may hold fewer rows than there are codes.
void TStatisticsJobs::RelabelWarningRows() {
  // Each group by the codes its rows were built from: the two pages may have read the list at different times.
  for (auto it = m_rowCodes.constBegin(); it != m_rowCodes.constEnd(); ++it)
    for (int i = 0; i < qMin(int(it.value().size()), m_view->RowCount(it.key())); ++i)
      m_view->SetRowLabel(it.key(), i, m_view->WarningText(quint32(it.value().at(i))));
}

bool TStatisticsJobs::startListAfterWarnings(TStatPage page) {
  const TStatPageSpec& row = Page(page);
  const TInfoJobSpec* spec = m_core->Config().JobSpec(row.Job);
  TViewListCCom* list = m_core->List(int(row.List));
  if (!spec || !list || !list->IdList || list->IdList->empty()) return false;
  // The job was already begun in Read, so the first list telegram is put on its role directly
  // instead of going through StartListRead. On false, warningDone ends the job as failed.
  m_core->SetTelegram(spec->Role, list->BuildReadTelegram(list->FirstId()), ReplyKindData);
  return m_core->StartTransfer(spec->Role, ListAfterWarningsMs);
}

// ---- clears ---------------------------------------------------------------------------------------

bool TStatisticsJobs::Clear(TStatPage page) {
  const TStatPageSpec& row = Page(page);
  const TInfoJobSpec* spec = m_core->Config().JobSpec(row.Job);
  if (!spec || row.ClearButton.isEmpty() || m_core->State(row.Job) != TInfoJobState::Idle ||
      !m_core->ProtocolReady())
    return false;
  if (!m_core->BeginJob(row.Job, TInfoAction::Clear)) return false;
  // Both counts belong to one clear: leftovers of an earlier one would cut the polling short or
  // make the clear begin at a later step.
  m_polls[int(page)] = 0;
  m_step[int(page)] = 0;
  if (!row.ClearSteps.isEmpty()) {
    m_core->SetTelegram(spec->Role, row.ClearSteps.first().Telegram, ReplyKindData);
    if (!m_core->StartTransfer(spec->Role, m_style.StepClearDelayMs)) {
      // The protocol did not take the clear: nothing was sent and the rows stay; the user is told.
      m_core->EndJob(row.Job, false);
      message(TransferErrorText());
      return false;
    }
    return true;
  }
  // The reply kind must fit the form sent: resetReply accepts an acknowledgement as success, while
  // clearReply needs a data byte with the status.
  const bool k8 = m_style.ClearForm == TStatClearForm::K8Ack;
  if (k8)
    m_core->SetRequest(spec->Role, StatisticsResetTelegram(row.Clear), ReplyKindAck);
  else
    m_core->SetRequest(spec->Role, StatisticsClearTelegram(row.Clear), ReplyKindData);
  if (!m_core->StartTransfer(spec->Role, k8 ? OtherClearDelayMs : StatisticsClearDelayMs(row.Clear))) {
    m_core->EndJob(row.Job, false);
    return false;
  }
  if (page == TStatPage::History && m_style.HistoryClearsDiagnosis && DiagnosisCleared) DiagnosisCleared();
  return true;
}

void TStatisticsJobs::clearRefused(int job) {
  // A refused clear waits for access; the grant clicks the clear again.
  const TInfoJobSpec* spec = m_core->Config().JobSpec(job);
  m_core->Withdraw(spec->Role);
  m_core->AccessAfterRefusal(job, TInfoAction::Clear, spec->RequiredLevel);
  if (m_core->Buttons) m_core->Buttons();
}

void TStatisticsJobs::clearDone(TStatPage page) {
  for (const auto& [group, text] : Page(page).Cleared) m_view->SetRowsText(group, text);
  if (page != TStatPage::History || !m_lookup) return;
  for (const QString& name : m_style.HistoryClearedMasks)
    if (auto* g = qobject_cast<TCheckGroup*>(m_lookup(name, -1))) g->ClearAll();
}

void TStatisticsJobs::resetReply(int job, TXChgBytes_CCom& buffer) {
  const TInfoJobSpec* spec = m_core->Config().JobSpec(job);
  const TCComReply r = ParseCComReply(buffer.Reply);
  if (r.Kind == TCComReply::Nak) return clearRefused(job);
  // The rows show the cleared values only once the device has confirmed the reset.
  if (r.Kind != TCComReply::Ack) {
    m_core->Withdraw(spec->Role);
    m_core->EndJob(job, false);
    message(TransferErrorText());
    return;
  }
  clearDone(pageOfJob(job));
  m_core->EndJob(job, true);
}

void TStatisticsJobs::stepReply(int job, TXChgBytes_CCom& buffer) {
  const TStatPage page = pageOfJob(job);
  const TStatPageSpec& row = Page(page);
  const TInfoJobSpec* spec = m_core->Config().JobSpec(job);
  // clearReply comes here only when the page has steps; without them the upper bound would be -1
  // and there would be no step to take.
  const int at = std::clamp(m_step[int(page)], 0, int(row.ClearSteps.size()) - 1);
  const TStatClearStep& step = row.ClearSteps.at(at);
  // The outcome by the reply's status alone; the telegrams are the step's.
  const TClearReply r = ClassifyClearReply(row.Clear, buffer.Reply);
  const auto fail = [&](const QString& text) {
    m_core->Withdraw(spec->Role);
    m_core->EndJob(job, false);
    message(text);
  };
  switch (r.Outcome) {
    case TClearOutcome::Refused:
      // The grant clicks the clear again: it starts at its first step.
      return clearRefused(job);
    case TClearOutcome::Done:
      // The busy count starts again for each step, so a slow first step does not use up the polls
      // of the next.
      m_polls[int(page)] = 0;
      for (const auto& [group, text] : step.Cleared) m_view->SetRowsText(group, text);
      if (at + 1 < row.ClearSteps.size()) {
        m_step[int(page)] = at + 1;
        m_core->SetTelegram(spec->Role, row.ClearSteps.at(at + 1).Telegram, ReplyKindData);
        if (!m_core->StartTransfer(spec->Role, m_style.NextStepDelayMs)) fail(TransferErrorText());
        return;
      }
      clearDone(page);
      m_core->EndJob(job, true);
      return;
    case TClearOutcome::Busy: {
      // With 500 ms between polls, a deadline of 5000 ms would allow 10 of them, and the eleventh
      // busy status would end the clear. The lower bound of 1 keeps one poll even for a very short
      // deadline.
      const int maxPolls = std::max(1, TWriteSequence::BusyDeadlineMs / std::max(1, ClearBusyPollMs));
      if (++m_polls[int(page)] > maxPolls)
        return fail(QStringLiteral("The device stayed busy: the clear was not confirmed."));
      // Only the last byte tells a poll from the clear, as in StatisticsClearTelegram. r.Next is
      // not used, because it carries the page's single command and not this step's telegram.
      QByteArray poll = step.Telegram;
      if (!poll.isEmpty()) poll[poll.size() - 1] = char(1);
      m_core->SetTelegram(spec->Role, poll, ReplyKindData);
      if (!m_core->StartTransfer(spec->Role, r.DelayMs)) fail(TransferErrorText());
      return;
    }
    case TClearOutcome::Invalid:
      return fail(step.ShortReplyText.isEmpty() ? r.Error : step.ShortReplyText);
    case TClearOutcome::Failed:
      return fail(r.Error);
  }
}

void TStatisticsJobs::clearReply(int job, TXChgBytes_CCom& buffer) {
  if (m_style.ClearForm == TStatClearForm::K8Ack) return resetReply(job, buffer);
  if (!Page(pageOfJob(job)).ClearSteps.isEmpty()) return stepReply(job, buffer);
  const TStatPage page = pageOfJob(job);
  const TStatPageSpec& row = Page(page);
  const TInfoJobSpec* spec = m_core->Config().JobSpec(job);
  const TClearReply r = ClassifyClearReply(row.Clear, buffer.Reply);
  switch (r.Outcome) {
    case TClearOutcome::Refused:
      return clearRefused(job);
    case TClearOutcome::Done:
      clearDone(page);
      m_core->EndJob(job, true);
      // The release never cuts into a write holding the access, nor into a telegram waiting on the buffer.
      if (m_style.ReleaseAfterClear && m_accessRole >= 0 && !(AccessHeld && AccessHeld()) &&
          m_core->Buffer(m_accessRole)->State == xsIdle) {
        // r.Next is the access release. It goes out on the access role after the job has ended, so
        // a release that fails does not turn the clear into a failure.
        m_core->SetRequest(m_accessRole, r.Next, ReplyKindAck);
        m_core->StartTransfer(m_accessRole, r.DelayMs);
      }
      return;
    case TClearOutcome::Busy: {
      // The device may stay busy only so long: the polls are counted against the deadline.
      const int maxPolls = std::max(1, TWriteSequence::BusyDeadlineMs / std::max(1, ClearBusyPollMs));
      if (++m_polls[int(page)] > maxPolls) {
        m_core->Withdraw(spec->Role);
        m_core->EndJob(job, false);
        message(QStringLiteral("The device stayed busy: the clear was not confirmed."));
        return;
      }
      m_core->SetRequest(spec->Role, r.Next, ReplyKindData);
      if (!m_core->StartTransfer(spec->Role, r.DelayMs)) m_core->EndJob(job, false);
      return;
    }
    case TClearOutcome::Invalid:
    case TClearOutcome::Failed:
      m_core->Withdraw(spec->Role);
      m_core->EndJob(job, false);
      message(r.Error);
      return;
  }
}

// ---- the tab --------------------------------------------------------------------------------------

void TStatisticsJobs::SubPageShown(int index, const std::array<bool, StatPageCount>& visible, bool online) {
  for (int p = 0; p < StatPageCount; ++p) {
    const bool hidden = !visible[size_t(p)];
    // Visibility is taken over even when offline, because AllReadsSucceeded passes over hidden
    // pages; hiding the last unread page can therefore turn its answer to true.
    if (hidden != m_hidden[p]) {
      const bool before = AllReadsSucceeded();
      m_hidden[p] = hidden;
      if (before != AllReadsSucceeded() && ReadsChanged) ReadsChanged();
    }
  }
  if (!online || !m_core->ProtocolReady() || m_core->Closing()) return;
  // An index outside the pages stands for the first one, and the limit below is then applied to
  // that page.
  if (index < 0 || index >= StatPageCount) index = 0;
  if (index < m_style.ReadOnShowFrom) return;
  // The VTK 570 reads a sub-page once; the HLD 500 every time it is shown.
  if (m_style.SubPageReadOnce && m_readOnce[index]) return;
  // Marked before the read starts, so in a read-once family a read that fails or is turned down is
  // not repeated by showing the page again.
  m_readOnce[index] = true;
  // The named button is clicked in place of Read, so what happens then depends on the button's own
  // handler. Without such a button nothing is read.
  if (TStatPage(index) == TStatPage::History && !m_style.HistoryShowClicks.isEmpty()) {
    if (auto* b = qobject_cast<QAbstractButton*>(m_lookup ? m_lookup(m_style.HistoryShowClicks, -1) : nullptr)) b->click();
    return;
  }
  Read(TStatPage(index));
}

bool TStatisticsJobs::TimerTick(bool online, bool statisticsShown, int subPage) {
  if (!online) {
    if (DefaultParams) DefaultParams();
    return false;
  }
  if (!m_style.AutoRefresh) return false;
  // True means that this family refreshes by timer while online; it does not tell whether a read
  // was started.
  if (!statisticsShown || subPage < 0 || subPage >= StatPageCount) return true;
  // A read still running is left alone.
  if (m_core->State(JobOf(TStatPage(subPage))) == TInfoJobState::Idle) Read(TStatPage(subPage));
  return true;
}
