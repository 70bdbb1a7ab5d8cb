// The built-in device profiles of the simulator and what they added to the profile format: lines kept to
// firmware generations, the firmware digits and values set over a profile, data blocks and the block
// services that read them in pieces.
#include <QTest>

#include "sim/chipcomdevice.h"
#include "sim/simprofile.h"
#include "sim/simwire.h"

namespace {

QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }

// A reply that is neither a status nor a plain telegram comes back empty, including one with an
// inverted CRC. A test that expects bytes therefore fails on it.
QByteArray Ask(SimChipComState& d, const QByteArray& request) {
  const SimReply r = d.Handle(simwire::WithCrc(request));
  if (r.Type == SimReply::Status) return QByteArray(1, char(r.StatusByte));
  return r.Type == SimReply::Telegram ? simwire::ReplyTelegram(r.Data) : QByteArray();
}

// Takes the same road as a user's choice of device, through Prepare, with no further settings. The
// default of -1 asks for no particular firmware, so the profile's own digits decide the
// generation.
SimProfile Builtin(const QString& device, int firmware = -1) {
  SimProfile p;
  QString error;
  if (!SimProfile::Prepare(device, {}, firmware, {}, &p, &error)) qFatal("%s", qPrintable(error));
  return p;
}

}  // namespace

// Checks profiles on two levels. Small texts given to Parse test the format itself, while the
// built-in devices are loaded by name and searched for the numbers, blocks and images that must be
// there, or must be missing, in a given generation. Where behaviour counts, a SimChipComState is
// built from the profile and asked by telegram.
class TestSimDeviceProfiles : public QObject {
  Q_OBJECT
 private slots:
  void formatGrowth_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");  // empty: the text is fine
    // The lower bound is inclusive and the upper one exclusive, so gen>=1 and gen<1 share no
    // generation and number 100 may stand twice. With gen<2 in the third row both lines would hold
    // in generation 1, which is an error.
    QTest::newRow("generation bounds") << QByteArray("100 1 10 3 gen>=1\n100 2 10 3 gen<1\n") << QString();
    QTest::newRow("cell and bounds in any order") << QByteArray("100 1 10 3 gen<3 cell gen>=1\n") << QString();
    QTest::newRow("overlapping generations")
        << QByteArray("100 1 10 3 gen>=1\n100 2 10 3 gen<2\n") << QStringLiteral("p:2: info number given twice");
    // From 3 up and below 3 leaves nothing, and a line that could never apply is refused.
    QTest::newRow("no generation left") << QByteArray("100 1 10 3 gen>=3 gen<3\n") << QStringLiteral("p:1: no generation");
    QTest::newRow("bad bound") << QByteArray("100 1 10 3 gen>=x\n") << QStringLiteral("p:1: unknown flag");
    QTest::newRow("block lines") << QByteArray("block 3 piece 2 01 02\nblock 3 piece 2 03\n") << QString();
    QTest::newRow("block piece 0") << QByteArray("block 3 piece 0 01\n") << QStringLiteral("p:1: bad piece size");
    QTest::newRow("block piece changes")
        << QByteArray("block 3 piece 2 01\nblock 3 piece 4 02\n") << QStringLiteral("p:2: another piece size");
    QTest::newRow("block bad byte") << QByteArray("block 3 piece 2 1G\n") << QStringLiteral("p:1: bad data byte");
    QTest::newRow("block without data") << QByteArray("block 3 piece 2\n") << QStringLiteral("p:1: expected block");
  }
  // Parse must succeed exactly when the row names no error, and a failure is compared by the start
  // of its message only.
  void formatGrowth() {
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    SimProfile p;
    QString why;
    QCOMPARE(p.Parse(text, QStringLiteral("p"), &why), error.isEmpty());
    if (!error.isEmpty()) QVERIFY2(why.startsWith(error), qPrintable(why));
  }

  // The firmware digits pick the rows; values set over the profile win.
  void generations() {
    SimProfile p;
    QString error;
    // 538 holds the firmware as two ASCII digits: 0x3030 is "00", so generation 0 applies. The
    // line gen<1 then gives 100 the value 2, and 101, which starts at generation 2, is left out.
    QVERIFY(p.Parse("538 0x3030 - -\n100 1 10 3 gen>=1\n100 2 10 3 gen<1\n101 5 - - gen>=2\n", "p", &error));
    QCOMPARE(p.Generation(), 0);
    QCOMPARE(p.Numbers.value(100).Value, quint16(2));
    QVERIFY(!p.Numbers.contains(101));
    // Rewrites 538 to "02" and picks the rows again. Lines that did not apply at parsing must
    // therefore be kept: 100 changes to the value of its other line, and 101 appears.
    QVERIFY(p.SetFirmware(2));
    QCOMPARE(p.Generation(), 2);
    QCOMPARE(p.Numbers.value(538).Value, quint16(0x3032));
    QCOMPARE(p.Numbers.value(100).Value, quint16(1));
    QCOMPARE(p.Numbers.value(100).WriteLevel, 10);
    QVERIFY(p.Numbers.contains(101));
    p.SetValue(100, 77);
    // A number the profile lacks is added, without a write level.
    p.SetValue(999, 5);
    QCOMPARE(p.Numbers.value(100).Value, quint16(77));
    QCOMPARE(p.Numbers.value(999).WriteLevel, -1);
    // 100 does not fit the two digits and is refused.
    QVERIFY(!p.SetFirmware(100));
  }

  // The two lists pin down what separates the generations. A number can also vanish again: on the
  // HLD 500, 3945 is missing in generation 0, present in 2 and gone in 3.
  void builtinProfiles_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("firmware");
    QTest::addColumn<quint16>("type");
    QTest::addColumn<QList<quint16>>("present");
    QTest::addColumn<QList<quint16>>("absent");
    QTest::newRow("VTK 570 gen 0") << "vtk570" << 0 << quint16(570) << QList<quint16>{3957, 4265, 555}
                                   << QList<quint16>{3945, 3829};
    QTest::newRow("VTK 570 gen 1") << "vtk570" << 1 << quint16(570) << QList<quint16>{3945, 3954} << QList<quint16>{};
    QTest::newRow("HLD 500 gen 0") << "hld500" << 0 << quint16(500) << QList<quint16>{3829, 3210, 555}
                                   << QList<quint16>{3957, 3230, 3260, 4215, 4325, 3945};
    QTest::newRow("HLD 500 gen 2") << "hld500" << 2 << quint16(500) << QList<quint16>{3230, 3260, 4215, 3945}
                                   << QList<quint16>{3957, 4325, 4312};
    QTest::newRow("HLD 500 gen 3") << "hld500" << 3 << quint16(500) << QList<quint16>{3957, 4325, 4312, 3458}
                                   << QList<quint16>{555, 3945};
  }
  void builtinProfiles() {
    QFETCH(QString, device);
    QFETCH(int, firmware);
    QFETCH(quint16, type);
    QFETCH(QList<quint16>, present);
    QFETCH(QList<quint16>, absent);
    const SimProfile p = Builtin(device, firmware);
    // The firmware number passed in must come back as the generation, which shows that the digits
    // were set before the rows were picked.
    QCOMPARE(p.Generation(), firmware);
    QCOMPARE(p.Numbers.value(3167).Value, type);
    QCOMPARE(p.Numbers.value(3154).Value, quint16(1234));
    for (quint16 n : present) QVERIFY2(p.Numbers.contains(n), qPrintable(QString::number(n)));
    for (quint16 n : absent) QVERIFY2(!p.Numbers.contains(n), qPrintable(QString::number(n)));
    QVERIFY(p.Blocks.contains(1));
    QVERIFY(p.Blocks.contains(3));
    // Block 4 tells the device families apart: the HLD 500 has it and the VTK 570 must not.
    QCOMPARE(p.Blocks.contains(4), device == QLatin1String("hld500"));
  }

  // The MRQ 7xx profiles: the device type the scan names them by, the HW and parameter blocks with their
  // cells, and the block CRCs asked by the family's codes, answered only in programming mode.
  void mrqProfiles_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<quint16>("type");
    QTest::newRow("MRQ 748") << "mrq748" << quint16(48);
    QTest::newRow("MRQ 760") << "mrq760" << quint16(60);
    QTest::newRow("MRQ 780") << "mrq780" << quint16(81);
  }
  void mrqProfiles() {
    QFETCH(QString, device);
    QFETCH(quint16, type);
    const SimProfile p = Builtin(device);
    // No firmware was asked for, so this is the generation the profile itself states.
    QCOMPARE(p.Generation(), 1);
    QCOMPARE(p.Numbers.value(3167).Value, type);
    QCOMPARE(p.Numbers.value(3154).Value, quint16(1234));
    for (quint16 n = 3160; n <= 3180; ++n) QCOMPARE(p.Numbers.value(n).Block, 1);
    QVERIFY(p.Numbers.value(3175).Cell);
    QCOMPARE(p.Numbers.value(3172).WriteLevel, 10);
    QVERIFY(p.Numbers.value(3153).Cell);
    QCOMPARE(p.Numbers.value(3153).Block, 3);
    for (quint16 n : {555, 573, 3200, 3314, 3456, 3483, 3501, 3783}) QVERIFY2(p.Numbers.contains(n), qPrintable(QString::number(n)));
    // The key is made of the service and the two bytes that follow it in the request, here 40 with
    // 01 and 00.
    QCOMPARE(p.Images.value(SimImageKey(0x40, 1, 0)).size(), 13);
    SimChipComState d(p);
    // The two CRC queries use different service bytes, 84 for block 1 and 82 for block 3, each
    // with its own code.
    const QByteArray hw = Hex("06843AC30000"), para = Hex("068236220000");
    QCOMPARE(Ask(d, hw), QByteArray(1, char(0x82)));
    d.SetProgrammingMode(true);
    for (const auto& [query, block] : {std::pair{hw, 1}, std::pair{para, 3}}) {
      // The CRC is sent as two bytes, high byte first, with no status before it, unlike the
      // answers of the polled block services.
      const quint16 crc = d.BlockChecksumOf(block);
      QByteArray data;
      data.append(char(crc >> 8));
      data.append(char(crc & 0xFF));
      QCOMPARE(Ask(d, query), simwire::ReplyTelegram(data));
    }
  }

  // The further identities: the ident characters and the device type the scan reads, and a process image.
  void identityProfiles_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QByteArray>("ident");
    QTest::addColumn<quint16>("type");
    QTest::addColumn<quint32>("image");
    // The MRZ 700 and 710 share the same ident characters, so only the device type, 0 against 10,
    // tells them apart.
    QTest::newRow("MRZ 700") << "mrz700" << QByteArray("0101AA710A") << quint16(0) << SimImageKey(0x41, 2, 1);
    QTest::newRow("MRZ 710") << "mrz710" << QByteArray("0101AA710A") << quint16(10) << SimImageKey(0x41, 2, 1);
    QTest::newRow("UKP 244") << "ukp244" << QByteArray("0101AA200A") << quint16(44) << SimImageKey(0x41, 1, 1);
    QTest::newRow("JNP 121") << "jnp121" << QByteArray("0101AA121A") << quint16(2) << SimImageKey(0x41, 1, 1);
  }
  void identityProfiles() {
    QFETCH(QString, device);
    QFETCH(QByteArray, ident);
    QFETCH(quint16, type);
    QFETCH(quint32, image);
    const SimProfile p = Builtin(device);
    QByteArray text;
    // Each of the five numbers holds two characters, high byte first: 537 gives "01", 538 the
    // firmware digits "01", 539 "AA", and so on to ten characters.
    for (quint16 n = 537; n <= 541; ++n) {
      text.append(char(p.Numbers.value(n).Value >> 8));
      text.append(char(p.Numbers.value(n).Value & 0xFF));
    }
    QCOMPARE(text, ident);
    QCOMPARE(p.Numbers.value(3167).Value, type);
    QVERIFY(p.Images.contains(image));
  }

  // The message for an unknown name must mention the known ones, so that the user can pick from
  // them; vtk570 stands for the list.
  void unknownDevice() {
    SimProfile p;
    QString error;
    QVERIFY(!SimProfile::Prepare(QStringLiteral("vtk999"), {}, -1, {}, &p, &error));
    QVERIFY2(error.contains(QStringLiteral("vtk570")), qPrintable(error));
  }

  // Block info and pieces; what the device refuses.
  void blockServices_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer");
    // The answer carries the size of the block as a word, 0005, and then its piece size, 02.
    QTest::newRow("info") << Hex("04900003") << simwire::ReplyTelegram(Hex("00050200"));
    // A read names the block, the offset and the count: 0003, 0000, 02. At offset 4 only one of
    // the two bytes asked for is left, and the device sends just that one.
    QTest::newRow("first piece") << Hex("07910003000002") << simwire::ReplyTelegram(Hex("0102"));
    QTest::newRow("last piece, short") << Hex("07910003000402") << simwire::ReplyTelegram(Hex("05"));
    QTest::newRow("unknown block, info") << Hex("04900009") << Hex("82");
    QTest::newRow("unknown block, read") << Hex("07910009000002") << Hex("82");
    // Offset 5 is one past the last byte of the five. A short piece is allowed, an empty one is
    // not.
    QTest::newRow("offset at the end") << Hex("07910003000502") << Hex("82");
    QTest::newRow("no bytes asked") << Hex("07910003000000") << Hex("82");
    QTest::newRow("wrong length byte") << Hex("05900003") << Hex("82");
  }
  void blockServices() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    SimProfile p;
    QString error;
    // The two lines form one run of five bytes, so offsets count across them: offset 4 is the 05
    // in the second line.
    QVERIFY(p.Parse("block 3 piece 2 01 02 03\nblock 3 piece 2 04 05\n", "p", &error));
    SimChipComState d(p);
    QCOMPARE(Ask(d, request), answer);
    // A copy of the device serves the same blocks.
    SimChipComState copy = d;
    // The same request must give the same answer, refusals included, which shows that the copy
    // carries the block data and that reading has no lasting effect.
    QCOMPARE(Ask(copy, request), answer);
  }
};

QTEST_MAIN(TestSimDeviceProfiles)
#include "tst_simdeviceprofiles.moc"
