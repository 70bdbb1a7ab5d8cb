// The shared symbol table, written in every format, reads back into the same
// lists, and the program resolves its names to the places the simulated
// device holds them.
#include <QTemporaryDir>
#include <QtTest>

#include "core/busdevice.h"
#include "core/symbolfiles.h"
#include "core/workdir.h"
#include "sim/symbolfixtures.h"

Q_DECLARE_METATYPE(SimSymbolFormat)

namespace {

QStringList dump(const TSymbsColl& list) {
  QStringList out;
  for (const TSymbs& s : list) out << s.Name + QLatin1Char('=') + QString::number(s.Value, 16);
  return out;
}

QStringList dump(const QList<SimSymbol>& list, int add = 0) {
  QStringList out;
  for (const SimSymbol& s : list) out << s.Name + QLatin1Char('=') + QString::number(s.Value + add, 16);
  return out;
}

bool isMap(SimSymbolFormat f) { return f == SimSymbolFormat::Map78K0 || f == SimSymbolFormat::MapRl78; }

TReadResult readBack(SimSymbolFormat format, const QByteArray& bytes, TSymbolLists& lists) {
  switch (format) {
    case SimSymbolFormat::Syc:
      return ReadSycFile(bytes, QStringLiteral("f"), lists);
    case SimSymbolFormat::Sym:
    case SimSymbolFormat::Slw:
      return ReadSymFile(bytes, QStringLiteral("f"), lists);
    case SimSymbolFormat::M51A:
    case SimSymbolFormat::M51B:
      return ReadM51File(bytes, QStringLiteral("f"), lists);
    case SimSymbolFormat::Map78K0:
    case SimSymbolFormat::MapRl78:
      return ReadMapFile(bytes, QStringLiteral("f"), lists);
  }
  return TReadResult();
}

}  // namespace

class TestSymbolFixtures : public QObject {
  Q_OBJECT

 private slots:
  void formats_data() {
    QTest::addColumn<SimSymbolFormat>("format");
    QTest::newRow("SYC") << SimSymbolFormat::Syc;
    QTest::newRow("SYM") << SimSymbolFormat::Sym;
    QTest::newRow("SLW") << SimSymbolFormat::Slw;
    QTest::newRow("M51 A") << SimSymbolFormat::M51A;
    QTest::newRow("M51 B") << SimSymbolFormat::M51B;
    QTest::newRow("MAP 78K0") << SimSymbolFormat::Map78K0;
    QTest::newRow("MAP RL78") << SimSymbolFormat::MapRl78;
  }

  void readsBackIntoEqualLists_data() { formats_data(); }
  void readsBackIntoEqualLists() {
    QFETCH(SimSymbolFormat, format);
    const SimSymbolTable table = StandardSymbolTable();
    TSymbolLists lists;
    const TReadResult r = readBack(format, WriteSymbolFixture(table, format), lists);
    QVERIFY(r.Answer && !r.Refused);
    QVERIFY2(r.Diags.isEmpty(), qPrintable(r.Messages(TFileDiag::Warning).join('\n')));
    QCOMPARE(dump(lists.RamList), dump(table.Ram));
    QCOMPARE(dump(lists.XramList), dump(table.Xram));
    if (isMap(format)) {
      // A linker map has no bit list, counts SFR addresses from the RAM
      // window and marks the device as NEC.
      QVERIFY(lists.BitList.IsEmpty());
      QCOMPARE(dump(lists.SfrList), QStringList({"_A_IF0H=e1", "_A_IF1H=e3"}) + dump(table.Sfr, 0x100));
      QCOMPARE(dump(lists.ConstList), QStringList({"NEC=4e"}) + dump(table.Const));
    } else {
      QCOMPARE(dump(lists.BitList), dump(table.Bit));
      QCOMPARE(dump(lists.SfrList), dump(table.Sfr));
      QCOMPARE(dump(lists.ConstList), dump(table.Const));
    }
  }

  // The program loads each file as a device description and resolves the
  // names to the places the table gives the simulator.
  void resolvesToTheSimulatedPlaces_data() { formats_data(); }
  void resolvesToTheSimulatedPlaces() {
    QFETCH(SimSymbolFormat, format);
    QTemporaryDir dir;
    WorkDir = dir.path();
    SetProgramDir(dir.path());
    const SimSymbolTable table = StandardSymbolTable();
    const QString path = WriteSymbolFixtureFile(dir.path(), table, format);
    QVERIFY(!path.isEmpty());
    const auto device = TBusDevice::Create(QStringLiteral("Sim"), SymbolFixtureFileName(table, format));
    QVERIFY(device->Found);
    QCOMPARE(int(device->XramPage), table.XramPage());
    const bool textFile = format == SimSymbolFormat::Sym || format == SimSymbolFormat::Slw;
    QCOMPARE(device->Ident, textFile ? table.BaseName : table.Ident);

    const QStringList names = {"TVIST",           "Betriebsart",  "NG_SOLL", "BETRIEBSSTD", "HIST_BUF",
                               "MODULATIONSGRAD", "EEA_Password", "PUMPE",   "BRENNER_EIN", "ACC"};
    for (const QString& name : names) {
      const auto place = table.PlaceOf(name);
      QVERIFY(place);
      TmueC_Var var(QString(), QString(), name, place->BitMask ? dtBit : dtUChar, 0, 1);
      const bool resolved = var.Resolve(device, false);
      if (isMap(format) && place->BitMask) {
        QVERIFY2(!resolved, qPrintable(name));  // maps carry no bit list
        continue;
      }
      QVERIFY2(resolved, qPrintable(name));
      QCOMPARE(var.ReadCmd, place->Class);
      int address = place->Address;
      if (place->Class == 'X') {
        QCOMPARE(int(var.XramAddr), address);
        address &= 0xFF;  // the default page is addressed within the page
      }
      if (place->Class == 'G' && isMap(format)) address += 0x100;
      QCOMPARE(int(var.Addr), address);
      QCOMPARE(int(var.DataSelMask), int(place->BitMask));
    }
    SetProgramDir(QString());
  }

  void placesOfTheTable() {
    const SimSymbolTable table = StandardSymbolTable();
    QCOMPARE(table.XramPage(), 0xFB);
    QCOMPARE(table.PlaceOf("tvist")->Class, 'D');
    QCOMPARE(int(table.PlaceOf("FLAG1")->Address), 0x21);
    QCOMPARE(int(table.PlaceOf("FLAG1")->BitMask), 0x20);
    QCOMPARE(table.PlaceOf("EEA_Password")->Class, 'R');
    QCOMPARE(table.PlaceOf("FW_1FIRMW_H")->Class, 'C');
    QVERIFY(!table.PlaceOf("NOWHERE"));
    QCOMPARE(AllSymbolFormats().size(), 7);
  }
};

QTEST_MAIN(TestSymbolFixtures)
#include "tst_symbolfixtures.moc"
