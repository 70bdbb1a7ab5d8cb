// What the VTK 5xx window makes of its data without a device: the variants table, the rows of the blocks,
// the name-file look-ups, the caption, the piece plan of a block read, and every data file of the window.

#include <QTest>

#include "bus/ccomblocks.h"
#include "bus/chipcomcrc.h"
#include "devices/infonumber/core/controlrules.h"
#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/core/pagelayout.h"
#include "devices/infonumber/infonumberwindows.h"
#include "devices/infonumber/vtk5xx/vtk5xxfamily.h"
#include "devices/infonumber/vtk5xx/vtk5xxrows.h"
#include "devices/infonumber/vtk5xx/vtk5xxvariant.h"
#include "shell/windowregistry.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray Words(const QList<quint16>& numbers) {
  QByteArray out;
  for (quint16 n : numbers) out.append(char(n & 0xFF)).append(char(n >> 8));
  return out;
}

}  // namespace

class TestVtk5xxRows : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The family table registers the window's data files.
    TWindowRegistry registry;
    RegisterInfoNumberWindows(registry);
  }

  // The last type text found in the window ident wins; none leaves device code 0 and no request.
  void variants_data() {
    QTest::addColumn<QString>("ident");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("minImage");
    QTest::addColumn<bool>("wze");
    QTest::addRow("VTK 560") << u"0103560"_s << 5 << QByteArray::fromHex("04410501") << 25 << false;
    QTest::addRow("VTK 570") << u"0103570"_s << 4 << QByteArray::fromHex("04410401") << 20 << false;
    QTest::addRow("500") << u"0103500"_s << 3 << QByteArray::fromHex("04410303") << 20 << false;
    QTest::addRow("WZE") << u"0101071"_s << 6 << QByteArray::fromHex("04410603") << 17 << true;
    QTest::addRow("500 and 071: the later wins") << u"5000071"_s << 6 << QByteArray::fromHex("04410603") << 17
                                                 << true;
    QTest::addRow("none") << u"0101999"_s << 0 << QByteArray() << 0 << false;
  }
  void variants() {
    QFETCH(QString, ident);
    QFETCH(int, code);
    QFETCH(QByteArray, request);
    QFETCH(int, minImage);
    QFETCH(bool, wze);
    const TVtk5xxVariant v = Vtk5xxVariants().Of(ident);
    QCOMPARE(int(v.DeviceCode), code);
    QCOMPARE(v.Request, request);
    QCOMPARE(v.MinImageLength, minImage);
    QCOMPARE(v.Wze, wze);
    // The window's process poll follows the variant.
    const TInfoWindowConfig c = Vtk5xxWindowConfig(ident);
    QCOMPARE(c.Poll.ProcessRole >= 0, !request.isEmpty());
    QCOMPARE(c.Poll.MinLength, minImage);
  }

  // A bad variants row is reported with its line and left out.
  void badVariantRows_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reason");
    QTest::addRow("fields") << u"560\t5\t04 41 05 01\t25"_s << u"5 fields expected"_s;
    QTest::addRow("code") << u"560\tx\t04 41 05 01\t25\t0"_s << u"device code"_s;
    QTest::addRow("request code") << u"560\t5\t04 41 04 01\t25\t0"_s << u"request"_s;
    QTest::addRow("request hex") << u"560\t5\t04 41 05 0\t25\t0"_s << u"request"_s;
    QTest::addRow("image") << u"560\t5\t04 41 05 01\t0\t0"_s << u"shortest image"_s;
    QTest::addRow("flag") << u"560\t5\t04 41 05 01\t25\tyes"_s << u"WZE flag"_s;
  }
  void badVariantRows() {
    QFETCH(QString, line);
    QFETCH(QString, reason);
    TVtk5xxVariants t;
    QStringList errors;
    QVERIFY(!t.Parse(u"v.txt"_s, u"# comment\n"_s + line + u"\n"_s, &errors));
    QVERIFY(t.Rows.isEmpty());
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(u"v.txt:2"_s) && errors.first().contains(reason), qPrintable(errors.first()));
  }

  // Number lists: 0 skipped, the PIN only in the parameter block; an odd last byte is no number.
  void numbers_data() {
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<bool>("skipPin");
    QTest::addColumn<QList<quint16>>("numbers");
    QTest::addRow("parameters") << Words({3110, 0, 3154, 3116}) << true << QList<quint16>{3110, 3116};
    QTest::addRow("HW keeps 3154") << Words({3166, 3154}) << false << QList<quint16>{3166, 3154};
    QTest::addRow("odd byte") << Words({3166}) + QByteArray(1, '\x0C') << false << QList<quint16>{3166};
    QTest::addRow("empty") << QByteArray() << true << QList<quint16>{};
  }
  void numbers() {
    QFETCH(QByteArray, block);
    QFETCH(bool, skipPin);
    QFETCH(QList<quint16>, numbers);
    QCOMPARE(Vtk5xxBlockNumbers(block, skipPin), numbers);
  }

  // Counter pairs are counted over the whole block: a piece size that splits a pair shifts nothing.
  void counterPairs() {
    const QByteArray block = Words({3010, 3011, 0, 0, 3012, 3013, 3014});
    const QList<TVtk5xxCounterPair> pairs = Vtk5xxCounterPairs(block);
    QCOMPARE(pairs.size(), 2 + 1);
    QCOMPARE(pairs[0].Low, quint16(3010));
    QCOMPARE(pairs[0].High, quint16(3011));
    QCOMPARE(pairs[1].Low, quint16(3012));
    QCOMPARE(pairs[1].High, quint16(3013));
    QCOMPARE(pairs[2].Low, quint16(3014));
    QCOMPARE(pairs[2].High, quint16(0));
  }

  // The name-file look-ups.
  void names_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    const QStringList lines{u"300;x;"_s, u"3001;;Drittes;"_s, u"3002;Name;Zweit;"_s, u"3003;Ende"_s,
                            u"3004;;;"_s, u"30050;Lang;"_s};
    QTest::addRow("second field") << lines << 3002 << u"Name(3002)"_s;
    QTest::addRow("third when the second is empty") << lines << 3001 << u"Drittes(3001)"_s;
    QTest::addRow("a field needs its ;") << lines << 3003 << u"?\?\?(3003)"_s;
    QTest::addRow("both empty") << lines << 3004 << u"?\?\?(3004)"_s;
    QTest::addRow("no line: the key") << lines << 3005 << u"3005;"_s;
    QTest::addRow("no prefix match") << lines << 30 << u"30;"_s;
  }
  void names() {
    QFETCH(QStringList, lines);
    QFETCH(int, number);
    QFETCH(QString, name);
    QCOMPARE(Vtk5xxInfoNrName(lines, number), name);
  }

  void faultTexts_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addRow("padded key") << 7 << u"Zuendung(7)"_s;
    QTest::addRow("two digits") << 42 << u"Luft(42)"_s;
    QTest::addRow("empty text") << 9 << u"?\?\?(9)"_s;
    QTest::addRow("none") << 5 << u"005;"_s;
    QTest::addRow("zero") << 0 << QString();
  }
  void faultTexts() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(Vtk5xxFCodeToError({u"007;Zuendung"_s, u"042;Luft"_s, u"009;"_s}, code), text);
  }

  // The caption from the HW values; "HLD 500 " for type 500; any type text in the ident is no message.
  void captions_data() {
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QList<int>>("values");  // 3167, 3826, 3827, 3828
    QTest::addColumn<QString>("caption");
    QTest::addRow("VTK 560") << u"0103560"_s << QList<int>{560, 1, 1, 1} << u"VTK 560  Fw03 Q C1 F1"_s;
    QTest::addRow("570 on a 560 ident") << u"0203560"_s << QList<int>{570, 0, 0, 0} << u"VTK 570  Fw03 P C0 F0"_s;
    QTest::addRow("HLD 500") << u"0102500"_s << QList<int>{500, 3, 1, 2} << u"HLD 500  Fw02 W C1 F2"_s;
    QTest::addRow("unknown codes") << u"0101560"_s << QList<int>{580, 7, 0, 5} << u"VTK 580  Fw01 ? C0"_s;
    // The rule names the WZE's type too; its window keeps the scan's name by its ticked variant box.
    QTest::addRow("WZE") << u"0101071"_s << QList<int>{71, 1, 1, 1} << u"VTK 71  Fw01 Q C1 F1"_s;
  }
  void captions() {
    QFETCH(QString, ident);
    QFETCH(QList<int>, values);
    QFETCH(QString, caption);
    const QList<int> numbers{3167, 3826, 3827, 3828};
    const auto value = [&](int number) { return double(values.value(numbers.indexOf(number), 0)); };
    const TInfoVariant v = Vtk5xxVariant(value, ident);
    QCOMPARE(v.Caption, caption);
    QVERIFY(!v.Refused);
    // The identity: twelve bytes, the WZE's four.
    QCOMPARE(v.Identity.size(), ident.endsWith(u"071"_s) ? 4 : 12);
  }

  // A block read asks its pieces at 16-bit offsets, the last one what remains.
  void pieces_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("telSize");
    QTest::addColumn<QList<int>>("offsets");
    QTest::addColumn<QList<int>>("counts");
    QTest::addRow("0x2C by 0x10") << 0x2C << 0x10 << QList<int>{0, 16, 32} << QList<int>{16, 16, 12};
    QList<int> offsets, counts;
    for (int o = 0; o < 300; o += 64) {
      offsets << o;
      counts << qMin(64, 300 - o);
    }
    QTest::addRow("300 bytes whole") << 300 << 64 << offsets << counts;
  }
  void pieces() {
    QFETCH(int, size);
    QFETCH(int, telSize);
    QFETCH(QList<int>, offsets);
    QFETCH(QList<int>, counts);
    TCComBlockTransfer t;
    TCComBlockLayout layout;
    layout.Size = quint16(size);
    layout.TelSize = quint8(telSize);
    TCComBlockStep step = t.StartRead(9, layout);
    QList<int> seenOffsets, seenCounts;
    while (step.Send) {
      seenOffsets << t.Offset();
      seenCounts << t.Count();
      QByteArray reply(1, char(t.Count() + 1));
      reply.append(QByteArray(t.Count(), '\x11'));
      ChipComAppendCrc(nullptr, reply);
      step = t.Take(reply);
    }
    QCOMPARE(step.End, TCComBlockEnd::Done);
    QCOMPARE(seenOffsets, offsets);
    QCOMPARE(seenCounts, counts);
    QCOMPARE(t.Collected().size(), size);
  }

  // Every data file of the window reads without an error, and the layout has every page and the controls the
  // jobs and the chain name.
  void dataFiles() {
    QStringList errors;
    TPageLayout layout;
    QVERIFY(layout.Load(TInfoModel::VTK5xx, &errors));
    TControlRules rules;
    QVERIFY(rules.Load(TInfoModel::VTK5xx, &errors));
    TInfoListTables lists;
    QVERIFY(lists.Load(TInfoModel::VTK5xx, &errors));
    TVtk5xxVariants variants;
    QVERIFY(variants.Load(&errors));
    QCOMPARE(variants.Rows.size(), 4);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u"\n"_s)));
    for (const char* name : {"TbShtBurner", "TbShtParas", "TbShtStat", "TbShtHWParas", "TbShtPruef", "TabSheet1",
                             "EGrpParas", "EGrpHWParas", "EgrpPruefParas", "EgrpCounter", "EGrpCustomCounter",
                             "EGrpPowerModulCounter", "EGrpWarnings", "EGrpCustomWarnings", "EGrpK1_1_Rest",
                             "GrpBxK8", "BtnProtocolSave", "CkBx16BitCRC", "ChkBxNoVarCheck", "MemoCSVFile",
                             "MemoFCodes", "EGrpKLS", "EGrpPowerMod"})
      QVERIFY2(layout.Find(QLatin1String(name)), name);
  }
};

QTEST_MAIN(TestVtk5xxRows)
#include "tst_vtk5xxrows.moc"
