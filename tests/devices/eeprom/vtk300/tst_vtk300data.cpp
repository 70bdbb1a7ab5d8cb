// The data of TfrmVTK300 as tables: every layout, binding and text row names
// an existing control, symbol and key; each simulated firmware binds the rows
// it should (golden lists); the fault and step texts are the device's; the
// window's pure rules: status byte, operating mode, oil caption.

#include <QTest>

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "devices/eeprom/core/eepromdata.h"
#include "devices/eeprom/vtk300/vtk300.h"
#include "shell/langtables.h"
#include "tests/devices/eeprom/datafilecheck.h"
#include "tests/devices/eeprom/eepromfixture.h"

using namespace Qt::StringLiterals;

namespace {

// The ":/" prefix makes this a Qt resource path, so the table comes from the data built into the
// test program. It is read afresh on each call and shared by no two tests.
TLangTable Table() {
  TLangTable table;
  ReadLangTable(u":/lang/eeprom/frmVTK300.txt"_s, table);
  return table;
}

// Looks up the row keyed form name, control, ".items" and splits its German text into the single
// entries. A missing row gives an empty list rather than a null dereference, so the caller's count
// check fails instead of the test crashing.
QStringList Items(const TLangTable& table, const QString& control) {
  const TLangRow* row = table.Find(Vtk300::FormName + u'.' + control + u".items"_s);
  return row ? ItemListToStrings(row->Texts[LangGerman]) : QStringList();
}

// The controls of a page the layout shows, or of those the ones it leaves enabled, for a caption and ident.
struct TShown {
  // Disabled is a subset of Shown, and both keep the order in which the form lists its controls.
  QStringList Shown, Disabled;
};
// Needs no window and no device: the layout file is loaded into a bare form and the rules are
// applied for the variant that caption and ident stand for. A load error is only logged here,
// because QVERIFY is meant for functions that return void.
TShown ShownOn(const QString& caption, const QString& ident, const QString& page) {
  TEepromForm form;
  QString error;
  if (!form.LoadLayout(EepromDataFile(u"frmVTK300.layout"_s), u"frmVTK300.layout"_s, &error))
    qWarning("%s", qPrintable(error));
  // Has to come before the loop, which reads the Visible and Enabled flags as they stand for this
  // variant.
  form.ApplyRules(Vtk300::VariantOfCaption(caption, ident));
  TShown out;
  for (const TFormControl& c : form.Controls()) {
    // A hidden control is skipped before Enabled is looked at, so one that is both hidden and
    // disabled appears in neither list.
    if (c.Page != page || !c.Visible) continue;
    out.Shown << c.Name;
    if (!c.Enabled) out.Disabled << c.Name;
  }
  return out;
}

// The prefix brings its own separator: "EGrpFs/" with {0, 1} gives EGrpFs/0 and EGrpFs/1,
// "ChkGrpFSOpt_" with {4} gives ChkGrpFSOpt_4. The order of the numbers is kept.
QStringList Numbered(const QString& prefix, const QList<int>& numbers) {
  QStringList out;
  for (int n : numbers) out << prefix + QString::number(n);
  return out;
}

}  // namespace

// Qt Test pairs the slots by name: a slot ending in _data fills a table, and the slot without the
// suffix runs once for each row of it. QFETCH and QTEST find a column by its name string, so a
// renamed column has to be changed in both slots.
class TestVtk300Data : public QObject {
  Q_OBJECT

 private slots:
  void tablesAgree() {
    const TLangTable table = Table();
    QCOMPARE(DataFileFaults(Vtk300::FormName, table, {u"V1"_s, u"V2"_s, u"OpStatus"_s}), QStringList());
    for (const char* key : {"strcGDWOil", "strcFCode2Oil", "strcFCode20Oil"})
      QVERIFY2(table.Find(Vtk300::FormName + u'.' + QLatin1String(key)), key);
  }

  // The texts the device's codes index.
  void faultAndStepTexts_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("no fault") << u"CbBxFCode"_s << 63 << 0 << QString();
    QTest::newRow("STB") << u"CbBxFCode"_s << 63 << 1 << u"01: Übertemperatur (STB)"_s;
    // Codes without a text of their own still hold a place in the list, here "07:" and below "13".
    // Dropping such an entry would shift the text of each later code by one.
    QTest::newRow("code only") << u"CbBxFCode"_s << 63 << 7 << u"07:"_s;
    QTest::newRow("number only") << u"CbBxFCode"_s << 63 << 13 << u"13"_s;
    QTest::newRow("CRC fixed") << u"CbBxFCode"_s << 63 << 31 << u"31: CRC-Fehler Festeingestellte Parameter"_s;
    // The code is itself the index, so 63 entries cover the codes 0 to 62.
    QTest::newRow("last") << u"CbBxFCode"_s << 63 << 62 << u"62: Flammenkurzschluß"_s;
    QTest::newRow("standby") << u"cbBxStatus"_s << 15 << 0 << u"00: Standby"_s;
    QTest::newRow("step 13") << u"cbBxStatus"_s << 15 << 13 << u"13"_s;
    QTest::newRow("fault step") << u"cbBxStatus"_s << 15 << 14 << u"Störung"_s;
    // Entry 5 is the one OperatingModeItem picks when the device is on with no mode or with two,
    // see operatingMode_data.
    QTest::newRow("mode unknown") << u"CbBxBetriebsart"_s << 6 << 5 << u"???"_s;
  }
  void faultAndStepTexts() {
    QFETCH(QString, control);
    QFETCH(int, count);
    QFETCH(int, index);
    const QStringList items = Items(Table(), control);
    // Also guards the next check: value() returns an empty string for an index past the end, which
    // would otherwise pass as the empty "no fault" text.
    QCOMPARE(items.size(), count);
    QTEST(items.value(index), "text");
  }

  // Each firmware binds the rows it has; nothing is left out.
  void profilesBindTheirRows_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("only");      // of the rows that depend on the firmware
    QTest::addColumn<QString>("preName");       // the row's range as bound
    const QStringList old{u"ChkGrpFSOpt_4"_s, u"ChkGrpFSOpt_10"_s, u"ChkGrpFSOpt_8"_s, u"RGrpStatus"_s};
    QTest::newRow("fw01") << u"vtk300-fw01"_s << u"VTK 300 -Fw01"_s << old << u"5..20 x0.1"_s;
    // Cannot share the list of firmware 1: EGrpStatistic/8 is bound from here on and RGrpStatus no
    // longer is, although shownRows still expects RGrpStatus on the page.
    QTest::newRow("fw02") << u"vtk300-fw02"_s << u"VTK 300 -Fw02"_s
                          << QStringList{u"ChkGrpFSOpt_4"_s, u"ChkGrpFSOpt_10"_s, u"ChkGrpFSOpt_8"_s,
                                         u"EGrpStatistic/8"_s}
                          << u"5..20 x0.1"_s;
    // Holds for gas and oil alike. ChkGrpFSOpt_1 to 3 and EGrpFs/10 are bound on a plain firmware
    // 4 too, where shownRows expects them hidden: the binding follows the firmware, the visibility
    // also the oil setting.
    const QStringList newer{u"ChkGrpFSOpt_1"_s, u"ChkGrpFSOpt_2"_s, u"ChkGrpFSOpt_3"_s, u"ChkGrpFSOpt_6"_s,
                            u"EGrpFs/10"_s, u"EGrpStatistic/8"_s};
    QTest::newRow("fw04") << u"vtk300-fw04"_s << u"VTK 300 -Fw04"_s << newer << u"5..250 x1"_s;
    QTest::newRow("fw04 oil") << u"vtk300-oil-fw04"_s << u"VTK 300 Oil -Fw4"_s << newer << u"5..60 x1"_s;
    QTest::newRow("fw10") << u"vtk300-fw10"_s << u"VTK 300 -Fw10"_s << newer << u"5..250 x1"_s;
  }
  void profilesBindTheirRows() {
    QFETCH(QString, profile);
    QFETCH(QString, caption);
    QFETCH(QStringList, only);
    const TProfileBinding b = BindProfile(profile, u"frmVTK300.bind"_s, [&caption](const QString& ident) {
      return Vtk300::VariantOfCaption(caption, ident);
    });
    // Checked first, so that a failed binding reports its own text and not a difference in the
    // lists below.
    QVERIFY2(b.Error.isEmpty(), qPrintable(b.Error));
    QVERIFY(b.Missing.isEmpty());
    QVERIFY(b.Resolved);
    QVERIFY2(b.LeftOut.isEmpty(), qPrintable(b.LeftOut.join(u'\n')));
    QStringList bound;
    QString preName;
    for (const TBoundRow& r : b.Bindings.Bound()) {
      bound << r.Row.Control;
      if (r.Row.Control == u"EGrpFs/0"_s)
        preName = u"%1..%2 x%3"_s.arg(r.Row.Min).arg(r.Row.Max).arg(r.Row.Factor);
    }
    // Only the controls named here are compared with the golden lists. A row that comes to depend
    // on the firmware has to be added here, or the test does not notice it.
    const QStringList varying{u"ChkGrpFSOpt_1"_s, u"ChkGrpFSOpt_2"_s, u"ChkGrpFSOpt_3"_s, u"ChkGrpFSOpt_4"_s,
                              u"ChkGrpFSOpt_6"_s, u"ChkGrpFSOpt_8"_s, u"ChkGrpFSOpt_10"_s, u"EGrpFs/10"_s,
                              u"RGrpStatus"_s, u"EGrpStatistic/8"_s};
    QStringList got;
    for (const QString& c : varying)
      if (bound.contains(c)) got << c;
    // Both sides are sorted because the golden lists are not in the order of varying. The order is
    // that of text, so ChkGrpFSOpt_10 comes before ChkGrpFSOpt_4.
    std::sort(got.begin(), got.end());
    std::sort(only.begin(), only.end());
    QCOMPARE(got, only);
    // Exactly one row may bind the pre-purge time. With two, preName would hold the range of the
    // last one only; with none it would be empty.
    QCOMPARE(bound.count(u"EGrpFs/0"_s), 1);
    QTEST(preName, "preName");
  }

  // The rows each firmware shows (golden lists): the option boxes by firmware
  // and oil, the extraneous-light row only on oil devices from firmware 3,
  // the oil faults in place of the wind vane's, statistics row 8 usable from
  // firmware 2.
  void shownRows_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QStringList>("failsafe");
    QTest::addColumn<QStringList>("failsafeDisabled");
    QTest::addColumn<QStringList>("statistics");
    QTest::addColumn<QStringList>("statisticsDisabled");
    QTest::addColumn<QStringList>("process");
    // Row 10 is left out because it belongs to the oil list alone. The lists are compared entry by
    // entry, so they must follow the order of the controls in the layout; that is why newerOil
    // inserts EGrpFs/10 between these rows and the adjustable ones.
    const QStringList fixedRows = Numbered(u"EGrpFs/"_s, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    const QStringList adjustable{u"RGrpStatus"_s, u"RGrpMode"_s, u"EGrpNFS2/0"_s, u"EGrpNFS2/1"_s};
    const QStringList older = Numbered(u"ChkGrpFSOpt_"_s, {0, 4, 5, 7, 8, 9, 10}) + fixedRows + adjustable;
    const QStringList newer = Numbered(u"ChkGrpFSOpt_"_s, {0, 5, 6, 7, 9}) + fixedRows + adjustable;
    const QStringList newerOil = Numbered(u"ChkGrpFSOpt_"_s, {0, 1, 2, 3, 5, 6, 7, 9}) + fixedRows +
                                 QStringList{u"EGrpFs/10"_s} + adjustable;
    QList<int> all;
    for (int r = 0; r < 20; ++r) all << r;
    const QStringList statistics = Numbered(u"EGrpStatistic/"_s, all);
    QStringList oilStatistics = statistics;
    // An oil burner shows 16 of the 20 statistics rows.
    for (int r : {2, 12, 13, 14}) oilStatistics.removeOne(u"EGrpStatistic/"_s + QString::number(r));
    const QStringList outlets = Numbered(u"ChkGrpOutlets_"_s, {0, 1, 2, 3, 4});
    const QStringList values{u"EGrpValues/0"_s, u"EGrpValues/1"_s, u"EGrpPotis/0"_s,   u"EGrpPotis/1"_s,
                             u"EGrpPotis/2"_s,  u"cbBxStatus"_s,   u"CbBxFCode"_s,     u"CbBxBetriebsart"_s};
    const QStringList process = Numbered(u"ChkGrpInlets_"_s, {0, 1, 2, 3, 4, 5, 6, 7}) + outlets + values;
    const QStringList oilProcess = Numbered(u"ChkGrpInlets_"_s, {0, 1, 2, 3, 5, 6, 7}) + outlets + values;
    const QStringList row8{u"EGrpStatistic/8"_s};
    // Row 8 is expected in both statistics lists: firmware 1 shows it but leaves it disabled.
    QTest::newRow("fw01") << u"VTK 300 -Fw01"_s << u"0001AA300A"_s << older << QStringList() << statistics << row8
                          << process;
    QTest::newRow("fw02") << u"VTK 300 -Fw02"_s << u"0002AA300A"_s << older << QStringList() << statistics
                          << QStringList() << process;
    QTest::newRow("fw04") << u"VTK 300 -Fw04"_s << u"0004AA300A"_s << newer << QStringList() << statistics
                          << QStringList() << process;
    // The ident is the same as in the row above, so the word Oil in the caption alone makes the
    // difference. EGrpFs/3 stays visible here but cannot be edited.
    QTest::newRow("fw04 oil") << u"VTK 300 Oil -Fw4"_s << u"0004AA300A"_s << newerOil
                              << QStringList{u"EGrpFs/3"_s} << oilStatistics << QStringList() << oilProcess;
    QTest::newRow("fw10") << u"VTK 300 -Fw10"_s << u"0010AA300A"_s << newer << QStringList() << statistics
                          << QStringList() << process;
  }
  void shownRows() {
    QFETCH(QString, caption);
    QFETCH(QString, ident);
    const TShown failsafe = ShownOn(caption, ident, u"TbShtFailSafe"_s);
    QTEST(failsafe.Shown, "failsafe");
    QTEST(failsafe.Disabled, "failsafeDisabled");
    const TShown statistics = ShownOn(caption, ident, u"TbShtStatistik"_s);
    QTEST(statistics.Shown, "statistics");
    QTEST(statistics.Disabled, "statisticsDisabled");
    // Only the visible controls are compared on this page; which of them are disabled is not
    // checked.
    QTEST(ShownOn(caption, ident, u"TbShtBurner"_s).Shown, "process");
  }

  // The status byte both ways: the highest mode bit wins; 128 when on plus the mode; none is Auto's.
  void statusByte_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("encoded");
    QTest::newRow("on, Auto") << 0x81 << true << 0 << 0x81;
    QTest::newRow("off, heating") << 0x02 << false << 1 << 0x02;
    QTest::newRow("on, ventilation") << 0x84 << true << 2 << 0x84;
    // 0x8B is 128 + 8 + 2 + 1. Bit 3 is the highest mode bit, so the mode is 3, and encoding gives
    // 128 + 8 = 0x88: the lower bits do not survive the round trip.
    QTest::newRow("highest bit wins") << 0x8B << true << 3 << 0x88;
    QTest::newRow("no mode: Auto") << 0x80 << true << -1 << 0x81;
    // Decodes to off with mode -1, and -1 is encoded as Auto's bit, so a zero byte comes back as
    // 0x01.
    QTest::newRow("nothing") << 0x00 << false << -1 << 0x01;
  }
  void statusByte() {
    QFETCH(int, byte);
    QFETCH(bool, on);
    QFETCH(int, mode);
    const Vtk300::TStatus s = Vtk300::DecodeStatus(quint8(byte));
    QCOMPARE(s.On, on);
    QCOMPARE(s.Mode, mode);
    // The cast matches the column's type, since QTEST compares values of the same type only.
    QTEST(int(Vtk300::EncodeStatus(s)), "encoded");
  }

  void operatingMode_data() {
    QTest::addColumn<int>("opStatus");
    QTest::addColumn<int>("item");
    // 0x7F has the seven lower bits set but not 128, and without 128 the mode bits do not count.
    QTest::newRow("off") << 0x7F << 0;
    QTest::newRow("Auto") << 129 << 1;
    QTest::newRow("Heizen") << 130 << 2;
    QTest::newRow("Ventilieren") << 132 << 3;
    QTest::newRow("Auto/Ventilieren") << 136 << 4;
    QTest::newRow("on, no mode") << 128 << 5;
    // 131 is 128 + 2 + 1. Unlike DecodeStatus, where the highest bit wins, two mode bits here give
    // the unknown entry.
    QTest::newRow("two modes") << 131 << 5;
  }
  void operatingMode() {
    QFETCH(int, opStatus);
    QTEST(Vtk300::OperatingModeItem(opStatus), "item");
  }

  void oilCaption_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("firmware");
    QTest::addColumn<int>("bit");  // -1: the read failed
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("typeName");
    // A caption that has to change is built anew with the plain firmware number, so "-Fw04" turns
    // into "-Fw4". One that already agrees with the oil bit keeps its spelling, as the next row
    // shows.
    QTest::newRow("oil found") << u"VTK 300 -Fw04"_s << 4 << 1 << u"VTK 300 Oil -Fw4"_s << u"VTK 300 Oil"_s;
    QTest::newRow("oil kept") << u"VTK 300 Oil -Fw04"_s << 4 << 1 << u"VTK 300 Oil -Fw04"_s << u"VTK 300 Oil"_s;
    QTest::newRow("oil gone") << u"VTK 300 Oil -Fw10"_s << 10 << 0 << u"VTK 300 -Fw10"_s << u"VTK 300"_s;
    QTest::newRow("plain") << u"VTK 300 -Fw04"_s << 4 << 0 << u"VTK 300 -Fw04"_s << u"VTK 300"_s;
    QTest::newRow("read failed") << u"VTK 300 Oil -Fw04"_s << 4 << -1 << u"VTK 300 Oil -Fw04"_s << u"VTK 300 Oil"_s;
  }
  void oilCaption() {
    QFETCH(QString, caption);
    QFETCH(int, firmware);
    QFETCH(int, bit);
    // Turns the column's -1 into an empty optional, the failed read, for which the caption stays
    // as it was; 0 and 1 become false and true.
    const QString result = Vtk300::CaptionOfOilBit(caption, firmware, bit < 0 ? std::nullopt : std::optional<bool>(bit == 1));
    QTEST(result, "result");
    QTEST(Vtk300::EntryTypeName(result), "typeName");
  }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it,
// or its meta-object would be missing at link time.
QTEST_MAIN(TestVtk300Data)
#include "tst_vtk300data.moc"
