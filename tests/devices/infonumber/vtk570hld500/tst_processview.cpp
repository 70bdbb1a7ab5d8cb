// The process page without a window: the layouts as data (every LED and
// group they name is a control of the page layout), the decoder over fixture
// images built byte by byte here (an independent oracle: byte numbers are
// spelled out, not taken from the layout file), the display model by rows,
// the temperatures in exact integers and the manual controls as a table.
#include <QTest>

#include "core/langtexts.h"
#include "devices/infonumber/core/codetexts.h"
#include "devices/infonumber/vtk570hld500/paircodes.h"
#include "devices/infonumber/core/pagelayout.h"
#include "devices/infonumber/vtk570hld500/processpicture.h"
#include "devices/infonumber/core/processimage.h"

using namespace Qt::StringLiterals;
using F = TProcessField;

namespace {

// A whole reply of length bytes (length byte first, checksum last) with the
// given telegram bytes set.
QByteArray Image(int length, const QList<QPair<int, int>>& bytes) {
  // The caller must keep each given position below length. Bytes that are not given stay 0, and so
  // does the last one unless a pair sets it, so these fixtures carry no computed checksum.
  QByteArray t(length, '\0');
  // The length byte does not count itself: a 31 byte reply starts with 30. It is written before
  // the pairs, so a pair for position 0 would replace it.
  t[0] = char(length - 1);
  for (const auto& [at, value] : bytes) t[at] = char(value);
  return t;
}
// Spells a 16-bit value as two pairs, high byte first. Word(25, 0x10000 - 1500) is 0xFA24, so byte
// 25 gets 0xFA and byte 26 gets 0x24.
QList<QPair<int, int>> Word(int at, int value) { return {{at, (value >> 8) & 0xFF}, {at + 1, value & 0xFF}}; }

// Returns a reference, which cannot stand for a missing layout, so a failed lookup ends the whole
// run through qFatal instead of failing one test.
const TProcessLayout& Layout(TInfoModel model, int number) {
  const TProcessLayout* l = ProcessLayouts().Find(model, number);
  if (!l) qFatal("no process layout");
  return *l;
}

// Takes the lists from layout 1 of the model even when the image shown uses another layout number,
// so an HLD 500 generation 3 display is tested with the lists of layout 1.
TProcessTexts Texts(TInfoModel model) {
  const TProcessLayout& layout = Layout(model, 1);
  TProcessTexts t;
  t.DeviceStatus = layout.ItemsOf(u"CbbxGeraeteStatus"_s, LangEnglish);
  t.OperatingStatus = layout.ItemsOf(u"cbBxBetriebsStatus"_s, LangEnglish);
  t.ManualModes = layout.ItemsOf(u"CbbxHB_Modus"_s, LangEnglish);
  t.ManualSteps = layout.ItemsOf(u"CbbxHB_Step"_s, LangEnglish);
  const bool vtk = model == TInfoModel::VTK570;
  // The lambda outlives this function inside the returned struct, so it holds its own copy of vtk.
  // The VTK 570 looks up faults and warnings in the same table, the HLD 500 in two.
  t.FaultText = [vtk](quint32 c) {
    return LookupCode(vtk ? TCodeLookup::VtkFault : TCodeLookup::HldFault, c, LangEnglish).Text;
  };
  t.WarningText = [vtk](quint32 c) {
    return LookupCode(vtk ? TCodeLookup::VtkFault : TCodeLookup::HldWarning, c, LangEnglish).Text;
  };
  return t;
}

// Runs the whole path from bytes to view: generation to layout number, decoding by that layout,
// then the display model. Nothing is kept between calls, so a test of blinking has to pass the
// phase back in itself. P20Mode and InputBoxes stay at their defaults; tests that need them fill
// TProcessInputs on their own.
TProcessView Show(TInfoModel model, int gen, const QByteArray& bytes, bool raw = false, bool phase = false) {
  const int number = ProcessLayoutNumber(model, gen);
  TProcessInputs in;
  in.Model = model;
  in.Gen = gen;
  in.Caption = model == TInfoModel::VTK570 ? u"VTK 570 W C1 F1 Fw02"_s : u"HLD 500 C1 F1 H1 Fw03"_s;
  in.RawData = raw;
  in.BlinkPhase = phase;
  const TProcessLayout& layout = Layout(model, number);
  return ProcessDisplay(DecodeProcessImage(&layout, bytes), layout, Texts(model), in);
}

}  // namespace

// For a slot that has a partner ending in _data, Qt Test runs the partner first to fill the table
// and then calls the slot once per row, so the column names in QFETCH must match those in
// addColumn.
class TestProcessView : public QObject {
  Q_OBJECT

 private slots:
  void layoutsNameControlsOfThePage() {
    QStringList errors;
    // A layout set of its own is loaded here, not the shared one behind ProcessLayouts(), so that
    // the load errors can be collected and shown.
    TProcessLayouts layouts;
    QVERIFY2(layouts.Load(&errors), qPrintable(errors.join(u'\n')));
    QCOMPARE(layouts.Find(TInfoModel::VTK570, 1)->Length(), 31);
    QCOMPARE(layouts.Find(TInfoModel::HLD500, 1)->Length(), 33);
    QCOMPARE(layouts.Find(TInfoModel::HLD500, 2)->Length(), 33);
    QCOMPARE(layouts.Find(TInfoModel::HLD500, 3)->Length(), 34);
    for (const TProcessLayout& l : layouts.Layouts) {
      TPageLayout page;
      QVERIFY(page.Load(l.Model, &errors));
      // Gives "missing" for an unknown name, so a wrong name in a layout shows up as a failed
      // comparison and not as a null access.
      const auto kindOf = [&](const QString& name) {
        const TLayoutLine* line = page.Find(name);
        return line ? line->Kind : u"missing"_s;
      };
      for (const TProcessLed& led : l.Leds) QCOMPARE(kindOf(led.Led), u"led"_s);
      for (const TProcessGroup& g : l.Groups) QCOMPARE(kindOf(g.Group), u"ledgroup"_s);
      // The name of a blank may carry a suffix after a colon, and the page knows the part before
      // it. For blanks just the existence is checked, not the kind.
      for (const TProcessBlank& b : l.Blank) QVERIFY2(page.Find(b.Control.section(u':', 0, 0)), qPrintable(b.Control));
      // A layout names the edit group of its rest rows, unless the family's own display reads the rest bytes.
      if (l.RestCount > 0 && !l.RawGroup.isEmpty()) QCOMPARE(kindOf(l.RawGroup), u"editgroup"_s);
      // The combo names come from the first language's lists alone; a combo named just in another
      // language would not be noticed here.
      for (const QString& combo : l.Items[0].keys()) QCOMPARE(kindOf(combo), u"combo"_s);
    }
  }

  void badLayoutRows_data() {
    QTest::addColumn<QString>("row");
    // The columns are model, layout number, kind of row, field, byte position, width and type.
    // Each case breaks one rule; where a case needs a field to refer to, a valid field row comes
    // first, so that the second row is what must be refused.
    QTest::newRow("unknown field") << u"vtk570\t1\tfield\tNope\t1\t1\tu"_s;
    QTest::newRow("width 3") << u"vtk570\t1\tfield\tS7\t1\t3\tu"_s;
    QTest::newRow("unknown model") << u"abc\t1\tfield\tS7\t1\t1\tu"_s;
    // S7 is one byte wide in the row before, so its bits run from 0 to 7 and bit 8 lies just
    // outside.
    QTest::newRow("bit 8") << u"vtk570\t1\tfield\tS7\t1\t1\tu\nvtk570\t1\tled\tLEDV1\tS7\t8"_s;
    QTest::newRow("led on a field not in the layout") << u"vtk570\t1\tfield\tS7\t1\t1\tu\nvtk570\t1\tled\tLEDV1\tS8\t0"_s;
    QTest::newRow("seven labels") << u"vtk570\t1\tfield\tS7\t1\t1\tu\nvtk570\t1\tgroup\tG\tS7\ta|b|c|d|e|f|g"_s;
    QTest::newRow("low byte first on one byte") << u"vtk570\t1\tfield\tS7\t1\t1\tul"_s;
    QTest::newRow("two labels for three rows") << u"vtk570\t1\trest\t1\t3\ta|b"_s;
    QTest::newRow("raw-data group without its name") << u"vtk570\t1\trawgroup"_s;
  }
  void badLayoutRows() {
    QFETCH(QString, row);
    TProcessLayouts layouts;
    QStringList errors;
    // Parse has to return false and also leave a message that starts with the file name it was
    // given, so that a bad row can be traced to its file.
    QVERIFY(!TProcessLayouts::Parse(u"t.txt"_s, row, &layouts, &errors));
    QVERIFY(!errors.isEmpty());
    QVERIFY2(errors.first().startsWith(u"t.txt"_s), qPrintable(errors.first()));
  }

  void codeLists() {
    const TProcessLayout& vtk = Layout(TInfoModel::VTK570, 1);
    const TProcessLayout& hld = Layout(TInfoModel::HLD500, 3);
    QCOMPARE(vtk.ItemsOf(u"CbbxGeraeteStatus"_s, LangGerman).size(), 10);
    QCOMPARE(hld.ItemsOf(u"CbbxGeraeteStatus"_s, LangEnglish).size(), 9);
    QCOMPARE(vtk.ItemsOf(u"cbBxBetriebsStatus"_s, LangEnglish).size(), 29);
    QCOMPARE(hld.ItemsOf(u"cbBxBetriebsStatus"_s, LangEnglish).size(), 23);
    QCOMPARE(vtk.ItemsOf(u"cbBxBetriebsStatus"_s, LangEnglish).at(1), u"\"No flow\" state check d0"_s);
    QCOMPARE(vtk.ItemsOf(u"CbbxHB_Step"_s, LangEnglish).size(), 25);
    // The spaces and the tab at the end belong to the expected item: list texts must come through
    // untrimmed.
    QCOMPARE(hld.ItemsOf(u"CbbxHB_Step"_s, LangGerman).at(0), u"0: Automat in Standby fahren  \t"_s);
    QCOMPARE(hld.ItemsOf(u"CbbxHB_Step"_s, LangGerman).at(4), u"4: Simulation Eingänge"_s);
    QCOMPARE(hld.ItemsOf(u"CbbxHB_Modus"_s, LangEnglish).at(1), u"by device"_s);
  }

  void decode_data() {
    QTest::addColumn<int>("model");  // 0 VTK 570, 1 HLD 500
    QTest::addColumn<int>("layout");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("expected");  // -99999: absent
    // Lies outside the range of 8-bit and 16-bit values, so no decoded field can be mistaken for
    // an absent one. The test function repeats the same number and must change with it.
    const int absent = -99999;
    // 0xFA24 is 64036 read unsigned; the flame current is signed, so 64036 - 65536 = -1500 is
    // expected.
    QTest::newRow("VTK flame current signed") << 0 << 1 << Image(31, Word(25, 0x10000 - 1500)) << int(F::FlameCurrent) << -1500;
    QTest::newRow("VTK mains high byte first") << 0 << 1 << Image(31, Word(6, 0x0102)) << int(F::Mains) << 0x0102;
    QTest::newRow("VTK Com-Access") << 0 << 1 << Image(31, {{22, 0x5A}}) << int(F::ComAccess) << 0x5A;
    QTest::newRow("VTK bus inputs") << 0 << 1 << Image(31, {{29, 0xC1}}) << int(F::BusIn0) << 0xC1;
    // The 27 bytes have positions 0 to 26, and 26 is the checksum. The low half of the flame
    // current would fall on it, so the field must be absent although both of its positions exist
    // in the array.
    QTest::newRow("VTK 27 bytes: no flame current") << 0 << 1 << Image(27, Word(25, 5)) << int(F::FlameCurrent) << absent;
    QTest::newRow("VTK 27 bytes: no bus bytes") << 0 << 1 << Image(27, {}) << int(F::BusOut0) << absent;
    QTest::newRow("VTK 27 bytes: the rest as usual") << 0 << 1 << Image(27, {{23, 11}}) << int(F::OperatingStatus) << 11;
    // With 25 bytes the checksum sits at position 24. The 7 put there must not be taken for the
    // status bits.
    QTest::newRow("VTK the checksum is no field") << 0 << 1 << Image(25, {{24, 7}}) << int(F::StatusBits) << absent;
    QTest::newRow("HLD temperature 1") << 1 << 1 << Image(33, Word(8, 2932)) << int(F::Temp1) << 2932;
    // Unlike the flame current, a temperature is unsigned: 0xFFFF stays 65535 and does not become
    // -1.
    QTest::newRow("HLD temperature 2 unsigned") << 1 << 2 << Image(33, Word(25, 0xFFFF)) << int(F::Temp2) << 0xFFFF;
    QTest::newRow("HLD gen 3 S12") << 1 << 3 << Image(34, {{6, 0x81}}) << int(F::S12) << 0x81;
    QTest::newRow("HLD gen 3 mains at 7/8") << 1 << 3 << Image(34, Word(7, 0x0304)) << int(F::Mains) << 0x0304;
    // The 1 in byte 22 is a decoy: that is where the VTK 570 has this field, and a decoder reading
    // there would give 1 instead of 9.
    QTest::newRow("HLD gen 3 Com-Access at 23") << 1 << 3 << Image(34, {{23, 9}, {22, 1}}) << int(F::ComAccess) << 9;
    QTest::newRow("HLD gen 3 bus inputs at 32") << 1 << 3 << Image(34, {{32, 0x41}}) << int(F::BusIn0) << 0x41;
    // Byte 6 is set, but layout 2 defines no S12, so the field must stay absent whatever the byte
    // holds.
    QTest::newRow("HLD gen 2 has no S12") << 1 << 2 << Image(33, {{6, 1}}) << int(F::S12) << absent;
  }
  void decode() {
    QFETCH(int, model);
    QFETCH(int, layout);
    QFETCH(QByteArray, bytes);
    QFETCH(int, field);
    QFETCH(int, expected);
    const TProcessImage image =
        DecodeProcessImage(model == 0 ? TInfoModel::VTK570 : TInfoModel::HLD500, layout, bytes);
    // The image yields an optional, so a field the reply does not reach differs from one that was
    // sent as 0.
    const std::optional<int> v = image[F(field)];
    QCOMPARE(v.value_or(-99999), expected);
  }

  void display_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("gen");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    // A control named "row:" picks a raw-data row by index, a negative index counting from the
    // end. The raw row shows the flame current divided by 1000 with two decimals: -1500 gives
    // -1.50.
    QTest::newRow("flame -1500 raw row") << 0 << 2 << Image(31, Word(25, 0x10000 - 1500)) << true << u"row:last"_s << u"-1.50"_s;
    // The edit shows whole thousands cut toward zero: -1500 gives -1, 12345 gives 12, and -500 in
    // the next case gives a plain 0 without a sign.
    QTest::newRow("flame -1500 edit") << 0 << 2 << Image(31, Word(25, 0x10000 - 1500)) << false << u"EdtFlamecurrent"_s << u"-1"_s;
    QTest::newRow("flame -500 edit") << 0 << 2 << Image(31, Word(25, 0x10000 - 500)) << false << u"EdtFlamecurrent"_s << u"0"_s;
    QTest::newRow("flame 12345 edit") << 0 << 2 << Image(31, Word(25, 12345)) << false << u"EdtFlamecurrent"_s << u"12"_s;
    QTest::newRow("27 bytes: flame blank") << 0 << 2 << Image(27, {}) << false << u"EdtFlamecurrent"_s << QString();
    QTest::newRow("27 bytes: raw flame row blank") << 0 << 2 << Image(27, {}) << true << u"row:last"_s << QString();
    QTest::newRow("mains row") << 0 << 2 << Image(31, Word(6, 2300)) << true << u"row:-3"_s << u"2300"_s;
    QTest::newRow("one-byte row") << 0 << 2 << Image(31, {{7, 42}}) << true << u"row:1"_s << u"42"_s;
    // The step list has 25 items, so step 255 cannot be an index into it; it is shown by the last
    // item. Step 200 in the next case has no item and leaves the text empty.
    QTest::newRow("step 255: last item") << 0 << 2 << Image(31, {{14, 255}}) << false << u"EdtHB_Step"_s << u"255 Handbetrieb ist ausgeschaltet"_s;
    QTest::newRow("step without item: empty") << 0 << 2 << Image(31, {{14, 200}}) << false << u"EdtHB_Step"_s << QString();
    QTest::newRow("mode 2 ABE") << 0 << 2 << Image(31, {{15, 2}}) << false << u"EdtHB_Modus"_s << u"ABE"_s;
    QTest::newRow("digits") << 0 << 2 << Image(31, {{16, 'H'}, {17, '0'}}) << false << u"LEDZehner2"_s << u"H"_s;
    // Device status 6 takes precedence over the digits sent: byte 16 holds '1', yet a backslash is
    // shown. Status 8 does the same with a slash.
    QTest::newRow("status 6: backslash") << 0 << 2 << Image(31, {{21, 6}, {16, '1'}}) << false << u"LEDZehner2"_s << u"\\"_s;
    QTest::newRow("status 8: slash") << 0 << 2 << Image(31, {{21, 8}, {17, '1'}}) << false << u"LEDEiner"_s << u"/"_s;
    QTest::newRow("status 6 text") << 0 << 2 << Image(31, {{21, 6}}) << false << u"EdtGeraeteStatus2"_s << u"Programing mode"_s;
    // Status 40 lies past the ten items of the list. Its text must be empty, and the next case
    // takes the same image to see that the operating status is still filled in.
    QTest::newRow("status beyond its list: empty") << 0 << 2 << Image(31, {{21, 40}, {23, 11}}) << false << u"EdtGeraeteStatus"_s << QString();
    QTest::newRow("and the showing goes on") << 0 << 2 << Image(31, {{21, 40}, {23, 11}}) << false << u"EdtBetriebsStatus"_s << u"Operation/controller enable 08"_s;
    // The remaining time is sent in tenths: 1234 is shown as 123.4.
    QTest::newRow("remaining time") << 0 << 2 << Image(31, Word(19, 1234)) << false << u"EdtRestlaufzeitGfa"_s << u"123.4"_s;
    QTest::newRow("fault 0") << 0 << 2 << Image(31, {}) << false << u"EdtFCodeStr2"_s << u"--"_s;
    QTest::newRow("HLD English device status 0") << 1 << 3 << Image(34, {}) << false << u"EdtGeraeteStatus"_s << u"Initializatiom"_s;
    QTest::newRow("HLD gen 3 operating status at 24") << 1 << 3 << Image(34, {{24, 5}}) << false << u"EdtBetriebsStatus"_s << u"Approaching maximum capacity Ao"_s;
    QTest::newRow("HLD status 6: the picture's pair") << 1 << 2 << Image(33, {{21, 6}}) << false << u"LEDZehner2"_s << u"\\"_s;
    // The raw view shows the temperature as sent, 2932, not converted to the 20 degrees it stands
    // for.
    QTest::newRow("HLD temperature 1 row") << 1 << 2 << Image(33, Word(8, 2932)) << true << u"row:-2"_s << u"2932"_s;
  }
  void display() {
    QFETCH(int, model);
    QFETCH(int, gen);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, raw);
    QFETCH(QString, control);
    QFETCH(QString, text);
    const TProcessView v = Show(model == 0 ? TInfoModel::VTK570 : TInfoModel::HLD500, gen, bytes, raw);
    if (control.startsWith(u"row:"_s)) {
      const QString which = control.mid(4);
      const int n = int(v.RawRows.size());
      // With 10 rows, "last" gives index 9 and "-3" gives 7. An empty row list gives -1 for
      // "last", which the range check below turns into a failure.
      const int index = which == u"last"_s ? n - 1 : which.toInt() < 0 ? n + which.toInt() : which.toInt();
      QVERIFY(index >= 0 && index < n);
      QCOMPARE(v.RawRows.at(index), text);
      return;
    }
    // value() returns an empty string for an unknown control, which would satisfy the cases that
    // expect an empty text, so presence is checked first.
    QVERIFY2(v.Texts.contains(control), qPrintable(control));
    QCOMPARE(v.Texts.value(control), text);
  }

  void flamePilot_data() {
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("wParam");
    QTest::addColumn<int>("lParam");
    // The pair is the whole thousands and then the hundreds digit, both cut toward zero and both
    // keeping the sign: -1500 gives -1 and -5, 12345 gives 12 and 3, and -99 gives 0 and 0.
    QTest::newRow("-1500") << -1500 << -1 << -5;
    QTest::newRow("12345") << 12345 << 12 << 3;
    QTest::newRow("999") << 999 << 0 << 9;
    QTest::newRow("-99") << -99 << 0 << 0;
  }
  void flamePilot() {
    QFETCH(int, current);
    QFETCH(int, wParam);
    QFETCH(int, lParam);
    // The mask turns a negative current into its 16-bit form, -1500 into 0xFA24, before Word
    // splits it.
    const TProcessView v = Show(TInfoModel::VTK570, 2, Image(31, Word(25, current & 0xFFFF)));
    QVERIFY(v.FlamePilot.has_value());
    QCOMPARE(v.FlamePilot->first, wParam);
    QCOMPARE(v.FlamePilot->second, lParam);
  }

  void blinkEmptiesEverySecondImage() {
    // The 2 in byte 18 selects blinking; bytes 16 and 17 are the two digits.
    const QByteArray blinking = Image(31, {{16, '1'}, {17, '2'}, {18, 2}});
    bool phase = false;
    QStringList shown;
    for (int i = 0; i < 4; ++i) {
      const TProcessView v = Show(TInfoModel::VTK570, 2, blinking, false, phase);
      // The phase returned by one image is the input of the next. Without this line each pass
      // would start from false and the pair would stay empty all four times.
      phase = v.BlinkPhase;
      shown << v.Texts.value(u"LEDZehner2"_s) + v.Texts.value(u"LEDEiner2"_s);
      // The raw view's pair never blinks on the VTK 570.
      QCOMPARE(v.Texts.value(u"LEDZehner"_s), u"1"_s);
    }
    QCOMPARE(shown, QStringList({QString(), u"12"_s, QString(), u"12"_s}));
    // Another display mode clears the phase.
    QVERIFY(!Show(TInfoModel::VTK570, 2, Image(31, {{18, 1}}), false, true).BlinkPhase);
  }

  void ledsAndGroups() {
    const TProcessView pic = Show(TInfoModel::VTK570, 2, Image(31, {{1, 0x02}, {5, 0x80}, {29, 0x40}}));
    QVERIFY(pic.Leds.value(u"LEDV1"_s));
    // value() gives false for a missing LED too, so this says that LEDV2 is not lit, not that the
    // view lists it.
    QVERIFY(!pic.Leds.value(u"LEDV2"_s));
    QVERIFY(pic.Leds.value(u"LEDFlame"_s));
    QVERIFY(pic.Leds.value(u"LEDBusAuf"_s));
    QVERIFY(pic.Groups.isEmpty());  // the VTK 570 fills its groups in the raw-data view only
    const TProcessView raw = Show(TInfoModel::VTK570, 2, Image(31, {{1, 0x02}}), true);
    QCOMPARE(raw.Groups.value(u"LEDGrpOutputsS7"_s), 0x02u);
    const TProcessView hld = Show(TInfoModel::HLD500, 3, Image(34, {{6, 1}, {25, 1}, {32, 0x08}}));
    QCOMPARE(hld.Groups.value(u"LEDGrpInputsS12"_s), 1u);
    QVERIFY(hld.Leds.value(u"LEDHT"_s));
    QVERIFY(hld.Leds.value(u"LEDBusSPS"_s));
  }

  void manualModeShowsTheInputBoxes() {
    const TProcessLayout& layout = Layout(TInfoModel::VTK570, 1);
    TProcessInputs in;
    in.Model = TInfoModel::VTK570;
    in.Gen = 2;
    // Just the start box is ticked; the box for LEDVentilieren has no entry and counts as
    // unticked.
    in.InputBoxes[u"ChkBxHbStart"_s] = true;
    // The device reports its start input off, but in manual mode the LED shows the box.
    const QByteArray manual = Image(31, {{15, 3}, {3, 0x02}});
    TProcessView v = ProcessDisplay(DecodeProcessImage(&layout, manual), layout, Texts(TInfoModel::VTK570), in);
    QVERIFY(v.Leds.value(u"LEDStart"_s));
    QVERIFY(!v.Leds.value(u"LEDVentilieren"_s));  // the box, not the device's bit
    // The same device inputs and the same ticked box as before, with the mode changed from 3 to 0:
    // now the LEDs follow the device's bits and the box is ignored.
    const QByteArray automatic = Image(31, {{15, 0}, {3, 0x02}});
    v = ProcessDisplay(DecodeProcessImage(&layout, automatic), layout, Texts(TInfoModel::VTK570), in);
    QVERIFY(!v.Leds.value(u"LEDStart"_s));
    QVERIFY(v.Leds.value(u"LEDVentilieren"_s));
  }

  void temperatureFromRawIsExact() {
    // Raw values are tenths of a degree with 2732 standing for 0: (2932 - 2732) / 10 = 20.
    QCOMPARE(TemperatureFromRaw(2932), 20);
    QCOMPARE(TemperatureFromRaw(2732), 0);
    // Below zero nothing is added before the division: -10 / 10 = -1, where the formula for
    // positive values would give (-10 + 5) / 10 = 0.
    QCOMPARE(TemperatureFromRaw(2722), -1);
    QCOMPARE(TemperatureFromRaw(2727), 0);  // negative: toward zero
    // Above zero halves round up: raw 2736 gives 9 / 10 = 0 and raw 2737 gives 10 / 10 = 1.
    for (int raw = 2733; raw <= 20000; ++raw) QCOMPARE(TemperatureFromRaw(raw), (raw - 2732 + 5) / 10);
  }

  void limitsRoundHalfToEven_data() {
    QTest::addColumn<int>("raw");
    QTest::addColumn<int>("limit");
    // Limits round differently from temperatures: raw 2737 is 0.5 and goes to the even 0, while
    // TemperatureFromRaw makes 1 of it. The two functions cannot stand in for each other.
    QTest::newRow("0.5") << 2737 << 0;
    QTest::newRow("1.5") << 2747 << 2;
    QTest::newRow("2.5") << 2757 << 2;
    QTest::newRow("2.6") << 2758 << 3;
    QTest::newRow("2.4") << 2756 << 2;
    QTest::newRow("-0.5") << 2727 << 0;
    QTest::newRow("-1.5") << 2717 << -2;
    QTest::newRow("500") << 7732 << 500;
  }
  void limitsRoundHalfToEven() {
    QFETCH(int, raw);
    QFETCH(int, limit);
    QCOMPARE(LimitFromRaw(raw), limit);
  }

  void hldTemperature_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("gen");
    QTest::addColumn<int>("p20");
    QTest::addColumn<int>("t1");  // degrees
    QTest::addColumn<int>("t2");
    QTest::addColumn<int>("shown");
    // With the limits 500 and 900 the middle is 700. The mean of 800 and 600 is exactly 700, not
    // below it, so 800 is shown; in the next case the mean is 650 and 600 is shown.
    QTest::newRow("mode 3 mean not below middle") << u"HLD 500 H1"_s << 3 << 3 << 800 << 600 << 800;
    QTest::newRow("mode 3 mean below middle") << u"HLD 500 H1"_s << 3 << 3 << 700 << 600 << 600;
    QTest::newRow("mode 2 temperature 1") << u"HLD 500 H1"_s << 2 << 2 << 20 << 30 << 20;
    QTest::newRow("mode 1 temperature 2") << u"HLD 500 H1"_s << 2 << 1 << 20 << 30 << 30;
    QTest::newRow("mode 255 temperature 2") << u"HLD 500 H1"_s << 2 << 255 << 20 << 30 << 30;
    QTest::newRow("mode 0 none") << u"HLD 500 H1"_s << 2 << 0 << 20 << 30 << NoTemperature;
    QTest::newRow("no H1 none") << u"HLD 500 H0"_s << 3 << 2 << 20 << 30 << NoTemperature;
    QTest::newRow("gen 1 none") << u"HLD 500 H1"_s << 1 << 2 << 20 << 30 << NoTemperature;
    // A selected temperature of exactly 0 degrees counts as no temperature, even though the other
    // one reads 30.
    QTest::newRow("0 degrees none") << u"HLD 500 H1"_s << 2 << 2 << 0 << 30 << NoTemperature;
  }
  void hldTemperature() {
    QFETCH(QString, caption);
    QFETCH(int, gen);
    QFETCH(int, p20);
    QFETCH(int, t1);
    QFETCH(int, t2);
    QFETCH(int, shown);
    // Degrees become raw values by the reverse of the conversion, 20 giving 2932, while the limits
    // 500 and 900 are passed in whole degrees.
    QCOMPARE(HldTemperature(caption, gen, p20, 500, 900, t1 * 10 + 2732, t2 * 10 + 2732), shown);
  }

  void stwStbLedsAndWatchdogBlank() {
    TProcessInputs in;
    in.Model = TInfoModel::HLD500;
    in.Gen = 2;
    in.Caption = u"HLD 500 H1"_s;
    in.P20Mode = 3;
    const TProcessLayout& layout = Layout(TInfoModel::HLD500, 2);
    // The data bytes are all zero, so no set bit in the image can be what lights the two LEDs
    // checked below.
    const TProcessView v = ProcessDisplay(DecodeProcessImage(&layout, Image(33, {})), layout, Texts(TInfoModel::HLD500), in);
    QVERIFY(v.Leds.value(u"LEDSTW"_s));
    QVERIFY(v.Leds.value(u"LEDSTB"_s));
    const TProcessView blank = ProcessBlank(layout);
    // The default is true, so an LED missing from the blank view fails: it has to be listed as
    // off. The default "x" does the same for the texts below.
    QCOMPARE(blank.Leds.value(u"LEDSTW"_s, true), false);
    QCOMPARE(blank.Leds.value(u"LEDV1"_s, true), false);
    // The blank view holds a temperature of 0, which is not the same as holding none.
    QCOMPARE(blank.Temperature, std::optional<int>(0));
    QCOMPARE(blank.Texts.value(u"EdtFCodeStr2"_s, u"x"_s), QString());
    QVERIFY(!blank.Texts.contains(u"EdtFlamecurrent"_s));
    const TProcessView vtk = ProcessBlank(Layout(TInfoModel::VTK570, 1));
    // The blanked flame current is a single space, whereas the remaining time is an empty string.
    QCOMPARE(vtk.Texts.value(u"EdtFlamecurrent"_s), u" "_s);
    QCOMPARE(vtk.Texts.value(u"EdtRestlaufzeitGfa"_s, u"x"_s), QString());
  }

  void manualControls_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("gen");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("flags");  // 1 flap available, 2 operating flag, 4 up pressed, 8 down pressed,
                                     // 16 up tag, 32 sim-inputs tag, 64 function enabled
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("enabled");   // controls enabled, "," separated
    QTest::addColumn<QString>("disabled");  // controls disabled
    QTest::newRow("VTK off") << 0 << 2 << 0 << 255 << 0 << u"VTK"_s << u"BtnActivateHB"_s
                             << u"BtnDeactivateHB,ChkBxHbStart,TbUp,TbDown"_s;
    QTest::newRow("VTK another client") << 0 << 2 << 1 << 0 << 0 << u"VTK"_s << u"RGrpHBFunktion"_s
                                        << u"BtnActivateHB,BtnDeactivateHB"_s;
    QTest::newRow("VTK manual standby") << 0 << 2 << 3 << 0 << 0 << u"VTK"_s << u"BtnDeactivateHB,RGrpHBFunktion"_s
                                        << u"BtnActivateHB,CbBxKlappeJust"_s;
    QTest::newRow("VTK inputs simulated") << 0 << 2 << 3 << 4 << 0 << u"VTK"_s
                                          << u"ChkBxHbStart,ChkBxHBOpen,ChkBxHBClose"_s << u"RGrpHBFunktion"_s;
    QTest::newRow("VTK flap step 10") << 0 << 2 << 3 << 10 << 0 << u"VTK"_s << u"CbBxKlappeJust"_s
                                      << u"RGrpHBFunktion"_s;
    QTest::newRow("VTK flap step 11") << 0 << 2 << 3 << 11 << 0 << u"VTK"_s << QString() << u"CbBxKlappeJust"_s;
    // The flags add up to 7. With up pressed and its tag at 0, TbDown is locked; the next case
    // adds 16 for the tag and both buttons are free.
    QTest::newRow("VTK both flags, up pressed") << 0 << 2 << 3 << 1 << (1 | 2 | 4) << u"VTK"_s << u"TbUp"_s
                                                << u"TbDown"_s;
    QTest::newRow("VTK both flags, tag") << 0 << 2 << 3 << 1 << (1 | 2 | 4 | 16) << u"VTK"_s << u"TbUp,TbDown"_s
                                         << QString();
    QTest::newRow("VTK no flags, pressed stays") << 0 << 2 << 3 << 1 << 4 << u"VTK"_s << u"TbUp"_s << u"TbDown"_s;
    // The tag does not free the other button when just the flap flag is set: down is pressed, so
    // TbUp stays disabled.
    QTest::newRow("VTK flap only, tag") << 0 << 2 << 3 << 1 << (1 | 16 | 8) << u"VTK"_s << u"TbDown"_s << u"TbUp"_s;
    QTest::newRow("HLD flags") << 1 << 3 << 3 << 1 << (1 | 2 | 64) << u"HLD"_s
                               << u"TbUp,TbDown,BtnSimInputs,BtnOperationSim,BtnRQ20Flap,BtnStandbyHB"_s << QString();
    // With the simulation tag set, BtnSimInputs stays usable while the three other function
    // buttons are locked. The caption with F0 on generation 3 goes with an enabled SPS box.
    QTest::newRow("HLD sim tag, F0") << 1 << 3 << 3 << 4 << (32 | 64) << u"HLD F0"_s
                                     << u"BtnSimInputs,ChkBxHBSPS"_s << u"BtnOperationSim,BtnRQ20Flap,BtnStandbyHB"_s;
    QTest::newRow("HLD gen 2 has no SPS box") << 1 << 2 << 3 << 4 << 64 << u"HLD"_s << u"ChkBxHbStart"_s
                                              << u"CbBxKlappeJust"_s;
    QTest::newRow("HLD off frees the function") << 1 << 3 << 0 << 255 << 0 << u"HLD"_s
                                                << u"BtnActivateHB,RGrpHBFunktion"_s << u"BtnSimInputs"_s;
    QTest::newRow("HLD step 10, function disabled") << 1 << 3 << 3 << 10 << 0 << u"HLD"_s << u"CbBxKlappeJust"_s
                                                    << QString();
  }
  void manualControls() {
    QFETCH(int, model);
    QFETCH(int, gen);
    QFETCH(int, mode);
    QFETCH(int, step);
    QFETCH(int, flags);
    QFETCH(QString, caption);
    QFETCH(QString, enabled);
    QFETCH(QString, disabled);
    TManualInputs in;
    in.Model = model == 0 ? TInfoModel::VTK570 : TInfoModel::HLD500;
    in.Gen = gen;
    in.Mode = mode;
    in.Step = step;
    in.Caption = caption;
    in.FlapAvailable = flags & 1;
    in.OperatingFlag = flags & 2;
    in.UpPressed = flags & 4;
    in.DownPressed = flags & 8;
    in.UpTag = flags & 16 ? 1 : 0;
    in.SimInputsTag = flags & 32 ? 1 : 0;
    in.FunctionEnabled = flags & 64;
    const TControlStates c = ManualControls(in);
    // The defaults of the two loops are opposite, so a control that is missing from the result
    // fails in either list. A control named in neither list is not checked by that case.
    for (const QString& name : enabled.split(u',', Qt::SkipEmptyParts))
      QVERIFY2(c.Enabled.value(name, false), qPrintable(name));
    for (const QString& name : disabled.split(u',', Qt::SkipEmptyParts))
      QVERIFY2(!c.Enabled.value(name, true), qPrintable(name));
    // Before generation 3 the SPS box must be absent from the result altogether; being listed as
    // disabled would fail.
    if (in.Model == TInfoModel::HLD500 && gen < 3) QVERIFY(!c.Enabled.contains(u"ChkBxHBSPS"_s));
    QCOMPARE(c.Visible.value(u"GrpBxHBButtons"_s), mode > 2);
  }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
QTEST_MAIN(TestProcessView)
#include "tst_processview.moc"
