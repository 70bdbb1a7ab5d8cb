// The MRQ 7xx statistics and history pages against the simulated MRQ 780: the lists read fifteen numbers a
// telegram and show their rows (a counter as its low and high word), the resets go out in the family's 8-byte
// form through the page's buffer, a refused reset waits for access and runs again after the grant, a refused
// read never resets, and the rows show the cleared values only once the device has acknowledged; the
// service report saved from the window once every page was read, compared whole with a golden file.

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "bus/chipcomservices.h"
#include "core/paramlines.h"
#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/core/pagelayout.h"
#include "tests/devices/infonumber/mrq/mrqrig.h"
#include "tests/shell/accessrig.h"

using namespace Qt::StringLiterals;
using namespace mrqtest;

namespace {

QList<quint16> Ids(const QByteArray& readTelegram) {
  QList<quint16> out;
  for (int i = 2; i + 2 < readTelegram.size(); i += 2)
    out << quint16(quint8(readTelegram[i]) << 8 | quint8(readTelegram[i + 1]));
  return out;
}

}  // namespace

class TestMrqStatistics : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpInfoWindowTests(); }

  // The statistics and history lists of the list file: their sizes, every row bound to a row of the layout's
  // groups, and each counter's high word directly after its low word.
  void lists_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("counters");
    QTest::addRow("device statistics") << u"PowerModCounterList"_s << 18 + 28 << 14;
    QTest::addRow("operator errors") << u"OperatorWarnings"_s << 18 << 0;
    QTest::addRow("operator counters") << u"OperatorCounters"_s << 28 << 14;
    QTest::addRow("maker errors") << u"TotalWarnings"_s << 38 << 0;
    QTest::addRow("maker counters") << u"TotalCounters"_s << 28 << 14;
    QTest::addRow("history") << u"HistoryList"_s << 10 << 0;
  }
  void lists() {
    QFETCH(QString, key);
    QFETCH(int, rows);
    QFETCH(int, counters);
    TInfoListTables tables;
    TPageLayout layout;
    QStringList errors;
    QVERIFY(tables.Load(TInfoModel::MRQ700, &errors));
    QVERIFY(layout.Load(TInfoModel::MRQ700, &errors));
    QWidget parent;
    const TControlSet controls = BuildControlSet(layout, &parent, 1, LangEnglish);
    const QList<TInfoListRow> list = tables.RowsOf(key, 1);
    QCOMPARE(list.size(), rows);
    int highs = 0;
    for (int i = 0; i < list.size(); ++i) {
      const TInfoListRow& r = list[i];
      QVERIFY2(controls.Find(r.Control, r.Part), qPrintable(r.Where));
      if (r.ValueKind != cvLongHigh) continue;
      ++highs;
      QVERIFY(i > 0);
      QCOMPARE(list[i - 1].ValueKind, quint8(cvWord));
      QCOMPARE(list[i - 1].InfoNr + 1, r.InfoNr);
      QCOMPARE(list[i - 1].Part, r.Part);
    }
    QCOMPARE(highs, counters);
  }

  // The maker statistics' 66 numbers go in five telegrams of 15, 15, 15, 15 and 6, 10 ms apart.
  void makerListInFivePieces() {
    TMrqWindow w;
    QVERIFY(w.Ready());
    w.Click(u"BtnStatisticPelmRead"_s);
    QVERIFY(w.Idle());
    const QList<TInfoStartRecord> starts = w.Starts(w.Role(inforole::MakerStat));
    QCOMPARE(starts.size(), 5);
    QList<int> counts;
    for (const TInfoStartRecord& s : starts) counts << int(Ids(s.Telegram).size());
    QCOMPARE(counts, (QList<int>{15, 15, 15, 15, 6}));
    QCOMPARE(starts[0].DelayMs, 100);
    for (int i = 1; i < 5; ++i) QCOMPARE(starts[i].DelayMs, 10);
    QCOMPARE(Ids(starts[0].Telegram).first(), quint16(3201));
  }

  // Each page's read shows what the device holds; a counter is its low word plus 65536 times its high word.
  void readsShowTheirRows_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("high");
    QTest::addColumn<QString>("shown");
    QTest::addRow("device counter 1/5") << u"BtnStatisticRead"_s << u"EgrpCounter"_s << 0 << 3456 << 1 << u"65541"_s;
    QTest::addRow("device burner 1 hours") << u"BtnStatisticRead"_s << u"EgrpCounter"_s << 5 << 3470 << 0 << u"5"_s;
    QTest::addRow("device multi-flame") << u"BtnStatisticRead"_s << u"EGrpErrorsMFUE"_s << 2 << 3613 << -1 << u"5"_s;
    QTest::addRow("operator warning 53") << u"BtnStatisticCustomRead"_s << u"EGrpCustomWarnings"_s << 5 << 3553 << -1
                                         << u"5"_s;
    QTest::addRow("operator V2 on") << u"BtnStatisticCustomRead"_s << u"EGrpCustomCounter"_s << 10 << 3768 << 2
                                    << u"131077"_s;
    QTest::addRow("maker collective fault") << u"BtnStatisticPelmRead"_s << u"EGrpPelmErrors"_s << 29 << 3200 << -1
                                            << u"5"_s;
    QTest::addRow("maker V2 on") << u"BtnStatisticPelmRead"_s << u"EGrpPelmCounter"_s << 6 << 3468 << 0 << u"5"_s;
    QTest::addRow("history third") << u"BtnHistRead"_s << u"EGrpHist"_s << 2 << 559 << -1 << u"5"_s;
  }
  void readsShowTheirRows() {
    QFETCH(QString, button);
    QFETCH(QString, group);
    QFETCH(int, row);
    QFETCH(int, number);
    QFETCH(int, high);
    QFETCH(QString, shown);
    QList<QPair<quint16, quint16>> values{{quint16(number), 5}};
    if (high >= 0) values.append({quint16(number + 1), quint16(high)});
    TMrqWindow w(u"mrq780"_s, values);
    QVERIFY(w.Ready());
    w.Click(button);
    QVERIFY(w.Idle());
    QCOMPARE(w.Row(group, row), shown);
  }

  // A reset goes out as its 8-byte K8 through the page's buffer; the device's acknowledgement shows "0" in
  // the page's groups. Refused for lack of access, it waits: the grant runs the reset once more.
  void resets_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("telegram");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("level");
    const struct {
      const char* name;
      const char* button;
      const char* role;
      const char* telegram;
      const char* group;
      int number;
    } pages[] = {
        {"operator", "BtnStatisticCustomClear", inforole::OperatorStat, "08800B5200000000", "EGrpCustomCounter", 3756},
        {"history", "BtnHistClear", inforole::History, "08800B6D00000000", "EGrpHist", 555},
        {"maker", "BtnStatisticPelmClear", inforole::MakerStat, "08840AAA00000000", "EGrpPelmCounter", 3456},
    };
    for (const auto& p : pages)
      for (int level : {10, 0})
        QTest::addRow("%s at level %d", p.name, level)
            << QString::fromLatin1(p.button) << QString::fromLatin1(p.role) << QString::fromLatin1(p.telegram)
            << QString::fromLatin1(p.group) << p.number << level;
  }
  void resets() {
    QFETCH(QString, button);
    QFETCH(QString, role);
    QFETCH(QString, telegram);
    QFETCH(QString, group);
    QFETCH(int, number);
    QFETCH(int, level);
    TMrqWindow w(u"mrq780"_s, {{quint16(number), 9}});
    QVERIFY(w.Ready());
    w.Rig->Sim()->SetAccessLevel(level);
    TAccessSeen seen;
    w.Rig->Access.SetAccessRunner(ScriptedAccessUser({2, u"1234"_s, 0, false}, seen));
    const QByteArray reset = Crc(telegram.toLatin1().constData());
    w.Click(button);
    QTRY_COMPARE_WITH_TIMEOUT(w.Row(group, 0), u"0"_s, WaitMs);
    QVERIFY(w.Idle());
    QCOMPARE(seen.Dialogs, level < 10 ? 1 : 0);
    const QList<QByteArray> sent = w.Rig->Sim()->StatisticsClearTelegrams();
    QCOMPARE(sent, QList<QByteArray>(level < 10 ? 2 : 1, reset));
    const QList<TInfoStartRecord> starts = w.Starts(w.Role(role.toLatin1().constData()));
    QVERIFY(!starts.isEmpty());
    QCOMPARE(starts.last().Telegram, reset);
    QCOMPARE(starts.last().DelayMs, 100);
    QCOMPARE(w.Rig->Sim()->InfoValue(quint16(number)), quint16(0));
    // No programming mode and no variant check around a reset.
    QVERIFY(!w.Rig->Sim()->Requests().contains(Crc("0310FF")));
  }

  // A history read the device refuses waits for access; the grant reads again and never resets.
  void refusedReadNeverResets() {
    TMrqWindow w(u"mrq780"_s, {{555, 33}});
    QVERIFY(w.Ready());
    TAccessSeen seen;
    w.Rig->Access.SetAccessRunner(ScriptedAccessUser({2, u"1234"_s, 0, false}, seen));
    // The history's one read telegram: ten numbers from 555.
    QVERIFY(w.Rig->Sim()->InjectFault(u"nak@165A022B"_s));
    w.Click(u"BtnHistRead"_s);
    QTRY_COMPARE_WITH_TIMEOUT(seen.Dialogs, 1, WaitMs);
    QVERIFY(w.Idle());
    QCOMPARE(w.Row(u"EGrpHist"_s, 0), u"33"_s);
    QVERIFY(w.Rig->Sim()->StatisticsClearTelegrams().isEmpty());
  }

  // A HW write and a history reset both wait for access: the grant runs the HW write only (the history
  // reset is not sent again); a refused dialog ends both and sends nothing more.
  void grantWithTwoWaiting_data() {
    QTest::addColumn<bool>("grant");
    QTest::addRow("granted") << true;
    QTest::addRow("refused") << false;
  }
  void grantWithTwoWaiting() {
    QFETCH(bool, grant);
    TMrqWindow w;
    QVERIFY(w.Ready());
    w.Rig->Sim()->SetAccessLevel(0);
    TAccessSeen seen;
    const TAccessRoad::TAccessRunner user = ScriptedAccessUser({2, u"1234"_s, 0, !grant}, seen);
    // While the dialog of the write's refusal is open, the history reset is refused too.
    w.Rig->Access.SetAccessRunner([&w, user](AccessLevelSession* s) {
      w.Click(u"BtnHistClear"_s);
      (void)QTest::qWaitFor(
          [&] { return w.Form->Core().State(infojob::History) == TInfoJobState::WaitingAccess; }, WaitMs);
      user(s);
    });
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    if (!grant) w.Rig->Prompts.ExpectMessage(u"No Access"_s);
    w.Group(u"EGrpHWParas"_s)->SetEditText(5, u"8"_s);
    w.Click(u"BtnHWWrite"_s);
    QTRY_COMPARE_WITH_TIMEOUT(seen.Dialogs, 1, WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(w.Form->Core().State(infojob::HW) == TInfoJobState::Idle, WaitMs);
    QTest::qWait(300);
    QCOMPARE(w.Rig->Sim()->InfoValue(3172), quint16(grant ? 8 : 3));
    QCOMPARE(w.Rig->Sim()->StatisticsClearTelegrams().size(), 1);
    QCOMPARE(w.Form->Core().State(infojob::History),
             grant ? TInfoJobState::WaitingAccess : TInfoJobState::Idle);
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    QVERIFY(w.Rig->Prompts.AllAnswered());
  }

  // The report button is free once every page has been shown (and read); its body holds the pages read.
  void reportOnceEveryPageRead() {
    TMrqWindow w(u"mrq780"_s, {{3456, 5}, {3457, 1}});
    QVERIFY(w.Ready());
    QWidget* save = w.Form->Control(u"BtnProtocolSave"_s);
    QVERIFY(save);
    QTabWidget* pages = w.Form->Pages();
    for (int i = 1; i <= 6; ++i) {
      QVERIFY(!save->isEnabled());
      pages->setCurrentIndex(i);
      QVERIFY(w.Idle());
    }
    QVERIFY(save->isEnabled());
    w.Click(u"BtnProtocolSave"_s);
    QCOMPARE(w.Rig->Reports.Saved.size(), 1);
    const QStringList lines = w.Rig->Reports.Saved.first().Lines;
    QCOMPARE(lines.mid(0, 2), (QStringList{QString(), u"Parameters"_s}));
    QVERIFY(lines.contains(u"Statistics"_s));
    QVERIFY(lines.contains(u"Operator statistics"_s));
    QVERIFY(lines.contains(u"HW parameters"_s));
    QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.contains(u"= 65541"_s); }));
    const int width = w.Rig->Reports.Saved.first().CaptionWidth;
    QVERIFY(lines.contains(LabelValueLine(u"Air valve control"_s, width, u"1"_s)));
    // The whole body: the parameter sections, statistics, history and HW rows as the simulator holds them.
    const QByteArray body = lines.join(u'\n').toUtf8() + '\n';
    const QString golden = u"report_mrq780_body.txt"_s;
    if (qEnvironmentVariableIsSet("VARNIK_WRITE_GOLDEN")) {
      QFile out(QFileInfo(QFINDTESTDATA("fixtures")).absoluteFilePath() + u'/' + golden);
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(body);
    } else {
      QFile in(QFINDTESTDATA(u"fixtures/"_s + golden));
      QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(golden));
      QCOMPARE(body, in.readAll());
    }
  }

  // The history keeps its codes until the device acknowledges the reset: an unanswered reset ends with the
  // message, and the codes stay.
  void unansweredResetKeepsTheRows() {
    TMrqWindow w(u"mrq780"_s, {{555, 33}});
    QVERIFY(w.Ready());
    w.Click(u"BtnHistRead"_s);
    QVERIFY(w.Idle());
    QCOMPARE(w.Row(u"EGrpHist"_s, 0), u"33"_s);
    QVERIFY(w.Rig->Sim()->InjectFault(u"silence:9@08800B6D"_s));
    w.Rig->Prompts.ExpectMessage(u"Error during data transfer!"_s);
    w.Click(u"BtnHistClear"_s);
    QCOMPARE(w.Row(u"EGrpHist"_s, 0), u"33"_s);
    QVERIFY(QTest::qWaitFor([&] { return w.Rig->Prompts.AllAnswered(); }, WaitMs));
    QVERIFY(w.Idle());
    QCOMPARE(w.Row(u"EGrpHist"_s, 0), u"33"_s);
    QCOMPARE(w.Rig->Sim()->InfoValue(555), quint16(33));
  }
};

QTEST_MAIN(TestMrqStatistics)
#include "tst_mrqstatistics.moc"
