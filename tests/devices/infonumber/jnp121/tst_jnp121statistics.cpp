// The JNP 121's fault history, maker statistics, JNP history, extra data and report against the simulated
// JNP 121 over a pseudo-terminal (real scan, dispatch): the pages read when first shown with their texts by
// variant and firmware, the error-99 switch, the derived test-bench rows, the clears in the device's status
// form (busy polls, the JNP history's two commands, refusals down the access road), reads that fail without
// ever clearing, and "Alles speichern" written whole.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "bus/chipcomservices.h"
#include "core/paramlines.h"
#include "devices/infonumber/core/blockpass.h"
#include "devices/infonumber/jnp121/jnp121family.h"
#include "tests/devices/infonumber/jnp121/jnp121rig.h"
#include "tests/shell/accessrig.h"

using namespace Qt::StringLiterals;
using namespace jnp121test;

namespace {

constexpr int HistoryPage = 3;
constexpr int StatisticsPage = 4;
constexpr int JnpPage = 5;
constexpr int ExtraPage = 7;
constexpr int ExpertItem = 2;  // the access dialog's level 10

struct TStatsWindow : TJnpWindow {
  explicit TStatsWindow(int variant = 2, int fw = 2) : TJnpWindow({{3167, quint16(variant)}}, fw) {}
  TEditGroup* Group(const QString& name) const { return qobject_cast<TEditGroup*>(Form->Control(name)); }
  QString Row(const QString& group, int row) const { return Group(group)->GetEditText(row).trimmed(); }
  // The page shown (its read starts at once) and every read ended.
  bool Shown(int page) {
    Form->Pages()->setCurrentIndex(page);
    return Idle() && Form->PageRead[page];
  }
  // The telegrams and delays of a role's starts from index from on.
  QList<QPair<QByteArray, int>> StartsFrom(const char* role, qsizetype from) const {
    QList<QPair<QByteArray, int>> out;
    const QList<TInfoStartRecord> all = Starts(Role(role));
    for (qsizetype i = from; i < all.size(); ++i) out << qMakePair(all[i].Telegram, all[i].DelayMs);
    return out;
  }
};

using Starts = QList<QPair<QByteArray, int>>;
// A start as the log holds it: the telegram with its CRC.
QPair<QByteArray, int> Start(const char* hex, int delay) { return {Crc(hex), delay}; }

}  // namespace

class TestJnp121Statistics : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpInfoWindowTests(); }

  // The three pages read when first shown: the history texts by variant and firmware, the hours of two words,
  // the counts of the rows the firmware has, the rows by variant.
  void pagesReadWhenShown_data() {
    QTest::addColumn<int>("fw");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QStringList>("history");  // rows 0..3
    QTest::addColumn<QString>("jnpText");      // JNP history row 0
    QTest::addColumn<QStringList>("counts");   // rows 5, 9, 23
    QTest::addColumn<QString>("airLabel");     // row 17
    QTest::addColumn<QList<bool>>("enabled");  // rows 5, 8, 11, 16
    QTest::addColumn<QString>("lastLabel");
    const QString fuse = u"Lockout Fuse defect or Fan relay contact check E."_s;
    QTest::addRow("Fw 02 GP") << 2 << 2
                              << QStringList{fuse + u'7', u"Lockout APS-working check A.3"_s, u"Unknown Error: 4711"_s,
                                             u"--"_s}
                              << u"Blockade APS-working-check A.3"_s << QStringList{u"65"_s, u"60"_s, u"59"_s}
                              << u"Lockout APS-working check A.3"_s << QList<bool>{true, false, true, true}
                              << fuse + u'7';
    QTest::addRow("Fw 01 Velumar") << 1 << 1
                                   << QStringList{fuse + u'9', u"Lockout Air filter check A.3"_s,
                                                  u"Unknown Error: 4711"_s, u"--"_s}
                                   << u"Blockade Air filter-check A.3"_s << QStringList{QString(), u"60"_s, u"59"_s}
                                   << u"Lockout Air filter check A.3"_s << QList<bool>{false, true, false, false}
                                   << fuse + u'9';
    QTest::addRow("Fw 52 P") << 52 << 3
                             << QStringList{fuse + u'9', u"Unknown Error: 577"_s, u"Unknown Error: 4711"_s, u"--"_s}
                             << u"Unknown Error: 550"_s << QStringList{QString(), QString(), QString()}
                             << u"Lockout APS-working check A.3"_s << QList<bool>{false, false, false, true}
                             << fuse + u'9';
  }
  void pagesReadWhenShown() {
    QFETCH(int, fw);
    QFETCH(int, variant);
    QFETCH(QStringList, history);
    QFETCH(QString, jnpText);
    QFETCH(QStringList, counts);
    QFETCH(QString, airLabel);
    QFETCH(QList<bool>, enabled);
    QFETCH(QString, lastLabel);
    TStatsWindow w(variant, fw);
    QVERIFY(w.Identified());
    QVERIFY(w.Shown(HistoryPage));
    for (int i = 0; i < history.size(); ++i) QCOMPARE(w.Row(u"EGrpHistStr"_s, i), history[i]);
    QCOMPARE(w.Row(u"EgrpBetriebsstd"_s, 0), u"131572"_s);  // 2 x 65536 + 500
    QCOMPARE(w.Row(u"EGrpHistHoursAkt"_s, 0), u"197608"_s);
    QVERIFY(w.Shown(StatisticsPage));
    QCOMPARE(w.Row(u"EGrpPelmErrors"_s, 0), u"1"_s);
    QCOMPARE(w.Row(u"EGrpPelmErrors"_s, 5), counts[0]);
    QCOMPARE(w.Row(u"EGrpPelmErrors"_s, 9), counts[1]);
    QCOMPARE(w.Row(u"EGrpPelmErrors"_s, 23), counts[2]);
    QCOMPARE(w.Row(u"EGrpPelmCounter"_s, 1), u"197608"_s);
    QCOMPARE(w.Group(u"EGrpPelmErrors"_s)->GetLabelText(17), airLabel);
    QCOMPARE(w.Group(u"EGrpPelmErrors"_s)->GetLabelText(36), lastLabel);
    const QList<int> rows{5, 8, 11, 16};
    for (int i = 0; i < rows.size(); ++i) QCOMPARE(w.Group(u"EGrpPelmErrors"_s)->IsRowEnabled(rows[i]), enabled[i]);
    QVERIFY(w.Shown(JnpPage));
    QCOMPARE(w.Row(u"EGrpHistJNPStr"_s, 0), jnpText);
    QCOMPARE(w.Row(u"EGrpHistJNPStr"_s, 1), u"EEP-Error E.9"_s);
    QCOMPARE(w.Row(u"EGrpCounterJNP"_s, 0), u"12"_s);
    QCOMPARE(w.Row(u"EGrpCounterJNP"_s, 4), u"260"_s);
    // Each read is due 300 ms after its button, its further telegrams 10 ms apart; no page was read twice.
    for (const char* role : {inforole::History, inforole::MakerStat, jnp121::JnpHistoryRole}) {
      const QList<TInfoStartRecord> starts = w.Starts(w.Role(role));
      QVERIFY(starts.size() > 1);
      QCOMPARE(starts.first().DelayMs, 300);
      QCOMPARE(starts.last().DelayMs, 10);
    }
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
  }

  // The switch shows the error-99 causes in place of the fault and warning counts, and back.
  void errorCausesSwitch() {
    TStatsWindow w;
    QVERIFY(w.Identified());
    QVERIFY(w.Shown(StatisticsPage));
    auto* box = qobject_cast<QCheckBox*>(w.Form->Control(u"ChkBoxShowF99s"_s));
    QVERIFY(box);
    QVERIFY(w.Group(u"EGrpPelmErrors"_s)->isVisibleTo(w.Form));
    QVERIFY(!w.Group(u"EGrpFCode99"_s)->isVisibleTo(w.Form));
    box->click();
    QVERIFY(!w.Group(u"EGrpPelmErrors"_s)->isVisibleTo(w.Form));
    QVERIFY(w.Group(u"EGrpFCode99"_s)->isVisibleTo(w.Form));
    QCOMPARE(w.Row(u"EGrpFCode99"_s, 0), u"12"_s);
    QCOMPARE(w.Row(u"EGrpFCode99"_s, 25), u"58"_s);
    box->click();
    QVERIFY(w.Group(u"EGrpPelmErrors"_s)->isVisibleTo(w.Form));
    QVERIFY(!w.Group(u"EGrpFCode99"_s)->isVisibleTo(w.Form));
  }

  // The extra data: read by its button only, then the rows derived from the test-bench record.
  void extraData() {
    TStatsWindow w;
    QVERIFY(w.Identified());
    w.Form->Pages()->setCurrentIndex(ExtraPage);
    QTest::qWait(400);
    QVERIFY(w.Starts(w.Role(jnp121::ExtraDataRole)).isEmpty());
    w.Click(u"BtnReadExtraData"_s);
    QVERIFY(QTest::qWaitFor([&] { return !w.Row(u"EgrpPruefdata"_s, 11).isEmpty(); }, WaitMs));
    QVERIFY(w.Idle());
    QCOMPARE(w.Row(u"EgrpExtraCnter"_s, 0), u"1"_s);
    QCOMPARE(w.Row(u"EgrpExtraCnter"_s, 2), u"5"_s);  // 4362 in the third row
    QCOMPARE(w.Row(u"EgrpPruefdataQuarn"_s, 11), u"111"_s);
    QCOMPARE(w.Row(u"EgrpPruefdata"_s, 8), u"-1"_s);
    QCOMPARE(w.Row(u"EgrpPruefdata"_s, 9), u"12.5"_s);
    QCOMPARE(w.Row(u"EgrpPruefdata"_s, 10), u"26/23"_s);
    QCOMPARE(w.Row(u"EgrpPruefdata"_s, 11), u"0 0 01 0203"_s);
    QCOMPARE(w.Starts(w.Role(jnp121::ExtraDataRole)).first().DelayMs, 300);
  }

  // The JNP history's clear: 0x0B6D with parameter 01 polled while busy, 50 ms after its "done" 0x0AAA; only
  // then the counters go blank and the job ends. The device's numbers are 0 and a new read shows them.
  void jnpHistoryClear() {
    TStatsWindow w;
    QVERIFY(w.Identified());
    QVERIFY(w.Shown(JnpPage));
    w.Rig->Sim()->SetStatisticsClearBusy(2);
    const qsizetype from = w.Starts(w.Role(jnp121::JnpHistoryRole)).size();
    w.Click(u"BtnHistJNPClear"_s);
    QVERIFY(QTest::qWaitFor([&] { return w.Rig->Sim()->StatisticsClearsDone() == 2; }, WaitMs));
    QVERIFY(w.Idle());
    QCOMPARE(w.StartsFrom(jnp121::JnpHistoryRole, from),
             (Starts{Start("06800B6D0100", 100), Start("06800B6D0101", 500), Start("06800B6D0101", 500),
                     Start("06800AAA0000", 50), Start("06800AAA0001", 500), Start("06800AAA0001", 500)}));
    QCOMPARE(w.Row(u"EGrpHistJNP"_s, 0), u"0"_s);
    QCOMPARE(w.Row(u"EGrpHistJNPStr"_s, 0), QString());
    QCOMPARE(w.Row(u"EgrpBetriebsstdJNP"_s, 0), QString());
    QCOMPARE(w.Row(u"EGrpCounterJNP"_s, 0), QString());
    for (quint16 n : {3977, 3978, 3756, 3758, 3997})
      QCOMPARE(w.Rig->Sim()->InfoValue(n), quint16(0));
    // The fault history is another's: untouched.
    QCOMPARE(w.Rig->Sim()->InfoValue(555), quint16(2565));
    w.Click(u"BtnHistJNPRead"_s);
    QVERIFY(QTest::qWaitFor([&] { return w.Row(u"EGrpCounterJNP"_s, 4) == u"0"_s; }, WaitMs));
    QVERIFY(w.Idle());
    QCOMPARE(w.Row(u"EGrpHistJNPStr"_s, 0), u"--"_s);
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
  }

  // A clear the device does not carry out ends with the message of its command; nothing waits, no row
  // changes, the device's numbers stay.
  void clearFailures_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("status");  // -1: none
    QTest::addColumn<int>("busy");
    QTest::addColumn<QString>("message");
    QTest::addRow("history short") << HistoryPage << u"BtnHistClear"_s << u"short=2@06800B6D00"_s << -1 << 0
                                   << u"Invalid Slaveanswer on Request 06 80 0B 6D 00 xx"_s;
    QTest::addRow("JNP history short") << JnpPage << u"BtnHistJNPClear"_s << u"short=2@06800B6D01"_s << -1 << 0
                                       << u"Invalid Slaveanswer on Request 06 80 0B 6D 00 xx"_s;
    QTest::addRow("JNP counters short") << JnpPage << u"BtnHistJNPClear"_s << u"short=2@06800AAA"_s << -1 << 0
                                        << u"Invalid Slaveanswer on Request 06 80 0A AA 00 xx"_s;
    QTest::addRow("maker short") << StatisticsPage << u"BtnStatisticPelmClear"_s << u"short=2@06840B52"_s << -1 << 0
                                 << u"Invalid Slaveanswer on Request 06 84 0A AA xx 00"_s;
    QTest::addRow("status 5") << HistoryPage << u"BtnHistClear"_s << QString() << 5 << 0
                              << u"Clear not carried out: the device answered status 5"_s;
    QTest::addRow("busy for ever") << StatisticsPage << u"BtnStatisticPelmClear"_s << QString() << -1 << 1000
                                   << u"The device stayed busy: the clear was not confirmed."_s;
  }
  void clearFailures() {
    QFETCH(int, page);
    QFETCH(QString, button);
    QFETCH(QString, fault);
    QFETCH(int, status);
    QFETCH(int, busy);
    QFETCH(QString, message);
    const int deadline = TWriteSequence::BusyDeadlineMs;
    TWriteSequence::BusyDeadlineMs = 1500;
    TStatsWindow w;
    QVERIFY(w.Identified());
    const int job = page == HistoryPage ? infojob::History
                    : page == JnpPage   ? jnp121::JnpHistoryJob
                                        : infojob::MakerStatistics;
    QVERIFY(w.Shown(page));
    if (!fault.isEmpty()) QVERIFY(w.Rig->Sim()->InjectFault(fault));
    w.Rig->Sim()->SetStatisticsClearStatus(status);
    w.Rig->Sim()->SetStatisticsClearBusy(busy);
    w.Rig->Prompts.ExpectMessage(message);
    w.Click(button);
    QTRY_VERIFY_WITH_TIMEOUT(w.Rig->Prompts.AllAnswered(), WaitMs);
    QVERIFY(w.Idle());
    TWriteSequence::BusyDeadlineMs = deadline;
    QCOMPARE(w.Form->Core().State(job), TInfoJobState::Idle);
    QCOMPARE(w.Rig->Prompts.Shown().size(), 1);
    // What the device was not seen to clear still shows (the JNP history's first command was done); a
    // device that never said "done" keeps its numbers.
    const bool firstDone = fault == u"short=2@06800AAA"_s;
    if (page == HistoryPage)
      QCOMPARE(w.Row(u"EGrpHistStr"_s, 0), u"Lockout Fuse defect or Fan relay contact check E.7"_s);
    if (page == StatisticsPage) QCOMPARE(w.Row(u"EGrpPelmErrors"_s, 0), u"1"_s);
    if (page == JnpPage) {
      QCOMPARE(w.Row(u"EGrpHistJNPStr"_s, 0).isEmpty(), firstDone);
      QCOMPARE(w.Row(u"EGrpCounterJNP"_s, 0), u"12"_s);
    }
    if (fault.isEmpty()) {
      QCOMPARE(w.Rig->Sim()->InfoValue(555), quint16(2565));
      QCOMPARE(w.Rig->Sim()->InfoValue(3201), quint16(1));
    }
  }

  // A refused history clear waits for access with its rows as they were; the grant sends the clear again,
  // and its "done" empties the rows.
  void refusedClearRepeatedAfterTheGrant() {
    TStatsWindow w;
    QVERIFY(w.Identified());
    QVERIFY(w.Shown(HistoryPage));
    w.Rig->Sim()->SetAccessLevel(0);
    QVERIFY(w.Rig->Sim()->InjectFault(u"nak@06800B6D00"_s));
    TAccessSeen seen;
    const auto user = ScriptedAccessUser({ExpertItem, QString(), 0, false}, seen);
    QString atDialog;
    w.Rig->Access.SetAccessRunner([&, user](AccessLevelSession* s) {
      atDialog = w.Row(u"EGrpHistStr"_s, 0);
      user(s);
    });
    const qsizetype from = w.Starts(w.Role(inforole::History)).size();
    w.Click(u"BtnHistClear"_s);
    QVERIFY(QTest::qWaitFor([&] { return w.Rig->Sim()->StatisticsClearsDone() == 1; }, WaitMs));
    QVERIFY(w.Idle());
    QCOMPARE(seen.Dialogs, 1);
    QCOMPARE(atDialog, u"Lockout Fuse defect or Fan relay contact check E.7"_s);
    QCOMPARE(w.StartsFrom(inforole::History, from),
             (Starts{Start("06800B6D0000", 100), Start("06800B6D0000", 100)}));
    QCOMPARE(w.Row(u"EGrpHist"_s, 0), u"0"_s);
    QCOMPARE(w.Row(u"EGrpHistStr"_s, 0), QString());
    QCOMPARE(w.Rig->Sim()->InfoValue(555), quint16(0));
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
  }

  // A history clear the device refuses whatever the level: one access question, the clear once more after the
  // grant, then the transfer error; the rows stay as they were.
  void clearRefusedWhateverTheLevelEnds() {
    TStatsWindow w;
    QVERIFY(w.Identified());
    QVERIFY(w.Shown(HistoryPage));
    const QString row = w.Row(u"EGrpHistStr"_s, 0);
    w.Rig->Sim()->SetAccessLevel(0);
    QVERIFY(w.Rig->Sim()->InjectFault(u"nak:9@06800B6D00"_s));
    TAccessSeen seen;
    w.Rig->Access.SetAccessRunner(ScriptedAccessUser({ExpertItem, QString(), 0, false}, seen));
    w.Rig->Prompts.ExpectMessage(u"Error during data transfer!"_s);
    const qsizetype from = w.Starts(w.Role(inforole::History)).size();
    w.Click(u"BtnHistClear"_s);
    QTRY_VERIFY_WITH_TIMEOUT(w.Rig->Prompts.AllAnswered() && w.Idle(), WaitMs);
    QTest::qWait(300);  // anything still coming would go out now
    QVERIFY(w.Idle());
    QCOMPARE(seen.Dialogs, 1);
    QCOMPARE(w.StartsFrom(inforole::History, from),
             (Starts{Start("06800B6D0000", 100), Start("06800B6D0000", 100)}));
    QCOMPARE(w.Rig->Sim()->StatisticsClearsDone(), 0);
    QCOMPARE(w.Row(u"EGrpHistStr"_s, 0), row);
  }

  // A refused read waits for access and the grant reads again; refused again after the grant (the device
  // refuses whatever the level) or silent, it ends with its message. None ever sends a clear.
  void failedReadsNeverClear_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");  // empty: the access road, then the read again
    QTest::addColumn<int>("dialogs");
    const QString transfer = u"Error during data transfer!"_s;
    QTest::addRow("history refused") << HistoryPage << u"BtnHistRead"_s << u"nak@0652022B"_s << QString() << 1;
    QTest::addRow("JNP history refused")
        << JnpPage << u"BtnHistJNPRead"_s << u"nak@06520F89"_s << QString() << 1;
    QTest::addRow("history refused whatever the level")
        << HistoryPage << u"BtnHistRead"_s << u"nak:9@0652022B"_s << transfer << 1;
    QTest::addRow("history silent") << HistoryPage << u"BtnHistRead"_s << u"silence:30@0652022B"_s << transfer << 0;
    QTest::addRow("extra data silent")
        << ExtraPage << u"BtnReadExtraData"_s << u"silence:30@06521106"_s << transfer << 0;
  }
  void failedReadsNeverClear() {
    QFETCH(int, page);
    QFETCH(QString, button);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(int, dialogs);
    TStatsWindow w;
    QVERIFY(w.Identified());
    // The page's own read at its first showing is over before the fault is set.
    QVERIFY(w.Shown(page));
    w.Rig->Sim()->SetAccessLevel(0);
    QVERIFY(w.Rig->Sim()->InjectFault(fault));
    TAccessSeen seen;
    w.Rig->Access.SetAccessRunner(ScriptedAccessUser({ExpertItem, QString(), 0, false}, seen));
    if (!message.isEmpty()) w.Rig->Prompts.ExpectMessage(message);
    const char* role = page == HistoryPage ? inforole::History
                       : page == JnpPage   ? jnp121::JnpHistoryRole
                                           : jnp121::ExtraDataRole;
    const qsizetype from = w.Starts(w.Role(role)).size();
    w.Click(button);
    if (dialogs > 0) QVERIFY(QTest::qWaitFor([&] { return seen.Dialogs == dialogs; }, WaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(w.Rig->Prompts.AllAnswered(), WaitMs);
    QVERIFY(w.Idle());
    QTest::qWait(300);  // anything still coming would go out now
    QVERIFY(w.Idle());
    QCOMPARE(seen.Dialogs, dialogs);
    QVERIFY(w.Rig->Sim()->StatisticsClearTelegrams().isEmpty());
    for (const auto& [telegram, delay] : w.StartsFrom(role, from)) QCOMPARE(quint8(telegram.at(1)) & 0xF0, 0x50);
    if (message.isEmpty()) {
      // Read again after the grant: the texts are there.
      QCOMPARE(w.Row(page == HistoryPage ? u"EGrpHistStr"_s : u"EGrpHistJNPStr"_s, 3), u"--"_s);
    }
    QCOMPARE(w.Rig->Prompts.Shown().size(), message.isEmpty() ? 0 : 1);
  }

  // "Alles speichern" once pages 1 to 3 were read: after a HW write, the file holds the new value as the
  // device holds it, the history and the statistics, CR LF after every line; a folder that cannot take the
  // file is said and nothing is written.
  void reportSaved() {
    QTemporaryDir dir;
    TStatsWindow w;
    QVERIFY(w.Identified());
    auto* save = w.Form->Control(u"BtnProtocolSave"_s);
    QVERIFY(save && !save->isEnabled());
    QVERIFY(w.Shown(1));
    QVERIFY(w.Shown(2));
    QVERIFY(!save->isEnabled());
    QVERIFY(w.Shown(HistoryPage));
    QVERIFY(save->isEnabled());
    QVERIFY(w.HWRead());
    w.Rig->Sim()->SetAccessLevel(100);
    w.HWRows()->SetEditText(0, u"77"_s);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    w.Click(u"BtnHWWrite"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), WaitMs);
    QVERIFY(finished.first().first().toBool());
    QVERIFY(w.Idle());
    QCOMPARE(w.Rig->Sim()->InfoValue(3874), quint16(77));

    const QString path = dir.filePath(u"report.TXT"_s);
    w.Rig->Prompts.ExpectSaveFile(path);
    w.Click(u"BtnProtocolSave"_s);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.endsWith("\r\n"));
    const QStringList lines = QString::fromLatin1(bytes).split(u"\r\n"_s).mid(0, bytes.count("\r\n"));
    QVERIFY(!bytes.contains("\n\n") && bytes.count('\n') == bytes.count("\r\n"));
    // 1 + 3 HW lines, 1 + 12 history lines, 1 + 1 + 1 + 37 + 1 + 5 statistics lines.
    QCOMPARE(lines.size(), 4 + 13 + 46);
    QCOMPARE(lines[0], QString());
    QCOMPARE(lines[1], u"HW parameters"_s);
    QVERIFY2(lines[2].startsWith(u"Calibration Voltage detection [V]"_s) && lines[2].contains(u" = 77"_s),
             qPrintable(lines[2]));
    QVERIFY2(lines[3].contains(u" = 64"_s), qPrintable(lines[3]));
    QCOMPARE(lines[4], QString());
    QCOMPARE(lines[5], u"Fault history"_s);
    QVERIFY2(lines[6].startsWith(u"Fault\tOperating hours\t"_s + LabelValueLine(u"current"_s, 15, u"197608"_s)),
             qPrintable(lines[6]));
    QVERIFY2(lines[7].startsWith(LabelValueLine(u"Latest:"_s, 15, u"Lockout Fuse defect or Fan relay contact check E.7"_s)),
             qPrintable(lines[7]));
    QVERIFY2(lines[7].section(u';', -1).trimmed() == u"131572"_s, qPrintable(lines[7]));
    QCOMPARE(lines[17], QString());
    QCOMPARE(lines[18], u"Statistics"_s);
    QCOMPARE(lines[19], u"Faults and warnings"_s);
    // Every statistics row, hidden and disabled ones too, padded to the longest label of its rows + 1.
    const int width = int(lines[20].indexOf(u" = "_s));
    for (int i = 20; i < 57; ++i) QCOMPARE(int(lines[i].indexOf(u" = "_s)), width);
    QCOMPARE(lines[20].section(u" = "_s, 1).trimmed(), QString());  // the statistics page was never read
    QCOMPARE(lines[57], u"Counters"_s);
    QCOMPARE(int(lines[2].indexOf(u" = "_s)), width);

    // A folder that cannot take the file: the message, no file.
    const QString bad = dir.filePath(u"missing/report.TXT"_s);
    w.Rig->Prompts.ExpectSaveFile(bad);
    w.Rig->Prompts.ExpectMessage(u"Error while creating file "_s + bad);
    w.Click(u"BtnProtocolSave"_s);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QVERIFY(!QFile::exists(bad));
  }
};

QTEST_MAIN(TestJnp121Statistics)
#include "tst_jnp121statistics.moc"
