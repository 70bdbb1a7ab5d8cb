/*
 * Describes the statistics pages to the shared form core as data and adds the behaviour that data
 * cannot express. JnpStatisticsStyle supplies jobs, controls and clear telegrams. The
 * TJnpStatistics constructor builds two lists, hands the core pointers to them and puts its own
 * callbacks in front of those already installed. When an extra-data read completes, such a
 * callback computes the derived rows from the list just read.
 */
#include "devices/infonumber/jnp121/jnp121statistics.h"

#include <QCheckBox>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "core/langtexts.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/formpage.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/core/processdisplay.h"
#include "devices/infonumber/jnp121/jnp121codes.h"
#include "devices/infonumber/jnp121/jnp121family.h"
#include "devices/infonumber/jnp121/jnp121window.h"

using namespace Qt::StringLiterals;

namespace {

// The telegram is given as hex digits, two a byte, so "06840B520000" becomes six bytes. Each pair
// in cleared names an edit group and the text its rows get.
TStatClearStep Step(const char* telegram, const char* shortReply, QList<QPair<QString, QString>> cleared) {
  return {QByteArray::fromHex(telegram), QString::fromLatin1(shortReply), std::move(cleared)};
}

// Two words as the signed 32-bit number the device means.
qint32 Signed32(double low, double high) {
  // Masking to 16 bits makes signed and unsigned readings of a word equal. Low -2 and high -1
  // become 0xFFFE and 0xFFFF, which join to -2; low 65534 and high 65535 give the same.
  const quint32 lo = quint32(std::lround(low)) & 0xFFFF, hi = quint32(std::lround(high)) & 0xFFFF;
  return qint32(hi << 16 | lo);
}

// Dividing toward zero, as the device's own arithmetic does (a negative number gives odd groups).
QString ZeroPadded(qint64 value, int digits) { return QString::number(value).rightJustified(digits, u'0'); }

}  // namespace

TInfoStatisticsStyle JnpStatisticsStyle() {
  TInfoStatisticsStyle s;
  TStatPageSpec none;
  // Job -1 marks an entry without a job. It must stay in the list, because the pages are told
  // apart by their position.
  none.Job = -1;
  TStatPageSpec maker{infojob::MakerStatistics, TInfoList::TotalStat, TStatisticsClear::Maker,
                      u"BtnStatisticPelmRead"_s, u"BtnStatisticPelmClear"_s,
                      {u"EGrpPelmErrors"_s, u"EGrpFCode99"_s, u"EGrpPelmCounter"_s}, {}};
  // The maker's short-reply text names another command, as the device's table has it.
  maker.ClearSteps = {Step("06840B520000", "Invalid Slaveanswer on Request 06 84 0A AA xx 00",
                           {{u"EGrpPelmErrors"_s, u"0"_s}})};
  TStatPageSpec history{infojob::History, TInfoList::History, TStatisticsClear::History, u"BtnHistRead"_s,
                        u"BtnHistClear"_s,
                        {u"EGrpHist"_s, u"EGrpHistStr"_s, u"EgrpBetriebsstd"_s, u"EGrpHistHoursAkt"_s}, {}};
  // The rows change once the device has done the clear, never before.
  history.ClearSteps = {Step("06800B6D0000", "Invalid Slaveanswer on Request 06 80 0B 6D 00 xx",
                             {{u"EGrpHist"_s, u"0"_s}, {u"EGrpHistStr"_s, u" "_s}, {u"EgrpBetriebsstd"_s, u" "_s}})};
  history.CodeGroup = u"EGrpHist"_s;
  history.TextGroup = u"EGrpHistStr"_s;
  // Uses the same clear kind as the fault history; job, list, buttons and telegrams set the two
  // pages apart.
  TStatPageSpec jnp{jnp121::JnpHistoryJob, TInfoList::PowerModCounter, TStatisticsClear::History,
                    u"BtnHistJNPRead"_s, u"BtnHistJNPClear"_s,
                    {u"EGrpHistJNP"_s, u"EGrpHistJNPStr"_s, u"EgrpBetriebsstdJNP"_s}, {}};
  // Each step names just the groups its own telegram empties. EGrpCounterJNP belongs to the second
  // step and is not among the page's three groups above.
  jnp.ClearSteps = {Step("06800B6D0100", "Invalid Slaveanswer on Request 06 80 0B 6D 00 xx",
                         {{u"EGrpHistJNP"_s, u"0"_s}, {u"EGrpHistJNPStr"_s, u" "_s}, {u"EgrpBetriebsstdJNP"_s, u" "_s}}),
                    Step("06800AAA0000", "Invalid Slaveanswer on Request 06 80 0A AA 00 xx",
                         {{u"EGrpCounterJNP"_s, u" "_s}})};
  jnp.CodeGroup = u"EGrpHistJNP"_s;
  jnp.TextGroup = u"EGrpHistJNPStr"_s;
  s.Pages = {none, maker, history, jnp};
  s.DisablesMakerClear = true;
  s.ReadDelayMs = 300;
  s.StepClearDelayMs = 100;
  s.NextStepDelayMs = 50;
  // The device keeps its access after a clear.
  s.ReleaseAfterClear = false;
  return s;
}

QStringList JnpTestBenchDerivedRows(const std::function<double(int)>& value) {
  const auto whole = [&](int number) { return qint64(std::lround(value(number))); };
  const qint64 date = whole(4008), week = whole(4009);
  // Worked example: low 722 and high 18838 join to 1234567890, which splits into a = 7890, b = 56,
  // c = 34 and d = 12, shown as "12 34 56 7890".
  const qint64 n = Signed32(value(4011), value(4012));
  // C++ division truncates toward zero, as the device's arithmetic does.
  const qint64 a = n % 10000, b = (n / 10000) % 100, c = (n / 1000000) % 100, d = ((n / 1000000) / 100) % 100;
  // The byte pairs are not padded: 3075 is 12 * 256 + 3 and shows as "12.3". In the serial number
  // only b and a are padded, so 50012 shows as "0 0 05 0012".
  return {QString::number(Signed32(value(4005), value(4006))),
          QString::number(date / 256) + u'.' + QString::number(date % 256),
          QString::number(week / 256) + u'/' + QString::number(week % 256),
          QString::number(d) + u' ' + QString::number(c) + u' ' + ZeroPadded(b, 2) + u' ' + ZeroPadded(a, 4)};
}

void JnpProcessFaultTexts(TProcessTexts& texts, const std::function<QWidget*(const char*)>& control) {
  TInfoNumberForm* form = nullptr;
  // Only a control lookup is passed in, so the form is found by climbing the parents of one known
  // control.
  for (QWidget* w = control("PgeCtrlZIR"); w && !form; w = w->parentWidget()) form = qobject_cast<TInfoNumberForm*>(w);
  if (!form) return;
  // The texts may outlive the form; the QPointer turns null when the form is destroyed and the
  // lookup then gives an empty text. FaultTextOf is fetched at each call, so a function assigned
  // later is used too.
  QPointer<TInfoNumberForm> f = form;
  texts.FaultText = [f](quint32 code) { return f && f->FaultTextOf ? f->FaultTextOf(code) : QString(); };
  texts.WarningText = texts.FaultText;
}

TJnpStatistics::TJnpStatistics(TfrmJNP121& form) : QObject(&form), m_form(form) {
  QStringList errors;
  bool ok = false;
  const TInfoListTables& tables = LoadedOnce<TInfoListTables>(TInfoModel::JNP121, &errors, &ok);
  if (ok) {
    tables.BuildList(m_jnpHistory, u"JnpHistoryList"_s, form.FirmwareGen, form.Controls().Lookup(), &errors);
    tables.BuildList(m_extraData, u"ExtraDataList"_s, form.FirmwareGen, form.Controls().Lookup(), &errors);
  }
  for (const QString& e : errors) qWarning("%s", qPrintable(e));
  // Registered even when the tables failed to load; the lists are then left unbuilt and the errors
  // are in the log.
  form.Core().SetList(jnp121::JnpHistoryList, &m_jnpHistory);
  form.Core().SetList(jnp121::ExtraDataList, &m_extraData);
  TfrmJNP121* f = &form;
  // Variant, firmware and language are read at each call, because the window identifies its
  // variant only after this constructor has run.
  form.FaultTextOf = [f](quint32 code) {
    return JnpFCodeToError(code, f->Variant, f->Firmware().FwLevel2, f->Language);
  };
  // The texts are whole: the device's fault texts, the derived test-bench rows.
  for (const char* name : {"EGrpHistStr", "EGrpHistJNPStr", "EgrpPruefdata"})
    if (auto* texts = qobject_cast<TEditGroup*>(form.Control(QLatin1String(name)))) {
      texts->SetMaxLength(0);
      texts->SetpReadOnly(true);
    }
  // A fault history row shows its whole text: the edits as wide as the longest fault text in either language.
  for (const char* name : {"EGrpHistStr", "EGrpHistJNPStr"})
    if (auto* texts = qobject_cast<TEditGroup*>(form.Control(QLatin1String(name)))) {
      // The fallback text with the largest 16-bit code counts toward the width as well.
      QStringList all{QStringLiteral("Unknown Error: 65535")};
      // Items are numbered from 1 without gaps: the first one empty in both languages ends the
      // loop, while a text missing in one language does not.
      for (int item = 1;; ++item) {
        const QString de = JnpFaultItemText(item, LangGerman), en = JnpFaultItemText(item, LangEnglish);
        if (de.isEmpty() && en.isEmpty()) break;
        all << de << en;
      }
      WidenToFit(*texts, all);
    }
  if (auto* box = qobject_cast<QCheckBox*>(form.Control(u"ChkBoxShowF99s"_s)))
    connect(box, &QCheckBox::clicked, this, &TJnpStatistics::ChkBoxShowF99sClick);
  // Run once by hand so that the visible group matches the box before the first click.
  ChkBoxShowF99sClick();

  // The earlier handler is moved out and called at the end of the new one. Assigning without this
  // would drop what the form had installed. The old rows are blanked before it runs.
  auto started = std::move(form.ListReadStarted);
  form.ListReadStarted = [this, started](int job) {
    if (job == jnp121::ExtraDataJob)
      for (const char* name : {"EgrpExtraCnter", "EgrpPruefdata", "EgrpPruefdataQuarn"})
        if (auto* rows = qobject_cast<TEditGroup*>(m_form.Control(QLatin1String(name)))) rows->SetAllEditTexts(u" "_s);
    if (started) started(job);
  };
  // Chained the same way, with the derived rows written before the earlier handler runs.
  auto complete = std::move(form.Core().ListReadComplete);
  form.Core().ListReadComplete = [this, complete](int job) {
    if (job == jnp121::ExtraDataJob) ShowTestBenchDerivedRows();
    if (complete) complete(job);
  };
}

// The two groups get opposite visibility; a form without the box counts as unticked.
void TJnpStatistics::ChkBoxShowF99sClick() {
  auto* box = qobject_cast<QCheckBox*>(m_form.Control(u"ChkBoxShowF99s"_s));
  const bool causes = box && box->isChecked();
  if (QWidget* g = m_form.Control(u"EGrpFCode99"_s)) g->setVisible(causes);
  if (QWidget* g = m_form.Control(u"EGrpPelmErrors"_s)) g->setVisible(!causes);
}

void TJnpStatistics::ShowTestBenchDerivedRows() {
  const QStringList rows = JnpTestBenchDerivedRows([this](int number) {
    return m_extraData.GetValue(number);
  });
  // The offset 8 leaves rows 0 to 7 of the group as they are.
  if (auto* group = qobject_cast<TEditGroup*>(m_form.Control(u"EgrpPruefdata"_s)))
    for (int i = 0; i < rows.size(); ++i) group->SetEditText(8 + i, rows[i]);
}
