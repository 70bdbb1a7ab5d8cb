// The VTK 5xx window's statistics tab end to end against the simulated VTK 560: the sub-pages read when
// first shown (the operator's only by its button, the history by its own button), the counters as 32-bit
// values, the clears with their busy polls and the access release (the history's also unticking its masks),
// a clear reply without a usable status, a refused clear that a grant repeats, and failed reads that never
// lead to a clear.

#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <array>

#include "bus/chipcomcrc.h"
#include "bus/chipcomservices.h"
#include "core/widgets/checkgroup.h"
#include "devices/infonumber/core/statisticsjobs.h"
#include "tests/devices/infonumber/vtk5xx/vtk5xxrig.h"
#include "tests/shell/accessrig.h"

using namespace Qt::StringLiterals;
using namespace vtk5xxtest;

namespace {

struct TStatWindow : TVtk5xxWindow {
  bool Settled() {
    return QTest::qWaitFor([&] { return !Form->Core().AnyJobActive() && Form->Core().BusyCount() == 0; }, WaitMs);
  }
  // The statistics tab with the sub-page of page shown.
  void Show(TStatPage page) {
    auto* tabs = qobject_cast<QTabWidget*>(Form->Control(u"PgeCtrlStat"_s));
    tabs->setCurrentWidget(Form->Control(QString::fromLatin1(
        std::array{"TbShtStatCustom", "TbShtStatAll", "TbShtStatHist", "TbShtStatPower"}[size_t(page)])));
    if (Form->Pages()->currentIndex() != 2)
      Form->Pages()->setCurrentIndex(2);
    else
      Form->PgeCtrlStatChange();
  }
  int RoleOf(TStatPage page) const {
    return Form->Core().Config().JobSpec(Form->Statistics().Page(page).Job)->Role;
  }
  // The first telegrams of the role's list reads or clears since from.
  QList<TInfoStartRecord> FirstStarts(int role, int from = 0) const {
    QList<TInfoStartRecord> out;
    for (const TInfoStartRecord& r : Form->Core().StartLog().mid(from))
      if (r.Role == role && r.DelayMs != 10) out << r;
    return out;
  }
  void Click(const QString& name) {
    if (auto* b = qobject_cast<QPushButton*>(Form->Control(name))) b->click();
  }
};

}  // namespace

class TestVtk5xxStatistics : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpInfoWindowTests(); }

  // Showing a sub-page reads it once: "Gesamt" and the power module by their lists, 100 ms after; the history
  // by its button; the operator page waits for its button. The counters read as 32-bit values.
  void subPagesReadWhenFirstShown() {
    TStatWindow w;
    QVERIFY(w.Ready());
    auto* hist = qobject_cast<QPushButton*>(w.Form->Control(u"BtnHistRead"_s));
    QVERIFY(hist);
    QSignalSpy histClicks(hist, &QPushButton::clicked);
    const int op = w.RoleOf(TStatPage::Operator), maker = w.RoleOf(TStatPage::Maker),
              power = w.RoleOf(TStatPage::PowerModule);
    w.Show(TStatPage::Operator);
    QVERIFY(w.Settled());
    QVERIFY(w.FirstStarts(op).isEmpty());
    w.Show(TStatPage::Maker);
    QVERIFY(w.Settled());
    QCOMPARE(w.FirstStarts(maker).size(), 1);
    QCOMPARE(w.FirstStarts(maker).first().DelayMs, 100);
    // 3010/3011 = 100 + 1 * 65536.
    QCOMPARE(w.Row(u"EgrpCounter"_s, 0), u"65636"_s);
    QCOMPARE(w.Row(u"EGrpWarnings"_s, 0), u"10"_s);
    w.Show(TStatPage::History);
    QVERIFY(w.Settled());
    QCOMPARE(histClicks.size(), 1);
    w.Show(TStatPage::PowerModule);
    QVERIFY(w.Settled());
    QCOMPARE(w.FirstStarts(power).size(), 1);
    QCOMPARE(w.Row(u"EGrpPowerModulCounter"_s, 0), u"5"_s);
    // Shown again: nothing read again.
    w.Show(TStatPage::Maker);
    w.Show(TStatPage::History);
    QVERIFY(w.Settled());
    QCOMPARE(w.FirstStarts(maker).size(), 1);
    QCOMPARE(histClicks.size(), 1);
    // The operator page by its button.
    w.Click(u"BtnStatisticCustomRead"_s);
    QVERIFY(w.Settled());
    QCOMPARE(w.FirstStarts(op).size(), 1);
    QCOMPARE(w.Row(u"EGrpCustomWarnings"_s, 0), u"1"_s);
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
  }

  // A clear answered busy twice, then done: the polls 500 ms apart, the rows emptied, the release 50 ms
  // later, the device's counters 0; the maker clear is due after 1000 ms.
  void clearBusyThenDone_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("delay");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("emptied");
    QTest::addColumn<int>("counter");  // a number the clear sets to 0 (0: none in the profile)
    QTest::addColumn<bool>("masks");   // the history's three check groups are unticked
    QTest::addRow("maker") << int(TStatPage::Maker) << u"BtnStatisticPelmClear"_s << 1000 << u"EgrpCounter"_s
                           << u"0"_s << 3201 << false;
    QTest::addRow("operator") << int(TStatPage::Operator) << u"BtnStatisticCustomClear"_s << 100
                              << u"EGrpCustomWarnings"_s << u"0"_s << 3501 << false;
    QTest::addRow("history") << int(TStatPage::History) << u"BtnHistClear"_s << 100 << u"EGrpHistStr"_s << u" "_s
                             << 0 << true;
    QTest::addRow("power module") << int(TStatPage::PowerModule) << u"BtnPowerModulClear"_s << 100
                                  << u"EGrpPowerModulCounter"_s << u"0"_s << 0 << false;
  }
  void clearBusyThenDone() {
    QFETCH(int, page);
    QFETCH(QString, button);
    QFETCH(int, delay);
    QFETCH(QString, group);
    QFETCH(QString, emptied);
    QFETCH(int, counter);
    QFETCH(bool, masks);
    TStatWindow w;
    QVERIFY(w.Ready());
    w.Rig->Sim()->SetAccessLevel(100);
    w.Rig->Sim()->SetStatisticsClearBusy(2);
    const QStringList checks{u"ChkGrpHW"_s, u"ChkGrpDiag1"_s, u"ChkGrpDiag2"_s};
    for (const QString& name : checks) {
      auto* g = qobject_cast<TCheckGroup*>(w.Form->Control(name));
      QVERIFY(g && g->BoxCount() == 32);
      g->SetMask(0x10005);
      QCOMPARE(g->GetMask(), 0x10005u);
    }
    const int role = w.RoleOf(TStatPage(page));
    const int access = w.Role(inforole::Access);
    const int before = int(w.Form->Core().StartLog().size());
    QVERIFY(w.Group(group) && w.Group(group)->RowCount() > 0);
    w.Group(group)->SetAllEditTexts(u"7"_s);
    w.Click(button);
    QVERIFY(QTest::qWaitFor([&] { return w.Rig->Sim()->StatisticsClearsDone() == 1; }, WaitMs));
    QVERIFY(w.Settled());
    QList<TInfoStartRecord> starts;
    for (const TInfoStartRecord& r : w.Form->Core().StartLog().mid(before))
      if (r.Role == role) starts << r;
    QCOMPARE(starts.size(), 3);
    QCOMPARE(starts[0].DelayMs, delay);
    QCOMPARE(starts[1].DelayMs, 500);
    QCOMPARE(starts[2].DelayMs, 500);
    QVERIFY(QTest::qWaitFor([&] {
      for (const TInfoStartRecord& r : w.Form->Core().StartLog().mid(before))
        if (r.Role == access) return true;
      return false;
    }, WaitMs));
    QList<TInfoStartRecord> release;
    for (const TInfoStartRecord& r : w.Form->Core().StartLog().mid(before))
      if (r.Role == access) release << r;
    QCOMPARE(release.size(), 1);
    QCOMPARE(release.first().DelayMs, 50);
    QCOMPARE(release.first().Telegram, Crc(QByteArray::fromHex("061200000000")));
    for (int i = 0; i < w.Group(group)->RowCount(); ++i) QCOMPARE(w.Group(group)->GetEditText(i), emptied);
    if (counter) QCOMPARE(w.Rig->Sim()->InfoValue(quint16(counter)), quint16(0));
    for (const QString& name : checks)
      QCOMPARE(qobject_cast<TCheckGroup*>(w.Form->Control(name))->GetMask(), masks ? 0u : 0x10005u);
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
  }

  // A clear reply the window cannot take ends with its message: nothing emptied, no release, nothing cleared
  // in the device, the job ended.
  void clearReplyInvalid_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("service");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("status");  // -1: no status byte
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("text");
    QTest::addRow("maker, no status") << int(TStatPage::Maker) << u"BtnStatisticPelmClear"_s << 0x84 << 0x0AAA << -1
                                      << u"EgrpCounter"_s << u"Invalid Slaveanswer on Request 06 84 0A AA xx 00"_s;
    QTest::addRow("operator, no status") << int(TStatPage::Operator) << u"BtnStatisticCustomClear"_s << 0x80
                                         << 0x0B52 << -1 << u"EGrpCustomWarnings"_s
                                         << u"Invalid Slaveanswer on Request 06 80 0B 52 00 xx"_s;
    QTest::addRow("history, no status") << int(TStatPage::History) << u"BtnHistClear"_s << 0x80 << 0x0B6D << -1
                                        << u"EGrpHistStr"_s << u"Invalid Slaveanswer on Request 06 80 0B 6D 00 xx"_s;
    QTest::addRow("history, status 5") << int(TStatPage::History) << u"BtnHistClear"_s << 0x80 << 0x0B6D << 5
                                       << u"EGrpHistStr"_s << u"status 5"_s;
    QTest::addRow("power module, no status") << int(TStatPage::PowerModule) << u"BtnPowerModulClear"_s << 0x84
                                             << 0x8007 << -1 << u"EGrpPowerModulCounter"_s
                                             << u"Invalid Slaveanswer on Request 06 84 80 07 00 xx"_s;
  }
  void clearReplyInvalid() {
    QFETCH(int, page);
    QFETCH(QString, button);
    QFETCH(int, service);
    QFETCH(int, code);
    QFETCH(int, status);
    QFETCH(QString, group);
    QFETCH(QString, text);
    TStatWindow w;
    QVERIFY(w.Ready());
    w.Rig->Sim()->SetAccessLevel(100);
    w.Rig->Sim()->RegisterServiceCode(quint8(service), quint16(code), [status](SimServiceContext&) {
      return SimReply::Of(status < 0 ? QByteArray() : QByteArray(1, char(status)) + QByteArray(1, '\0'));
    });
    auto* masks = qobject_cast<TCheckGroup*>(w.Form->Control(u"ChkGrpDiag1"_s));
    masks->SetMask(0x3);
    w.Group(group)->SetAllEditTexts(u"7"_s);
    w.Rig->Prompts.ExpectMessage(text);
    const int access = w.Role(inforole::Access);
    const int before = int(w.Form->Core().StartLog().size());
    w.Click(button);
    QVERIFY(QTest::qWaitFor([&] { return w.Rig->Prompts.AllAnswered(); }, WaitMs));
    QVERIFY(w.Settled());
    QTest::qWait(QuietMs);  // a poll or release still coming would show now
    QCOMPARE(w.Rig->Prompts.Shown().size(), 1);
    QCOMPARE(w.FirstStarts(w.RoleOf(TStatPage(page)), before).size(), 1);
    QCOMPARE(w.FirstStarts(access, before).size(), 0);
    QCOMPARE(w.Rig->Sim()->StatisticsClearsDone(), 0);
    QCOMPARE(w.Form->Core().State(w.Form->Statistics().Page(TStatPage(page)).Job), TInfoJobState::Idle);
    QCOMPARE(w.Group(group)->GetEditText(0), u"7"_s);
    QCOMPARE(masks->GetMask(), 0x3u);
  }

  // A clear the device refuses waits for access; the granted level clicks the clear again.
  void refusedClearRepeatedAfterTheGrant() {
    TStatWindow w;
    QVERIFY(w.Ready());
    w.Rig->Sim()->SetAccessLevel(0);
    TAccessSeen seen;
    w.Rig->Access.SetAccessRunner(ScriptedAccessUser({2, u"1234"_s, 0, false}, seen));
    QVERIFY(w.Rig->Sim()->InjectFault(u"nak@06800B52"_s));
    w.Click(u"BtnStatisticCustomClear"_s);
    QVERIFY(QTest::qWaitFor([&] { return w.Rig->Sim()->StatisticsClearsDone() == 1; }, WaitMs));
    QVERIFY(w.Settled());
    QCOMPARE(seen.Dialogs, 1);
    QCOMPARE(w.FirstStarts(w.RoleOf(TStatPage::Operator)).size(), 2);
    QCOMPARE(w.Row(u"EGrpCustomCounter"_s, 0), u"0"_s);
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
  }

  // A refused, silent or rejected statistics read never leads to a clear: the refused one waits for access
  // and the grant reads again; the others end with one message.
  void failedReadsNeverClear_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");  // empty: the access road
    QTest::addRow("operator refused") << u"nak@06520BCC"_s << u"BtnStatisticCustomRead"_s << QString();
    QTest::addRow("power module silent") << u"silence:30@06520BD6"_s << u"BtnPowerModulRead"_s
                                         << u"Error during data transfer!"_s;
    QTest::addRow("maker rejected") << u"invcrc:30@06520BC2"_s << u"BtnStatisticRead"_s
                                    << u"Inverse CRC! Service not supported by device."_s;
  }
  void failedReadsNeverClear() {
    QFETCH(QString, fault);
    QFETCH(QString, button);
    QFETCH(QString, text);
    TStatWindow w;
    QVERIFY(w.Ready());
    w.Rig->Sim()->SetAccessLevel(0);
    QVERIFY(w.Rig->Sim()->InjectFault(fault));
    TAccessSeen seen;
    w.Rig->Access.SetAccessRunner(ScriptedAccessUser({2, u"1234"_s, 0, false}, seen));
    if (!text.isEmpty()) w.Rig->Prompts.ExpectMessage(text);
    w.Click(button);
    if (text.isEmpty()) QVERIFY(QTest::qWaitFor([&] { return seen.Dialogs == 1; }, WaitMs));
    QVERIFY(w.Settled());
    QTest::qWait(300);  // anything still coming would go out now
    QVERIFY(w.Settled());
    QCOMPARE(seen.Dialogs, text.isEmpty() ? 1 : 0);
    QVERIFY(w.Rig->Sim()->StatisticsClearTelegrams().isEmpty());
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QCOMPARE(w.Rig->Prompts.Shown().size(), text.isEmpty() ? 0 : 1);
  }
};

QTEST_MAIN(TestVtk5xxStatistics)
#include "tst_vtk5xxstatistics.moc"
