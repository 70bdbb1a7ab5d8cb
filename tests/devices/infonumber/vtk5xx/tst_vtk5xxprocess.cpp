// What the VTK 5xx process page shows for an image, by its layouts (one per device code): the flame signals
// and their messages, the programming-mode display, the last step item, short images that end before a field,
// the WZE's low-byte-first fault code and its Com-Access byte only in a long image.

#include <QLocale>
#include <QTest>

#include "devices/infonumber/core/infofamily.h"
#include "devices/infonumber/core/processimage.h"
#include "devices/infonumber/vtk5xx/vtk5xxprocess.h"

using namespace Qt::StringLiterals;

namespace {

// Looks in the shared layout table and gives a null pointer for a code it does not hold, so each
// test checks the result with QVERIFY before it dereferences it.
const TProcessLayout* Layout(int code) { return ProcessLayouts().Find(TInfoModel::VTK5xx, code); }

// The item lists come from the layout under test, so an expected text is looked up in that
// layout's own data. The fault text is a stub that prints the number it is given, which makes the
// byte order visible: bytes 0x01, 0x02 read high byte first give F258, low byte first F513.
TProcessTexts Texts(const TProcessLayout& l) {
  TProcessTexts t;
  t.DeviceStatus = l.ItemsOf(u"CbbxGeraeteStatus"_s, 0);
  t.OperatingStatus = l.ItemsOf(u"cbBxBetriebsStatus"_s, 0);
  t.ManualModes = l.ItemsOf(u"CbbxHB_Modus"_s, 0);
  t.ManualSteps = l.ItemsOf(u"CbbxHB_Step"_s, 0);
  t.FaultText = [](quint32 code) { return u"F%1"_s.arg(code); };
  return t;
}

// A reply of length bytes (length byte and checksum counted), zero but for the (byte, value) pairs.
QByteArray Image(int length, const QList<int>& set) {
  // The checksum byte is not computed and stays zero. Every index in the set must lie below
  // length, because the writes below do not grow the array.
  QByteArray b(length, '\0');
  b[0] = char(length - 2);
  // An index without a value at the end of the list is ignored. The cast keeps the bit pattern, so
  // 0xFF goes in as that byte although char may be signed.
  for (int i = 0; i + 1 < set.size(); i += 2) b[set[i]] = char(set[i + 1]);
  return b;
}

// Expected numbers are written with a point and converted to the default locale's separator, so
// the rows also pass on a machine that uses a decimal comma.
QString Local(QString text) { return text.replace(u'.', QLocale().decimalPoint()); }

QString Pair(const std::optional<std::pair<int, int>>& p) {
  return p ? u"%1,%2"_s.arg(p->first).arg(p->second) : u"none"_s;
}

// What the view shows under a key: "raw:N" a raw-data row, "pilot"/"main" the flame messages, "combo:X" a
// selection, "comaccess" the decoded byte, "shown:X"/"enabled:X" a control state, else a text.
QString Shown(const TProcessView& v, const TProcessImage& image, const QString& key) {
  // The fallback differs from an empty string: a row that exists but is blank, as for a field cut
  // off by a short image, must not pass for a row that is missing.
  if (key.startsWith(u"raw:"_s)) return v.RawRows.value(key.mid(4).toInt(), u"<no row>"_s);
  if (key == u"pilot"_s) return Pair(v.FlamePilot);
  if (key == u"main"_s) return Pair(v.FlameMain);
  // The fallback is -2 because -1 is a real expected value, the combo set to no selection. An
  // entry the view never made therefore cannot match it.
  if (key.startsWith(u"combo:"_s)) return QString::number(v.Combos.value(key.mid(6), -2));
  // Read from the decoded image and not from the view, so these rows test the decoder alone.
  if (key == u"comaccess"_s)
    return image.Has(TProcessField::ComAccess) ? QString::number(*image[TProcessField::ComAccess]) : u"none"_s;
  // A control the view did not mention counts as shown, and below as enabled. A "yes" therefore
  // does not prove that the view set it; a "no" does.
  if (key.startsWith(u"shown:"_s)) return v.Controls.Visible.value(key.mid(6), true) ? u"yes"_s : u"no"_s;
  if (key.startsWith(u"enabled:"_s)) return v.Controls.Enabled.value(key.mid(8), true) ? u"yes"_s : u"no"_s;
  // Three results: the view may leave the item alone, switch it on or switch it off, and "unset"
  // keeps the first apart from the last.
  if (key == u"item1"_s) return !v.Controls.FunctionItem1 ? u"unset"_s : *v.Controls.FunctionItem1 ? u"yes"_s : u"no"_s;
  if (key == u"flags"_s) return u"%1,%2"_s.arg(v.OperatingFlag23).arg(v.OperatingFlag24);
  return v.Texts.value(key, u"<none>"_s);
}

}  // namespace

class TestVtk5xxProcess : public QObject {
  Q_OBJECT

 private slots:
  // Loads a table of its own instead of the shared one, so that a load error is reported with its
  // text.
  void layouts() {
    QStringList errors;
    TProcessLayouts all;
    QVERIFY2(all.Load(&errors), qPrintable(errors.join(u'\n')));
    for (int code : {3, 4, 5}) {
      const TProcessLayout* l = all.Find(TInfoModel::VTK5xx, code);
      QVERIFY(l);
      QCOMPARE(l->Length(), 35);
      // The 26 labels take raw rows 0 to 25 and the four entries of Rows follow as 26 to 29, which
      // is why the data below asks for the flame currents under raw:28 and raw:29.
      QCOMPARE(l->RestLabels.size(), 26);
      QCOMPARE(l->RestLabels.first(), u"Netzspg High"_s);
      QCOMPARE(l->RestLabels.at(17), u"Brennerstatus \t"_s);
      QCOMPARE(l->Rows.size(), 4);
      QCOMPARE(l->Groups.size(), 7);
      QCOMPARE(l->Groups.first().Labels.first(), u"S7.0 Zündung (9)"_s);
      QCOMPARE(l->Groups.first().Labels.at(1), u"S7.1"_s);
      QCOMPARE(l->Groups.last().Labels.at(3), u"S13.3 Flammen Bit 2"_s);
      QCOMPARE(l->ItemsOf(u"cbBxBetriebsStatus"_s, 1).size(), 29);
    }
    const TProcessLayout* wze = all.Find(TInfoModel::VTK5xx, 6);
    QVERIFY(wze);
    QCOMPARE(wze->Length(), 24);
    QCOMPARE(wze->RestLabels.size(), 15);
    QCOMPARE(wze->RestLabels.last(), u"LED-Störung"_s);
    QVERIFY(wze->Groups.isEmpty());
  }

  void display_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("set");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // Signed 16-bit values, high byte first, in thousandths: 0xFF38 is -200, shown as -0.20, and
    // 0xFA24 is -1500, shown as -1.50. The message carries whole part and tenths separately, both
    // with the sign, so -0.20 becomes 0,-2 and the minus survives a whole part of zero.
    const QList<int> pilot200 = {27, 0xFF, 28, 0x38};
    const QList<int> both1500 = {27, 0xFA, 28, 0x24, 29, 0xFA, 30, 0x24};
    QTest::newRow("pilot -0.20 row") << 5 << 35 << pilot200 << u"raw:28"_s << Local(u"-0.20"_s);
    QTest::newRow("pilot -0.20 message") << 5 << 35 << pilot200 << u"pilot"_s << u"0,-2"_s;
    QTest::newRow("pilot -1.50 row") << 5 << 35 << both1500 << u"raw:28"_s << Local(u"-1.50"_s);
    QTest::newRow("pilot -1.50 message") << 5 << 35 << both1500 << u"pilot"_s << u"-1,-5"_s;
    QTest::newRow("main -1.50 row") << 5 << 35 << both1500 << u"raw:29"_s << Local(u"-1.50"_s);
    QTest::newRow("main -1.50 message") << 5 << 35 << both1500 << u"main"_s << u"-1,-5"_s;
    // 0x7FFF is the largest positive value. 32.767 gives 32,7 because the tenths are cut off,
    // where rounding would give 32,8.
    QTest::newRow("main 32.767") << 4 << 35 << QList<int>{29, 0x7F, 30, 0xFF} << u"main"_s << u"32,7"_s;
    // Bytes 18 and 19 hold real digits here, so the row shows that device status 6 in byte 23
    // overrides them.
    const QList<int> programming = {18, 'H', 19, '0', 23, 6};
    QTest::newRow("status 6 tens") << 5 << 35 << programming << u"LEDZehner"_s << u"\\"_s;
    QTest::newRow("status 6 ones") << 5 << 35 << programming << u"LEDEiner"_s << u"/"_s;
    QTest::newRow("status 8 ones") << 3 << 35 << QList<int>{19, '0', 23, 8} << u"LEDEiner"_s << u"/"_s;
    QTest::newRow("status 1 digits") << 5 << 35 << QList<int>{18, 'H', 19, '0', 23, 1} << u"LEDZehner"_s << u"H"_s;
    QTest::newRow("step 255") << 5 << 35 << QList<int>{16, 255} << u"EdtHB_Step"_s
                              << u"255 Handbetrieb ist ausgeschaltet"_s;
    // The combo wants the position of the item, 24, and not the step number 255, so the step has
    // to be matched to an item first.
    QTest::newRow("step 255 item") << 5 << 35 << QList<int>{16, 255} << u"combo:CbbxHB_Step"_s << u"24"_s;
    // A step that matches no item blanks the text; the bare number is not shown.
    QTest::newRow("step without item") << 5 << 35 << QList<int>{16, 99} << u"EdtHB_Step"_s << QString();
    QTest::newRow("mode ABE") << 5 << 35 << QList<int>{17, 2} << u"EdtHB_Modus"_s << u"ABE"_s;
    // The 08 belongs to the item's text and is not the status byte, which is 11.
    QTest::newRow("burner status 11") << 5 << 35 << QList<int>{25, 11} << u"EdtBetriebsStatus"_s
                                      << u"Betriebszustand, 08"_s;
    QTest::newRow("burner status 28") << 5 << 35 << QList<int>{25, 28} << u"EdtBetriebsStatus"_s
                                      << u"28 Verzoegerte Reglerfreigabe, H8"_s;
    // An unknown burner status must not stop the display: the device status from byte 23 still
    // gets its text.
    QTest::newRow("burner status without item, rest shown")
        << 5 << 35 << QList<int>{25, 200, 23, 1} << u"EdtGeraeteStatus"_s << u"Normaler Betrieb"_s;
    // 0x04D2 is 1234 tenths, shown as 123.4.
    QTest::newRow("remaining time") << 5 << 35 << QList<int>{21, 0x04, 22, 0xD2} << u"EdtRestlaufzeit"_s
                                    << Local(u"123.4"_s);
    QTest::newRow("fault code") << 5 << 35 << QList<int>{12, 0x01, 13, 0x02} << u"EdtFCodeStr"_s << u"F258"_s;
    QTest::newRow("mains row") << 5 << 35 << QList<int>{8, 0x01, 9, 0x02} << u"raw:26"_s << u"258"_s;
    QTest::newRow("Com-Access") << 5 << 35 << QList<int>{24, 0x83} << u"comaccess"_s << u"131"_s;
    // A 25-byte VTK 560 reply ends with byte 23: from byte 24 on nothing is shown.
    const QList<int> shortTail = {23, 1, 24, 0x83, 25, 11};
    // Byte 24 is still in the cut array with 0x83, but in the checksum's place. A decoder that
    // only compared the index with the array size would report 131 here.
    QTest::newRow("short: Com-Access") << 5 << 25 << shortTail << u"comaccess"_s << u"none"_s;
    QTest::newRow("short: burner status") << 5 << 25 << shortTail << u"EdtBetriebsStatus"_s << QString();
    QTest::newRow("short: row of byte 24") << 5 << 25 << shortTail << u"raw:16"_s << QString();
    QTest::newRow("short: pilot") << 5 << 25 << pilot200 << u"pilot"_s << u"none"_s;
    QTest::newRow("short: flame row") << 5 << 25 << pilot200 << u"raw:28"_s << QString();
    // Byte 23 is the last data byte of a 25-byte reply, so its field is still shown.
    QTest::newRow("short: device status") << 5 << 25 << shortTail << u"EdtGeraeteStatus"_s << u"Normaler Betrieb"_s;
    // The WZE: low byte first, no manual operation, no flame message.
    const QList<int> wze = {3, 6, 4, 11, 7, 0x01, 8, 0x02, 11, 5, 22, 0x83};
    // Bytes 7 and 8 hold 0x01 and 0x02; with the low byte first that is 0x0201, or 513.
    QTest::newRow("WZE fault code") << 6 << 24 << wze << u"EdtFCodeStr"_s << u"F513"_s;
    QTest::newRow("WZE row 7") << 6 << 24 << wze << u"raw:7"_s << u"2"_s;
    QTest::newRow("WZE status 6 tens") << 6 << 24 << wze << u"LEDZehner"_s << u"\\"_s;
    // The WZE's digits stay blank outside programming mode, while status 6 above still draws the
    // backslash.
    QTest::newRow("WZE digits") << 6 << 24 << QList<int>{3, 1} << u"LEDZehner"_s << QString();
    QTest::newRow("WZE burner status") << 6 << 24 << wze << u"EdtBetriebsStatus"_s << u"Betriebszustand, 08"_s;
    QTest::newRow("WZE step") << 6 << 24 << wze << u"combo:CbbxHB_Step"_s << u"-1"_s;
    QTest::newRow("WZE mode text") << 6 << 24 << wze << u"EdtHB_Modus"_s << QString();
    QTest::newRow("WZE remaining time") << 6 << 24 << wze << u"EdtRestlaufzeit"_s << QString();
    QTest::newRow("WZE no flame message") << 6 << 24 << wze << u"pilot"_s << u"none"_s;
    QTest::newRow("WZE buttons hidden") << 6 << 24 << wze << u"shown:GrpBxHBButtons"_s << u"no"_s;
    QTest::newRow("WZE activation off") << 6 << 24 << wze << u"enabled:BtnActivateHB"_s << u"no"_s;
    QTest::newRow("WZE inputs hidden") << 6 << 24 << wze << u"shown:GrpBoxInlets"_s << u"no"_s;
    // Byte 22 is the last data byte of the 24-byte image. With 17 bytes the data ends at byte 15,
    // which is raw row 14, the last one.
    QTest::newRow("WZE Com-Access long") << 6 << 24 << wze << u"comaccess"_s << u"131"_s;
    QTest::newRow("WZE Com-Access short") << 6 << 17 << wze << u"comaccess"_s << u"none"_s;
    QTest::newRow("WZE short: last row") << 6 << 17 << QList<int>{15, 4} << u"raw:14"_s << u"4"_s;
  }
  void display() {
    QFETCH(int, code);
    QFETCH(int, length);
    QFETCH(QList<int>, set);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const TProcessLayout* layout = Layout(code);
    QVERIFY(layout);
    // Values set past the reply's end stay out of it (its last byte is the checksum).
    const TProcessImage decoded = DecodeProcessImage(layout, Image(36, set).left(length));
    const TProcessView v = Vtk5xxProcessDisplay(decoded, *layout, Texts(*layout), {});
    QCOMPARE(Shown(v, decoded, key), expected);
  }

  // The manual controls by the image's mode (byte 17), step (16) and burner status (25) and the window's
  // state ("flap": 3810 read 1 or 2; "up"/"down": the button is down; "tag": "Verfahren" chosen).
  void manualControls_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("mode 0: activation") << 0 << 255 << 0 << QString() << u"enabled:BtnActivateHB"_s << u"yes"_s;
    QTest::newRow("mode 3: no activation") << 3 << 0 << 0 << QString() << u"enabled:BtnActivateHB"_s << u"no"_s;
    QTest::newRow("mode 2: no deactivation") << 2 << 0 << 0 << QString() << u"enabled:BtnDeactivateHB"_s << u"no"_s;
    QTest::newRow("mode 3: deactivation") << 3 << 0 << 0 << QString() << u"enabled:BtnDeactivateHB"_s << u"yes"_s;
    QTest::newRow("mode 4: buttons shown") << 4 << 0 << 0 << QString() << u"shown:GrpBxHBButtons"_s << u"yes"_s;
    QTest::newRow("mode 0: buttons hidden") << 0 << 255 << 0 << QString() << u"shown:GrpBxHBButtons"_s << u"no"_s;
    // Steps 3 and 4 test both sides of the limit at which the check boxes appear.
    QTest::newRow("step 4: boxes shown") << 3 << 4 << 0 << QString() << u"shown:ChkBxHBDalvit"_s << u"yes"_s;
    QTest::newRow("step 4: outputs box shown") << 3 << 4 << 0 << QString() << u"shown:ChkBxClose"_s << u"yes"_s;
    QTest::newRow("step 3: boxes hidden") << 3 << 3 << 0 << QString() << u"shown:ChkBxFE"_s << u"no"_s;
    QTest::newRow("step 0: function") << 3 << 0 << 0 << QString() << u"enabled:RGrpHBFunktion"_s << u"yes"_s;
    QTest::newRow("step 1: no function") << 3 << 1 << 0 << QString() << u"enabled:RGrpHBFunktion"_s << u"no"_s;
    // Item 1 needs both step 0 and an available flap; the next two rows each take one of these
    // away.
    QTest::newRow("step 0, flap: item 1") << 3 << 0 << 0 << u"flap"_s << u"item1"_s << u"yes"_s;
    QTest::newRow("step 0, no flap: no item 1") << 3 << 0 << 0 << QString() << u"item1"_s << u"no"_s;
    QTest::newRow("step 10, flap: no item 1") << 3 << 10 << 0 << u"flap"_s << u"item1"_s << u"no"_s;
    // The list has separate enabled and shown states: usable at step 10, visible but disabled at
    // 23, hidden at 24.
    QTest::newRow("step 10: list enabled") << 3 << 10 << 0 << QString() << u"enabled:CbBxKlappeJust"_s << u"yes"_s;
    QTest::newRow("step 23: list shown") << 3 << 23 << 0 << QString() << u"shown:CbBxKlappeJust"_s << u"yes"_s;
    QTest::newRow("step 23: list off") << 3 << 23 << 0 << QString() << u"enabled:CbBxKlappeJust"_s << u"no"_s;
    QTest::newRow("step 24: list hidden") << 3 << 24 << 0 << QString() << u"shown:CbBxKlappeJust"_s << u"no"_s;
    // The pair is OperatingFlag23, then OperatingFlag24. Status 11 sets both, 5 and 15 only the
    // second, 7 neither.
    QTest::newRow("status 11: operating") << 3 << 0 << 11 << QString() << u"flags"_s << u"1,1"_s;
    QTest::newRow("status 5: may move") << 3 << 0 << 5 << QString() << u"flags"_s << u"0,1"_s;
    QTest::newRow("status 15: may move") << 3 << 0 << 15 << QString() << u"flags"_s << u"0,1"_s;
    QTest::newRow("status 7: neither") << 3 << 0 << 7 << QString() << u"flags"_s << u"0,0"_s;
    QTest::newRow("status 11, flap: up") << 3 << 1 << 11 << u"flap"_s << u"enabled:TbUp"_s << u"yes"_s;
    // A held down button blocks the up button; the next row shows that the tag lifts this block.
    QTest::newRow("status 11, flap, down held: no up") << 3 << 1 << 11 << u"flap,down"_s << u"enabled:TbUp"_s << u"no"_s;
    QTest::newRow("status 11, flap, tag: both") << 3 << 17 << 11 << u"flap,down,tag"_s << u"enabled:TbUp"_s << u"yes"_s;
    QTest::newRow("status 11, no flap: no up") << 3 << 1 << 11 << QString() << u"enabled:TbUp"_s << u"no"_s;
    QTest::newRow("status 5, flap: no up") << 3 << 1 << 5 << u"flap"_s << u"enabled:TbUp"_s << u"no"_s;
    // A button that is already down stays enabled even without flap or operating status, otherwise
    // it could not be released.
    QTest::newRow("status 7, up held: release") << 3 << 1 << 7 << u"up"_s << u"enabled:TbUp"_s << u"yes"_s;
    QTest::newRow("status 7, flap, tag: up") << 3 << 17 << 7 << u"flap,tag"_s << u"enabled:TbDown"_s << u"yes"_s;
    // An 18-byte image has its checksum at byte 17, so it carries no mode. The "yes" comes from
    // the lookup's default, which is why the test also checks that both control maps are empty.
    QTest::newRow("no mode byte: nothing set") << -1 << -1 << 0 << QString() << u"enabled:BtnActivateHB"_s
                                                << u"yes"_s;
  }
  void manualControls() {
    QFETCH(int, mode);
    QFETCH(int, step);
    QFETCH(int, status);
    QFETCH(QString, state);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const TProcessLayout* layout = Layout(5);
    QVERIFY(layout);
    // Without mode and step (a reply that ends before them) no control is set.
    const QByteArray image = mode < 0 ? Image(18, {}) : Image(35, {16, step, 17, mode, 25, status});
    const TProcessImage decoded = DecodeProcessImage(layout, image);
    TProcessInputs in;
    // Plain substring tests are enough because none of the state words contains another; a new
    // word has to keep to that.
    in.Manual.FlapAvailable = state.contains(u"flap"_s);
    in.Manual.UpPressed = state.contains(u"up"_s);
    in.Manual.DownPressed = state.contains(u"down"_s);
    in.Manual.UpTag = in.Manual.DownTag = state.contains(u"tag"_s) ? 1 : 0;
    const TProcessView v = Vtk5xxProcessDisplay(decoded, *layout, Texts(*layout), in);
    QCOMPARE(Shown(v, decoded, key), expected);
    if (mode < 0) QVERIFY(v.Controls.Enabled.isEmpty() && v.Controls.Visible.isEmpty());
  }
};

// The class with Q_OBJECT is declared in this source file, so the generated moc file has to be
// included after it.
QTEST_MAIN(TestVtk5xxProcess)
#include "tst_vtk5xxprocess.moc"
