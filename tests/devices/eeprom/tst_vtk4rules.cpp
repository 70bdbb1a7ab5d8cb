// The VTK 4xx parameter rules and status display, and the variant of the
// newer-firmware window's caption, as tables against the values the devices'
// documentation gives (an independent oracle: no table of the code is read
// back here).

#include <QLocale>
#include <QTest>

#include "devices/eeprom/core/eepromform.h"
#include "devices/eeprom/vtk4/rules.h"
#include "devices/eeprom/vtk4/status.h"
#include "devices/eeprom/vtkfw12/vtkfw12.h"

using namespace Qt::StringLiterals;

namespace {

// The burner and main-burner controls the rules touch, as a small form.
TEepromForm RuleForm() {
  TEepromForm form;
  // The device list CbBxTrafo has nine items and the shown list CbBxTrafoAnzeige has five, so
  // several device values have to share one shown entry. The transformer table further down covers
  // that mapping.
  const QByteArray layout =
      "page TbShtZB k\npage TbShtHB k\n"
      "control RGrpP12ZB radio TbShtZB items=2\ncontrol RGrpP13HB radio TbShtHB items=2\n"
      "control RGrpP16HB radio TbShtZB items=2\ncontrol RGrpP22ZB radio TbShtZB items=3\n"
      "control RGrpP24HB radio TbShtHB items=3\ncontrol RGrpP14ZB radio TbShtZB items=2\n"
      "control EGrpParasZB/0 edit TbShtZB\ncontrol EGrpParasZB/2 edit TbShtZB\ncontrol EGrpParasZB/3 edit TbShtZB\n"
      "control EGrpP25HB/1 edit TbShtHB\ncontrol ChkBxOptTh2 check TbShtHB\n"
      "control CbBxTrafo combo TbShtZB items=9\ncontrol CbBxTrafoAnzeige combo TbShtZB items=5 takes=CbBxTrafo\n";
  QString error;
  // A load error is printed and not asserted, because the QtTest check macros return without a
  // value and cannot stand in a function that returns a form.
  if (!form.LoadLayout(layout, u"rules.layout"_s, &error)) qWarning("%s", qPrintable(error));
  form.ApplyRules(TVariant{});
  // With this handler in place a plain SetIndex in a test is enough to run the rules. The handler
  // drops the change source, so the rules cannot tell a Read selection from a User one.
  form.SelectionChanged = [&form](const QString& control, TChangeSource) { Vtk4::SelectionChanged(form, control); };
  return form;
}

// The rules write the ignition time with the decimal separator of the default locale. Expected
// values are therefore typed with a dot and converted here: under a German locale "1.8" becomes
// "1,8".
QString Dec(const char* text) { return QString::fromLatin1(text).replace(u'.', QLocale().decimalPoint()); }

}  // namespace

// QtTest runs the private slots as tests and repeats a slot for each row of the slot with the same
// name plus _data. Tests that need a form build a fresh one, so no row sees selections left behind
// by another.
class TestVtk4Rules : public QObject {
  Q_OBJECT

 private slots:
  // Transformer and safety time set the ignition and cycle times.
  void safetyTimeRule_data() {
    // The ignition time is 0.6 times the safety time that P22 selects: item 0 is 3 s and gives
    // 1.8, item 1 is 5 s and gives 3.0, item 2 is 10 s and gives 6.0. The transformer does not
    // influence it, but it does decide the cycle time.
    QTest::addColumn<int>("display");
    QTest::addColumn<int>("p22");
    QTest::addColumn<QString>("ignition");
    QTest::addColumn<QString>("cycle");
    // This transformer's cycle time also depends on P22: 60 at 10 s, but 20 at 3 s in the next
    // row. Extern stays at 9 for both safety times.
    QTest::newRow("ZRM 7-25/20, 10 s") << 2 << 2 << Dec("6.0") << u"60"_s;
    QTest::newRow("ZRM 7-25/20, 3 s") << 2 << 0 << Dec("1.8") << u"20"_s;
    QTest::newRow("Extern, 3 s") << 0 << 0 << Dec("1.8") << u"9"_s;
    QTest::newRow("Extern, 10 s") << 0 << 2 << Dec("6.0") << u"9"_s;
    QTest::newRow("ZRM 7,5-20/33, 5 s") << 4 << 1 << Dec("3.0") << u"20"_s;
    QTest::newRow("ZRM 5-15/100, 10 s") << 1 << 2 << Dec("6.0") << u"20"_s;
  }
  void safetyTimeRule() {
    QFETCH(int, display);
    QFETCH(int, p22);
    QFETCH(QString, ignition);
    QFETCH(QString, cycle);
    TEepromForm form = RuleForm();
    // The cycle time comes from the pair of selections, so both must be in place before the texts
    // are compared.
    form.SetIndex(u"CbBxTrafoAnzeige"_s, display, TChangeSource::User);
    form.SetIndex(u"RGrpP22ZB"_s, p22, TChangeSource::User);
    QCOMPARE(form.Control(u"EGrpParasZB/0"_s)->Text, ignition);
    QCOMPARE(form.Control(u"EGrpParasZB/3"_s)->Text, cycle);
  }

  // A transformer without a cycle time leaves the row; no P22 choice leaves the ignition time.
  void rowsStayWithoutValue() {
    TEepromForm form = RuleForm();
    // 2.5 and 44 are values that no row of the table above produces. Finding them again shows that
    // the rule left the texts alone and did not happen to write the same value.
    form.SetText(u"EGrpParasZB/0"_s, u"2.5"_s);
    form.SetText(u"EGrpParasZB/3"_s, u"44"_s);
    form.SetIndex(u"CbBxTrafo"_s, 5, TChangeSource::Read);  // no cycle for 4..7
    QCOMPARE(form.Control(u"EGrpParasZB/0"_s)->Text, u"2.5"_s);
    QCOMPARE(form.Control(u"EGrpParasZB/3"_s)->Text, u"44"_s);
  }

  // Device values 0 to 3 map one to one, while 4 to 8 all appear as display item 4, which is
  // written back as 8. A device value of 6 is thus shown as 4 and becomes 8 on the next write.
  void transformer_data() {
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("display");
    QTest::addColumn<int>("writtenBack");
    for (int v = 0; v <= 3; ++v) QTest::addRow("device %d", v) << v << v << v;
    for (int v = 4; v <= 8; ++v) QTest::addRow("device %d", v) << v << 4 << 8;
    QTest::newRow("none") << -1 << -1 << -1;
    // The device list ends at item 8, so 9 is the first value outside it and is treated like no
    // selection, -1 in both directions.
    QTest::newRow("beyond") << 9 << -1 << -1;
  }
  void transformer() {
    QFETCH(int, device);
    QFETCH(int, display);
    QFETCH(int, writtenBack);
    QCOMPARE(Vtk4::TransformerDisplayOf(device), display);
    // The way back starts from the display item, not from the device value, which is why
    // writtenBack differs from device for 4 to 7.
    QCOMPARE(Vtk4::TransformerDeviceOf(display), writtenBack);
    // the same through the form: a read shows it, a write takes it back
    TEepromForm form = RuleForm();
    form.SetIndex(u"CbBxTrafo"_s, device, TChangeSource::Read);
    Vtk4::ShowTransformerOfDevice(form);
    QCOMPARE(form.Control(u"CbBxTrafoAnzeige"_s)->Index, display);
    // The empty variant carries no KTV flag, so the P14 rule for old KTV devices plays no part
    // here and the transformer can be checked alone.
    Vtk4::BeforeBurnerWrite(form, TVariant{});
    QCOMPARE(form.Control(u"CbBxTrafo"_s)->Index, writtenBack);
  }

  // P20 not above the safety time becomes 0 before a write; P14 on old KTV devices.
  void beforeBurnerWrite_data() {
    QTest::addColumn<QString>("p20");
    QTest::addColumn<int>("p22");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QString>("p20After");
    QTest::addColumn<int>("p14After");
    // The comparison is strict: with P22 item 1, which is 5 s, a P20 of 5 is reset to 0, while the
    // 6 of the next row is kept.
    QTest::newRow("5 with 5 s") << u"5"_s << 1 << u"VTK 460 -Fw13"_s << u"0013"_s << u"0"_s << 1;
    QTest::newRow("6 with 5 s") << u"6"_s << 1 << u"VTK 460 -Fw13"_s << u"0013"_s << u"6"_s << 1;
    // Without a P22 choice a P20 of 3 is still reset, so an unselected safety time does not switch
    // the rule off.
    QTest::newRow("3 with no choice") << u"3"_s << -1 << u"VTK 460 -Fw13"_s << u"0013"_s << u"0"_s << 1;
    QTest::newRow("10 with 10 s") << u"10"_s << 2 << u"VTK 460 -Fw13"_s << u"0013"_s << u"0"_s << 1;
    // P20 is 8 against 5 s in both KTV rows and stays, so the rows differ in P14 alone: firmware
    // 13 forces item 0, firmware 14 keeps item 1.
    QTest::newRow("KTV below fw 14") << u"8"_s << 1 << u"VTK 460 KTV -Fw13"_s << u"0013"_s << u"8"_s << 0;
    QTest::newRow("KTV fw 14") << u"8"_s << 1 << u"VTK 460 KTV -Fw14"_s << u"0014"_s << u"8"_s << 1;
  }
  void beforeBurnerWrite() {
    QFETCH(QString, p20);
    QFETCH(int, p22);
    QFETCH(QString, caption);
    QFETCH(QString, ident);
    QFETCH(QString, p20After);
    QFETCH(int, p14After);
    TEepromForm form = RuleForm();
    form.SetIndex(u"RGrpP22ZB"_s, p22, TChangeSource::User);
    // P14 starts at item 1 so that a forced change to item 0 can be seen.
    form.SetIndex(u"RGrpP14ZB"_s, 1, TChangeSource::User);
    form.SetText(u"EGrpParasZB/2"_s, p20);
    // The P14 rule needs the KTV flag as well as the firmware number, so the variant is built from
    // the row's caption and ident.
    Vtk4::BeforeBurnerWrite(form, Vtkfw12::VariantOfCaption(caption, ident));
    QCOMPARE(form.Control(u"EGrpParasZB/2"_s)->Text, p20After);
    QCOMPARE(form.Control(u"RGrpP14ZB"_s)->Index, p14After);
  }

  // P16 "(0)" copies P12 into P13 and locks it; P12 then drives P13; "(1)" frees it.
  void pilotCoupling() {
    TEepromForm form = RuleForm();
    // P12 and P13 start with different items. If they were equal, the copy made when P16 goes to
    // item 0 could not be told from no action.
    form.SetIndex(u"RGrpP12ZB"_s, 1, TChangeSource::User);
    form.SetIndex(u"RGrpP13HB"_s, 0, TChangeSource::User);
    form.SetIndex(u"RGrpP16HB"_s, 0, TChangeSource::User);
    QVERIFY(!form.Control(u"RGrpP13HB"_s)->Enabled);
    QCOMPARE(form.Control(u"RGrpP13HB"_s)->Index, 1);
    // This change reaches P13 although P13 is disabled: the lock concerns the user's input, not
    // the rule's own writes.
    form.SetIndex(u"RGrpP12ZB"_s, 0, TChangeSource::User);
    QCOMPARE(form.Control(u"RGrpP13HB"_s)->Index, 0);
    form.SetIndex(u"RGrpP16HB"_s, 1, TChangeSource::User);
    QVERIFY(form.Control(u"RGrpP13HB"_s)->Enabled);
    form.SetIndex(u"RGrpP12ZB"_s, 1, TChangeSource::User);
    QCOMPARE(form.Control(u"RGrpP13HB"_s)->Index, 0);  // free: stays
  }

  // One call makes three changes: it ticks ChkBxOptTh2, sets the P25 edit to 0 and enables P13
  // again. The test sets P24 and P25 together, so it does not separate which input leads to which
  // change.
  void beforeMainBurnerWrite() {
    TEepromForm form = RuleForm();
    form.SetIndex(u"RGrpP24HB"_s, 2, TChangeSource::User);
    form.SetText(u"EGrpP25HB/1"_s, u"10"_s);
    // The lock is set directly and not through P16, so the enabling checked below can come only
    // from the call before the write.
    form.Control(u"RGrpP13HB"_s)->Enabled = false;
    Vtk4::BeforeMainBurnerWrite(form);
    QVERIFY(form.Control(u"ChkBxOptTh2"_s)->Checked);
    QCOMPARE(form.Control(u"EGrpP25HB/1"_s)->Text, u"0"_s);
    QVERIFY(form.Control(u"RGrpP13HB"_s)->Enabled);
  }

  // The status display: step and fault code to program item and LED text.
  void status_data() {
    // A step selects the program item: 0 to 8 stand for themselves, 64 to 72 become items 9 to 17
    // and 73 becomes 18. Fault codes can override this with item 19, 20 or 21. The LED text is the
    // short code at the start of the chosen entry.
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("led");
    QTest::newRow("S 4, F 0") << 4 << 0 << 4 << u"04"_s;
    QTest::newRow("S 73") << 73 << 0 << 18 << u"P0"_s;
    QTest::newRow("S 130, F 3") << 130 << 3 << 19 << u"03"_s;
    // Step 4 alone would give item 4, but fault 52 takes precedence, and the LED then shows the
    // fault's code instead of the step's.
    QTest::newRow("F 52") << 4 << 52 << 21 << u"52"_s;
    QTest::newRow("F 21 Pb") << 0 << 21 << 21 << u"Pb"_s;
    // Entry 20 of the fault list built below reads "20", so the expected "--" has to come from the
    // program item.
    QTest::newRow("F 20") << 130 << 20 << 20 << u"--"_s;
    QTest::newRow("S 64") << 64 << 0 << 9 << u"A0"_s;
    QTest::newRow("S 72") << 72 << 0 << 17 << u"A8"_s;
    QTest::newRow("S 100 no item") << 100 << 0 << -1 << QString();
    QTest::newRow("S 9 no item") << 9 << 0 << -1 << QString();
    // The fault list has entries 0 to 74. Fault 90 lies beyond it and leaves the LED text empty,
    // while the program item is still the alarm.
    QTest::newRow("alarm, fault beyond the list") << 200 << 90 << 19 << QString();
  }
  void status() {
    QFETCH(int, step);
    QFETCH(int, fault);
    QFETCH(int, item);
    QFETCH(QString, led);
    QStringList program;
    // The order of this list fixes the item numbers in the table: nine plain steps as 0 to 8, nine
    // A steps as 9 to 17, then purge 18, alarm 19, switched off 20 and warning 21.
    for (int i = 0; i <= 8; ++i) program << u"%1: step"_s.arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 0; i <= 8; ++i) program << u"A%1: step"_s.arg(i);
    program << u"P0: Purge"_s << u"Störung"_s << u"-- Gerät ausgeschaltet"_s << u"Warnung"_s;
    QStringList faults;
    for (int i = 0; i < 75; ++i) faults << u"%1"_s.arg(i, 2, 10, QLatin1Char('0'));
    // This replaces the plain "21" to show that the LED text is read from the entry and not
    // formatted from the fault number.
    faults[21] = u"Pb: Profibus not ready"_s;
    const Vtk4::TStatusDisplay d = Vtk4::DecodeStatus(step, fault, program, faults);
    QCOMPARE(d.ProgramItem, item);
    QCOMPARE(d.Led, led);
  }

  // Entry 51 changes from firmware 16 on for models other than the 440, and entry 50 changes for
  // the 440, which still has the old text at 13. Neither model gets the other's new text.
  void faultTextsByFirmware_data() {
    QTest::addColumn<int>("firmware");
    QTest::addColumn<bool>("is440");
    QTest::addColumn<QString>("item50");
    QTest::addColumn<QString>("item51");
    QTest::newRow("460 fw 15") << 15 << false << u"50 old"_s << u"51 old"_s;
    QTest::newRow("460 fw 16") << 16 << false << u"50 old"_s << u"51 new"_s;
    QTest::newRow("440 fw 16") << 16 << true << u"50 new"_s << u"51 old"_s;
    QTest::newRow("440 fw 13") << 13 << true << u"50 old"_s << u"51 old"_s;
  }
  void faultTextsByFirmware() {
    QFETCH(int, firmware);
    QFETCH(bool, is440);
    QFETCH(QString, item50);
    QFETCH(QString, item51);
    QStringList items(75);
    items[50] = u"50 old"_s;
    items[51] = u"51 old"_s;
    // The replacement for entry 51 is passed before the one for entry 50. Swapping the two strings
    // would still compile.
    const QStringList out = Vtk4::FaultItemsForFirmware(items, firmware, is440, u"51 new"_s, u"50 new"_s);
    QCOMPARE(out.value(50), item50);
    QCOMPARE(out.value(51), item51);
  }

  // The window's variant flags from the caption the scan built.
  void captionFlags_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<int>("firmware");
    QTest::newRow("VTK 460LT Pb -Fw14") << u"VTK 460LT Pb -Fw14"_s << u"0014AA465A"_s
                                        << QStringList{u"460"_s, u"L"_s, u"460L"_s, u"T"_s, u"Pb"_s} << 14;
    // The letter T inside KTV must not set the flag T, which stands for a model suffix as in
    // 460LT.
    QTest::newRow("VTK 480 KTV -Fw16") << u"VTK 480 KTV -Fw16"_s << u"0016AA4802"_s
                                       << QStringList{u"480"_s, u"KTV"_s} << 16;
    QTest::newRow("MRQ 798 -Fw13") << u"MRQ 798 -Fw13"_s << u"0013AA798A"_s << QStringList{u"798"_s, u"MRQ"_s} << 13;
    QTest::newRow("VTK 440 -Fw13") << u"VTK 440 -Fw13"_s << u"0013AA440A"_s << QStringList{u"440"_s} << 13;
    // One suffix Z0001 yields three flags: Z, Z0001 and Zcompound.
    QTest::newRow("VTK 460L Pb Z0001 -Fw13")
        << u"VTK 460L Pb Z0001 -Fw13"_s << u"0013"_s
        << QStringList{u"460"_s, u"L"_s, u"460L"_s, u"Pb"_s, u"Z"_s, u"Z0001"_s, u"Zcompound"_s} << 13;
  }
  void captionFlags() {
    QFETCH(QString, caption);
    QFETCH(QString, ident);
    QFETCH(QStringList, flags);
    QFETCH(int, firmware);
    const TVariant v = Vtkfw12::VariantOfCaption(caption, ident);
    // The flags come out in no fixed order, so both lists are sorted. Comparing the whole lists
    // also reports a flag that should not be there.
    QStringList got = v.Flags.values();
    got.sort();
    flags.sort();
    QCOMPARE(got, flags);
    QCOMPARE(v.Firmware, firmware);
  }

  // Items a variant does not offer.
  void hiddenItems_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QList<int>>("hidden");
    // Three of the items disappear for a T model, which leaves item 0 as the one choice for P10
    // and likewise for P11.
    QTest::newRow("480 T, P10") << u"VTK 480T -Fw13"_s << u"RGrpP10ZB"_s << QList<int>{1, 2, 3};
    QTest::newRow("480 T, P11") << u"VTK 480T -Fw13"_s << u"RGrpP11HB"_s << QList<int>{1, 2, 3};
    QTest::newRow("480, P10") << u"VTK 480 -Fw13"_s << u"RGrpP10ZB"_s << QList<int>{};
    QTest::newRow("460, P33") << u"VTK 460 -Fw13"_s << u"RGrpP33ZB"_s << QList<int>{1, 4};
    QTest::newRow("MRQ 798, P33") << u"MRQ 798 -Fw13"_s << u"RGrpP33ZB"_s << QList<int>{};
    QTest::newRow("460L, P30") << u"VTK 460L -Fw13"_s << u"RGrpP30"_s << QList<int>{3};
    QTest::newRow("480, P30") << u"VTK 480 -Fw13"_s << u"RGrpP30"_s << QList<int>{};
  }
  void hiddenItems() {
    QFETCH(QString, caption);
    QFETCH(QString, control);
    QFETCH(QList<int>, hidden);
    // The list is compared unsorted, so HiddenItems has to return the item numbers in ascending
    // order.
    QCOMPARE(Vtkfw12::HiddenItems(Vtkfw12::VariantOfCaption(caption, u"0013"_s), control), hidden);
  }

  // The report button by the pages read.
  void saveAllEnabled_data() {
    // Offline the button is enabled whatever was read. Online, a main burner or air valve page
    // counts only if it is shown: pages 1 and 8 suffice with both hidden, but not once the air
    // valve page is shown.
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("read");  // bits: burner 1, main burner 2, air valve 4, statistics 8
    QTest::addColumn<bool>("mainBurnerShown");
    QTest::addColumn<bool>("airValveShown");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("offline") << false << 0 << true << true << true;
    QTest::newRow("460L, statistics unread") << true << (1 | 2 | 4) << false << true << false;
    QTest::newRow("460L, burner and statistics") << true << (1 | 2 | 4 | 8) << false << true << true;
    QTest::newRow("460, air valve hidden") << true << (1 | 8) << false << false << true;
    QTest::newRow("460L, air valve unread") << true << (1 | 8) << false << true << false;
    QTest::newRow("480, main burner unread") << true << (1 | 4 | 8) << true << true << false;
    QTest::newRow("480, all read") << true << 15 << true << true << true;
  }
  void saveAllEnabled() {
    QFETCH(bool, online);
    QFETCH(int, read);
    QFETCH(bool, mainBurnerShown);
    QFETCH(bool, airValveShown);
    QFETCH(bool, enabled);
    // The explicit bool conversions turn masks such as 4 into true; without them the braces would
    // reject the narrowing from int.
    const Vtkfw12::TPagesRead r{bool(read & 1), bool(read & 2), bool(read & 4), bool(read & 8)};
    QCOMPARE(Vtkfw12::SaveAllEnabled(online, r, mainBurnerShown, airValveShown), enabled);
  }

  // Opt460L: the eighth caption character follows the device's bit.
  void opt460LCaption_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("byte");  // -1: the read failed
    QTest::addColumn<QString>("result");
    QTest::newRow("set, named without") << u"VTK 460 -Fw13"_s << 0x10 << u"VTK 460L -Fw13"_s;
    QTest::newRow("clear, named with") << u"VTK 460L -Fw13"_s << 0x00 << u"VTK 460 -Fw13"_s;
    QTest::newRow("set, named with") << u"VTK 460L -Fw13"_s << 0xFF << u"VTK 460L -Fw13"_s;
    // The L goes in at the eighth place, in front of the T, and the rest of the caption moves
    // along by one.
    QTest::newRow("T Pb set") << u"VTK 460T Pb -Fw14"_s << 0x10 << u"VTK 460LT Pb -Fw14"_s;
    QTest::newRow("failed read") << u"VTK 460L -Fw13"_s << -1 << u"VTK 460L -Fw13"_s;
  }
  void opt460LCaption() {
    QFETCH(QString, caption);
    QFETCH(int, byte);
    QFETCH(QString, result);
    // The table has no column for a missing byte, so -1 is turned into an empty optional here. The
    // other branch names the optional type because std::nullopt and quint8 have no common type.
    const std::optional<quint8> b = byte < 0 ? std::nullopt : std::optional<quint8>(quint8(byte));
    // The last argument is the bit number: bit 4 has the value 0x10, the byte used in the rows
    // where the option is set.
    QCOMPARE(Vtkfw12::CaptionWithOpt460L(caption, b, 4), result);
  }
};

// The class with Q_OBJECT lives in this source file, so the generated moc code has to be included
// below it.
QTEST_MAIN(TestVtk4Rules)
#include "tst_vtk4rules.moc"
