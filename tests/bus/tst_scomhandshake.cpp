// The RAdi2 handshake step by step against a scripted device on a
// pseudo-terminal: the test plays the device byte by byte and checks what the
// protocol answers to each, which state it goes to and what the window hears.

#include <unistd.h>

#include <QLoggingCategory>
#include <QTest>
#include <memory>

#include "bus/idlerun.h"
#include "bus/portmap.h"
#include "bus/protscom.h"
#include "sim/simpty.h"
#include "tests/bus/scomrig.h"

namespace {

constexpr int ScriptPort = 13;

// The protocol on the slave side of a pseudo-terminal whose master the test
// holds: the test is the device.
class TScriptedDevice {
 public:
  bool Start(QString* error) {
    if (!m_pty.Open(error)) return false;
    TPortMap::SetLocation(ScriptPort, m_pty.Path());
    InvalidatePortPresence();
    Prot = std::make_unique<TSComProtocol>();
    ActiveProtocol = Prot.get();
    Prot->TerminalHandle = &Terminal;
    SComSettings = TPortSettings();
    SComSettings.Port = ScriptPort;
    SComSettings.Echo = false;
    m_idle = std::make_unique<TIdleRun>();
    return Prot->Open();
  }
  ~TScriptedDevice() {
    Prot.reset();
    ActiveProtocol = nullptr;
  }

  // The device sends byte; answers once the protocol has taken it.
  bool Send(quint8 byte) {
    const int before = Terminal.Count(false);
    if (::write(m_pty.Master(), &byte, 1) != 1) return false;
    const bool taken = QTest::qWaitFor([&] { return Terminal.Count(false) > before; }, 5000);
    QCoreApplication::sendPostedEvents();
    Drain();
    return taken;
  }
  void Drain() {
    char buf[256];
    while (::read(m_pty.Master(), buf, sizeof buf) > 0) {
    }
  }

  std::unique_ptr<TSComProtocol> Prot;
  TTerminalStandIn Terminal;
  TRecorder Wnd;

 private:
  SimPty m_pty;
  std::unique_ptr<TIdleRun> m_idle;
};

}  // namespace

class TestSComHandshake : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("varnik.bus.warning=false")); }
  void cleanup() { TPortMap::Clear(); }

  // Each row brings the handshake into a state with the device bytes of
  // "before", then the device sends "received"; "reply" is what the protocol
  // sends back to it.
  void step_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("received");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("value");  // the item's value afterwards; -1: not checked

    const QByteArray none;
    const QStringList quiet;
    // command letter sent
    QTest::newRow("cmd: echo") << "R0010" << none << "tsCmd" << int('R') << "10 "
                               << "tsAdr" << quiet << -1;
    QTest::newRow("cmd: paged letter echoed") << "R012C" << none << "tsCmd" << int('T') << "2C "
                                              << "tsAdr" << quiet << -1;
    QTest::newRow("cmd: 'w' for a read letter") << "R0010" << none << "tsCmd" << int('w') << "10 "
                                                << "tsAdr" << quiet << -1;
    QTest::newRow("cmd: 'w' for a write letter") << "W0010=55" << none << "tsCmd" << int('w') << ""
                                                 << "tsSync" << quiet << -1;
    QTest::newRow("cmd: F0 refused") << "R0010" << none << "tsCmd" << 0xF0 << ""
                                     << "tsCmd" << QStringList{"FAILED"} << -1;
    QTest::newRow("cmd: 82 other protocol") << "R0010" << none << "tsCmd" << 0x82 << ""
                                            << "tsFremd" << QStringList{"FAILED", "OTHER"} << -1;
    QTest::newRow("cmd: anything else") << "R0010" << none << "tsCmd" << int('x') << ""
                                        << "tsFremd" << quiet << -1;
    // address sent
    QTest::newRow("adr: echo, read") << "R0010" << Bytes({'R'}) << "tsAdr" << 0x10 << "10 "
                                     << "tsDat" << quiet << -1;
    QTest::newRow("adr: echo, write") << "W0010=55" << Bytes({'W'}) << "tsAdr" << 0x10 << "55 "
                                      << "tsDat" << quiet << -1;
    QTest::newRow("adr: 'w' for a read letter") << "R0010" << Bytes({'R'}) << "tsAdr" << int('w') << "10 "
                                                << "tsAdr" << quiet << -1;
    QTest::newRow("adr: anything else") << "R0010" << Bytes({'R'}) << "tsAdr" << 0x11 << ""
                                        << "tsSync" << quiet << -1;
    // value (read: the address again) sent
    QTest::newRow("dat: read value") << "R0010" << Bytes({'R', 0x10}) << "tsDat" << 0x7A << "7A "
                                     << "tsAck" << quiet << -1;
    QTest::newRow("dat: write echo equal") << "W0010=55" << Bytes({'W', 0x10}) << "tsDat" << 0x55 << "06 "
                                           << "tsAck" << quiet << -1;
    QTest::newRow("dat: write echo differs") << "W0010=55" << Bytes({'W', 0x10}) << "tsDat" << 0x54 << "15 "
                                             << "tsAck" << quiet << -1;
    // end of the handshake
    QTest::newRow("ack: read ACK") << "R0010" << Bytes({'R', 0x10, 0x7A}) << "tsAck" << 0x06 << ""
                                   << "tsFree" << QStringList{"ITEM", "DONE"} << 0x7A;
    QTest::newRow("ack: read NAK starts again")
        << "R0010" << Bytes({'R', 0x10, 0x7A}) << "tsAck" << 0x15 << "52 "
        << "tsCmd" << quiet << -1;
    QTest::newRow("ack: read, anything else") << "R0010" << Bytes({'R', 0x10, 0x7A}) << "tsAck" << 0x7A << ""
                                              << "tsSync" << quiet << -1;
    QTest::newRow("ack: write after ACK") << "W0010=55" << Bytes({'W', 0x10, 0x55}) << "tsAck" << 0x55 << ""
                                          << "tsFree" << QStringList{"ITEM", "DONE"} << 0x55;
    QTest::newRow("ack: write after NAK starts again")
        << "W0010=55" << Bytes({'W', 0x10, 0x54}) << "tsAck" << 0x33 << "57 "
        << "tsCmd" << quiet << -1;
    // resynchronising
    QTest::newRow("sync: ready") << "R0010" << Bytes({'R', 0x11}) << "tsSync" << int('?') << "52 "
                                 << "tsCmd" << quiet << -1;
    QTest::newRow("sync: anything else") << "R0010" << Bytes({'R', 0x11}) << "tsSync" << int('x') << ""
                                         << "tsSync" << quiet << -1;
  }
  void step() {
    QFETCH(QString, item);
    QFETCH(QByteArray, before);
    QFETCH(QString, state);
    QFETCH(int, received);
    QFETCH(QString, reply);
    QFETCH(QString, next);
    QFETCH(QStringList, messages);
    QFETCH(int, value);

    TScriptedDevice dev;
    QString error;
    QVERIFY2(dev.Start(&error), qPrintable(error));
    auto b = SComBuffer(&dev.Wnd, {item});
    b->SetRange(0, 0);
    QVERIFY(b->Schedule(0));
    QVERIFY(dev.Prot->Send(b.get()));
    QTRY_COMPARE_WITH_TIMEOUT(dev.Terminal.Count(true), 1, 5000);  // the command letter
    for (char c : before) QVERIFY(dev.Send(quint8(c)));
    QCOMPARE(SComStateName(dev.Prot->TxState), state);

    const int sentBefore = int(dev.Terminal.Bytes.size());
    QVERIFY(dev.Send(quint8(received)));
    QCOMPARE(dev.Terminal.Hex(true, sentBefore), reply);
    QCOMPARE(SComStateName(dev.Prot->TxState), next);
    QCOMPARE(dev.Wnd.Names(b.get(), true), messages);
    if (value >= 0) QCOMPARE(int(b->Items(0)->Value), value);
    dev.Prot->RemoveService(b.get());
  }

  // A NAK starts the item again at most five times; the sixth fails it. The
  // line stays quiet afterwards.
  void nakRestartsBounded_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QByteArray>("round");  // one round of the device up to its NAK
    QTest::newRow("read answered NAK") << "R0010" << Bytes({'R', 0x10, 0x7A, 0x15});
    QTest::newRow("write echo differs") << "W0010=55" << Bytes({'W', 0x10, 0x54, 0x54});
  }
  void nakRestartsBounded() {
    QFETCH(QString, item);
    QFETCH(QByteArray, round);
    TScriptedDevice dev;
    QString error;
    QVERIFY2(dev.Start(&error), qPrintable(error));
    auto b = SComBuffer(&dev.Wnd, {item});
    b->SetRange(0, 0);
    QVERIFY(b->Schedule(0));
    QVERIFY(dev.Prot->Send(b.get()));
    QTRY_COMPARE_WITH_TIMEOUT(dev.Terminal.Count(true), 1, 5000);
    for (int r = 0; r < 6; ++r) {
      QVERIFY(dev.Wnd.Names(b.get()).isEmpty());
      for (char c : round) QVERIFY(dev.Send(quint8(c)));
    }
    QCOMPARE(dev.Wnd.Names(b.get(), true), QStringList{"FAILED"});
    const QList<qint64> letters = dev.Terminal.SentTicks(quint8(item[0].toLatin1()));
    QCOMPARE(letters.size(), 6);
    const int sent = dev.Terminal.Count(true);
    QTest::qWait(1300);  // longer than the reply time-out: nothing is repeated
    QCOMPARE(dev.Terminal.Count(true), sent);
  }

  // Bytes that come after the buffer failed or was removed are not answered
  // and touch no buffer; a '?' ends the handshake's leftovers.
  void bytesAfterRemoval() {
    TScriptedDevice dev;
    QString error;
    QVERIFY2(dev.Start(&error), qPrintable(error));
    auto b = SComBuffer(&dev.Wnd, {"W0010=55", "W0011=66"});
    b->SetRange(0, 0);
    QVERIFY(b->Schedule(0));
    QVERIFY(dev.Prot->Send(b.get()));
    QTRY_COMPARE_WITH_TIMEOUT(dev.Terminal.Count(true), 1, 5000);
    QVERIFY(dev.Send('W'));
    dev.Prot->RemoveService(b.get());
    b.reset();
    QCOMPARE(SComStateName(dev.Prot->TxState), QStringLiteral("tsSync"));
    const int sent = dev.Terminal.Count(true);
    for (quint8 c : {quint8(0x10), quint8(0x55), quint8(0x06)}) QVERIFY(dev.Send(c));
    QVERIFY(dev.Send('?'));
    QCOMPARE(SComStateName(dev.Prot->TxState), QStringLiteral("tsFree"));
    QTest::qWait(600);  // no sync character either
    QCOMPARE(dev.Terminal.Count(true), sent);
  }
};

QTEST_MAIN(TestSComHandshake)
#include "tst_scomhandshake.moc"
