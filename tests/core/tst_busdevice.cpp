// Device descriptions: where their files are found, what a description holds
// with and without a symbol file, refused files, list files and the globals.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "core/busdevice.h"
#include "core/workdir.h"
#include "tests/support/scriptedprompts.h"

namespace {

QByteArray fixture(const QString& name) {
  QFile file(QFINDTESTDATA(QStringLiteral("fixtures/") + name));
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList names(const TSymbsColl& list) {
  QStringList out;
  for (const TSymbs& s : list) out << s.Name;
  return out;
}

quint16 fw(const char* two) { return quint16(quint8(two[0]) << 8 | quint8(two[1])); }

}  // namespace

class TestBusDevice : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> m_work;
  std::unique_ptr<QTemporaryDir> m_program;

  QString work(const QString& name) const { return QDir(m_work->path()).filePath(name); }
  QString program(const QString& name) const { return QDir(m_program->path()).filePath(name); }

 private slots:
  void init() {
    m_work = std::make_unique<QTemporaryDir>();
    m_program = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid() && m_program->isValid());
    WorkDir = m_work->path();
    SetProgramDir(m_program->path());
    ResetBusDevices();
  }
  void cleanup() {
    ResetBusDevices();
    SetProgramDir(QString());
  }

  // Without a symbol file: an ident names the firmware, anything else gets
  // the built-in list.
  void createWithoutFile_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QString>("symbolPath");
    QTest::addColumn<QString>("formName");
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<QString>("identPart");
    QTest::addColumn<int>("ramCount");
    QTest::newRow("ident") << "0105AA701B"
                           << "0105AA701B"
                           << "0105701.SYC"
                           << "F0105701" << 105 << "701" << 0;
    QTest::newRow("XYZ") << "XYZ"
                         << "0001AA521A"
                         << "0001521.SYC"
                         << "F0001521" << 1 << "521" << 11;
    QTest::newRow("eight digits") << "12345678"
                                  << "0001AA521A"
                                  << "0001521.SYC"
                                  << "F0001521" << 1 << "521" << 11;
    QTest::newRow("no leading digit") << "A105AA701B"
                                      << "0001AA521A"
                                      << "0001521.SYC"
                                      << "F0001521" << 1 << "521" << 11;
    QTest::newRow("ident not a number") << "0x5ZAA701B"
                                        << "0x5ZAA701B"
                                        << "05701.SYC"
                                        << "F05701" << 1 << "701" << 0;
  }
  void createWithoutFile() {
    QFETCH(QString, fileName);
    QFETCH(QString, ident);
    QFETCH(QString, symbolPath);
    QFETCH(QString, formName);
    QFETCH(int, deviceType);
    QFETCH(QString, identPart);
    QFETCH(int, ramCount);
    const auto device = TBusDevice::Create(QStringLiteral("Dev"), fileName);
    QCOMPARE(device->Name, QStringLiteral("Dev"));
    QCOMPARE(device->FileName, fileName);
    QCOMPARE(device->Ident, ident);
    QCOMPARE(device->SymbolPath, symbolPath);
    QCOMPARE(device->FormName, formName);
    QCOMPARE(device->DeviceType, deviceType);
    QCOMPARE(device->IdentPart, identPart);
    QCOMPARE(device->RamList.Count(), ramCount);
    QVERIFY(!device->Found);
    QCOMPARE(int(device->XramPage), 255);
    QCOMPARE(device->Host, QStringLiteral("127.0.0.1"));
    QCOMPARE(int(device->BusAddr->Bytes[1]), 3);
    QCOMPARE(int(device->BusAddr->Bytes[2]), 8);
  }

  void builtInList() {
    const auto device = TBusDevice::Create(QStringLiteral("Dev"), QStringLiteral("XYZ"));
    QCOMPARE(int(device->RamList.Find(QStringLiteral("tvsoll"))), 110);
    QCOMPARE(device->BitList.IndexValue(QStringLiteral("Id")), 0);
    QCOMPARE(int(device->SfrList.Find(QStringLiteral("ACC"))), 250);
    QCOMPARE(int(device->ConstList.Find(QStringLiteral("EEA_FC_31"))), 87);
    QCOMPARE(device->ConstList.Count(), 14);
    QVERIFY(device->XramList.IsEmpty());
    QCOMPARE(device->RamList.SortOrder, 'N');
    QCOMPARE(names(device->RamList).first(), QStringLiteral("F_CODE"));
  }

  // A binary file in the program's directory only: loaded from there, the
  // name as passed kept, letter case ignored.
  void createFromProgramDirectory_data() {
    QTest::addColumn<QString>("onDisk");
    QTest::addColumn<QString>("passed");
    QTest::newRow("same case") << "0001521.SYC"
                               << "0001521.SYC";
    QTest::newRow("lower-case suffix") << "0001521.syc"
                                       << "0001521.SYC";
    QTest::newRow("lower-case name passed") << "0001521.SYC"
                                            << "0001521.syc";
  }
  void createFromProgramDirectory() {
    QFETCH(QString, onDisk);
    QFETCH(QString, passed);
    QVERIFY(writeFile(program(onDisk), fixture("symbols.syc")));
    const auto device = TBusDevice::Create(QStringLiteral("Dev"), passed);
    QVERIFY(device->Found);
    QCOMPARE(device->FileName, passed);
    QCOMPARE(device->SymbolPath, program(onDisk));
    QCOMPARE(device->Ident, QStringLiteral("0001AA521A"));
    QCOMPARE(device->FormName, QStringLiteral("F0001521"));
    QCOMPARE(int(device->XramPage), 3);
    QCOMPARE(names(device->RamList), QStringList({"TVIST", "TVSOLL"}));  // sorted by name
    QCOMPARE(names(device->XramList), QStringList({"HIST_BUF", "MORE_XRAM"}));
  }

  void workDirComesFirst() {
    QByteArray other = fixture("symbols.syc");
    other.replace("TVSOLL", "TVSOLX");
    QVERIFY(writeFile(program("0001521.SYC"), fixture("symbols.syc")));
    QVERIFY(writeFile(work("0001521.SYC"), other));
    const auto device = TBusDevice::Create(QStringLiteral("Dev"), QStringLiteral("0001521.SYC"));
    QCOMPARE(device->SymbolPath, work("0001521.SYC"));
    QVERIFY(device->RamList.Contains(QStringLiteral("TVSOLX")));
  }

  // A binary file whose name does not fit its firmware constants is read but
  // does not count as found.
  void sycNameMustFitItsConstants() {
    QVERIFY(writeFile(work("0001999.SYC"), fixture("symbols.syc")));
    const auto device = TBusDevice::Create(QStringLiteral("Dev"), QStringLiteral("0001999.SYC"));
    QVERIFY(!device->Found);
    QCOMPARE(device->RamList.Count(), 2);
    QCOMPARE(device->Ident, QStringLiteral("0001AA521A"));  // the default, not read from the constants
  }

  void identAndSycName_data() {
    QTest::addColumn<QStringList>("values");  // FW_1 .. FW_5, two characters each
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QString>("sycName");
    QTest::newRow("default ident") << QStringList({"00", "01", "AA", "52", "1A"}) << "0001AA521A"
                                   << "0001521.SYC";
    QTest::newRow("digit at the end") << QStringList({"03", "12", "AA", "44", "71"}) << "0312AA4471"
                                      << "03124471.SYC";
  }
  void identAndSycName() {
    QFETCH(QStringList, values);
    QFETCH(QString, ident);
    QFETCH(QString, sycName);
    const auto device = TBusDevice::Create(QStringLiteral("Dev"), QStringLiteral("0105AA701B"));
    const char* names[] = {"FW_1FIRMW_H", "FW_2FIRMW_L", "FW_3RELEASE", "FW_4APPL_H", "FW_5APPL_L"};
    QCOMPARE(device->ReadIdentFromConsts(), QString());  // constants missing
    for (int i = 0; i < 5; ++i) device->ConstList.Add(names[i], fw(values[i].toLatin1().constData()));
    QCOMPARE(device->ReadIdentFromConsts(), ident);
    QVERIFY(device->SycNameMatches(QStringLiteral("/some/dir/") + sycName.toLower()));
    QVERIFY(device->SycNameMatches(QStringLiteral("X") + sycName));
    QVERIFY(!device->SycNameMatches(QStringLiteral("0009999.SYC")));
  }

  void sectionedTextFile() {
    QVERIFY(writeFile(work("FIXTURE.sym"), fixture("symbols.sym")));
    const auto device = TBusDevice::Create(QStringLiteral("Dev"), QStringLiteral("FIXTURE.sym"));
    QVERIFY(device->Found);
    QCOMPARE(device->Ident, QStringLiteral("FIXTURE"));
    QCOMPARE(device->SymbolPath, work("FIXTURE.sym"));
    QCOMPARE(device->FormName, QStringLiteral("FFIXTURE"));
    QCOMPARE(int(device->XramPage), 3);
    QCOMPARE(int(device->BitList.Find(QStringLiteral("FLAG1"))), 13);
  }

  // The reader is chosen by the suffix, not by what the name contains.
  void suffixDecides() {
    QVERIFY(writeFile(work("0001521.SYC.bak"), fixture("symbols.syc")));
    const auto device = TBusDevice::Create(QStringLiteral("Dev"), QStringLiteral("0001521.SYC.bak"));
    QVERIFY(!device->Found);
    QVERIFY(device->RamList.IsEmpty());
    QVERIFY(device->ConstList.IsEmpty());
  }

  void keilMapAndListFilesBesideThePassedName() {
    QVERIFY(writeFile(work("maps/FIX.M51"), fixture("layout_a.m51")));
    QVERIFY(writeFile(work("maps/0001521.PV"), "V=TVIST;DT=UInt\r\n"));
    const auto device = TBusDevice::Create(QStringLiteral("Dev"), QStringLiteral("maps/FIX.M51"));
    QVERIFY(device->Found);
    QVERIFY(device->CcList);
    QCOMPARE(device->CcList->Count(), 2);
    QCOMPARE(device->Ident, QStringLiteral("0001AA521A"));  // the map names one FW constant only
    QCOMPARE(device->SymbolPath, QStringLiteral("0001521.SYC"));
    QCOMPARE(int(device->ProcessVars.size()), 1);
    QCOMPARE(int(device->ProcessVars[0]->Addr), 0x40);
  }

  void refusedSymbolFile() {
    QVERIFY(writeFile(work("0001521.SYC"), fixture("symbols.syc").left(40)));
    ScriptedPrompts prompts;
    prompts.ExpectMessage(QStringLiteral("record truncated"));
    const auto device = TBusDevice::Create(QStringLiteral("Dev"), QStringLiteral("0001521.SYC"));
    QVERIFY(prompts.AllAnswered());
    QVERIFY(!device->Found);
    QVERIFY(device->RamList.IsEmpty());
    QVERIFY(device->BitList.IsEmpty());
    QCOMPARE(device->Ident, QStringLiteral("0001AA521A"));
    QVERIFY(device->Diagnostics.join('\n').contains(work("0001521.SYC") + QStringLiteral(": byte ")));
  }

  void structureFile() {
    QVERIFY(
        writeFile(work("FIX.SYM"),
                  "[XRAMLIST]\nKESSEL_ST=$0340\n[RAMLIST]\nWERTE_AU8=$30\n[CONSTLIST]\nEEA_VARIANTE=16\n"));
    QVERIFY(writeFile(work("fix_z.str"), fixture("fixture_z.str")));
    ScriptedPrompts prompts;
    prompts.ExpectMessage(QStringLiteral("Unterschiedliche Werte"));
    const auto device = TBusDevice::Create(QStringLiteral("Dev"), QStringLiteral("FIX.SYM"));
    QVERIFY(device->Found);
    QCOMPARE(int(device->XramList.Find(QStringLiteral("KESSEL_ST.TEMP"))), 0x0340);
    QCOMPARE(int(device->RamList.Find(QStringLiteral("WERTE_AU8.1"))), 0x31);
    QCOMPARE(int(device->ConstList.Find(QStringLiteral("NEUE_KONST"))), 7);
    QCOMPARE(int(device->XramPage), 250);  // from [ROM-KONSTANTEN]
  }

  void refusedStructureFileEmptiesTheLists() {
    QVERIFY(writeFile(work("FIX.SYM"), "[RAMLIST]\nTVIST=64\n"));
    QVERIFY(writeFile(work("FIX_z.str"), "[ROM-KONSTANTEN]\nA=1\nB=zwei\n"));
    ScriptedPrompts prompts;
    prompts.ExpectMessage(QStringLiteral("FIX_z.str:3: value \"zwei\" of B is not a 16-bit integer"));
    const auto device = TBusDevice::Create(QStringLiteral("Dev"), QStringLiteral("FIX.SYM"));
    QVERIFY(!device->Found);
    QVERIFY(device->RamList.IsEmpty());
    QVERIFY(device->ConstList.IsEmpty());
  }

  void listFiles() {
    QVERIFY(writeFile(work("0001521.SYC"), fixture("symbols.syc")));
    QVERIFY(writeFile(work("0001521.p"), fixture("fixture.p")));
    QVERIFY(writeFile(program("0001521.PV"), fixture("fixture.pv")));
    ScriptedPrompts prompts;
    prompts.ExpectMessage(QStringLiteral("factor 0 replaced by 1"));
    const auto device = TBusDevice::Create(QStringLiteral("Dev"), QStringLiteral("0001521.SYC"));
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(int(device->ParamSets.size()), 2);
    const TParamSet& kessel = *device->ParamSets[0];
    QCOMPARE(kessel.Name, QStringLiteral("Kessel"));
    QCOMPARE(kessel.EeaStart, QStringLiteral("$0100"));
    QCOMPARE(kessel.Device.lock(), device);
    QCOMPARE(kessel.Count(), 2);
    QCOMPARE(device->FormLines, QStringList({"h", "y"}));
    // Only the process values that resolve stay: TVIST and TVSOLL are in the
    // RAM list, TABGAS and UNKNOWN_PV are not.
    QCOMPARE(int(device->ProcessVars.size()), 2);
    QCOMPARE(device->ProcessVars[0]->Name, QStringLiteral("TVIST"));
    QCOMPARE(device->ProcessVars[0]->ReadCmd, 'D');
    const QString log = device->Diagnostics.join('\n');
    QVERIFY(log.contains(QStringLiteral("UNKNOWN_PV dropped")));
    QVERIFY(log.contains(QStringLiteral("TABGAS dropped")));
  }

  void parameterTextFileWhenNoSetInP() {
    QVERIFY(writeFile(work("0001521.SYC"), fixture("symbols.syc")));
    QVERIFY(writeFile(work("0001521.P"), "B=no set here;V=X\r\n"));
    QVERIFY(writeFile(work("0001521.PTX"), fixture("fixture.ptx")));
    const auto device = TBusDevice::Create(QStringLiteral("Dev"), QStringLiteral("0001521.SYC"));
    QCOMPARE(int(device->ParamSets.size()), 1);
    QCOMPARE(device->ParamSets[0]->Name, QStringLiteral("Text"));
    QCOMPARE(int((*device->ParamSets[0])[0]->DataTyp), int(dtSInt));
  }

  void globalsAndSharedBusAddress() {
    BusDevices.push_back(TBusDevice::Create(QStringLiteral("A"), QStringLiteral("XYZ")));
    BusDevices.push_back(TBusDevice::Create(QStringLiteral("B"), QStringLiteral("XYZ")));
    QCOMPARE(BusDevices[1]->Number, QStringLiteral("1"));
    auto third = TBusDevice::Create(QStringLiteral("C"), QStringLiteral("XYZ"));
    QCOMPARE(third->Number, QStringLiteral("2"));
    CurrentBusDevice = third;
    TBusAddrPtr kept = third->BusAddr;
    kept->Bytes[2] = 0x18;
    QCOMPARE(int(CurrentBusDevice->BusAddr->Bytes[2]), 0x18);
    third.reset();
    ResetBusDevices();
    QVERIFY(!CurrentBusDevice);
    QVERIFY(BusDevices.empty());
    QCOMPARE(int(kept->Bytes[2]), 0x18);  // an exchange item's copy outlives the description
  }
};

QTEST_MAIN(TestBusDevice)
#include "tst_busdevice.moc"
