// The hardware-option activation without a device: the family of a caption,
// the L1 rule from its data table, the option addresses and their checks, the
// option bytes put into the block and sealed, and the window's text table.

#include <QTemporaryDir>
#include <QtTest>

#include "core/func.h"
#include "devices/eeprom/core/eepromimage.h"
#include "tests/tools/toolwindowrig.h"
#include "tools/activatehw/activatehwdata.h"

using namespace Qt::StringLiterals;

namespace {

// The block is the twelve bytes 0x40 to 0x4B with its checksum right behind them at 0x4C, so Ac is
// both the first address past the options and the seal.
constexpr int A = 0x40, Ac = 0x4C;

// Fills the block with i * 7 cut to a byte (0x41 gives 455, stored as 0xC7), so neighbouring bytes
// differ and a write to the wrong address shows up.
TEepromImage Block(quint8 first) {
  TEepromImage image;
  for (int i = A; i < Ac; ++i) image.Set(i, quint8(i * 7));
  image.Set(A, first);
  // The seal has to come last: taken before first is put in at A, it would belong to the pattern
  // byte there and the block would start out wrong.
  image.Set(Ac, quint8(BlockChecksum(image.Data(), TEepromImage::Size, A, Ac, false)));
  return image;
}

}  // namespace

class TstActivateHwData : public QObject {
  Q_OBJECT

 private slots:
  // The "VTK 465 T" row shows that text behind the type number does no harm, and "VTK 560" that
  // the VTK prefix alone gives no family.
  void family_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("family");
    QTest::newRow("VTK 460") << "VTK 460" << int(THwFamily::Vtk4);
    QTest::newRow("VTK 465") << "VTK 465 T" << int(THwFamily::Vtk4);
    QTest::newRow("MRQ 798") << "MRQ 798" << int(THwFamily::Mrq7);
    QTest::newRow("VTK 370") << "VTK 370" << int(THwFamily::Vtk370);
    QTest::newRow("VTK 560") << "VTK 560" << int(THwFamily::None);
    QTest::newRow("empty") << "" << int(THwFamily::None);
  }
  void family() {
    QFETCH(QString, caption);
    QFETCH(int, family);
    QCOMPARE(int(HwFamilyOf(caption)), family);
  }

  // The rows sit on both sides of each limit: the ident's leading digits 0003 and 0004 for the
  // 465, 0015 and 0016 for the 460. An ident too short to hold a firmware gives no box.
  void l1Rule_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("ident");
    QTest::addColumn<bool>("shown");
    QTest::newRow("465 fw 03") << "VTK 465" << "0003AA465A" << false;
    QTest::newRow("465 fw 04") << "VTK 465" << "0004AA465A" << true;
    QTest::newRow("460 fw 15") << "VTK 460" << "0015AA460A" << false;
    QTest::newRow("460 fw 16") << "VTK 460" << "0016AA460A" << true;
    QTest::newRow("MRQ fw 13") << "MRQ 798" << "0013AA798A" << false;
    QTest::newRow("no firmware") << "VTK 460" << "00" << false;
  }
  void l1Rule() {
    QFETCH(QString, caption);
    QFETCH(QString, ident);
    QFETCH(bool, shown);
    QCOMPARE(L1BoxShown(ActivateHwL1Rules(), caption, ident), shown);
  }

  // The second column is a piece of the error text: file name and line of the offending row, or
  // the quoted star when the default row is absent and no line can be named.
  void l1TableRefused_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("why");
    QTest::newRow("word twice") << QByteArray("VTK 465\t4\nVTK 465\t5\n*\t16\n") << "table.txt:2";
    QTest::newRow("no default") << QByteArray("VTK 465\t4\n") << "\"*\"";
    QTest::newRow("behind default") << QByteArray("*\t16\nVTK 465\t4\n") << "table.txt:2";
    QTest::newRow("no number") << QByteArray("VTK 465\tx\n*\t16\n") << "table.txt:1";
  }
  void l1TableRefused() {
    QFETCH(QByteArray, text);
    QFETCH(QString, why);
    QTemporaryDir dir;
    QFile f(dir.filePath(u"table.txt"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
    // Closing flushes the text to disk; LoadL1Rules opens the file by name and could otherwise
    // find it empty.
    f.close();
    QString error;
    QVERIFY(!LoadL1Rules(f.fileName(), &error));
    QVERIFY2(error.contains(why), qPrintable(error));
  }

  void p33Items() {
    for (int i = 0; i < P33Items; ++i) {
      QCOMPARE(P33ItemEnabled(THwFamily::Vtk4, i), i != 1 && i != 4);
      QVERIFY(P33ItemEnabled(THwFamily::Mrq7, i));
    }
    // Index 5 lies past the last item, so the MRQ's "everything allowed" still ends at the list.
    QVERIFY(!P33ItemEnabled(THwFamily::Mrq7, 5));
  }

  // The EEPROM address is the block start plus the distance in RAM from 0x20: 0x29 gives 0x40 + 9
  // = 0x49. 0x2C would land on 0x4C, the checksum, and 0x1F on 0x3F, so both are refused.
  void optionAddress_data() {
    QTest::addColumn<int>("optionRam");  // -1: the symbol missing
    QTest::addColumn<int>("address");    // -1: refused
    QTest::newRow("inside") << 0x29 << 0x49;
    QTest::newRow("first byte") << 0x20 << 0x40;
    QTest::newRow("the checksum byte") << 0x2C << -1;
    QTest::newRow("before the block") << 0x1F << -1;
    QTest::newRow("missing") << -1 << -1;
  }
  void optionAddress() {
    QFETCH(int, optionRam);
    QFETCH(int, address);
    const THwAddresses at = HwOptionAddress(A, Ac, 0x20, optionRam < 0 ? std::nullopt : std::optional<int>(optionRam),
                                            u"epSk2Mode"_s);
    QCOMPARE(at.Option, address);
    QCOMPARE(at.Missing.isEmpty(), address >= 0);
    if (address < 0) QVERIFY(at.Missing.contains(u"epSk2Mode"_s));
    // Without the RAM start of the block no distance can be taken, so a good option symbol alone
    // is refused as well.
    QVERIFY(!HwOptionAddress(A, Ac, std::nullopt, 0x29, u"epSk2Mode"_s).Missing.isEmpty());
  }

  // The last column follows two bits of the first byte: L1 is 0x80, 460 L is 0x10. From 0x91, L1
  // off leaves 0x11 because a hidden 460 L box keeps its bit; both off leaves 0x01.
  void vtk4Write_data() {
    QTest::addColumn<int>("p33");  // -1: no item chosen
    QTest::addColumn<int>("l1");   // -1: box hidden
    QTest::addColumn<int>("l460"); // -1: box hidden
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("first");
    QTest::newRow("P33 item 2") << 2 << -1 << -1 << 2 << 0x01;
    // A byte above the items (9 here) is not sealed again.
    QTest::newRow("no item writes 0") << -1 << -1 << -1 << 0 << 0x01;
    QTest::newRow("L1 on") << 0 << 1 << -1 << 0 << 0x81;
    QTest::newRow("L1 off, 460 L as read") << 0 << 0 << -1 << 0 << 0x11;
    QTest::newRow("460 L on") << 3 << -1 << 1 << 3 << 0x11;
    QTest::newRow("both off") << 3 << 0 << 0 << 3 << 0x01;
  }
  void vtk4Write() {
    QFETCH(int, p33);
    QFETCH(int, l1);
    QFETCH(int, l460);
    QFETCH(int, mode);
    QFETCH(int, first);
    // Rows that switch a bit off start from 0x91 with both bits set, the others from 0x01; a bit
    // that already had the wanted value would prove nothing.
    TEepromImage image = Block(l1 == 0 || l460 == 0 ? 0x91 : 0x01);
    // Put in after Block has sealed, over the pattern byte 0xFF, so even the rows expecting mode 0
    // see the option byte really change.
    image.Set(0x49, 9);
    const TEepromImage before = image;
    const THwAddresses at = HwOptionAddress(A, Ac, 0x20, 0x29, u"epSk2Mode"_s);
    TVtk4Options o;
    if (p33 >= 0) o.P33 = p33;  // else as the window gives none
    if (l1 >= 0) o.L1 = l1 == 1;
    if (l460 >= 0) {
      o.Bit460L = 4;
      o.L460 = l460 == 1;
    }
    QVERIFY(ApplyVtk4Options(image, at, o));
    QCOMPARE(int(*image.At(0x49)), mode);
    QCOMPARE(int(*image.At(A)), first);
    QVERIFY(HwBlockRight(image, at));
    // Apart from the first byte, the option byte and the checksum, the block must come out as it
    // went in.
    for (int i = A + 1; i < Ac; ++i)
      if (i != 0x49) QCOMPARE(*image.At(i), *before.At(i));
  }

  void vtk370Write() {
    TEepromImage image = Block(0);
    const THwAddresses at = HwOptionAddress(A, Ac, 0x20, 0x2A, u"VAR_VTK"_s);
    QCOMPARE(at.Option, 0x4A);
    QVERIFY(ApplyVtk370Options(image, at, 0x06));  // KTV and Pb
    QCOMPARE(int(*image.At(0x4A)), 0x06);
    QVERIFY(HwBlockRight(image, at));
    // One byte changed without a new seal must be noticed, which shows that the HwBlockRight check
    // above can fail at all.
    image.Set(A + 1, quint8(*image.At(A + 1) + 1));
    QVERIFY(!HwBlockRight(image, at));
    QVERIFY(!ApplyVtk370Options(image, HwOptionAddress(A, Ac, 0x20, std::nullopt, u"VAR_VTK"_s), 0x06));
  }

  // The window's texts: German as the window's own, English beside them, the
  // messages the same in every language; no key twice.
  void textTable() {
    TLangTable table;
    ReadToolTextTable(u":/lang/tools/activatehw.txt"_s, u"frmActivateHW"_s, table);
    // A failed check inside the helper leaves only the helper, so the test has to stop itself
    // before it looks up texts in a half-read table.
    if (QTest::currentTestFailed()) return;
    auto text = [&](const char* key, int language) {
      const TLangRow* row = table.Find(u"frmActivateHW."_s + QLatin1String(key));
      return row ? row->Texts[language] : u"(missing)"_s;
    };
    QCOMPARE(text("RGrpP33", LangGerman), u"Hochtemperaturbetrieb (P33) "_s);
    QCOMPARE(text("P33_1", LangGerman), u"(1) D1 wie D2 + (Betriebskontakt öffnet )"_s);
    QCOMPARE(text("ChkBxRestart", LangGerman), u"Gerät führt Neustart aus!"_s);
    QCOMPARE(text("BtnReadVTK4", LangEnglish), u"&Read"_s);
    for (int language : {LangGerman, LangEnglish, LangUsEnglish}) {
      QCOMPARE(text("Error", language), u"Error occurred. Please read again!"_s);
      QCOMPARE(text("Impossible", language), u"Activating of hardware impossible!"_s);
    }
    // Each text the window asks for comes from the table.
    for (const char* key : {"GrpBxVTK4", "RGrpP33", "P33_0", "P33_1", "P33_2", "P33_3", "P33_4", "ChkBxOptE1",
                            "ChkBx460L", "BtnReadVTK4", "btnWriteVTK4", "GrpBxVTK370", "GrpBxVarVTK", "ExtZuendung",
                            "DpsProfibus", "btnReadVTK370", "btnWriteVTK370", "ChkBxRestart", "Impossible",
                            "NoDevice", "CloseWindow", "Error", "MissingSymbol", "P33NotAllowed"})
      QVERIFY2(table.Find(u"frmActivateHW."_s + QLatin1String(key)), key);
  }
};

// Nothing here creates a widget, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(TstActivateHwData)
#include "tst_activatehwdata.moc"
