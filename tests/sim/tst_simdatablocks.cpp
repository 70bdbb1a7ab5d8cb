// The simulated device's data blocks: the K9/K10 infos, chunked reads and writes with their levels and
// programming mode, the data-block faults and their text form.
#include <QTest>

#include "sim/chipcomdevice.h"
#include "sim/simfaults.h"
#include "sim/simprofile.h"
#include "sim/simwire.h"

namespace {

QByteArray Hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

QByteArray Wire(const SimReply& r) {
  if (r.Type == SimReply::Status) return QByteArray(1, char(r.StatusByte));
  if (r.Type == SimReply::Telegram) return simwire::ReplyTelegram(r.Data);
  return {};
}

SimProfile DefaultProfile() {
  SimProfile p;
  QString error;
  if (!p.Load(SimProfile::DefaultPath(), &error)) qFatal("built-in profile: %s", qPrintable(error));
  return p;
}

}  // namespace

class TestSimDataBlocks : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { Q_INIT_RESOURCE(sim); }

  // Requests given without CRC; the answer's data bytes (without length and CRC) or the status byte.
  void services_data() {
    QTest::addColumn<bool>("programming");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("arg");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer");
    using F = SimChipComState::TBlockFault;
    const QByteArray nak = Hex("82");
    QTest::newRow("K9.0 network block") << false << 0 << int(F::None) << 0 << Hex("04 90 00 01") << Hex("0028 10 00");
    QTest::newRow("K10.0 off") << false << 0 << int(F::None) << 0 << Hex("04 A0 00 01") << Hex("0028 10 64 00");
    QTest::newRow("K10.0 on") << true << 255 << int(F::None) << 0 << Hex("04 A0 00 01") << Hex("0028 10 64 FF");
    QTest::newRow("K9.0 unknown block") << false << 0 << int(F::None) << 0 << Hex("04 90 01 01") << nak;
    QTest::newRow("K9.1 first chunk") << false << 0 << int(F::None) << 0 << Hex("07 91 00 01 0000 10")
                                      << Hex("56 41 52 4E 49 4B 2D 4E 45 54 00 00 00 00 00 00");
    QTest::newRow("K9.1 over the end") << false << 0 << int(F::None) << 0 << Hex("07 91 00 01 0024 10")
                                       << Hex("00 00 00 00");
    QTest::newRow("K9.1 at the end") << false << 0 << int(F::None) << 0 << Hex("07 91 00 01 0028 10") << nak;
    QTest::newRow("K10.1 taken") << true << 255 << int(F::None) << 0 << Hex("09 A1 00 01 0000 02 41 42")
                                 << Hex("00 02");
    QTest::newRow("K10.1 outside programming mode") << false << 255 << int(F::None) << 0
                                                    << Hex("09 A1 00 01 0000 02 41 42") << nak;
    QTest::newRow("K10.1 level too low") << true << 10 << int(F::None) << 0 << Hex("09 A1 00 01 0000 02 41 42")
                                         << nak;
    QTest::newRow("K10.1 cut at the end") << true << 255 << int(F::None) << 0
                                          << Hex("09 A1 00 01 0027 02 41 42") << Hex("00 01");
    QTest::newRow("K10.1 length wrong") << true << 255 << int(F::None) << 0 << Hex("09 A1 00 01 0000 03 41 42")
                                        << nak;
    QTest::newRow("accept=1") << true << 255 << int(F::Accept) << 1 << Hex("09 A1 00 01 0000 02 41 42")
                              << Hex("00 01");
    QTest::newRow("telsize=0") << false << 0 << int(F::TelSize) << 0 << Hex("04 90 00 01") << Hex("0028 00 00");
    QTest::newRow("blocksize=500") << false << 0 << int(F::BlockSize) << 500 << Hex("04 A0 00 01")
                                   << Hex("01F4 10 64 00");
    QTest::newRow("nodata") << false << 0 << int(F::NoData) << 0 << Hex("07 91 00 01 0000 10") << QByteArray();
  }
  void services() {
    QFETCH(bool, programming);
    QFETCH(int, level);
    QFETCH(int, fault);
    QFETCH(int, arg);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    SimChipComState d(DefaultProfile());
    d.SetProgrammingMode(programming);
    d.SetAccessLevel(level);
    d.BlockFault = {SimChipComState::TBlockFault::Kind(fault), arg};
    const QByteArray got = Wire(d.Handle(simwire::WithCrc(request)));
    const QByteArray want = answer.size() == 1 && quint8(answer[0]) == 0x82 ? answer : simwire::ReplyTelegram(answer);
    QCOMPARE(got.toHex(' '), want.toHex(' '));
  }

  // A write in chunks lands in the block and is recorded with what was taken.
  void writeLands() {
    SimChipComState d(DefaultProfile());
    d.SetProgrammingMode(true);
    d.SetAccessLevel(255);
    QCOMPARE(Wire(d.Handle(simwire::WithCrc(Hex("0A A1 00 01 0000 03 41 42 43")))),
             simwire::ReplyTelegram(Hex("00 03")));
    d.BlockFault = {SimChipComState::TBlockFault::Accept, 1};
    QCOMPARE(Wire(d.Handle(simwire::WithCrc(Hex("09 A1 00 01 0003 02 44 45")))), simwire::ReplyTelegram(Hex("00 01")));
    QCOMPARE(d.Blocks.value(1).Data.left(6), QByteArray("ABCDIK"));
    QCOMPARE(d.Blocks.value(1).Data.size(), 40);
    QCOMPARE(d.BlockWrites.size(), 2);
    QCOMPARE(d.BlockWrites[1].Offset, quint16(3));
    QCOMPARE(d.BlockWrites[1].Data, QByteArray("DE"));
    QCOMPARE(d.BlockWrites[1].Taken, 1);
  }

  void faultSpecs_data() {
    QTest::addColumn<QString>("spec");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("arg");
    QTest::newRow("accept") << "accept=10" << true << int(SimFault::BlockAccept) << 10;
    QTest::newRow("accept aimed, counted") << "accept=10:3@0BA1" << true << int(SimFault::BlockAccept) << 10;
    QTest::newRow("accept without N") << "accept" << false << 0 << 0;
    QTest::newRow("accept above a byte") << "accept=256" << false << 0 << 0;
    QTest::newRow("telsize=0") << "telsize=0" << true << int(SimFault::BlockTelSize) << 0;
    QTest::newRow("blocksize") << "blocksize=0x1A0" << true << int(SimFault::BlockSize) << 416;
    QTest::newRow("blocksize too big") << "blocksize=65536" << false << 0 << 0;
    QTest::newRow("nodata") << "nodata:3" << true << int(SimFault::BlockNoData) << 0;
    QTest::newRow("blockbusy") << "blockbusy:3" << true << int(SimFault::BlockBusy) << 0;
    QTest::newRow("blockbusy with an argument") << "blockbusy=3" << false << 0 << 0;
    QTest::newRow("short, one byte") << "short" << true << int(SimFault::Short) << 1;
    QTest::newRow("short, two bytes aimed") << "short=2:3@04A0" << true << int(SimFault::Short) << 2;
  }
  void faultSpecs() {
    QFETCH(QString, spec);
    QFETCH(bool, ok);
    const std::optional<SimFault> f = SimFault::Parse(spec);
    QCOMPARE(f.has_value(), ok);
    if (!ok) return;
    QFETCH(int, kind);
    QFETCH(int, arg);
    QCOMPARE(int(f->Type), kind);
    QCOMPARE(f->Arg, arg);
  }

  void profileLevels() {
    SimProfile p;
    QString error;
    QVERIFY2(p.Parse("block 2 piece 4 read=10 write=40 01 02\n", QStringLiteral("t"), &error), qPrintable(error));
    QCOMPARE(p.Blocks.value(2).Access, 10);
    QCOMPARE(p.Blocks.value(2).WriteLevel, 40);
    QCOMPARE(p.Blocks.value(2).Data, Hex("01 02"));
    QVERIFY(!p.Parse("block 2 piece 4 write=300 01\n", QStringLiteral("t"), &error));
  }
};

QTEST_GUILESS_MAIN(TestSimDataBlocks)
#include "tst_simdatablocks.moc"
