// The statistics tab end to end (the real scan opens the VTK 570 or HLD 500 window against the simulated
// device): the reads of a sub-page when it is shown, the warning rows from data block 3, the clears with
// their busy polls and the access release, the refused clear on the access road, the read failures that
// never turn into a clear, the refresh timer and the ten diagnosis records of data block 4.
#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QTest>

#include "bus/chipcomcrc.h"
#include "bus/chipcomservices.h"
#include "core/langtexts.h"
#include "core/viewlistccom.h"
#include "devices/infonumber/core/codetexts.h"
#include "devices/infonumber/vtk570hld500/paircodes.h"
#include "devices/infonumber/vtk570hld500/infomodels.h"
#include "devices/infonumber/vtk570hld500/infowindows.h"
#include "devices/infonumber/core/statisticsjobs.h"
#include "shell/devicetable.h"
#include "shell/dispatch.h"
#include "tests/devices/infonumber/modulerig.h"

using namespace Qt::StringLiterals;
using modulerig::TOpened;
using modulerig::WaitMs;

namespace {

// The window opened with something done between the scan and the opening (faults aimed at the opening's
// requests, a block served instead of the profile's).
bool OpenWith(TOpened& w, const std::function<void()>& beforeOpen) {
  QString error;
  if (!w.Rig.Start(&error)) {
    qWarning("%s", qPrintable(error));
    return false;
  }
  if (!w.Rig.Scan()) return false;
  if (beforeOpen) beforeOpen();
  w.Sub = w.Rig.OpenDeviceWindow();
  w.Form = w.Sub ? qobject_cast<TInfoNumberForm*>(w.Sub->widget()) : nullptr;
  if (!w.Form) return false;
  return QTest::qWaitFor(
      [&w] { return !w.Form || (w.Form->Pages()->isEnabled() && !w.Form->Core().Running(infojob::HW)); }, WaitMs);
}

QTabWidget* StatTabs(const TOpened& w) { return qobject_cast<QTabWidget*>(w.Form->Control(u"PgeCtrlStat"_s)); }

// Shows the statistics tab with the sub-page of page.
void ShowStatistics(TOpened& w, TStatPage page) {
  QTabWidget* tabs = StatTabs(w);
  QSignalBlocker block(tabs);
  tabs->setCurrentWidget(w.Form->Control(QString::fromLatin1(
      std::array{"TbShtStatCustom", "TbShtStatAll", "TbShtStatHist", "TbShtStatPower"}[size_t(page)])));
  block.unblock();
  if (w.Form->Pages()->currentIndex() != 2)
    w.Form->Pages()->setCurrentIndex(2);
  else
    w.Form->PgeCtrlStatChange();
}

int RoleNamed(const TOpened& w, const char* name) { return w.Form->Core().Config().RoleIndex(QLatin1String(name)); }

int RoleOf(const TOpened& w, TStatPage page) {
  return w.Form->Core().Config().JobSpec(TStatisticsJobs::JobOf(page))->Role;
}

QList<TInfoStartRecord> StartsOf(const TOpened& w, int role, int from = 0) {
  QList<TInfoStartRecord> out;
  for (const TInfoStartRecord& r : w.Form->Core().StartLog().mid(from))
    if (r.Role == role) out << r;
  return out;
}

bool HasId(const TViewListCCom& list, int id) {
  for (int i = 0; i < list.Count(); ++i)
    if (list[i]->InfoNr == id) return true;
  return false;
}

// The starts of a list read (its first telegram; the next ones go 10 ms apart).
QList<TInfoStartRecord> ReadStarts(const TOpened& w, int role, int from = 0) {
  QList<TInfoStartRecord> out;
  for (const TInfoStartRecord& r : w.Form->Core().StartLog().mid(from))
    if (r.Role == role && r.DelayMs != 10) out << r;
  return out;
}

bool Settled(TOpened& w) {
  return QTest::qWaitFor(
      [&w] { return w.Idle() && !w.Form->Statistics().WarningListRunning() && w.Form->Statistics().BusyCount() == 0; },
      WaitMs);
}

QByteArray Crc(QByteArray t) {
  ChipComAppendCrc(nullptr, t);
  return t;
}

}  // namespace

class TestStatisticsJobs : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpInfoWindowTests(); }

  // The first showing reads the shown sub-page; the VTK 570 reads each sub-page once, the HLD 500 at every
  // showing. The VTK 570's warning rows come from the bitmap at opening.
  void firstShowing_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("fw");
    QTest::addColumn<bool>("again");
    QTest::addRow("VTK 570") << u"vtk570"_s << 2 << false;
    QTest::addRow("HLD 500 gen 1") << u"hld500"_s << 1 << true;
  }
  void firstShowing() {
    QFETCH(QString, device);
    QFETCH(int, fw);
    QFETCH(bool, again);
    TOpened w(device, fw, {});
    QVERIFY(w.Open());
    QVERIFY(Settled(w));
    if (device == u"vtk570"_s) {
      // Bitmap 19 06 ...: codes 1, 4, 5, 10, 11 ... on both pages, ids 3201+ and 3501+.
      const QList<TWarningRow> rows = WarningRowsFromBitmap(w.Rig.Sim()->DataBlock(3).left(WarningListMaxBytes));
      QVERIFY(rows.size() > 5);
      QCOMPARE(w.Group(u"EGrpWarnings"_s)->RowCount(), rows.size());
      QCOMPARE(w.Group(u"EGrpCustomWarnings"_s)->RowCount(), rows.size());
      QCOMPARE(w.Group(u"EGrpWarnings"_s)->GetUnitText(0), u"1"_s);
      QCOMPARE(w.Group(u"EGrpWarnings"_s)->GetLabelText(0), LookupCode(TCodeLookup::VtkWarning, 1, LangEnglish).Text);
      QVERIFY(HasId(w.Form->Lists().TotalStatList, 3201));
      QVERIFY(HasId(w.Form->Lists().OperatorStatList, 3501));
      QVERIFY(!HasId(w.Form->Lists().TotalStatList, 3202));
    }
    const int op = RoleOf(w, TStatPage::Operator), maker = RoleOf(w, TStatPage::Maker);
    ShowStatistics(w, TStatPage::Operator);
    QCOMPARE(ReadStarts(w, op).size(), 1);
    QCOMPARE(ReadStarts(w, op).first().DelayMs, 100);
    QVERIFY(Settled(w));
    QVERIFY(w.Form->Statistics().ReadSucceeded(TStatPage::Operator));
    QCOMPARE(w.Group(u"EGrpCustomCounter"_s)->GetEditText(0).trimmed().isEmpty(), false);
    ShowStatistics(w, TStatPage::Maker);
    QCOMPARE(ReadStarts(w, maker).size(), 1);
    QVERIFY(Settled(w));
    ShowStatistics(w, TStatPage::Operator);
    QCOMPARE(ReadStarts(w, op).size(), again ? 2 : 1);
    QVERIFY(Settled(w));
    // The report waits for the history and the power-module page.
    QVERIFY(!w.Form->Statistics().AllReadsSucceeded());
    ShowStatistics(w, TStatPage::History);
    QVERIFY(Settled(w));
    ShowStatistics(w, TStatPage::PowerModule);
    QVERIFY(Settled(w));
    QVERIFY(w.Form->Statistics().AllReadsSucceeded());
    QVERIFY(w.Rig.Prompts.AllAnswered());
  }

  // HLD 500 from generation 3: "Gesamt" reads the warning list first (10 ms), rebuilds the rows of the
  // page asked for, then reads the maker list (100 ms).
  void hldWarningsThenMakerList_data() {
    QTest::addColumn<QByteArray>("bitmap");  // served as block 3 (empty: the profile's)
    QTest::addColumn<int>("columns");
    QTest::addRow("profile") << QByteArray() << 1;
    QTest::addRow("23 rows") << QByteArray::fromHex("FFFF7F") << 2;
    QTest::addRow("44 rows") << QByteArray::fromHex("FFFFFFFFFF0F") << 3;
  }
  void hldWarningsThenMakerList() {
    QFETCH(QByteArray, bitmap);
    QFETCH(int, columns);
    TOpened w(u"hld500"_s, 3, {});
    QVERIFY(OpenWith(w, [&] {
      if (!bitmap.isEmpty()) w.Rig.Sim()->SetDataBlock(3, bitmap, 8);
    }));
    QVERIFY(Settled(w));
    const int warnings = RoleNamed(w, inforole::WarningBlock), maker = RoleOf(w, TStatPage::Maker);
    const int before = int(w.Form->Core().StartLog().size());
    ShowStatistics(w, TStatPage::Maker);
    QVERIFY(Settled(w));
    const QList<TInfoStartRecord> log = w.Form->Core().StartLog().mid(before);
    QVERIFY(log.size() > 2);
    QCOMPARE(log.first().Role, warnings);
    QCOMPARE(log.first().DelayMs, 10);
    const int size = int(w.Rig.Sim()->DataBlock(3).size());
    QCOMPARE(log.first().Telegram, CComBlockRead(3, 0, quint8(std::min(8, size))));
    const QList<TInfoStartRecord> reads = StartsOf(w, maker, before);
    QVERIFY(!reads.isEmpty());
    QCOMPARE(reads.first().DelayMs, 100);
    const QList<TWarningRow> rows = WarningRowsFromBitmap(w.Rig.Sim()->DataBlock(3));
    QCOMPARE(w.Group(u"EGrpWarnings"_s)->RowCount(), rows.size());
    QCOMPARE(w.Group(u"EGrpWarnings"_s)->Columns(), columns);
    QCOMPARE(w.Group(u"EGrpWarnings"_s)->GetUnitText(0), QString());
    QCOMPARE(w.Group(u"EGrpWarnings"_s)->GetLabelText(0),
             LookupCode(TCodeLookup::HldWarning, quint32(rows.first().Code), LangEnglish).Text);
    // The warning rows show the device's counters.
    QCOMPARE(w.Group(u"EGrpWarnings"_s)->GetEditText(0).trimmed(),
             QString::number(w.Rig.Sim()->InfoValue(rows.first().MakerId)));
    QVERIFY(w.Form->Statistics().ReadSucceeded(TStatPage::Maker));
    QVERIFY(w.Rig.Prompts.AllAnswered());
  }

  // The write leg: a clear answered busy twice, then done: polls 500 ms apart, the rows emptied, the
  // release due 50 ms later, the device's counters 0.
  void clearBusyThenDone_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("delay");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("emptied");
    QTest::addColumn<int>("counter");  // an info number the clear sets to 0
    QTest::addRow("operator") << u"vtk570"_s << int(TStatPage::Operator) << 100 << u"EGrpCustomCounter"_s << u"0"_s
                              << 3758;
    QTest::addRow("maker") << u"vtk570"_s << int(TStatPage::Maker) << 1000 << u"EgrpCounter"_s << u"0"_s << 3458;
    QTest::addRow("history") << u"vtk570"_s << int(TStatPage::History) << 100 << u"EgrpBetriebsstd"_s << u" "_s
                             << 557;
    QTest::addRow("power module") << u"hld500"_s << int(TStatPage::PowerModule) << 100
                                  << u"EGrpPowerModulCounter"_s << u"0"_s << 3896;
  }
  void clearBusyThenDone() {
    QFETCH(QString, device);
    QFETCH(int, page);
    QFETCH(int, delay);
    QFETCH(QString, group);
    QFETCH(QString, emptied);
    QFETCH(int, counter);
    TOpened w(device, 2, {});
    QVERIFY(w.Open());
    QVERIFY(Settled(w));
    QVERIFY(w.Rig.Sim()->InfoValue(quint16(counter)) != 0);
    w.Rig.Sim()->SetStatisticsClearBusy(2);
    const TStatPage p = TStatPage(page);
    const int role = RoleOf(w, p), access = RoleNamed(w, inforole::Access);
    const int before = int(w.Form->Core().StartLog().size());
    w.Group(group)->SetAllEditTexts(u"7"_s);
    w.Click(w.Form->Statistics().ClearButtonOf(p));
    QVERIFY(Settled(w));
    const QList<TInfoStartRecord> starts = StartsOf(w, role, before);
    QCOMPARE(starts.size(), 3);
    QCOMPARE(starts[0].DelayMs, delay);
    QCOMPARE(starts[1].DelayMs, 500);
    QCOMPARE(starts[2].DelayMs, 500);
    QCOMPARE(starts[0].Telegram.mid(0, 6).right(2), QByteArray::fromHex("0000"));
    QCOMPARE(starts[2].Telegram.mid(0, 6).right(2), QByteArray::fromHex("0001"));
    const QList<TInfoStartRecord> release = StartsOf(w, access, before);
    QCOMPARE(release.size(), 1);
    QCOMPARE(release.first().DelayMs, 50);
    QCOMPARE(release.first().Telegram, Crc(QByteArray::fromHex("061200000000")));
    for (int i = 0; i < w.Group(group)->RowCount(); ++i) QCOMPARE(w.Group(group)->GetEditText(i), emptied);
    QCOMPARE(w.Rig.Sim()->StatisticsClearsDone(), 1);
    QCOMPARE(w.Rig.Sim()->StatisticsClearTelegrams().size(), 3);
    QCOMPARE(w.Rig.Sim()->InfoValue(quint16(counter)), quint16(0));
    QVERIFY(w.Rig.Prompts.AllAnswered());
  }

  // A clear whose device stays busy past the deadline ends with a message and nothing pending.
  void clearBusyForever() {
    TOpened w(u"vtk570"_s, 2, {});
    QVERIFY(w.Open());
    QVERIFY(Settled(w));
    const int deadline = TWriteSequence::BusyDeadlineMs;
    TWriteSequence::BusyDeadlineMs = 1000;  // two polls
    w.Rig.Sim()->SetStatisticsClearBusy(100);
    w.Rig.Prompts.ExpectMessage(u"busy"_s);
    w.Click(u"BtnStatisticCustomClear"_s);
    QVERIFY(Settled(w));
    TWriteSequence::BusyDeadlineMs = deadline;
    QVERIFY(w.Rig.Prompts.AllAnswered());
    QCOMPARE(w.Rig.Sim()->StatisticsClearTelegrams().size(), 3);
    QCOMPARE(w.Rig.Sim()->StatisticsClearsDone(), 0);
  }

  // A clear that fails ends with one message and nothing pending: a rejected clear is neither taken as
  // done nor sent again, a reply without status and any status but 0 and 1 are errors, a silent device
  // is no access refusal.
  void clearFails_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("status");  // the device's answer (-1: the simulator's clear, -2: no status byte)
    QTest::addColumn<QString>("text");
    QTest::addRow("rejected") << u"invcrc:50@06848007"_s << -1 << u"Inverse CRC! Service not supported by device."_s;
    QTest::addRow("no status") << QString() << -2 << u"Invalid Slaveanswer on Request 06 84 80 07 00 xx"_s;
    QTest::addRow("status 5") << QString() << 5 << u"status 5"_s;
    QTest::addRow("silent") << u"silence:50@06848007"_s << -1 << u"Error during data transfer!"_s;
  }
  void clearFails() {
    QFETCH(QString, fault);
    QFETCH(int, status);
    QFETCH(QString, text);
    TOpened w(u"vtk570"_s, 2, {});
    QVERIFY(w.Open());
    QVERIFY(Settled(w));
    if (status != -1)
      w.Rig.Sim()->RegisterServiceCode(0x84, 0x8007, [status](SimServiceContext&) {
        return SimReply::Of(status == -2 ? QByteArray() : QByteArray(1, char(status)) + QByteArray(1, '\0'));
      });
    if (!fault.isEmpty()) QVERIFY(w.Rig.Sim()->InjectFault(fault));
    w.Rig.Prompts.ExpectMessage(text);
    const int role = RoleOf(w, TStatPage::PowerModule), access = RoleNamed(w, inforole::Access);
    const int before = int(w.Form->Core().StartLog().size());
    w.Click(u"BtnPowerModulClear"_s);
    QVERIFY(Settled(w));
    QVERIFY(QTest::qWaitFor([&] { return w.Rig.Prompts.AllAnswered(); }, WaitMs));
    QTest::qWait(300);  // anything still coming would show now
    QCOMPARE(w.Rig.Prompts.Shown().size(), 1);
    QCOMPARE(StartsOf(w, role, before).size(), 1);
    QCOMPARE(StartsOf(w, access, before).size(), 0);
    QCOMPARE(w.Rig.AccessDialogs, 0);
    QCOMPARE(w.Rig.Sim()->StatisticsClearsDone(), 0);
    QCOMPARE(w.Form->Core().State(infojob::PowerModCounter), TInfoJobState::Idle);
  }

  // A refused history clear goes to the access road; the scripted grant clicks the clear again.
  void historyClearRefusedThenGranted() {
    TOpened w(u"vtk570"_s, 2, {});
    QVERIFY(w.Open());
    QVERIFY(Settled(w));
    w.ProductionUser();
    w.Rig.Prompts.ExpectMessage(u"OK"_s);  // the dialog's answer to the granted level
    QVERIFY(w.Rig.Sim()->InjectFault(u"nak@06800B6D"_s));
    w.Click(u"BtnHistClear"_s);
    QVERIFY(QTest::qWaitFor([&] { return w.Rig.Sim()->StatisticsClearsDone() == 1; }, WaitMs));
    QVERIFY(Settled(w));
    QCOMPARE(w.Dialogs, 1);
    // The refused one and the repeated one.
    QCOMPARE(w.Rig.Sim()->StatisticsClearTelegrams().size(), 1);  // the refused one never reached the clear
    QCOMPARE(StartsOf(w, RoleOf(w, TStatPage::History)).size(), 2);
    QCOMPARE(w.Group(u"EGrpHistStr"_s)->GetEditText(0), u" "_s);
    QVERIFY(w.Rig.Prompts.AllAnswered());
  }

  // A history read the device refuses waits for access; the grant repeats the read, never a clear.
  void historyReadRefusedThenGranted() {
    TOpened w(u"vtk570"_s, 2, {});
    QVERIFY(w.Open());
    QVERIFY(Settled(w));
    w.ProductionUser();
    w.Rig.Prompts.ExpectMessage(u"OK"_s);  // the dialog's answer to the granted level
    QVERIFY(w.Rig.Sim()->InjectFault(u"nak@0652022B"_s));
    w.Click(u"BtnHistRead"_s);
    QVERIFY(QTest::qWaitFor([&] { return w.Dialogs == 1; }, WaitMs));
    QVERIFY(Settled(w));
    QVERIFY(QTest::qWaitFor([&] { return w.Form->Statistics().ReadSucceeded(TStatPage::History); }, WaitMs));
    QCOMPARE(ReadStarts(w, RoleOf(w, TStatPage::History)).size(), 2);
    QVERIFY(w.Rig.Sim()->StatisticsClearTelegrams().isEmpty());
    QCOMPARE(w.Rig.Sim()->StatisticsClearsDone(), 0);
    QCOMPARE(w.Form->Core().State(infojob::History), TInfoJobState::Idle);
    QVERIFY(w.Rig.Prompts.AllAnswered());
  }

  // A history read that fails otherwise ends with its message: no access dialog, no clear ever, one message
  // only.
  void historyReadFails_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("text");
    QTest::addRow("silent") << u"silence:50@0652022B"_s << u"Error during data transfer!"_s;
    QTest::addRow("rejected") << u"invcrc:50@0652022B"_s << u"Inverse CRC! Service not supported by device."_s;
  }
  void historyReadFails() {
    QFETCH(QString, fault);
    QFETCH(QString, text);
    TOpened w(u"vtk570"_s, 2, {});
    QVERIFY(w.Open());
    QVERIFY(Settled(w));
    w.ProductionUser();
    QVERIFY(w.Rig.Sim()->InjectFault(fault));
    w.Rig.Prompts.ExpectMessage(text);
    w.Click(u"BtnHistRead"_s);
    QVERIFY(Settled(w));
    QVERIFY(QTest::qWaitFor([&] { return w.Rig.Prompts.AllAnswered(); }, WaitMs));
    QTest::qWait(300);  // anything still coming would show now
    QCOMPARE(w.Rig.Prompts.Shown().size(), 1);
    QCOMPARE(ReadStarts(w, RoleOf(w, TStatPage::History)).size(), 1);
    QCOMPARE(w.Dialogs, 0);
    QCOMPARE(w.Rig.AccessDialogs, 0);
    QVERIFY(w.Rig.Sim()->StatisticsClearTelegrams().isEmpty());
    QVERIFY(!w.Form->Statistics().ReadSucceeded(TStatPage::History));
    QCOMPARE(w.Form->Core().State(infojob::History), TInfoJobState::Idle);
  }

  // Auto-refresh: a tick (fired here) reads the shown sub-page again, a tick during the read does nothing,
  // a closed window's timer is stopped.
  void autoRefresh() {
    TOpened w(u"hld500"_s, 1, {});
    QVERIFY(w.Open());
    QVERIFY(Settled(w));
    auto* box = qobject_cast<QCheckBox*>(w.Form->Control(u"ChkBxAutoRefresh"_s));
    QVERIFY(box);
    box->click();
    QVERIFY(w.Form->TimerTest().isActive());
    QCOMPARE(w.Form->TimerTest().interval(), 15000);
    ShowStatistics(w, TStatPage::PowerModule);
    QVERIFY(Settled(w));
    const int role = RoleOf(w, TStatPage::PowerModule);
    QCOMPARE(ReadStarts(w, role).size(), 1);
    w.Form->TimerTestTimer();
    QCOMPARE(ReadStarts(w, role).size(), 2);
    w.Form->TimerTestTimer();  // the read runs
    QCOMPARE(ReadStarts(w, role).size(), 2);
    QVERIFY(Settled(w));
    // Another tab shown (the process page): nothing.
    w.Form->Pages()->setCurrentIndex(0);
    QVERIFY(Settled(w));
    const int all = int(w.Form->Core().StartLog().size());
    w.Form->TimerTestTimer();
    QCOMPARE(ReadStarts(w, role, all).size(), 0);
    QVERIFY(w.Form->TimerTest().isActive());
    w.Sub->close();
    QCoreApplication::sendPostedEvents();
    QVERIFY(!w.Form || !w.Form->TimerTest().isActive());
  }

  // Offline, the HLD 500 with "Auto-Refresh" loads the standard parameters at the tick and stops.
  void offlineAutoRefresh() {
    TOpened w(u"vtk570"_s, 2, {});
    QString error;
    QVERIFY(w.Rig.Start(&error));
    w.Rig.Prompts.ExpectMessage(u"No communication to device!"_s);
    w.Rig.Prompts.ExpectInput(u"Choose Fw:"_s, u"01"_s);
    w.Rig.Prompts.ExpectInput(u"Insert Type:"_s, u"C1 F1 H1"_s);
    w.Rig.Area().show();
    QVERIFY(TDeviceDispatch(&w.Rig.Area(), w.Rig.Registry, w.Rig.Services()).OpenOfflineItem(u"mnuHLD"_s));
    auto* f = qobject_cast<TInfoNumberForm*>(w.Rig.Area().subWindowList().value(0)->widget());
    QVERIFY(f);
    QVERIFY(f->TimerTest().isActive());
    auto* box = qobject_cast<QCheckBox*>(f->Control(u"ChkBxAutoRefresh"_s));
    box->click();
    QCOMPARE(f->TimerTest().interval(), 15000);
    auto* p10 = qobject_cast<QComboBox*>(f->Control(u"CbbxP10"_s));
    QVERIFY(p10 && p10->count() > 2);
    p10->setCurrentIndex(0);
    f->TimerTestTimer();
    QCOMPARE(p10->currentIndex(), 2);
    QVERIFY(!f->TimerTest().isActive());
    QCOMPARE(w.Rig.Sim()->RequestCount(), 0);
    QVERIFY(w.Rig.Prompts.AllAnswered());
  }

  // HLD 500 from generation 3: the history read goes on with the ten diagnosis records, 100 ms apart,
  // each decoded as the device holds it; a record too short ends the job with "Error K9.1".
  void diagnosisRecords_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("records");
    QTest::addRow("ten records") << QString() << 10;
    QTest::addRow("record 3 short") << u"short@07910004003C"_s << 3;
    QTest::addRow("record 0 refused") << u"nak@07910004"_s << 0;
  }
  void diagnosisRecords() {
    QFETCH(QString, fault);
    QFETCH(int, records);
    TOpened w(u"hld500"_s, 3, {});
    QVERIFY(w.Open());
    QVERIFY(Settled(w));
    QList<int> read;
    int done = 0;
    w.Form->Statistics().DiagnosisRecordRead = [&](int k) { read << k; };
    w.Form->Statistics().DiagnosisReadDone = [&] { ++done; };
    if (!fault.isEmpty()) {
      QVERIFY(w.Rig.Sim()->InjectFault(fault));
      w.Rig.Prompts.ExpectMessage(u"Error K9.1"_s);
    }
    const int diag = RoleNamed(w, inforole::DiagnosisBlock);
    ShowStatistics(w, TStatPage::History);
    QVERIFY(Settled(w));
    QVERIFY(w.Rig.Prompts.AllAnswered());
    QCOMPARE(read.size(), records);
    QCOMPARE(done, records == 10 ? 1 : 0);
    QCOMPARE(w.Form->Statistics().ReadSucceeded(TStatPage::History), records == 10);
    const QList<TInfoStartRecord> starts = StartsOf(w, diag);
    QCOMPARE(starts.size(), std::min(records + 1, 10));
    const QByteArray block = w.Rig.Sim()->DataBlock(4);
    for (int k = 0; k < starts.size(); ++k) {
      QCOMPARE(starts[k].DelayMs, 100);
      QCOMPARE(starts[k].Telegram, DiagnosisRecordRequest(k));
    }
    for (int k = 0; k < records; ++k) {
      const std::optional<TDiagnosisEntry> expected = DecodeDiagnosisEntry(block.mid(20 * k, 20));
      const std::optional<TDiagnosisEntry>& got = w.Form->Statistics().Diagnosis()[size_t(k)];
      QVERIFY(got && expected);
      QCOMPARE(got->OperatingHours, expected->OperatingHours);
      QCOMPARE(got->ModuleFaultCode, expected->ModuleFaultCode);
      QCOMPARE(got->Step, expected->Step);
      QVERIFY(got->States2 == expected->States2);
      QCOMPARE(w.Group(u"EGrpHistStr"_s)->GetEditText(k),
               LookupCode(TCodeLookup::HldWarning, expected->Code, LangEnglish).Text);
      QCOMPARE(w.Group(u"EgrpBetriebsstd"_s)->GetEditText(k), QString::number(expected->OperatingHours));
    }
    QCOMPARE(w.Form->Core().Buffer(diag)->State, xsIdle);
  }

  // The warning list at opening (VTK 570): faulty block information or pieces end it with their message
  // and leave nothing pending; a 300-byte block gives at most the 255 codes, no id from 3456 or 3756 on.
  void warningListFaults_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("blockSize");  // served instead of the profile's block 3 (0: the profile's)
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");       // -1: none built
    QTest::addColumn<int>("piece");      // the served block's piece size
    QTest::addColumn<int>("pieces");     // pieces read
    QTest::addRow("information refused") << u"nak@04900003"_s << 0 << u"Error K9.0"_s << -1 << 0 << 0;
    QTest::addRow("information short") << u"short@04900003"_s << 0 << u"Error K9.0"_s << -1 << 0 << 0;
    QTest::addRow("piece size 0") << u"telsize=0@04900003"_s << 0 << u"Error K9.0"_s << -1 << 0 << 0;
    QTest::addRow("piece refused") << u"nak@07910003"_s << 0 << u"Error K9.1"_s << -1 << 0 << 0;
    QTest::addRow("piece without data") << u"nodata@07910003"_s << 0 << u"Error K9.1"_s << -1 << 0 << 0;
    QTest::addRow("300-byte block") << QString() << 300 << QString() << 255 << 100 << 1;
    // At most 32 bytes are read: of a 40-byte block in pieces of 16, (0, 16) and (16, 16).
    QTest::addRow("40-byte block") << QString() << 40 << QString() << 255 << 16 << 2;
  }
  void warningListFaults() {
    QFETCH(QString, fault);
    QFETCH(int, blockSize);
    QFETCH(QString, text);
    QFETCH(int, rows);
    QFETCH(int, piece);
    QFETCH(int, pieces);
    TOpened w(u"vtk570"_s, 2, {});
    QVERIFY(OpenWith(w, [&] {
      if (!fault.isEmpty()) QVERIFY(w.Rig.Sim()->InjectFault(fault));
      if (blockSize > 0) w.Rig.Sim()->SetDataBlock(3, QByteArray(blockSize, char(0xFF)), piece);
      if (!text.isEmpty()) w.Rig.Prompts.ExpectMessage(text);
    }));
    QVERIFY(Settled(w));
    QVERIFY(QTest::qWaitFor([&] { return w.Rig.Prompts.AllAnswered(); }, WaitMs));
    const int warnings = RoleNamed(w, inforole::WarningBlock);
    QCOMPARE(w.Form->Core().Buffer(warnings)->State, xsIdle);
    QVERIFY(!w.Form->Statistics().WarningListRunning());
    if (rows < 0) {
      QVERIFY(w.Form->Statistics().WarningCodes().isEmpty());
      QVERIFY(!HasId(w.Form->Lists().TotalStatList, 3201));
    } else {
      QCOMPARE(w.Form->Statistics().WarningCodes().size(), rows);
      QCOMPARE(w.Group(u"EGrpWarnings"_s)->RowCount(), rows);
      const TViewListCCom& maker = w.Form->Lists().TotalStatList;
      const TViewListCCom& op = w.Form->Lists().OperatorStatList;
      // The warning rows come first: none runs into the counter ids.
      for (int i = 0; i < rows; ++i) {
        QVERIFY(maker[i]->InfoNr >= 3201 && maker[i]->InfoNr <= 3455);
        QVERIFY(op[i]->InfoNr >= 3501 && op[i]->InfoNr <= 3755);
      }
      QVERIFY(HasId(maker, 3455));
      QVERIFY(HasId(op, 3755));
      // The information, then the pieces of the first 32 bytes.
      const QList<TInfoStartRecord> starts = StartsOf(w, warnings);
      QCOMPARE(starts.size(), 1 + pieces);
      for (int i = 1; i < starts.size(); ++i)
        QCOMPARE(starts[i].Telegram, CComBlockRead(3, quint16((i - 1) * piece), quint8(std::min(piece, 32))));
    }
    // The statistics still read (the counters at least).
    ShowStatistics(w, TStatPage::Maker);
    QVERIFY(Settled(w));
    QVERIFY(w.Form->Statistics().ReadSucceeded(TStatPage::Maker));
  }
};

QTEST_MAIN(TestStatisticsJobs)
#include "tst_statisticsjobs.moc"
