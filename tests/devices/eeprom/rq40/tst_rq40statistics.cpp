// The RQ 40 window's statistics and fault reset as the program runs them: the
// real scan finds a simulated RQ 40 over a pseudo-terminal, the window reads
// its statistics pages with the running counters' low bytes, builds the sums
// and dates, resets the customer statistics and faults behind the identity,
// and says what went wrong when the device stays silent or is another one.

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "core/langtexts.h"
#include "devices/eeprom/core/processpoller.h"
#include "devices/eeprom/core/syncreader.h"
#include "devices/eeprom/rq/rqcommission.h"
#include "devices/eeprom/rq40/rq40.h"
#include "sim/radi2memory.h"
#include "tests/devices/eeprom/windowrighelpers.h"
#include "tests/support/rqwindowrig.h"

using namespace Qt::StringLiterals;

namespace {

using eepromwindowtest::JobWaitMs;
using eepromwindowtest::WindowOf;
// The page names serve twice: as object names to find the tab's widget and as keys for
// PageReadOnce and PageBusy.
const QString StatisticsPage = u"TbShtStatistik"_s;
const QString CustomerPage = u"TbShtStatKunde"_s;
// Addresses of the simulated RQ 40 (sim/data/eeprom/rq40-fw02.txt).
constexpr int FunctionCode = 0x31, FunctionCheck = 0x33;
// Each is the first of three consecutive bytes holding day, month and year.
constexpr int UserDate = 0x168, OpenDate = 0x12E;
// The fixed day behind the replaced clock. DateWrites spells it out as 15, 12 and 26, so both have
// to change together.
const QDate Today(2026, 12, 15);
// The identity items in wire order. The expected lists are compared exactly, so the order matters
// and not just the presence.
const QStringList Identity{u"C239"_s, u"C240"_s, u"C241"_s, u"C242"_s, u"C245"_s, u"C246"_s, u"C247"_s};

QString Text(TEepromWindow* w, const QString& control) {
  const TFormControl* c = w->Form().Control(control);
  return c ? c->Text : u"<none>"_s;
}

// The sum line is the first entry of a statistics combo; this reads it from the widget itself.
QString Item0(TEepromWindow* w, const QString& combo) {
  auto* box = w->findChild<QComboBox*>(combo);
  return box ? box->itemText(0) : u"<none>"_s;
}

QString Sum(const QString& key) { return LangText(u"frmRQ40_neu."_s + key); }

// For UserDate, 0x168 = 360, this gives W360=15, W361=12 and W362=26.
QStringList DateWrites(int at) {
  return {u"W%1=15"_s.arg(at), u"W%1=12"_s.arg(at + 1), u"W%1=26"_s.arg(at + 2)};
}

// Keeps the identity items, which start with C, and everything with an equals sign, which is what
// sets a value. Plain reads are dropped, so page reads and polling do not disturb the comparison.
QStringList Writes(const QStringList& wire) {
  QStringList out;
  for (const QString& item : wire)
    if (item.startsWith(u'C') || item.contains(u'=')) out << item;
  return out;
}

// Scanned, opened, and one page shown and read.
TEepromWindow* OpenAt(DeviceWindowRig& rig, const QString& page) {
  // Every step that fails returns nullptr, so a test needs just one QVERIFY on the result.
  if (!rig.Scan()) return nullptr;
  TEepromWindow* window = WindowOf(rig.OpenDeviceWindow());
  if (!window) return nullptr;
  window->Pages()->setCurrentWidget(window->findChild<QWidget*>(page));
  // Both conditions are needed: the page has been read at least once, and no job is running on it
  // any more. Only then are its texts settled.
  if (!QTest::qWaitFor([&] { return window->PageReadOnce(page) && !window->PageBusy(page); }, JobWaitMs))
    return nullptr;
  return window;
}

}  // namespace

// Each test starts its own simulated device, so changed memory, injected faults and expected
// prompts do not carry over to the next one.
class TestRq40Statistics : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The expected prompts are matched by English wording, so the language has to be set before a
    // window opens.
    TLangTexts::Instance().SetLanguage(LangEnglish);
    TEepromJobEngine::ReadDelayMs = 0;
    Rq40::TTimings::PageDelayMs = 0;
    // Without retries a silent device fails on the first attempt, which keeps silentRead short.
    // These settings are static and hold for all tests of the program.
    TSyncReader::Retries = 0;
    TProcessPoller::PeriodMs = 50;
    // The reset writes today's date, so the clock is replaced to make the written bytes
    // predictable.
    Rq::TClock::Today = [] { return Today; };
  }

  // Counters with their low bytes, the two sums, the dates.
  void readBoth() {
    auto rig = rqwindowtest::StartedRig(u"rq40a-fw02"_s);
    QVERIFY(rig);
    // The length is given because the value contains a zero byte, where a plain C string would
    // end. The low byte comes first: 0C 00 is 12, and with the 3 below the warnings add up to 15.
    QVERIFY(rig->Memory().SetSymbol(u"EEA_FC_01"_s, QByteArray("\x0C\x00", 2)));
    QVERIFY(rig->Memory().SetSymbol(u"EEA_FC_08"_s, QByteArray("\x03\x00", 2)));
    TEepromWindow* window = OpenAt(*rig, StatisticsPage);
    QVERIFY(window);
    QCOMPARE(Item0(window, u"CbBxWarnings"_s), u"15  "_s + Sum(u"strcSummeWarnungen"_s));
    QCOMPARE(Item0(window, u"CbBxErrors"_s), u"1  "_s + Sum(u"strcSummeStoerungen"_s));
    QCOMPARE(window->findChild<QComboBox*>(u"CbBxWarnings"_s)->count(), 7);
    QCOMPARE(Text(window, u"EGrpCounter/0"_s), u"20"_s);  // 3 + low byte 17
    QCOMPARE(Text(window, u"EGrpCounter/1"_s), u"2"_s);   // 0 + 2
    QCOMPARE(Text(window, u"EGrpCounter/2"_s), u"3"_s);
    QCOMPARE(Text(window, u"EGrpCounter/3"_s), u"4"_s);
    // Read again: the sum starts from the bare caption.
    QVERIFY(rig->Memory().SetSymbol(u"EEA_FC_08"_s, QByteArray("\x05\x00", 2)));
    // The counter has risen from 3 to 5, so the new sum is 12 + 5 = 17. An old sum left in the
    // caption would show up as a second number in the line.
    QTest::mouseClick(window->findChild<QPushButton*>(u"BtnStatisticRead"_s), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(Item0(window, u"CbBxWarnings"_s), u"17  "_s + Sum(u"strcSummeWarnungen"_s), JobWaitMs);

    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(CustomerPage));
    QTRY_VERIFY_WITH_TIMEOUT(window->PageReadOnce(CustomerPage) && !window->PageBusy(CustomerPage), JobWaitMs);
    QCOMPARE(Text(window, u"EGrpCounterCustomer/0"_s), u"785"_s);  // 3 x 256 + 17
    QCOMPARE(Text(window, u"EGrpCounterCustomer/4"_s), u"1000"_s);
    QCOMPARE(Item0(window, u"CbBxWarningsCustomer"_s), u"4  "_s + Sum(u"strcSummeWarnungen"_s));
    QCOMPARE(Item0(window, u"CbBxErrorsCustomer"_s), u"5  "_s + Sum(u"strcSummeStoerungen"_s));
    QCOMPARE(Text(window, u"EGrpResetData/0"_s), u"31.12.19"_s);
    // A date that is not valid in the device is shown as zeros, beside the two valid ones.
    QCOMPARE(Text(window, u"EGrpResetData/1"_s), u"00.00.00"_s);
    QCOMPARE(Text(window, u"EGrpResetData/2"_s), u"05.07.03"_s);
    QCOMPARE(Text(window, u"EGrpResetDate/0"_s), u"05.03.07"_s);
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // The customer reset: question, identity, code 14, today's date, then the cleared counters.
  void customerReset() {
    auto rig = rqwindowtest::StartedRig(u"rq40-fw02"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAt(*rig, CustomerPage);
    QVERIFY(window);
    Simulator& sim = *rig->Sim();
    // Clears the record of the opening reads, so that what is checked below belongs to the reset
    // alone.
    sim.ClearRadi2Items();
    auto* reset = window->findChild<QPushButton*>(u"BtnStatisticResetCustomer"_s);
    QVERIFY(reset && reset->isEnabled());
    rig->Prompts.ExpectMessage(u"reset the statistics"_s, PbNo);
    QTest::mouseClick(reset, Qt::LeftButton);
    QVERIFY(rig->Prompts.AllAnswered());
    // A No produces no event to wait for, so the test gives a wrongly started job time to show up.
    // Not even the identity may be on the wire.
    QTest::qWait(50);
    QVERIFY(Writes(Radi2Wire(sim)).isEmpty());

    rig->Prompts.ExpectMessage(u"reset the statistics"_s, PbYes);
    QTest::mouseClick(reset, Qt::LeftButton);
    // The date alone is not enough, as the page may still be reading the counters compared below;
    // the test therefore also waits until the page is free.
    QTRY_VERIFY_WITH_TIMEOUT(Text(window, u"EGrpResetDate/0"_s) == u"15.12.26"_s && !window->PageBusy(CustomerPage),
                             JobWaitMs);
    // The function code goes with its complement to 255: 14 and 241. The identity must come first
    // and the date last.
    const QStringList expected = Identity + QStringList{u"S%1=14"_s.arg(FunctionCode), u"S%1=241"_s.arg(FunctionCheck)} +
                                 DateWrites(UserDate);
    QCOMPARE(Writes(Radi2Wire(sim)), expected);
    QCOMPARE(Text(window, u"EGrpCounterCustomer/0"_s), u"17"_s);  // only the running low byte
    QCOMPARE(Text(window, u"EGrpCounterCustomer/4"_s), u"0"_s);
    QCOMPARE(Item0(window, u"CbBxWarningsCustomer"_s), u"0  "_s + Sum(u"strcSummeWarnungen"_s));
  }

  // The fault reset: a maintenance notice gets its date behind the identity; another fault the code alone.
  void faultReset_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("writes");
    // The same pairing as at the customer reset: 5 and 255 - 5 = 250.
    const QStringList reset{u"S%1=5"_s.arg(FunctionCode), u"S%1=250"_s.arg(FunctionCheck)};
    // Code 22 belongs to the open date, so the three date bytes go to 0x12E after the code. Code 5
    // has no date and expects no identity items either.
    QTest::newRow("22: open date") << 22 << Identity + reset + DateWrites(OpenDate);
    QTest::newRow("05: the code alone") << 5 << reset;
  }
  void faultReset() {
    QFETCH(int, code);
    QFETCH(QStringList, writes);
    auto rig = rqwindowtest::StartedRig(u"rq40-fw02"_s);
    QVERIFY(rig);
    // Set before the scan, so the window finds the fault from its first poll on.
    QVERIFY(rig->Memory().SetSymbol(u"F_Code"_s, QByteArray(1, char(code))));
    QVERIFY(rig->Scan());
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    // The position in the fault list equals the fault code. The reset is clicked only once the
    // window shows the code, because what is written depends on it.
    QTRY_VERIFY_WITH_TIMEOUT(window->Form().Control(u"CbBxFCode"_s)->Index == code, JobWaitMs);
    Simulator& sim = *rig->Sim();
    sim.ClearRadi2Items();
    QTest::mouseClick(window->findChild<QPushButton*>(u"BtnResetFCode"_s), Qt::LeftButton);
    // Waits for at least the expected number of items. The pause after it lets surplus writes
    // arrive, which the exact comparison then catches.
    QTRY_VERIFY_WITH_TIMEOUT(Writes(Radi2Wire(sim)).size() >= writes.size(), JobWaitMs);
    QTest::qWait(100);
    QCOMPARE(Writes(Radi2Wire(sim)), writes);
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // Another device at the customer reset: its message, nothing written.
  void resetOtherDevice() {
    auto rig = rqwindowtest::StartedRig(u"rq40-fw02"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAt(*rig, CustomerPage);
    QVERIFY(window);
    Simulator& sim = *rig->Sim();
    // The fault comes after the page is open; with a different identity from the start, the scan
    // would already meet another device.
    QVERIFY(sim.InjectFault(u"otherident"_s));
    sim.ClearRadi2Items();
    rig->Prompts.ExpectMessage(u"reset the statistics"_s, PbYes);
    rig->Prompts.ExpectMessage(u"Different device"_s);
    QTest::mouseClick(window->findChild<QPushButton*>(u"BtnStatisticResetCustomer"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered(), JobWaitMs);
    QTest::qWait(100);
    // Identity items may well appear, since that is how the difference is noticed. Only W and S
    // items, the writes, are ruled out.
    for (const QString& item : Radi2Wire(sim)) QVERIFY2(!item.startsWith(u'W') && !item.startsWith(u'S'), qPrintable(item));
    // The day byte of the old date is still 5; a completed reset would have put 15 there.
    QCOMPARE(rig->Memory().Read('R', UserDate), 5);
    QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QPushButton*>(u"BtnStatisticResetCustomer"_s)->isEnabled(), JobWaitMs);
  }

  // A silent device during a statistics read: the message, the page free again, the sums as they were.
  void silentRead() {
    auto rig = rqwindowtest::StartedRig(u"rq40-fw02"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAt(*rig, StatisticsPage);
    QVERIFY(window);
    // Remembered before the fault, because a failed read must leave the sum line untouched and not
    // empty it or add to it.
    const QString sum = Item0(window, u"CbBxWarnings"_s);
    QVERIFY(rig->Sim()->InjectFault(u"silence:1000"_s));
    rig->Prompts.ExpectMessage(u"Error during data transfer"_s);
    QTest::mouseClick(window->findChild<QPushButton*>(u"BtnStatisticRead"_s), Qt::LeftButton);
    // Being free again matters as much as the message: a page left busy could not be read a second
    // time.
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(StatisticsPage), JobWaitMs);
    QCOMPARE(Item0(window, u"CbBxWarnings"_s), sum);
    rig->Sim()->ClearFaults();
  }
};

QTEST_MAIN(TestRq40Statistics)
#include "tst_rq40statistics.moc"
