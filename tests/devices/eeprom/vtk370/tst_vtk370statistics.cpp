// The VTK 370's statistics and histories over the pseudo-terminal: the reads
// decode the sums and the rings, the clears ask nothing, prove the device and
// run the device's own orders, each followed by a read of its page.

#include <QPointer>
#include <QTemporaryDir>

#include "devices/eeprom/vtk370/checks.h"
#include "devices/eeprom/vtk370/vtk370.h"
#include "tests/devices/eeprom/vtk370/vtk370rig.h"

using namespace vtk370test;

namespace {

// A clear, then its page read again.
bool ClearAndReread(DeviceWindowRig& rig, TEepromWindow& w, const QString& page) {
  rig.Sim()->ClearRadi2Items();
  if (w.WritePage(page) != TWriteStart::Started) return false;
  // The read starts as the clear ends: its first item on the wire, then the page free.
  return QTest::qWaitFor([&] { return !Wire(*rig.Sim()).filter(u"R"_s).isEmpty() && !w.PageBusy(page); }, JobWaitMs);
}

}  // namespace

class TestVtk370Statistics : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpVtk370Tests(); }
  void init() { SetUpTest(); }

  // The history: newest first, the texts of the codes, the current hours; the
  // clear is the device's order and leaves the ring empty.
  void historyReadAndClear() {
    auto rig = StartedRig(u"vtk370-fw03"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Vtk370::HistoryPage);
    QVERIFY(window);
    QCOMPARE(TextOf(*window, u"EGrpHist/0"_s), u"5"_s);
    QCOMPARE(TextOf(*window, u"EgrpHist_error/0"_s), u"30: CRC- Festeingestellte Parameter"_s);
    QCOMPARE(TextOf(*window, u"EgrpBetriebsstd/0"_s), u"5"_s);
    QCOMPARE(TextOf(*window, u"EgrpHist_error/1"_s), u"08: Flammenausfall im Betrieb"_s);
    QCOMPARE(TextOf(*window, u"EgrpHist_error/2"_s), u"--"_s);
    QVERIFY(ClearAndReread(*rig, *window, Vtk370::HistoryPage));
    const QStringList wire = Wire(*rig->Sim());
    QVERIFY2(wire.contains(u"S91=109"_s) && wire.contains(u"S90=11"_s), qPrintable(wire.join(u' ')));
    QVERIFY(wire.indexOf(u"S91=109"_s) > wire.indexOf(u"C247"_s));  // the identity first
    const int ptr = rig->Eeprom()->EepromAddress(u"EEA_F_HIST_PTR_HIGH"_s);
    QCOMPARE(rig->Memory().Read('R', ptr), 0xFF);
    QCOMPARE(rig->Memory().Read('R', ptr + 1), 0xFF);
    QCOMPARE(TextOf(*window, u"EgrpHist_error/0"_s), u"--"_s);
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // The operator statistics: read 256 below the device's, the sums shown, the
  // clear order zeroes them.
  void operatorStatistics() {
    auto rig = StartedRig(u"vtk370-fw03"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Vtk370::OperatorPage);
    QVERIFY(window);
    QCOMPARE(TextOf(*window, u"EGrpStatKundeBrenner/5"_s), u"1"_s);
    QCOMPARE(TextOf(*window, u"EGrpDLFehlerKunde/0"_s), u"0"_s);
    auto* dl = window->findChild<QComboBox*>(u"CbBxDLKunde"_s);
    QVERIFY(dl);
    QCOMPARE(dl->count(), 11);
    QCOMPARE(dl->itemText(0), u"0        Sum DL"_s);
    QVERIFY(ClearAndReread(*rig, *window, Vtk370::OperatorPage));
    QVERIFY(Wire(*rig->Sim()).contains(u"S91=82"_s));
    QCOMPARE(rig->Memory().Read('R', rig->Eeprom()->EepromAddress(u"EEA_FC_08"_s) - 256), 0);
    QCOMPARE(TextOf(*window, u"EGrpStatKundeBrenner/5"_s), u"0"_s);
    // the device's own counters stay
    QCOMPARE(rig->Memory().Read('R', rig->Eeprom()->EepromAddress(u"EEA_FC_08"_s)), 3);
  }

  // The additional history of firmware 99: read only by its button, codes as
  // numbers; its reset zeroes the ring with the pointer at its end.
  void additionalHistory() {
    auto rig = StartedRig(u"vtk370-fw99"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndReadByButton(*rig, Vtk370::PelmHistoryPage, u"BtnReadPelmHist"_s);
    QVERIFY(window);
    QVERIFY(window->Form().PageVisible(Vtk370::PelmHistoryPage));
    QCOMPARE(TextOf(*window, u"EGrpPelmHist_error/0"_s), u"58"_s);
    QCOMPARE(TextOf(*window, u"EGrpPelmBetrStd/0"_s), u"7"_s);
    QVERIFY(ClearAndReread(*rig, *window, Vtk370::PelmHistoryPage));
    const int end = rig->Eeprom()->EepromAddress(u"EEA_ERRORREC_END"_s);
    QCOMPARE(rig->Memory().Read('R', rig->Eeprom()->EepromAddress(u"EEA_ERRORREC_ANF"_s)), 0);
    QCOMPARE(rig->Memory().Read('R', rig->Eeprom()->EepromAddress(u"EEA_ERRORREC_PTR_HIGH"_s)), end >> 8);
    QCOMPARE(rig->Memory().Read('R', rig->Eeprom()->EepromAddress(u"EEA_ERRORREC_PTR_LOW"_s)), end & 0xFF);
    QCOMPARE(TextOf(*window, u"EGrpPelmHist_error/0"_s), u"--"_s);
  }

  // A symbol file without a symbol a clear writes at or reads: the clear is
  // refused naming it, nothing is sent, the window stays.
  void clearWithoutSymbol_data() {
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("symbol");
    // firmware 99 shows the additional history
    QTest::newRow("additional history's pointer") << u"0099AA370A"_s << Vtk370::PelmHistoryPage
                                                  << u"EEA_ERRORREC_PTR_HIGH"_s;
    QTest::newRow("additional history's end") << u"0099AA370A"_s << Vtk370::PelmHistoryPage
                                              << u"EEA_ERRORREC_END"_s;
    QTest::newRow("operator reset count") << u"0003AA370A"_s << Vtk370::OperatorPage << u"RES_CYCL_CNT"_s;
  }
  void clearWithoutSymbol() {
    QFETCH(QString, ident);
    QFETCH(QString, page);
    QFETCH(QString, symbol);
    QTemporaryDir dir;
    auto rig = StartedRig(
        eepromwindowtest::ProfileFile(dir, u"vtk370-fw03"_s, {u"ident "_s + ident, u"drop "_s + symbol}));
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    QPointer<TEepromWindow> window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    QVERIFY(window->SymbolsUsable());
    rig->Sim()->ClearRadi2Items();
    rig->Prompts.ExpectMessage(symbol);
    QCOMPARE(window->WritePage(page), TWriteStart::Refused);
    QVERIFY(rig->Prompts.AllAnswered());
    for (const QString& item : Wire(*rig->Sim())) QVERIFY2(!item.contains(u'='), qPrintable(item));
    QVERIFY(!window->PageBusy(page));
    QVERIFY(window->isVisible());
  }

  // A different device: the clear sends nothing and the window goes.
  void clearOfOtherDevice() {
    auto rig = StartedRig(u"vtk370-fw03"_s);
    QVERIFY(rig);
    QPointer<TEepromWindow> window = OpenAndRead(*rig, Vtk370::HistoryPage);
    QVERIFY(window);
    rig->Sim()->ClearRadi2Items();
    QVERIFY(rig->Sim()->InjectFault(u"otherident"_s));
    rig->Prompts.ExpectMessage(u"Different Device!"_s);
    QCOMPARE(window->WritePage(Vtk370::HistoryPage), TWriteStart::Refused);
    for (const QString& item : Wire(*rig->Sim())) QVERIFY2(!item.contains(u'='), qPrintable(item));
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull() || !window->isVisible(), JobWaitMs);
  }
};

QTEST_MAIN(TestVtk370Statistics)
#include "tst_vtk370statistics.moc"
