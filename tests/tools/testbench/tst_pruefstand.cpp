// The test-bench data editor in the real main window: a VTK 460 or MRQ 798
// scanned over RAdi2 on a pseudo-terminal, Development > "&Prüfstandsdaten"
// or "Variante ändern"; the block read, written whole with a new checksum and
// read back; refused texts; the statistics clear and the resets, the Kess
// bits included; the VTK 370 of firmware 03 whose block lies below its
// symbols; the description made from the entry's ident when no device is
// current, and every action refused without one; the Ovrex's test data by
// their symbols; and the failures, each with its message, nothing
// half-written and the buttons live again.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include "core/busdevice.h"
#include "core/func.h"
#include "core/langtexts.h"
#include "core/widgets/checkgroup.h"
#include "core/workdir.h"
#include "devices/eeprom/core/eepromjobs.h"
#include "devices/eeprom/core/syncreader.h"
#include "shell/devicetable.h"
#include "shell/windowregistry.h"
#include "sim/symbolfixtures.h"
#include "tests/support/devicewindowrig.h"
#include "tests/support/layoutcheck.h"
#include "tests/tools/testbench/testbenchrig.h"
#include "tools/testbench/pruefstand.h"
#include "tools/testbench/testbenchcore.h"
#include "tools/toolwindows.h"

using namespace Qt::StringLiterals;

namespace {

const QString FormName = u"frmPruefstand"_s;
constexpr int JobWaitMs = 30000;
const QString NoVtk370 = u"Keine VTK370 verbunden!"_s;

// The block of the simulated VTK 460 (its profile): build level, customer, variant, serial, checksum.
constexpr int B = 0x1E8, K = 0x1EA, V = 0x1F0, S = 0x1F2, P = 0x1F8;

// The simulator's record of reads in the form the tests compare: decimal addresses, both ends
// included. Reads(0x1E8, 0x1F8) runs from R488 to R504, seventeen items.
QStringList Reads(int first, int last) {
  QStringList items;
  for (int a = first; a <= last; ++a) items << u"R%1"_s.arg(a);
  return items;
}

// Without values each address is expected to get 0. With them, values[0] belongs to first, so
// there must be last - first + 1 bytes; the quint8 cast makes 0xEC print as 236 where a signed
// char would give -20.
QStringList Writes(int first, int last, const QByteArray& values = {}) {
  QStringList items;
  for (int a = first; a <= last; ++a)
    items << u"W%1=%2"_s.arg(a).arg(values.isEmpty() ? 0 : quint8(values[a - first]));
  return items;
}

// Keeps the scanned rig and the bench window opened in it together. W belongs to the main form's
// window tree and stays null until Start succeeds, so each test checks Start first.
struct TBenchWindow {
  TScannedToolRig Tool;
  TfrmPruefstand* W = nullptr;

  bool Start(const QString& profile = u"vtk460-fw13"_s) {
    if (!Tool.Start(profile)) return false;
    W = Tool.Open<TfrmPruefstand>(FormName);
    return W != nullptr;
  }
  // Clicks button and waits for the job it starts (and what it leads to) to end.
  bool Run(QPushButton* button) {
    // The spy is set up before the click; a job that ended within the click would otherwise go
    // unseen and the wait would run out.
    QSignalSpy finished(&W->Core(), &TTestBenchCore::Finished);
    button->click();
    return WaitUntil([&] { return finished.size() > 0; }, JobWaitMs);
  }
  bool Read() {
    // With any device but a VTK 370 the read first reports that none is connected, so the answer
    // must be queued before the click. The VTK 370 test calls Run directly for that reason.
    Tool.Prompts.ExpectMessage(NoVtk370);
    return Run(W->btnPruefRead);
  }
};

}  // namespace

class TstPruefstand : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the first test. The two timing values are static, so they hold for all tests
  // that follow: no pause between reads, and a synchronous read gives up after two seconds.
  void initTestCase() {
    RegisterToolWindows(TWindowRegistry::Instance());
    TEepromJobEngine::ReadDelayMs = 0;
    TSyncReader::DeadlineMs = 2000;
  }

  // The window's texts: German and English for every key.
  void textTable() {
    TLangTable table;
    ReadToolTextTable(u":/lang/tools/pruefstand.txt"_s, FormName, table);
  }

  // Read, write C2307 / 0102 / 84,500,000, the whole block with a new checksum, read back.
  void readWriteReadBack() {
    TBenchWindow t;
    QVERIFY(t.Start());
    QCOMPARE(t.W->windowTitle(), u"Prüfstandsdaten"_s);
    // isVisibleTo asks whether the group would show if its window did, so the answer does not
    // depend on the main form being on screen.
    QVERIFY(t.W->GrpBxRadi2->isVisibleTo(t.W));
    QVERIFY(!t.W->GrpBxCCOM->isVisibleTo(t.W));
    QVERIFY(t.W->CbBxKunde->isVisibleTo(t.W) && !t.W->EdtIdNr->isVisibleTo(t.W));
    // Writing stays locked until a block has been read, since the bytes between the fields have to
    // come from the device.
    QVERIFY(!t.W->btnPruefWrite->isEnabled());
    QCOMPARE(t.W->CbBxKunde->count(), 14);

    QVERIFY(t.Read());
    QVERIFY(!t.W->ChkBxVTK370Fw03->isChecked());
    QCOMPARE(t.W->EdtBaustand->text(), u"H0912"_s);
    QCOMPARE(t.W->CbBxKunde->currentIndex(), 2);
    QCOMPARE(t.W->EdtVariante->text(), u"0307"_s);
    QCOMPARE(t.W->EdtSerNr->text(), u"10000"_s);
    QCOMPARE(t.W->EdtCRC->text(), QString::number(t.Tool.Ee(P)));
    QVERIFY(t.W->btnPruefWrite->isEnabled() && t.W->btnClearstatistic->isEnabled());
    // Sixteen bytes, the checksum at P left out, because it is worked out anew from the changed
    // bytes below.
    const QByteArray before = t.Tool.EeBytes(B, P - B);

    t.W->EdtBaustand->setText(u"C2307"_s);
    t.W->EdtVariante->setText(u"0102"_s);
    t.W->EdtSerNr->setText(u"84500000"_s);
    t.W->CbBxKunde->setCurrentIndex(5);
    // Drops the traffic of the scan and the first read, so the record compared below holds just
    // what the write causes.
    t.Tool.Rig.Sim->ClearRadi2Items();
    // The message comes twice, once for the write and once for the read-back that follows it.
    t.Tool.Prompts.ExpectMessage(NoVtk370).ExpectMessage(NoVtk370);
    QVERIFY(t.Run(t.W->btnPruefWrite));
    QVERIFY2(t.Tool.Prompts.AllAnswered(), qPrintable(t.Tool.Prompts.Shown().join(u'\n')));

    // Starting from the bytes as read and changing just the fields makes the comparison cover the
    // untouched bytes in between as well.
    QByteArray expected = before;
    expected[0] = char(0x1A);
    expected[1] = char(0xEC);
    expected[K - B] = char(5);
    expected[V - B] = char(1);
    expected[V - B + 1] = char(2);
    // The serial is stored low byte first with 84,000,000 taken off and the top bit set in its
    // place: 500,000 is 0x07A120, so the bytes are 20 A1 and 07 + 80 = 87.
    expected[S - B] = char(0x20);
    expected[S - B + 1] = char(0xA1);
    expected[S - B + 2] = char(0x87);
    QCOMPARE(t.Tool.EeBytes(B, P - B), expected);
    QCOMPARE(t.Tool.Ee(P), BlockBytesChecksum(expected));
    // The whole block, in order, the bytes between the fields as read; then the block read again.
    const QStringList wire = t.Tool.WireOf(2 * (P - B + 1));
    QCOMPARE(WireItems(wire, u'W'), Writes(B, P, expected + char(BlockBytesChecksum(expected))));
    QCOMPARE(wire.constLast(), u"R%1"_s.arg(P));
    QCOMPARE(t.W->EdtBaustand->text(), u"C2307"_s);
    QCOMPARE(t.W->EdtVariante->text(), u"0102"_s);
    QCOMPARE(t.W->EdtSerNr->text(), u"84500000"_s);
    QCOMPARE(t.W->CbBxKunde->currentIndex(), 5);
    QVERIFY(t.W->btnPruefRead->isEnabled() && t.W->btnPruefWrite->isEnabled());
  }

  // A VTK 370 of firmware 03: the box ticked, no message, the block read and
  // written 250 below its symbols, the bytes between the fields kept.
  void vtk370Fw03() {
    TBenchWindow t;
    QVERIFY(t.Start(u"vtk370-fw03-bench"_s));
    QCOMPARE(DeviceTable().Entry(1)->FormName, u"frmVTK300KS"_s);
    // 0x280 is 640, so the block runs from 390 to 406: seventeen bytes, with the checksum last. It
    // does not overlap the seventeen bytes at the symbols themselves, 640 to 656.
    constexpr int Symbol = 0x280, First = Symbol - 250, Last = 0x290 - 250;
    // The box is a display, not a choice: it is disabled, and the read ticks it once the firmware
    // is recognised.
    QVERIFY(!t.W->ChkBxVTK370Fw03->isEnabled() && !t.W->ChkBxVTK370Fw03->isChecked());
    t.Tool.Rig.Sim->ClearRadi2Items();
    QVERIFY(t.Run(t.W->btnPruefRead));
    QVERIFY2(t.Tool.Prompts.Shown().isEmpty(), qPrintable(t.Tool.Prompts.Shown().join(u'\n')));
    QVERIFY(t.W->ChkBxVTK370Fw03->isChecked());
    QCOMPARE(t.Tool.WireOf(Last - First + 1), Reads(First, Last));
    QCOMPARE(t.W->EdtBaustand->text(), u"B1508"_s);
    QCOMPARE(t.W->CbBxKunde->currentIndex(), 4);
    QCOMPARE(t.W->EdtVariante->text(), u"0205"_s);
    QCOMPARE(t.W->EdtSerNr->text(), u"84400000"_s);
    // The edit shows the checksum in decimal, 56 for 0x38.
    QCOMPARE(t.W->EdtCRC->text(), QString::number(0x38));
    const QByteArray before = t.Tool.EeBytes(First, Last - First);
    // A copy of what lies at the symbols' own addresses. It must be the same after the write, or
    // the shift by 250 was missed for some byte.
    const QByteArray atSymbols = t.Tool.EeBytes(Symbol, Last - First + 1);

    t.W->EdtBaustand->setText(u"C2307"_s);
    t.W->EdtVariante->setText(u"0102"_s);
    t.W->EdtSerNr->setText(u"10000"_s);
    t.W->CbBxKunde->setCurrentIndex(1);
    t.Tool.Rig.Sim->ClearRadi2Items();
    QVERIFY(t.Run(t.W->btnPruefWrite));
    QVERIFY2(t.Tool.Prompts.Shown().isEmpty(), qPrintable(t.Tool.Prompts.Shown().join(u'\n')));
    QByteArray expected = before;
    // Offsets 0 to 2 hold the build level 1A EC and the customer 1. Offsets 8 to 12 hold the
    // variant 1, 2 and the serial 10000, which is 0x2710 and so 10 27 00, low byte first. Offsets
    // 3 to 7 stay as read.
    expected.replace(0, 3, QByteArray::fromHex("1aec01"));
    expected.replace(8, 5, QByteArray::fromHex("0102102700"));
    QCOMPARE(t.Tool.EeBytes(First, Last - First), expected);
    QCOMPARE(t.Tool.Ee(Last), BlockBytesChecksum(expected));
    QCOMPARE(t.Tool.EeBytes(Symbol, Last - First + 1), atSymbols);
    const QStringList wire = t.Tool.WireOf(2 * (Last - First + 1));
    // Writes and reads are picked apart here, so each list is checked for its own order and
    // completeness, the checksum included in both.
    QCOMPARE(WireItems(wire, u'W'), Writes(First, Last, expected + char(BlockBytesChecksum(expected))));
    QCOMPARE(WireItems(wire, u'R'), Reads(First, Last));
    QCOMPARE(t.W->EdtBaustand->text(), u"C2307"_s);
    QCOMPARE(t.W->EdtSerNr->text(), u"10000"_s);
  }

  // The file column is just the ending; the test puts the ident in front of it, which gives
  // 0013460.SYC or 0013460.SLW.
  void defaultDescription_data() {
    QTest::addColumn<QString>("file");  // the description file left in the working folder; empty: none
    QTest::newRow("from <Ident>.syc") << ".SYC";
    QTest::newRow("from <Ident>.slw") << ".SLW";
    QTest::newRow("none") << "";
  }
  // No current device: the description "Default" from the ident of entry 1,
  // on master 3 and slave 8. Without one every RAdi2 action is refused with
  // the files named, and nothing is sent.
  void defaultDescription() {
    QFETCH(QString, file);
    TScannedToolRig rig;
    QVERIFY(rig.Start(u"vtk460-fw13"_s));
    const QString ident = DeviceTable().Entry(1)->Ident;
    QCOMPARE(ident, u"0013460"_s);
    const QDir dir(rig.Rig.Dir());
    // The scan left a description in the working folder. It has to go, or the rows for .SLW and
    // for no file would find it and test nothing.
    QVERIFY(QFile::remove(dir.filePath(ident + u".SYC"_s)));
    if (!file.isEmpty()) {
      const auto profile = SimEepromProfile::Named(u"vtk460-fw13"_s, nullptr);
      QVERIFY(profile);
      const SimSymbolFormat format = file == u".SLW"_s ? SimSymbolFormat::Slw : SimSymbolFormat::Syc;
      // The writer returns the path it used; comparing it makes sure the fixture's name is the
      // ident the window will look for.
      QCOMPARE(WriteSymbolFixtureFile(dir.path(), profile->Table, format), dir.filePath(ident + file));
    }
    // Must happen before the window is opened, because the window makes the default description
    // only when no device is current.
    CurrentBusDevice.reset();
    auto* w = rig.Open<TfrmPruefstand>(FormName);
    QVERIFY(w);
    QSignalSpy finished(&w->Core(), &TTestBenchCore::Finished);
    rig.Rig.Sim->ClearRadi2Items();
    if (!file.isEmpty()) {
      QVERIFY(CurrentBusDevice);
      QCOMPARE(CurrentBusDevice->Name, u"Default"_s);
      QCOMPARE(CurrentBusDevice->BusAddr->Bytes[1], quint8(3));
      QCOMPARE(CurrentBusDevice->BusAddr->Bytes[2], quint8(8));
      rig.Prompts.ExpectMessage(NoVtk370);
      w->btnPruefRead->click();
      QVERIFY(WaitUntil([&] { return finished.size() > 0; }, JobWaitMs));
      // The first argument of Finished says whether the job succeeded, so a signal alone is not
      // enough.
      QVERIFY(finished.constFirst().constFirst().toBool());
      QCOMPARE(w->EdtBaustand->text(), u"H0912"_s);
      QCOMPARE(rig.WireOf(P - B + 1), Reads(B, P));
      return;
    }
    // The refusal names both places tried: the .syc by its bare name, the .slw with the working
    // folder in front, in the separators of the platform.
    const QString missing = u"Keine Gerätebeschreibung geladen: 0013460.syc, "_s +
                            QDir::toNativeSeparators(QDir(WorkDir).filePath(u"0013460.slw"_s));
    QVERIFY(!w->btnPruefWrite->isEnabled());
    // Just the read reports the missing VTK 370 before it is refused; the clear and the reset go
    // straight to the refusal.
    rig.Prompts.ExpectMessage(NoVtk370).ExpectMessage(missing);
    w->btnPruefRead->click();
    rig.Prompts.ExpectMessage(missing);
    w->btnClearstatistic->click();
    rig.Prompts.ExpectMessage(missing);
    w->Btnreset->click();  // every option ticked, the Kess bits too
    QVERIFY2(rig.Prompts.AllAnswered(), qPrintable(rig.Prompts.Shown().join(u'\n')));
    // A telegram sent in spite of the refusal would need a moment to reach the simulator, so the
    // record is looked at after a pause.
    QTest::qWait(200);
    QVERIFY2(rig.Wire().isEmpty(), qPrintable(rig.Wire().join(u' ')));
    // A refused action starts no job, so Finished must not come either; a caller waiting for it
    // would wait in vain.
    QVERIFY(finished.isEmpty());
    QVERIFY(w->btnPruefRead->isEnabled() && w->btnClearstatistic->isEnabled() && !w->btnPruefWrite->isEnabled());
  }

  // An empty fault means an undisturbed device, and an empty message means the read is expected to
  // succeed; the test takes its expectations from these two.
  void symbolAddressedRows_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("read") << "" << "";
    QTest::newRow("silent") << "silence:20" << "Error during data transfer!";
  }
  // The Ovrex keeps its test data by symbols: the rows after one read of their
  // span; a silent device leaves them blank, with the failure text.
  void symbolAddressedRows() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    TBenchWindow t;
    QVERIFY(t.Start(u"ovrex-bench"_s));
    QCOMPARE(DeviceTable().Entry(1)->FormName, u"frmOvrex"_s);
    QVERIFY(t.W->GrpBxCCOM->isVisibleTo(t.W) && !t.W->GrpBxRadi2->isVisibleTo(t.W));
    t.Tool.Rig.Sim->ClearRadi2Items();
    // The fault goes in after Start, since the scan that finds the device needs it to answer.
    if (!fault.isEmpty()) QVERIFY(t.Tool.Rig.Sim->InjectFault(fault));
    if (!message.isEmpty()) t.Tool.Prompts.ExpectMessage(message);
    QSignalSpy finished(&t.W->Core(), &TTestBenchCore::Finished);
    t.W->BtnRead->click();
    QVERIFY(WaitUntil([&] { return finished.size() > 0; }, JobWaitMs));
    QCOMPARE(finished.constFirst().constFirst().toBool(), message.isEmpty());
    QVERIFY2(t.Tool.Prompts.AllAnswered(), qPrintable(t.Tool.Prompts.Shown().join(u'\n')));
    QVERIFY(t.W->BtnRead->isEnabled());
    if (!message.isEmpty()) {
      // A blank row holds one space, not an empty text, so comparing with an empty string would
      // fail.
      for (const QString& row : TestBenchRowNames()) QCOMPARE(t.W->Row(row)->text(), u" "_s);
      return;
    }
    // One pass over sixteen bytes serves all rows; an address read twice for two rows would show
    // up here.
    QCOMPARE(t.Tool.WireOf(16), Reads(0x130, 0x13F));
    // Rows for which this device has no symbol are expected as the single space, next to the ones
    // that are filled.
    const QHash<QString, QString> rows{{u"Identnummer"_s, u"8423456"_s}, {u"Parametersatz"_s, u"277"_s},
                                       {u"Datum"_s, u"14.11"_s},         {u"KW/Jahr"_s, u"46/25"_s},
                                       {u"Uhrzeit"_s, u"16:07"_s},       {u"Seriennummer"_s, u"01212345"_s},
                                       {u"Password"_s, u" "_s},          {u"CRC"_s, u" "_s},
                                       {u"Baustand"_s, u" "_s}};
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) QCOMPARE(t.W->Row(it.key())->text(), it.value());
  }

  // "300001" splits into 300 and 1, three digits a byte, and 300 does not fit into a byte. The
  // other rows have a plausible shape but would come back from the device as a different text.
  void refusedTexts_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("year that spills") << "EdtBaustand" << "C2350";
    QTest::newRow("small letter") << "EdtBaustand" << "c2307";
    QTest::newRow("variant above a byte") << "EdtVariante" << "300001";
    QTest::newRow("serial that reads back otherwise") << "EdtSerNr" << "500000";
    QTest::newRow("serial with b2 128") << "EdtSerNr" << "84000001";
  }
  // A text the device could not give back: the message, nothing written.
  void refusedTexts() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    TBenchWindow t;
    QVERIFY(t.Start());
    // The read is needed first because the write button is disabled without it, and a click on a
    // disabled button does nothing.
    QVERIFY(t.Read());
    t.W->findChild<QLineEdit*>(field)->setText(text);
    t.Tool.Rig.Sim->ClearRadi2Items();
    t.Tool.Prompts.ExpectMessage(NoVtk370).ExpectMessage(text + u" Value out of limits!"_s);
    // A plain click instead of Run: the text is refused within the click, no job starts, and Run
    // would wait for a signal that does not come.
    t.W->btnPruefWrite->click();
    QVERIFY2(t.Tool.Prompts.AllAnswered(), qPrintable(t.Tool.Prompts.Shown().join(u'\n')));
    QTest::qWait(100);
    QVERIFY(t.Tool.Wire().isEmpty());
    QVERIFY(t.W->btnPruefWrite->isEnabled());
    // The edit keeps what the user typed, the others what they showed.
    QCOMPARE(t.W->findChild<QLineEdit*>(field)->text(), text);
    if (field != u"EdtSerNr"_s) QVERIFY(!t.W->EdtSerNr->text().isEmpty());
  }

  // Typed texts stay while another job of the window runs and ends; the next read replaces them.
  void typedTextsStay() {
    TBenchWindow t;
    QVERIFY(t.Start());
    QVERIFY(t.Read());
    // Kept from the first read, so the last line can tell that the second read really put the
    // device's value back over the typed one.
    const QString serial = t.W->EdtSerNr->text();
    t.W->EdtSerNr->selectAll();
    // Keys instead of setText, because QLineEdit reports textEdited just for input by a user;
    // selecting all first makes the digits replace the old text.
    QTest::keyClicks(t.W->EdtSerNr, u"123456"_s);
    t.W->EdtBaustand->selectAll();
    QTest::keyClicks(t.W->EdtBaustand, u"C2307"_s);
    QVERIFY(t.Run(t.W->btnClearstatistic));
    QCOMPARE(t.W->EdtSerNr->text(), u"123456"_s);
    QCOMPARE(t.W->EdtBaustand->text(), u"C2307"_s);
    QVERIFY(t.Read());
    QCOMPARE(t.W->EdtSerNr->text(), serial);
  }

  // "Statistik löschen": exactly EEA_WRONG_ADR .. EEA_N_ZUE + 2 zeroed.
  void clearStatistics() {
    TBenchWindow t;
    QVERIFY(t.Start());
    // 0x139 + 2 is 0x13B, so 62 bytes are cleared, from 254 to 315.
    constexpr int First = 0x0FE, Last = 0x139 + 2;
    // The neighbours on both sides are kept to show a range that is one byte too long at either
    // end.
    const quint8 before = t.Tool.Ee(First - 1), after = t.Tool.Ee(Last + 1);
    // The range must hold something other than zeros beforehand, otherwise the check for zeros
    // would pass without any write.
    QVERIFY(t.Tool.EeBytes(First, Last - First + 1).count('\0') < Last - First + 1);
    t.Tool.Rig.Sim->ClearRadi2Items();
    QVERIFY(t.Run(t.W->btnClearstatistic));
    const QStringList wire = t.Tool.WireOf(Last - First + 1);
    QCOMPARE(wire, Writes(First, Last));
    QCOMPARE(t.Tool.EeBytes(First, Last - First + 1), QByteArray(Last - First + 1, '\0'));
    QCOMPARE(t.Tool.Ee(First - 1), before);
    QCOMPARE(t.Tool.Ee(Last + 1), after);
    QVERIFY(t.W->btnPruefRead->isEnabled());
  }

  // The options are indexes into the check group: 0 the statistics, 1 the history, 3 the Kess
  // bits. The Kess bits are handled outside the queue, so ticking them alone leaves the queue
  // empty.
  void resets_data() {
    QTest::addColumn<QList<int>>("options");
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("languageSwitch");  // to English and back once the options are set
    QTest::newRow("all") << QList<int>{0, 1, 2, 3} << QStringList{} << "" << false;
    QTest::newRow("Kess alone queues nothing") << QList<int>{3} << QStringList{} << "" << false;
    QTest::newRow("Kess stuck") << QList<int>{1, 3} << QStringList{u"kessstuck"_s}
                                << "Reset Kess-Bits ist fehlgeschlagen!" << false;
    QTest::newRow("statistics unticked, then a language switch") << QList<int>{1, 2, 3} << QStringList{} << ""
                                                                  << true;
    QTest::newRow("history and Kess, then a language switch") << QList<int>{1, 3} << QStringList{} << ""
                                                              << true;
  }
  void resets() {
    QFETCH(QList<int>, options);
    QFETCH(QStringList, faults);
    QFETCH(QString, message);
    QFETCH(bool, languageSwitch);
    TBenchWindow t;
    QVERIFY(t.Start());
    for (const QString& f : faults) QVERIFY(t.Tool.Rig.Sim->InjectFault(f));
    for (int i = 0; i < ResetOptionCount; ++i) {
      if (options.contains(i))
        t.W->ChkGrpOptions->Check(i);
      else
        t.W->ChkGrpOptions->Uncheck(i);
    }
    if (languageSwitch) {
      // The guard ends with this block, so German is back before the ticks are compared, and a
      // failed check inside the block cannot leave English on for later tests.
      const auto german = qScopeGuard([] { TLangTexts::Instance().SetLanguage(LangGerman); });
      TLangTexts::Instance().SetLanguage(LangEnglish);
      QCOMPARE(t.W->ChkGrpOptions->Items().at(0), u"Statistics"_s);
    }
    // Changing the language gives the group new captions; the ticks must survive both changes, the
    // cleared ones too.
    for (int i = 0; i < ResetOptionCount; ++i) QCOMPARE(t.W->ChkGrpOptions->IsChecked(i), options.contains(i));
    if (!message.isEmpty()) t.Tool.Prompts.ExpectMessage(message);
    t.Tool.Rig.Sim->ClearRadi2Items();
    QSignalSpy finished(&t.W->Core(), &TTestBenchCore::Finished);
    t.W->Btnreset->click();
    // With the Kess bits alone no job is queued and Finished does not come, so waiting for it
    // would run into the time limit.
    const bool queued = options != QList<int>{3};
    if (queued) QVERIFY(WaitUntil([&] { return finished.size() > 0; }, JobWaitMs));
    QVERIFY2(t.Tool.Prompts.AllAnswered(), qPrintable(t.Tool.Prompts.Shown().join(u'\n')));
    // The Kess bits first, outside the queue: the order, the wait, the check.
    QCOMPARE(t.Tool.Memory().Byte(SimRadi2Memory::Ram, 0x71), quint8(message.isEmpty() ? 0 : 3));
    QStringList expected;
    if (options.contains(0)) expected << Writes(0x0FE, 0x13B);
    if (options.contains(1)) {
      // 352 is 0x160: the first two bytes become 127 and 1, and the remaining thirty up to 0x17F
      // become 0. This is expected in the stuck row too, so a failed Kess reset does not hold back
      // the queue.
      expected << u"W352=127"_s << u"W353=1"_s << Writes(0x162, 0x17F);
      QCOMPARE(t.Tool.EeBytes(0x160, 5), QByteArray::fromHex("7f01000000"));
    }
    if (options.contains(2)) {
      // Two groups of three bytes at 0x180 and 0x188, each set to 0, 0, 255; the addresses between
      // them are left alone.
      expected << u"W384=0"_s << u"W385=0"_s << u"W386=255"_s << u"W392=0"_s << u"W393=0"_s << u"W394=255"_s;
      QCOMPARE(t.Tool.EeBytes(0x188, 3), QByteArray::fromHex("0000ff"));
    }
    const QStringList wire = t.Tool.WireOf(2 + int(expected.size()));
    // The two Kess items are checked apart from the rest, which fixes that they go out before the
    // first queued write.
    QCOMPARE(wire.mid(0, 2), (QStringList{u"S112=16"_s, u"D113"_s}));
    QCOMPARE(wire.mid(2), expected);
  }

  void variantChange_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("noVtk370");
    QTest::newRow("German") << int(LangGerman) << NoVtk370;
    QTest::newRow("English") << int(LangEnglish) << u"No VTK370 connected!"_s;
  }
  // "Variante ändern" on a VTK 460: only the variant (and the MSB box) can be
  // changed, in any language.
  void variantChange() {
    QFETCH(int, language);
    QFETCH(QString, noVtk370);
    TScannedToolRig rig;
    QVERIFY(rig.Start(u"vtk460-fw13"_s));
    // Set after the scan and before the window opens, so the window is built in the language under
    // test.
    TLangTexts::Instance().SetLanguage(language);
    const auto german = qScopeGuard([] { TLangTexts::Instance().SetLanguage(LangGerman); });
    QCOMPARE(DeviceTable().Entry(1)->TypeName, u"VTK 460"_s);
    // Goes through the menu item, as this entry opens the same form as the full editor but with
    // most of it locked.
    rig.Form->Item(u"mnuVariante"_s)->trigger();
    const QList<QMdiSubWindow*> frames = ToolFrames(*rig.Form, FormName);
    QCOMPARE(frames.size(), 1);
    auto* w = qobject_cast<TfrmPruefstand*>(frames.constFirst()->widget());
    QVERIFY(w);
    QVERIFY(!w->GroupBox1->isVisibleTo(w) && !w->btnClearstatistic->isVisibleTo(w));
    for (QWidget* locked : {static_cast<QWidget*>(w->EdtBaustand), static_cast<QWidget*>(w->CbBxKunde),
                            static_cast<QWidget*>(w->EdtSerNr), static_cast<QWidget*>(w->EdtCRC)})
      QVERIFY(!locked->isEnabled());
    QVERIFY(w->EdtVariante->isEnabled() && w->ChkBxMSB->isEnabled());
    QSignalSpy finished(&w->Core(), &TTestBenchCore::Finished);
    rig.Prompts.ExpectMessage(noVtk370);
    w->btnPruefRead->click();
    QVERIFY(WaitUntil([&] { return finished.size() > 0; }, JobWaitMs));
    const QByteArray before = rig.EeBytes(B, P - B);
    // Six digits are taken three by three, so "009004" gives the bytes 9 and 4, whereas "0102"
    // elsewhere gives 1 and 2 from pairs.
    w->EdtVariante->setText(u"009004"_s);
    // Without this the signal left over from the read would end the next wait at once, before
    // anything was written.
    finished.clear();
    rig.Prompts.ExpectMessage(noVtk370).ExpectMessage(noVtk370);
    w->btnPruefWrite->click();
    QVERIFY(WaitUntil([&] { return finished.size() > 0; }, JobWaitMs));
    // Although just the variant is open to the user, the whole block is compared, so the locked
    // fields are shown to be written back unchanged.
    QByteArray expected = before;
    expected[V - B] = char(9);
    expected[V - B + 1] = char(4);
    QCOMPARE(rig.EeBytes(B, P - B), expected);
    QCOMPARE(rig.Ee(P), BlockBytesChecksum(expected));
  }

  // An MRQ 798 without a customer byte: the ident number and the parameter-set word with its MSB.
  void identVariant() {
    TBenchWindow t;
    QVERIFY(t.Start(u"mrq798-fw13"_s));
    // This device has an ident number where the VTK 460 has the customer list, so the two controls
    // swap their visibility.
    QVERIFY(!t.W->CbBxKunde->isVisibleTo(t.W) && t.W->EdtIdNr->isVisibleTo(t.W));
    QCOMPARE(t.W->LblKunde_IDNr->text(), u"IdentNr 846"_s);
    QVERIFY(t.Read());
    QCOMPARE(t.W->EdtIdNr->text(), u"52"_s);
    QCOMPARE(t.W->edtParaNr->text(), u"846"_s);
    // The MSB box is ticked by the read itself, from the word the device holds.
    QVERIFY(t.W->ChkBxMSB->isChecked());
    QCOMPARE(t.W->LblKunde_IDNr->text(), u"IdentNr 846"_s);
    QCOMPARE(t.W->LblParaNr->text(), u"IdentNr_High "_s);
    // The parameter set as a plain number.
    t.W->ChkBxMSB->setChecked(false);
    QCOMPARE(t.W->LblParaNr->text(), u"Parametersatz Nr:"_s);
    t.W->edtParaNr->setText(u"4000"_s);
    t.W->EdtIdNr->setText(u"4660"_s);
    t.Tool.Prompts.ExpectMessage(NoVtk370).ExpectMessage(NoVtk370);
    QVERIFY(t.Run(t.W->btnPruefWrite));
    // Both words go low byte first: 4660 is 0x1234 and gives 34 12, 4000 is 0x0FA0 and gives A0
    // 0F. With the box off, the top bit stays clear.
    QCOMPARE(t.Tool.EeBytes(0x1EA, 4), QByteArray::fromHex("3412a00f"));
    QCOMPARE(t.W->EdtIdNr->text(), u"4660"_s);
    QCOMPARE(t.W->edtParaNr->text(), u"4000"_s);
    QVERIFY(!t.W->ChkBxMSB->isChecked());
    QCOMPARE(t.W->LblKunde_IDNr->text(), u"IdentNr 846"_s);
    // With the MSB a parameter set above 32767 is refused.
    t.W->edtParaNr->setText(u"40000"_s);
    // The box takes the top bit of the sixteen, which leaves 15 bits and 32767 as the largest
    // number; 40000 would need that bit itself.
    t.W->ChkBxMSB->setChecked(true);
    t.Tool.Prompts.ExpectMessage(NoVtk370).ExpectMessage(u"40000 Value out of limits!"_s);
    t.W->btnPruefWrite->click();
    QVERIFY2(t.Tool.Prompts.AllAnswered(), qPrintable(t.Tool.Prompts.Shown().join(u'\n')));
  }

  void failures_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QStringList>("messages");  // after "Keine VTK370 verbunden!" where the action says it
    const QStringList failed{u"Error during data transfer!"_s};
    // Another protocol is told in three messages, in this order; the general failure text comes
    // first, as for the other faults.
    const QStringList other{u"Error during data transfer!"_s, u"Different protocol"_s, u"Different device"_s};
    QTest::newRow("read silent") << "btnPruefRead" << QStringList{u"silence:20"_s} << failed;
    QTest::newRow("write silent") << "btnPruefWrite" << QStringList{u"silence:20"_s} << failed;
    QTest::newRow("clear silent") << "btnClearstatistic" << QStringList{u"silence:20"_s} << failed;
    QTest::newRow("read, other protocol") << "btnPruefRead" << QStringList{u"other"_s} << other;
    QTest::newRow("write, other protocol") << "btnPruefWrite" << QStringList{u"other"_s} << other;
    QTest::newRow("read, line gone") << "btnPruefRead" << QStringList{u"disconnect=2000"_s} << failed;
    QTest::newRow("write, line gone") << "btnPruefWrite" << QStringList{u"disconnect=2000"_s} << failed;
  }
  // A silent device, another protocol, a line gone: the failure text, the
  // block as it was with its checksum right, the buttons live.
  void failures() {
    QFETCH(QString, button);
    QFETCH(QStringList, faults);
    QFETCH(QStringList, messages);
    TBenchWindow t;
    QVERIFY(t.Start());
    QVERIFY(t.Read());
    t.W->EdtBaustand->setText(u"C2307"_s);
    // One byte more than P - B, so the stored checksum belongs to the copy and an unfinished write
    // would be seen there as well.
    const QByteArray before = t.Tool.EeBytes(B, P - B + 1);
    // Injected after the read has gone well: the write button is live by then, and a failure can
    // only come from the action under test.
    for (const QString& f : faults) QVERIFY(t.Tool.Rig.Sim->InjectFault(f));
    if (button != u"btnClearstatistic"_s) t.Tool.Prompts.ExpectMessage(NoVtk370);
    for (const QString& m : messages) t.Tool.Prompts.ExpectMessage(m);
    QSignalSpy finished(&t.W->Core(), &TTestBenchCore::Finished);
    t.W->findChild<QPushButton*>(button)->click();
    QVERIFY(WaitUntil([&] { return finished.size() > 0; }, JobWaitMs));
    QCOMPARE(finished.constFirst().constFirst().toBool(), false);
    // Messages can still follow after the job has reported its end, so the prompts are waited for
    // separately before they are checked.
    QVERIFY(WaitUntil([&] { return t.Tool.Prompts.AllAnswered(); }, JobWaitMs));
    QVERIFY2(t.Tool.Prompts.AllAnswered(), qPrintable(t.Tool.Prompts.Shown().join(u'\n')));
    QVERIFY(t.W->btnPruefRead->isEnabled() && t.W->btnClearstatistic->isEnabled());
    // Worked out from the bytes now in the device, so it holds for the clear as well, where the
    // copy from before is not compared.
    QCOMPARE(t.Tool.Ee(P), BlockBytesChecksum(t.Tool.EeBytes(B, P - B)));
    if (button != u"btnClearstatistic"_s) QCOMPARE(t.Tool.EeBytes(B, P - B + 1), before);
    // A write after a failed read or write waits for a read.
    if (button != u"btnClearstatistic"_s) QVERIFY(!t.W->btnPruefWrite->isEnabled());
  }

  void ccomRows_data() {
    // The complete column tells whether the rows are filled. A wrong checksum still fills them,
    // although the job then reports failure.
    QTest::addColumn<int>("crc");      // 4020 set to this; -1: as the profile has it
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("complete");
    QTest::newRow("read") << -1 << "" << "" << true;
    QTest::newRow("wrong checksum") << 0 << "" << "CRC-Error!" << true;
    QTest::newRow("silent") << -1 << "silence:20" << "Error during data transfer!" << false;
    QTest::newRow("other protocol") << -1 << "other" << "Error during data transfer!" << false;
    QTest::newRow("line gone") << -1 << "disconnect=2000" << "Error during data transfer!" << false;
  }
  // Over ChipCom: the rows two numbers a telegram, the PIN row a password field, the checksum checked.
  void ccomRows() {
    QFETCH(int, crc);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(bool, complete);
    TToolWindowRig rig;
    QVERIFY(rig.Start());
    // The simulator's number is changed before the window opens, so the read meets the wrong
    // checksum and no step in between sees the right one.
    if (crc >= 0) rig.Sim().SetInfoValue(4020, quint16(crc));
    auto* w = rig.Open<TfrmPruefstand>(FormName);
    QVERIFY(w);
    QVERIFY(w->GrpBxCCOM->isVisibleTo(w) && !w->GrpBxRadi2->isVisibleTo(w));
    QCOMPARE(w->Row(u"Password"_s)->echoMode(), QLineEdit::Password);
    if (!fault.isEmpty()) QVERIFY(rig.Sim().InjectFault(fault));
    if (!message.isEmpty()) rig.Prompts.ExpectMessage(message);
    QSignalSpy finished(&w->Core(), &TTestBenchCore::Finished);
    w->BtnRead->click();
    QVERIFY(WaitUntil([&] { return finished.size() > 0; }, JobWaitMs));
    QVERIFY2(rig.Prompts.AllAnswered(), qPrintable(rig.Prompts.Shown().join(u'\n')));
    // Two ways to fail: the read did not get through, or it did and the checksum is wrong. Just a
    // complete read without a message counts as success.
    QCOMPARE(finished.constFirst().constFirst().toBool(), complete && message.isEmpty());
    QVERIFY(w->BtnRead->isEnabled());
    if (!complete) {
      QCOMPARE(w->Row(u"Baustand"_s)->text(), u" "_s);
      return;
    }
    // The CRC row shows the number the device sent, 80 or the 0 put in by the test, and not the
    // one worked out from the other rows.
    const QHash<QString, QString> rows{{u"Password"_s, QString::number(rig.Sim().Pin())},
                                       {u"Identnummer"_s, u"87672"_s}, {u"Datum"_s, u"23.12"_s},
                                       {u"KW/Jahr"_s, u"07/26"_s},    {u"Uhrzeit"_s, u"14:05"_s},
                                       {u"Seriennummer"_s, u"100000"_s}, {u"Parametersatz"_s, u"42"_s},
                                       {u"Baustand"_s, u"C"_s},       {u"CRC"_s, QString::number(crc < 0 ? 0x50 : crc)}};
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) QCOMPARE(w->Row(it.key())->text(), it.value());
    // 3154 and 4005..4020, two a telegram.
    int reads = 0;
    // Counts the requests whose second byte has 5 in its upper half; the lower half is masked off,
    // and the size check keeps one-byte requests from being read past their end.
    for (const QByteArray& r : rig.Sim().Requests()) reads += r.size() > 1 && (quint8(r[1]) & 0xF0) == 0x50;
    // 3154 and the sixteen from 4005 to 4020 are seventeen numbers, so eight telegrams carry two
    // and the ninth carries one.
    QCOMPARE(reads, 9);
  }

  void ccomLayout_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("German") << int(LangGerman);
    QTest::newRow("English") << int(LangEnglish);
  }
  // The info-number group, which no offline window shows: every row and the
  // button readable in both languages.
  void ccomLayout() {
    QFETCH(int, language);
    TToolWindowRig rig;
    QVERIFY(rig.Start());
    TLangTexts::Instance().SetLanguage(language);
    const auto german = qScopeGuard([] { TLangTexts::Instance().SetLanguage(LangGerman); });
    auto* w = rig.Open<TfrmPruefstand>(FormName);
    QVERIFY(w);
    const QList<QMdiSubWindow*> frames = ToolFrames(*rig.Form, FormName);
    QCOMPARE(frames.size(), 1);
    rig.Form->resize(1024, 700);
    // The layout check needs real sizes, and those exist only once the form is shown and exposed;
    // the maximised frame then gets its layout in processEvents.
    rig.Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.Form));
    frames.constFirst()->showMaximized();
    QCoreApplication::processEvents();
    QVERIFY(w->GrpBxCCOM->isVisible() && w->Row(u"Identnummer"_s)->isVisible());
    // CheckPage returns one text per fault, so the failure lists all of them at once and not just
    // the first.
    const QStringList faults = layoutcheck::CheckPage(w, w, u"frmPruefstand ChipCom"_s);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    if (language == LangEnglish) QCOMPARE(w->GrpBxCCOM->title(), u"ChipCom/RAdi2"_s);
    QCOMPARE(w->BtnRead->text(), language == LangEnglish ? u"&Read"_s : u"&Auslesen"_s);
    // The captions are collected first, so that a missing one is reported together with those that
    // are there.
    QStringList captions;
    for (const QLabel* label : w->GrpBxCCOM->findChildren<QLabel*>()) captions << label->text();
    QVERIFY2(captions.contains(language == LangEnglish ? u"Ident number"_s : u"Identnummer"_s),
             qPrintable(captions.join(u", "_s)));
  }

  // The messages are listed in the order they appear. Just the read has the VTK 370 text before
  // the offline text, because it looks for that device first.
  void offline_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("language");
    const QString offline = u"Service kann wegen Offline-Mode nicht ausgeführt werden!"_s;
    QTest::newRow("read") << "btnPruefRead" << QStringList{NoVtk370, offline} << int(LangGerman);
    QTest::newRow("clear") << "btnClearstatistic" << QStringList{offline} << int(LangGerman);
    QTest::newRow("reset, the Kess bits too") << "Btnreset" << QStringList{offline} << int(LangGerman);
    // The offline text is the tools' shared one, in the user's language.
    QTest::newRow("clear, English") << "btnClearstatistic" << QStringList{u"Service cannot be run in offline mode!"_s}
                                    << int(LangEnglish);
  }
  // No protocol: the offline text, nothing else, the buttons as they were.
  void offline() {
    QFETCH(QString, button);
    QFETCH(QStringList, messages);
    QFETCH(int, language);
    TLangTexts::Instance().SetLanguage(language);
    const auto german = qScopeGuard([] { TLangTexts::Instance().SetLanguage(LangGerman); });
    DeviceWindowRig rig;
    // This rig has a registry of its own, so the registration made in initTestCase does not reach
    // it.
    RegisterToolWindows(rig.Registry);
    const auto profile = SimEepromProfile::Named(u"vtk460-fw13"_s, nullptr);
    QVERIFY(profile);
    const QString file = WriteEepromSymbolFile(rig.WorkDirectory(), *profile);
    QVERIFY(!file.isEmpty());
    // A current device with a description is set on purpose: without it the refusal would be about
    // the description and not about the missing protocol.
    CurrentBusDevice = TBusDevice::Create(u"VTK"_s, file);
    QMdiSubWindow* frame = rig.OpenToolWindow(FormName, u"Prüfstandsdaten"_s);
    // A frame that did not open gives a null window, which the next check reports instead of a
    // crash here.
    auto* w = frame ? qobject_cast<TfrmPruefstand*>(frame->widget()) : nullptr;
    QVERIFY(w);
    QVERIFY(!ActiveProtocol);
    for (const QString& m : messages) rig.Prompts.ExpectMessage(m);
    w->findChild<QPushButton*>(button)->click();
    QVERIFY2(rig.Prompts.AllAnswered(), qPrintable(rig.Prompts.Shown().join(u'\n')));
    // AllAnswered covers the messages expected; comparing the number shown makes sure that no
    // other came along.
    QCOMPARE(rig.Prompts.Shown().size(), messages.size());
    QVERIFY(w->btnPruefRead->isEnabled() && w->btnClearstatistic->isEnabled() && !w->btnPruefWrite->isEnabled());
  }

  // Closed while the block is written: nothing more goes out.
  void closedMidWrite() {
    TBenchWindow t;
    QVERIFY(t.Start());
    QVERIFY(t.Read());
    t.W->EdtBaustand->setText(u"C2307"_s);
    t.Tool.Rig.Sim->ClearRadi2Items();
    QVERIFY(t.Tool.Rig.Sim->InjectFault(u"late=30:20"_s));
    t.Tool.Prompts.ExpectMessage(NoVtk370);
    // A plain click, since Run would wait until the whole block is through and leave nothing to
    // interrupt.
    t.W->btnPruefWrite->click();
    // Three writes are well short of the block's seventeen, so the window is closed while most of
    // the block is still to come.
    QVERIFY(WaitUntil([&] { return t.Tool.Count(u'W') >= 3; }, JobWaitMs));
    t.Tool.Close(FormName);
    const int sent = int(t.Tool.Wire().size());
    QTest::qWait(500);
    // One telegram may already be on its way when the window closes; more than one means the job
    // went on without its window.
    QVERIFY(t.Tool.Wire().size() <= sent + 1);
    QVERIFY(ToolFrames(*t.Tool.Form, FormName).isEmpty());
  }
};

// The tests open real windows and type into them, so unlike a test without widgets this one needs
// the full application object.
QTEST_MAIN(TstPruefstand)
#include "tst_pruefstand.moc"
