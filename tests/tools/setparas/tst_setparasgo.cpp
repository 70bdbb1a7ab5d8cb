// The production loader end to end against a simulated VTK 460 over a
// pseudo-terminal: Load from the type archive, Go with its reads before any
// write, the queued writes, the closing item, the read-back and the lamps;
// and the failures, each of which leaves the device untouched or lights the
// Error lamp.

#include <QtTest>

#include "core/func.h"
#include "devices/eeprom/core/syncreader.h"
#include "tests/tools/setparas/setparasrig.h"

using namespace Qt::StringLiterals;

namespace {

// The layout of the simulated VTK 460 (its profile).
constexpr int A = 0x40, Ac = 0x4C, V = 0x50, Vc = 0x58, T = 0x1F1, B = 0x1E8, P = 0x1F8;

quint8 Checksum(const QByteArray& bytes) {
  return quint8(BlockChecksum(reinterpret_cast<const quint8*>(bytes.constData()), int(bytes.size()), 0,
                              int(bytes.size()), false));
}

}  // namespace

class TstSetParasGo : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TSetParasCore::ReadBackDelayMs = 20;
    TSyncReader::DeadlineMs = 2000;
  }

  // Load and Go: the constants with their option bits and the service block
  // reach the device, its calibration bytes and other test-bench bytes stay,
  // T and P are new; then the closing item, the read-back and the OK lamp. A
  // second load with another set keeps no bit of the first.
  void loadAndGo() {
    TSetParasRig rig;
    QVERIFY(rig.Start());
    const QByteArray bench = rig.EeBytes(B, P - B);
    const quint8 ionNull = rig.Ee(A + 4), ionTst0 = rig.Ee(A + 5);
    QVERIFY(rig.Core->Load(QStringLiteral("7460123"), QStringLiteral("12")));
    QVERIFY2(rig.Prompts.Shown().isEmpty(), qPrintable(rig.Prompts.Shown().join(u'\n')));
    QCOMPARE(rig.Core->TypeText(), QStringLiteral("VTK460 A2"));
    QVERIFY(rig.Core->GoEnabled());
    rig.Sim->ClearRadi2Items();
    QVERIFY(rig.GoAndWait());
    QCOMPARE(int(rig.Core->Lamp()), int(TSetParasLamp::Ok));

    QByteArray constants(Ac - A, '\0');
    constants[0] = char(0x40);  // OPT_TH2 (bit 6); OPT_V2MTH2 0 sets nothing
    constants[1] = char(60);    // epSZA
    constants[4] = char(ionNull);
    constants[5] = char(ionTst0);
    constants[9] = char(3);  // epSK2Mode
    QCOMPARE(rig.EeBytes(A, Ac - A), constants);
    QCOMPARE(rig.Ee(Ac), Checksum(constants));
    QByteArray service(Vc - V, '\0');
    service[0] = char(0x08);  // OPT_RESTART (bit 3)
    service[3] = char(20);    // epMinBrOff
    service[6] = char(4);     // epFlaStab_HB
    QCOMPARE(rig.EeBytes(V, Vc - V), service);
    QCOMPARE(rig.Ee(Vc), Checksum(service));
    QByteArray newBench = bench;
    newBench[T - B] = char(5);
    QCOMPARE(rig.EeBytes(B, P - B), newBench);
    QCOMPARE(rig.Ee(P), Checksum(newBench));

    // Every read before the first write; the checksums zeroed; the blocks, T, P; the closing item; the read-back.
    const QStringList wire = rig.Wire();
    const qsizetype firstWrite = wire.indexOf(QRegularExpression(u"W.*"_s));
    QVERIFY2(firstWrite > 0, qPrintable(wire.join(u' ')));
    QCOMPARE(wire.mid(firstWrite, 4), QStringList({"W76=0", "W88=0", "W124=0", "W140=0"}));
    for (qsizetype i = firstWrite; i < wire.size(); ++i) QVERIFY2(!wire[i].startsWith(u'C'), qPrintable(wire[i]));
    const qsizetype closing = wire.indexOf(u"S0=0"_s);
    QVERIFY(closing > firstWrite);
    QCOMPARE(wire.mid(closing - 2, 2), QStringList({u"W%1=5"_s.arg(T), u"W%1=%2"_s.arg(P).arg(Checksum(newBench))}));
    QCOMPARE(wire.size() - closing - 1, Vc - A + 1);
    QCOMPARE(wire.constLast(), u"R%1"_s.arg(Vc));

    // A second load with another set: no option bit or byte of the first.
    QVERIFY(rig.Core->Load(QStringLiteral("7460123"), QStringLiteral("13")));
    QVERIFY(rig.GoAndWait());
    QCOMPARE(int(rig.Core->Lamp()), int(TSetParasLamp::Ok));
    service.fill('\0');
    service[0] = char(0x04);  // OPT_FLSTBY (bit 2) alone
    service[4] = char(9);     // epFlaStab
    QCOMPARE(rig.EeBytes(V, Vc - V), service);
  }

  void loadRefused_data() {
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("testBox");  // replaces TestBox.ini when not empty
    QTest::addColumn<QString>("keys");     // the key file when not empty
    QTest::addColumn<QString>("message");
    QTest::newRow("ident with a folder") << "../7460123" << "12" << "" << "" << "Value out of limits!";
    QTest::newRow("set with a folder") << "7460123" << "/12" << "" << "" << "Value out of limits!";
    QTest::newRow("no zip named") << "7460123" << "12" << "[Files]\r\nZipPath=\r\n" << "" << "No ZipFile found";
    QTest::newRow("zip missing") << "7460123" << "12" << "[Files]\r\nZipPath=/nonexistent/t.zip\r\n" << ""
                                 << "ZipFile not exists";
    QTest::newRow("ident missing") << "7460999" << "12" << "" << "" << "7460999 not found";
    QTest::newRow("set missing") << "7460123" << "14" << "" << "" << "14 not found";
    QTest::newRow("wrong password") << "7460123" << "12" << "" << "ArchivePassword=other_secret\r\n"
                                    << "Type archive cannot be read";
    QTest::newRow("not an integer") << "7460125" << "12" << "" << "" << "7460125.txt:5";
  }
  void loadRefused() {
    QFETCH(QString, ident);
    QFETCH(QString, set);
    QFETCH(QString, testBox);
    QFETCH(QString, keys);
    QFETCH(QString, message);
    TSetParasRig rig;
    QVERIFY(rig.Start());
    if (!testBox.isEmpty()) {
      QFile ini(rig.Dir.filePath(QStringLiteral("TestBox.ini")));
      QVERIFY(ini.open(QIODevice::WriteOnly));
      ini.write(testBox.toUtf8());
    }
    if (!keys.isEmpty()) {
      QFile file(rig.Dir.filePath(QStringLiteral("VarnikKeys.ini")));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(keys.toUtf8());
    }
    rig.Prompts.ExpectMessage(message);
    QVERIFY(!rig.Core->Load(ident, set));
    QVERIFY2(rig.Prompts.AllAnswered(), qPrintable(rig.Prompts.Shown().join(u'\n')));
    QCOMPARE(rig.Prompts.Shown().size(), 1);
    QVERIFY(!rig.Prompts.Shown().constFirst().contains(QStringLiteral("other_secret")));
    QVERIFY(!rig.Prompts.Shown().constFirst().contains(QStringLiteral("type_archive")));
    QVERIFY(!rig.Core->GoEnabled());
    QCOMPARE(rig.Writes(), 0);
    QVERIFY(!QFile::exists(rig.Dir.filePath(QStringLiteral("x.txt"))));
  }

  void goFails_data() {
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("writes");  // the device was written before the failure
    QTest::addColumn<int>("lamp");
    const int error = int(TSetParasLamp::Error), none = int(TSetParasLamp::None);
    QTest::newRow("other ident") << QStringList{"otherident"} << "Current device <> selected device!" << false << none;
    QTest::newRow("identity silent") << QStringList{"silence:20"} << "Error occurred!" << false << error;
    QTest::newRow("calibration silent") << QStringList{"late=0:10", "silence:20"} << "Error occurred!" << false
                                        << error;
    QTest::newRow("test bench silent") << QStringList{"late=0:15", "silence:20"} << "Error occurred!" << false
                                       << error;
    QTest::newRow("silent mid-write") << QStringList{"late=0:40", "silence:40"} << "Error occurred!" << true << error;
    QTest::newRow("disconnected mid-write") << QStringList{"late=0:40", "disconnect=2000"} << "Error occurred!" << true
                                            << error;
    QTest::newRow("read-back differs") << QStringList{"late=0:57", "wrongecho=2"} << "CRC-Error!" << true << error;
  }
  void goFails() {
    QFETCH(QStringList, faults);
    QFETCH(QString, message);
    QFETCH(bool, writes);
    QFETCH(int, lamp);
    TSetParasRig rig;
    QVERIFY(rig.Start());
    QVERIFY(rig.Core->Load(QStringLiteral("7460123"), QStringLiteral("12")));
    rig.Sim->ClearRadi2Items();
    for (const QString& fault : faults) QVERIFY(rig.Sim->InjectFault(fault));
    rig.Prompts.ExpectMessage(message);
    QSignalSpy done(rig.Core.get(), &TSetParasCore::Finished);
    rig.Core->Go();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.Core->Running(), TSetParasRig::GoWaitMs);
    QVERIFY2(rig.Prompts.AllAnswered(), qPrintable(rig.Prompts.Shown().join(u'\n')));
    QCOMPARE(int(rig.Core->Lamp()), lamp);
    QCOMPARE(rig.Writes() > 0, writes);
    QVERIFY(rig.Core->LoadEnabled());
    QVERIFY(rig.Core->GoEnabled());
  }

  // The device is a 460, the type description of order 7460124 a 480: nothing is written.
  void typeMismatch() {
    TSetParasRig rig;
    QVERIFY(rig.Start());
    QVERIFY(rig.Core->Load(QStringLiteral("7460124"), QStringLiteral("12")));
    rig.Sim->ClearRadi2Items();
    rig.Prompts.ExpectMessage(QStringLiteral("Current device <> 8xx-number!"));
    QVERIFY(!rig.Core->Go());
    QVERIFY(rig.Prompts.AllAnswered());
    QCOMPARE(rig.Writes(), 0);
    QVERIFY(rig.Core->GoEnabled());
  }
};

QTEST_GUILESS_MAIN(TstSetParasGo)
#include "tst_setparasgo.moc"
