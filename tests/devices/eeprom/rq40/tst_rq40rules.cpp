// The RQ 40 family's commissioning, statistics and preset rules without a
// window: the curve's linearisation and points, device dates, counters and
// sum lines, the calibration states, the preset list of a Paras.Ini and the
// mode pictures, and the header check of the older RQ files. Expected values
// are written out as the device and its users see them.

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "devices/eeprom/core/eepromheaders.h"
#include "devices/eeprom/rq/rqcommission.h"
#include "devices/eeprom/rq/rqpresets.h"

using namespace Qt::StringLiterals;

namespace {

Rq::TCurveRows CurveOf(const QStringList& texts) {
  Rq::TCurveRows rows;
  for (const QString& t : texts) {
    bool ok = false;
    const double v = t.toDouble(&ok);
    // The value is wrapped in std::optional by hand because a double and std::nullopt have no
    // common type for the conditional operator.
    rows << (ok ? std::optional<double>(v) : std::nullopt);
  }
  return rows;
}

// Opened without QIODevice::Text, so the \r\n in the test data reaches the disk unchanged on every
// platform. The QFile destructor flushes and closes, so the file is complete once this returns.
void WriteFile(const QString& name, const QByteArray& bytes) {
  QFile f(name);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

// Qt Test runs each private slot and calls it once per row of the slot with the same name plus
// _data. There are no members and no init slot, so no test depends on another having run.
class TestRq40Rules : public QObject {
  Q_OBJECT

 private slots:
  // The focus column is only compared for refused rows and the result column only for accepted
  // ones; the other value in a row is a filler. The accepted rows follow the line through two
  // filled rows, evaluated at all five.
  void linearizeCurve_data() {
    QTest::addColumn<QStringList>("rows");  // "" for an empty row
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("focus");
    QTest::addColumn<QStringList>("result");
    // The step is (90 - 10) / 4 = 20 per row, hence 30, 50 and 70 in between, formatted with two
    // decimals.
    QTest::newRow("10/90 at rows 0/4") << QStringList{"10", "", "", "", "90"} << true << 0
                                       << QStringList{"10.00", "30.00", "50.00", "70.00", "90.00"};
    // The step of 20 is also carried outwards: back to 0 at row 0 and on to 80 at row 4. Exactly 0
    // is still accepted.
    QTest::newRow("20/40 at rows 1/2") << QStringList{"", "20", "40", "", ""} << true << 0
                                       << QStringList{"0.00", "20.00", "40.00", "60.00", "80.00"};
    // Rows 1 and 4 define the line, (50 - 20) / 3 = 10 per row. Row 2 is computed like the others,
    // so its typed 40 becomes 30.00.
    QTest::newRow("row 4 wins over row 2") << QStringList{"", "20", "40", "", "50"} << true << 0
                                           << QStringList{"10.00", "20.00", "30.00", "40.00", "50.00"};
    // The line through 10 and 40 gives -20 at row 0: refused, not clamped.
    QTest::newRow("10/40 at rows 1/2") << QStringList{"", "10", "40", "", ""} << false << 0 << QStringList{};
    // 60 and 90 give 30 per row and so 120 at row 4. The focus names the row that leaves the
    // range, here 4, while the line falling below 0 above names row 0.
    QTest::newRow("leaves at the top") << QStringList{"", "", "60", "90", ""} << false << 4 << QStringList{};
    // One point defines no line. The focus then goes to row 0, whichever row was filled, as the
    // next case shows with row 4.
    QTest::newRow("one row") << QStringList{"", "", "50", "", ""} << false << 0 << QStringList{};
    QTest::newRow("only row 4") << QStringList{"", "", "", "", "50"} << false << 0 << QStringList{};
    QTest::newRow("empty") << QStringList{"", "", "", "", ""} << false << 0 << QStringList{};
    // Two points are present, but the first is out of range itself, so the focus goes to its own
    // row 1 and not to an end of the line.
    QTest::newRow("first above 100") << QStringList{"", "120", "", "", "50"} << false << 1 << QStringList{};
    QTest::newRow("second above 100") << QStringList{"10", "", "", "", "150"} << false << 4 << QStringList{};
    // The "x" does not count as a point and does not block the others: rows 0 and 4 give 25 per
    // row, and row 1 is overwritten with 25.00.
    QTest::newRow("letters count as empty") << QStringList{"0", "x", "", "", "100"} << true << 0
                                            << QStringList{"0.00", "25.00", "50.00", "75.00", "100.00"};
  }
  void linearizeCurve() {
    QFETCH(QStringList, rows);
    QFETCH(bool, ok);
    QFETCH(int, focus);
    QFETCH(QStringList, result);
    const Rq::TLinearized l = Rq::LinearizeCurve(CurveOf(rows));
    QCOMPARE(l.Ok, ok);
    if (ok) QCOMPARE(l.Rows, result);
    else {
      QCOMPARE(l.FocusRow, focus);
      // A refusal carries no rows at all, so a caller has no partial result to write into the
      // table.
      QVERIFY(l.Rows.isEmpty());
    }
  }

  // Row r is placed at x = 4 + 4 * r, so row 2 with 50 becomes (12, 50). The curve is all or
  // nothing: one empty row or one value above 100 yields no points, not a curve with a gap.
  void curvePoints() {
    const QList<QPointF> points = Rq::CurvePoints(CurveOf({"0", "25", "50", "75", "100"}));
    // The outer parentheses keep the commas of the braced list from being read as further macro
    // arguments.
    QCOMPARE(points, (QList<QPointF>{{4, 0}, {8, 25}, {12, 50}, {16, 75}, {20, 100}}));
    QVERIFY(Rq::CurvePoints(CurveOf({"0", "", "50", "75", "100"})).isEmpty());
    QVERIFY(Rq::CurvePoints(CurveOf({"0", "101", "50", "75", "100"})).isEmpty());
  }

  // A date is either shown whole or as 00.00.00; one part out of range is enough to blank all
  // three.
  void formatDeviceDate_data() {
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("shown");
    QTest::newRow("31.12.19") << 31 << 12 << 19 << u"31.12.19"_s;
    QTest::newRow("day 32") << 32 << 1 << 20 << u"00.00.00"_s;
    QTest::newRow("month 13") << 1 << 13 << 20 << u"00.00.00"_s;
    // Every part is padded to two digits, the year included, so 5, 7, 3 gives 05.07.03.
    QTest::newRow("leading zeros") << 5 << 7 << 3 << u"05.07.03"_s;
    // 255 is the highest value a byte can hold, and it is no valid day or month.
    QTest::newRow("blank device") << 255 << 255 << 255 << u"00.00.00"_s;
  }
  void formatDeviceDate() {
    QFETCH(int, day);
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(QString, shown);
    // The table columns are plain int, while the function takes bytes, hence the narrowing here.
    // All values in the table fit into quint8.
    QCOMPARE(Rq::FormatDeviceDate(quint8(day), quint8(month), quint8(year)), shown);
  }

  void datesAndCounters() {
    // The order is day, month, year, and the year goes out in two digits to fit a byte: 2026
    // becomes 26.
    QCOMPARE(Rq::DeviceDateBytes(QDate(2026, 12, 15)), (QList<quint8>{15, 12, 26}));
    // The low byte is added to the text as it stands, without scaling: 768 is already 3 * 256, so
    // 768 + 17 = 785.
    QCOMPARE(Rq::AddCounterLowByte(u"768"_s, 17), u"785"_s);
    // A blank counter stays blank. Treating it as 0 would show 17, a count that was never read.
    QCOMPARE(Rq::AddCounterLowByte(u" "_s, 17), u" "_s);
    QCOMPARE(Rq::MaintenanceDateSymbol(22), u"EEA_OPEN_DATE"_s);
    QCOMPARE(Rq::MaintenanceDateSymbol(21), u"EEA_CYCLE_DATE"_s);
    QCOMPARE(Rq::MaintenanceDateSymbol(23), u"EEA_SWR_DATE"_s);
    // A fault code without a maintenance date gives an empty symbol name; 21, 22 and 23 each have
    // their own.
    QCOMPARE(Rq::MaintenanceDateSymbol(5), QString());
  }

  void sumCombo() {
    const QList<Rq::TSumRow> rows{{u"12"_s, 5, u"Positionierfehler"_s}, {u"3"_s, 5, u"Temperatur"_s},
                                  {u" "_s, 5, u"leer"_s}};
    // The sum counts the rows with a number, 12 + 3 = 15, and the blank row adds nothing.
    const QStringList items = Rq::SumComboItems(u"Summe Warnungen"_s, rows);
    QCOMPARE(items.value(0), u"15  Summe Warnungen"_s);
    QCOMPARE(items.value(1), u"12    x Positionierfehler"_s);
    // The sum line plus three rows: the row with the blank count adds nothing to the sum but still
    // has its place in the list.
    QCOMPARE(items.size(), 4);
    // Read again: the old sum goes first.
    QCOMPARE(Rq::SumComboItems(items.value(0), {{u"2"_s, 5, u"x"_s}}).value(0), u"2  Summe Warnungen"_s);
    QCOMPARE(Rq::WithoutSum(u"15  Summe Warnungen"_s), u"Summe Warnungen"_s);
    // A caption without a sum must pass unchanged, because the first read hands in the bare
    // caption and later reads the line with the sum in front.
    QCOMPARE(Rq::WithoutSum(u"Summe Warnungen"_s), u"Summe Warnungen"_s);
  }

  // Each row gives one device state and the five flags expected for it. Taking over is barred in
  // state 22 alone; all other states listed leave it enabled.
  void calibrationTable_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("zeroGroup");
    QTest::addColumn<bool>("takeOver");
    QTest::addColumn<bool>("cancelAndFree");
    QTest::newRow("0") << 0 << false << false << false << true << false;
    // These four states react alike, ending the calibration as refused. addRow builds the row name
    // from the number, so a failure names its state.
    for (int s : {1, 2, 3, 32}) QTest::addRow("%d refused", s) << s << true << true << false << true << false;
    QTest::newRow("20 running") << 20 << false << false << false << true << false;
    QTest::newRow("21 zero group") << 21 << false << false << true << true << false;
    QTest::newRow("22 taking over") << 22 << false << false << false << false << false;
    // The only state here that sets cancelAndFree, and it does so without ending the calibration.
    QTest::newRow("25 reference switch") << 25 << false << false << false << true << true;
    // States 30 and 31 both end it without a refusal, so Ends alone does not tell success from a
    // cancel.
    QTest::newRow("30 done") << 30 << true << false << false << true << false;
    QTest::newRow("31 cancelled") << 31 << true << false << false << true << false;
    // A state without a rule of its own must not end anything: it gets the same flags as 0 and 20.
    QTest::newRow("7 a number") << 7 << false << false << false << true << false;
  }
  void calibrationTable() {
    QFETCH(int, state);
    const Rq::TCalibReaction r = Rq::CalibrationReaction(state);
    // QTEST compares with the named column of the current row, which is why only the state is
    // fetched.
    QTEST(r.Ends, "ends");
    QTEST(r.Refused, "refused");
    QTEST(r.EnableZeroGroup, "zeroGroup");
    QTEST(r.TakeOverEnabled, "takeOver");
    QTEST(r.CancelAndFree, "cancelAndFree");
  }

  // The start code follows from the choice's index by a table rather than by arithmetic: 0 gives 3
  // and 1 gives 8.
  void calibrationCodes() {
    QCOMPARE(Rq::CalibrationStartCode(0), 3);
    QCOMPARE(Rq::CalibrationStartCode(1), 8);
    // 33 is the success value of this function. The RQX window's calibration test expects success
    // at 30 and an unknown value at 33, so the numbers cannot be carried over.
    QCOMPARE(Rq::AnalogCalibrationResultKey(33), u"strcKalibrationErfolgreich"_s);
    QCOMPARE(Rq::AnalogCalibrationResultKey(4), u"strcAbbruchKalibration1"_s);
    QCOMPARE(Rq::AnalogCalibrationResultKey(5), u"strcAbbruchKalibration2"_s);
    QCOMPARE(Rq::AnalogCalibrationResultKey(99), u"strcUnknownValue"_s);
  }

  // The leading c becomes strc, and the rest comes back in the known spelling rather than the
  // caller's: C3PUNKTS gives strc3PunktS.
  void findStrConst_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::newRow("standard") << u"cStandard3St"_s << u"strcStandard3St"_s;
    QTest::newRow("case ignored") << u"C3PUNKTS"_s << u"strc3PunktS"_s;
    // This name is the beginning of the next three, so the lookup has to match the whole name; a
    // prefix match would mix them up.
    QTest::newRow("2 points") << u"c2PunktBetr"_s << u"strc2PunktBetr"_s;
    QTest::newRow("2 points 2 steps") << u"c2PunktBetr2St"_s << u"strc2PunktBetr2St"_s;
    QTest::newRow("2 points 2 times") << u"c2PunktBetr2Z"_s << u"strc2PunktBetr2Z"_s;
    QTest::newRow("2 points analog") << u"c2PunktBetrAn"_s << u"strc2PunktBetrAn"_s;
    QTest::newRow("LFL") << u"clfl"_s << u"strcLFL"_s;
    QTest::newRow("unknown") << u"cOther"_s << QString();
    QTest::newRow("empty") << QString() << QString();
  }
  void findStrConst() {
    QFETCH(QString, name);
    QTEST(Rq::FindStrConst(name), "key");
  }

  // A Paras.Ini as an installation holds it: unordered entries, an unknown
  // text, malformed numbers, a comma as separator.
  void presets() {
    QTemporaryDir dir;
    // Anzahl is 3 although the entries run from 0 to 3. Entry 3, Ana021, is expected in the list
    // below, so Anzahl must not be taken as the number of entries.
    WriteFile(dir.filePath(u"Paras.Ini"_s),
              "[Combo]\r\nAnzahl=3\r\n0=Std3St\r\n1=LFL001\r\n2=Unbek1\r\n3=Ana021\r\n"
              "[Std3St]\r\nText=cStandard3St\r\nBA=1\r\nST1=90\r\nST2=40,5\r\nT1=2\r\nA1_Pos=5\r\nA1_Min=10\r\n"
              "A1_Fault=1\r\n[LFL001]\r\nText=cLFL\r\nBA=x\r\n[Unbek1]\r\nText=cOther\r\n"
              "[Ana021]\r\nText=c2PunktBetrAn\r\nBA=21\r\nA1_Equ=2\r\nA2_Fault=0\r\n");
    // The translator wraps the key in angle brackets, so the list shows which key was asked for
    // and needs no language table.
    const Rq::TRqPresets presets(dir.path(), [](const QString& key) { return u"<"_s + key + u">"_s; });
    QVERIFY(presets.Readable());
    // The items are sorted by section name and not in file order, and Unbek1 is dropped because
    // its text is unknown. The lookups by position below rely on this order.
    QCOMPARE(presets.Items(), (QStringList{u"Ana021 <strc2PunktBetrAn>"_s, u"LFL001 <strcLFL>"_s,
                                           u"Std3St <strcStandard3St>"_s}));
    const Rq::TPreset std3 = presets.Preset(presets.Items().value(2));
    QCOMPARE(std3.Section, u"Std3St"_s);
    QCOMPARE(std3.Mode, 1);
    // All nine rows are present although the section names only ST1, ST2 and T1; a missing one
    // reads "0", as row 2 does.
    QCOMPARE(std3.Rows.size(), 9);
    QCOMPARE(std3.Rows.value(0), u"90"_s);
    // The comma of the file is turned into a point.
    QCOMPARE(std3.Rows.value(1), u"40.5"_s);
    QCOMPARE(std3.Rows.value(2), u"0"_s);
    QCOMPARE(std3.Relay1.Function, 5);
    QCOMPARE(std3.Relay1.Min, u"10"_s);
    // A1_Max is not in the file, so the upper limit falls back to 100.
    QCOMPARE(std3.Relay1.Max, u"100"_s);
    QCOMPARE(std3.Fault(), 1);
    QCOMPARE(presets.Preset(u"LFL001 x"_s).Mode, 0);  // malformed: the default
    const Rq::TPreset ana = presets.Preset(presets.Items().value(0));
    QCOMPARE(ana.Relay1.Compare, 2);
    // Without A2_Pos the function is -1, which keeps "not given" apart from a real function 0.
    QCOMPARE(ana.Relay2.Function, -1);
    QCOMPARE(ana.Fault(), 0);  // relay 1 gave none: relay 2's

    // A missing folder yields an empty list. There is no entry to translate, so an empty
    // translator will do.
    const Rq::TRqPresets none(dir.filePath(u"missing"_s), {});
    QVERIFY(none.Items().isEmpty());
  }

  void presetMode() {
    const QStringList all{u"Betriebsart 1"_s, u"Betriebsart 2"_s, u"Betriebsart 21"_s};
    // The result is the place in the list and not the mode number: mode 21 is at index 2.
    QCOMPARE(Rq::PresetModeIndex(all, 21), 2);
    QCOMPARE(Rq::PresetModeIndex(all, 2), 1);
    // The number has to match as a whole. With the third item gone, 21 must not settle for
    // "Betriebsart 2" or "Betriebsart 1".
    QCOMPARE(Rq::PresetModeIndex(all.mid(0, 2), 21), -1);
    QCOMPARE(Rq::PresetModeIndex({}, 1), -1);
  }

  void modePictures() {
    QTemporaryDir dir;
    // Width and height differ so that swapped sides would show. Only the size is compared later,
    // since JPEG does not keep colours exactly.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(QColor(Qt::red));
    QVERIFY(image.save(Rq::ModePictureFile(dir.path(), 21), "JPG"));
    QCOMPARE(QFileInfo(Rq::ModePictureFile(dir.path(), 21)).fileName(), u"OpMode21.jpg"_s);
    const std::optional<QImage> shown = Rq::LoadModePicture(Rq::ModePictureFile(dir.path(), 21));
    QVERIFY(shown);
    QCOMPARE(shown->size(), QSize(4, 3));
    // No picture was saved for mode 1, so loading gives an empty optional instead of a null image.
    QVERIFY(!Rq::LoadModePicture(Rq::ModePictureFile(dir.path(), 1)));
    // The format is passed explicitly, which overrides the file suffix. The loader therefore has
    // to judge by the content.
    QVERIFY(image.save(Rq::ModePictureFile(dir.path(), 2), "PNG"));  // named .jpg, but no JPEG
    QVERIFY(!Rq::LoadModePicture(Rq::ModePictureFile(dir.path(), 2)));
  }

  // The older RQ files' first line: own pages in any language, the other
  // window's files by their header word; the firmware after "-Fw" exactly.
  void olderHeader_data() {
    // An empty refusal means the file is accepted. The language is then 0 or 1, and every refused
    // line expects -1.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("kindText");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("language");
    const QString device = u"Different device! Scan,please"_s, wrong = u"Wrong format of file"_s;
    QTest::newRow("German mode file") << u"Betriebsverhalten RQ40 -Fw02"_s << QString() << QString() << 0;
    QTest::newRow("English mode file") << u"Operating behaviour RQ40 -Fw02"_s << QString() << QString() << 1;
    QTest::newRow("analog file, plain window")
        << u"Betriebsverhalten RQ40 4-20mA -Fw02"_s << QString() << QString() << 0;
    // 12 contains the digit 2 but is not firmware 2, so a search for the digit alone would accept
    // the wrong file.
    QTest::newRow("other firmware holding a 2") << u"Betriebsverhalten RQ40 -Fw12"_s << QString() << device << -1;
    // Without the -Fw mark a bare 2 in the line is enough; with no number at all, the next case is
    // refused.
    QTest::newRow("no -Fw, bare number") << u"Betriebsverhalten RQ40 2"_s << QString() << QString() << 0;
    QTest::newRow("no -Fw, no number") << u"Betriebsverhalten RQ40"_s << QString() << device << -1;
    QTest::newRow("other model") << u"Betriebsverhalten RQ20 -Fw02"_s << QString() << device << -1;
    // Model and firmware match here, yet the refusal is the one for the format: without a known
    // caption the line is no page file at all.
    QTest::newRow("no page caption") << u"Statistik RQ40 -Fw02"_s << QString() << wrong << -1;
    // With a kind text the header word identifies the file. No page caption and no firmware are
    // needed, but the model still has to match, as the next case shows.
    QTest::newRow("RQX service file") << u"Service Parameters RQ40"_s << u"Service Parameters"_s << QString() << 1;
    QTest::newRow("RQX file of another model")
        << u"Service Parameters RQX"_s << u"Service Parameters"_s << device << -1;
  }
  void olderHeader() {
    QFETCH(QString, line);
    QFETCH(QString, kindText);
    QFETCH(QString, refusal);
    QFETCH(int, language);
    const std::optional<THeaderPolicy> p = HeaderPolicyNamed(u"rq-older"_s);
    QVERIFY(p);
    QCOMPARE(HeaderPolicyName(*p), u"rq-older"_s);
    THeaderFacts facts;
    facts.Caption = u"RQ40 -Fw02"_s;
    facts.TypeText = u"RQ40"_s;
    facts.KindText = kindText;
    facts.Firmware = 2;
    facts.PageCaptions = QStringList{u"Betriebsverhalten"_s, u"Operating behaviour"_s};
    // The German page file still expects 0, so a page's language comes from the position of its
    // caption in the list above and not from this value.
    facts.CurrentLanguage = 1;
    const THeaderCheck check = CheckHeader(*p, line, facts);
    QCOMPARE(check.Refusal.value_or(QString()), refusal);
    QCOMPARE(check.Language, language);
  }
};

// The Q_OBJECT class lives in a .cpp, so its moc output has to be included after it, or the
// meta-object code would be missing at link time.
QTEST_MAIN(TestRq40Rules)
#include "tst_rq40rules.moc"
