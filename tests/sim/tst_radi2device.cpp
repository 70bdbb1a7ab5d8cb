// The simulated RAdi2 device over its pseudo-terminal, seen by a bare raw client: the read and write
// handshakes with and without hardware echo, page letters and memory areas, idle answers, the silence
// reset, every handshake fault, the foreign-master injector, the stream mode and a line without device.
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "core/accesskeys.h"
#include "sim/radi2memory.h"
#include "sim/simfaults.h"
#include "sim/simulator.h"
#include "sim/simwire.h"
#include "tests/sim/rawport.h"

namespace {

// Blanks and other characters that are not hex digits are skipped by fromHex, so byte strings may
// be grouped freely.
QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }
QString Show(const QByteArray& bytes) { return QString::fromLatin1(simwire::Hex(bytes)); }

// With hardware echo every PC byte comes back before the device's answer to it.
QByteArray WithEcho(const QByteArray& pc, const QList<QByteArray>& answers) {
  // For the PC bytes 52 10 with the answers 52 and 10 the result is 52 52 10 10. A PC byte beyond
  // the end of the list contributes its echo alone, which suits a device that stops answering.
  QByteArray out;
  for (qsizetype i = 0; i < pc.size(); ++i)
    out += pc.at(i) + (i < answers.size() ? answers[i] : QByteArray());
  return out;
}

// Splits an answer string into one entry per PC byte for WithEcho. This fits only handshakes in
// which the device gives exactly one byte for each byte it receives.
QList<QByteArray> PerByte(const QByteArray& answers) {
  QList<QByteArray> out;
  for (char c : answers) out << QByteArray(1, c);
  return out;
}

// The bound of every wait for something the simulator is to do; only a failing test waits this long.
constexpr int kBoundMs = 10000;

// Waits until the simulator has taken the first `received` bytes the PC wrote and has nothing more to
// send on the device line; answers whatever then still arrives (and a note when it never settled).
QByteArray Rest(const Simulator& sim, TRawPort& port, qsizetype received = 0) {
  // Both conditions are needed: an empty send queue alone could also mean that the device has not
  // yet seen the last PC bytes. With received left at 0 only the queue counts.
  const bool settled = QTest::qWaitFor(
      [&] { return sim.ReceivedBytes().size() >= received && sim.PendingLineBytes() == 0; }, kBoundMs);
  // Bytes that have left the simulator may still be waiting in the terminal, hence the final
  // drain. The added note makes a comparison fail even if the bytes themselves would have matched.
  return port.Drain(40) + (settled ? QByteArray() : QByteArray("<line never settled>"));
}

// Sends the PC bytes of one handshake in one write. The simulator takes them one at a time at the line's
// pace, so the device sees a master without pauses however slowly this process runs (a pause beyond the
// idle time would end the handshake). Answers all that came back: at least `expected` bytes, and whatever
// else was due once the device has taken every byte and sent all it had to send.
QByteArray Talk(const Simulator& sim, TRawPort& port, const QByteArray& pc, qsizetype expected = 0) {
  // ReceivedBytes grows over the whole life of the simulator, so the target for this handshake is
  // the count before the write plus the bytes sent now.
  const qsizetype before = sim.ReceivedBytes().size();
  if (!port.Write(pc)) return {};
  // Reading the expected number first lets a good run go on as soon as they are there; Rest then
  // appends any surplus, so an answer that is too long fails as well.
  const QByteArray got = port.Read(int(expected), kBoundMs);
  return got + Rest(sim, port, before + pc.size());
}

// The PC bytes of a handshake, and all the line gives back.
#define TALK_EXPECT(sim, port, pc, expected)                        \
  do {                                                              \
    const QByteArray want_ = (expected);                            \
    QCOMPARE(Show(Talk(sim, port, pc, want_.size())), Show(want_)); \
  } while (0)

constexpr int kIdleMs = 120;  // short idle reset, to keep the tests quick

}  // namespace

// Each test runs its own Simulator inside the test process, talks to its pseudo-terminal through a
// TRawPort and afterwards checks the simulator's own records: memory, requests, completed
// handshakes and pending faults. StartSim sets up the device, Talk and TALK_EXPECT play one
// handshake and catch surplus bytes, and WaitIdle separates handshakes where the previous one was
// cut short. Nothing carries over from one test to the next except the temporary directory and the
// key file path.
class TestRadi2Device : public QObject {
  Q_OBJECT

  std::unique_ptr<Simulator> StartSim(bool echo = false, bool adapter = false, bool valueAfterAck = true) {
    // The parameters cover what the tests vary: hardware echo, the adapter port, and whether the
    // device repeats the value after a write's ACK. A null result means that the start failed, so
    // every caller checks it before use.
    SimOptions o;
    o.Device = SimDeviceKind::Radi2;
    o.Echo = echo;
    o.Adapter = adapter;
    o.IdleResetMs = kIdleMs;
    o.ValueAfterAck = valueAfterAck;
    auto sim = std::make_unique<Simulator>(o);
    QString error;
    if (!sim->Start(&error)) {
      qWarning("simulator did not start: %s", qPrintable(error));
      return nullptr;
    }
    // Known bytes on the EEPROM pages the rows use.
    SimRadi2Memory& m = sim->Radi2Memory();
    // The letters choose 256-byte pages: T with 2C is 256 + 44 = 300, K with 05 is 1024 + 5 =
    // 1029, H with 07 is 1280 + 7 = 1287. Address 2047 gets a value different from the 3C that the
    // B row writes, so that the write is visible.
    m.Write('R', 300, 0x77);
    m.Write('R', 1029, 0x5C);
    m.Write('R', 1287, 0x48);
    m.Write('R', 2047, 0x01);
    return sim;
  }

  // The device is back in idle: the next byte starts a handshake afresh.
  static bool WaitIdle(const Simulator& sim) {
    return QTest::qWaitFor([&] { return sim.Radi2LineQuiet(); }, kBoundMs);
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    // The key store is one instance for the whole process. Pointing it at a file that does not
    // exist keeps a key file on the machine from influencing the tests.
    TAccessKeys::Instance().SetFilePath(m_dir.filePath(QStringLiteral("no-such-keys.ini")));
  }

  // The memory column names the area behind the letter and not the letter itself: T, K, H, B, W
  // and Z all end up in EEPROM under 'R', S in 'D', P in 'G' and Y in 'X'. The address column is
  // the full address in that area.
  void handshakes_data() {
    QTest::addColumn<bool>("echo");
    QTest::addColumn<QByteArray>("pc");
    QTest::addColumn<QByteArray>("device");  // one answer per PC byte
    QTest::addColumn<char>("memory");        // memory letter and address to check afterwards
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("acked");
    // Plain text rows let the same table serve both echo settings; the bytes are converted when
    // the rows are added.
    struct TRow {
      const char* Name;
      const char* Pc;
      const char* Device;
      char Memory;
      int Address;
      int Value;
      bool Acked;
    };
    // The last PC byte decides the outcome. In a read it must repeat the value: for D the device
    // sent 2C but gets 00 back, so it answers NAK (15). In a write 06 commits and 15 refuses, and
    // the device then returns what the cell holds: 3C after the commit for B, 00 after the refusal
    // for W.
    const TRow rows[] = {
        {"read R, profile value", "52101005", "52100506", 'R', 0x10, 0x05, true},
        {"read T is EEPROM 300", "542C2C77", "542C7706", 'R', 300, 0x77, true},
        {"read K is EEPROM 1029", "4B05055C", "4B055C06", 'R', 1029, 0x5C, true},
        {"read H is EEPROM 1287", "48070748", "48074806", 'R', 1287, 0x48, true},
        {"read C is the ident", "43EFEF30", "43EF3006", 'C', 239, '0', true},
        {"read G is an SFR", "47E0E055", "47E05506", 'G', 0xE0, 0x55, true},
        {"read X on the XRAM page", "580404E8", "5804E806", 'X', 0xFB04, 0xE8, true},
        {"read D, PC echoes wrongly", "44404000", "44402C15", 'D', 0x40, 0x2C, false},
        {"write S commits after ACK", "53509906", "53509999", 'D', 0x50, 0x99, true},
        {"write B is EEPROM 2047", "42FF3C06", "42FF3C3C", 'R', 2047, 0x3C, true},
        {"write W refused by NAK", "57FF3C15", "57FF3C00", 'R', 255, 0x00, false},
        {"write Y on the XRAM page", "59080A06", "59080A0A", 'X', 0xFB08, 0x0A, true},
        {"write P to an SFR", "50907106", "50907171", 'G', 0x90, 0x71, true},
        {"write Z is EEPROM 256..511", "5A016606", "5A016666", 'R', 257, 0x66, true},
    };
    // Every handshake runs with and without echo, which makes 28 rows from 14 entries. The suffix
    // keeps the row names distinct.
    for (bool echo : {false, true}) {
      for (const TRow& r : rows) {
        QTest::newRow(qPrintable(QString::fromLatin1(r.Name) + (echo ? ", echo" : "")))
            << echo << Hex(r.Pc) << Hex(r.Device) << r.Memory << r.Address << r.Value << r.Acked;
      }
    }
  }
  // Checks one handshake from three sides: the bytes on the line, the memory afterwards and the
  // record the simulator keeps of it.
  void handshakes() {
    QFETCH(bool, echo);
    QFETCH(QByteArray, pc);
    QFETCH(QByteArray, device);
    QFETCH(char, memory);
    QFETCH(int, address);
    QFETCH(int, value);
    QFETCH(bool, acked);
    auto sim = StartSim(echo);
    QVERIFY(sim);
    TRawPort port(sim->DevicePort());
    QVERIFY(port.IsOpen());
    // The table holds the device's answers only; with echo each PC byte is woven in before its
    // answer.
    const QByteArray expected = echo ? WithEcho(pc, PerByte(device)) : device;
    TALK_EXPECT(*sim, port, pc, expected);
    QCOMPARE(sim->Radi2Memory().Read(memory, address), value);
    // A handshake that ended with NAK is recorded too, with Acked false, so one item is expected
    // in every row.
    QVERIFY(sim->WaitForRadi2Items(1, kBoundMs));
    const SimRadi2Item item = sim->Radi2Items().constFirst();
    QCOMPARE(item.Letter, pc.at(0));
    QCOMPARE(item.Address, quint8(pc.at(1)));
    // Address is the byte as sent, FullAddress includes the page: Z with 01 gives 1 and 257.
    QCOMPARE(item.FullAddress, quint16(address));
    QCOMPARE(item.Acked, acked);
    QVERIFY(!item.ViaAdapter);
    // A request is noted by its letter alone, while ReceivedBytes keeps all PC bytes and leaves
    // out the echo.
    QCOMPARE(sim->Requests(), QList<QByteArray>{pc.left(1)});
    QCOMPARE(sim->ReceivedBytes(), pc);
  }

  void writeWithoutValueAfterAck() {
    auto sim = StartSim(false, false, false);
    QVERIFY(sim);
    TRawPort port(sim->DevicePort());
    // Without the option the device would send 99 once more after the ACK. Talk waits until the
    // line has settled, so a fourth byte would be noticed.
    TALK_EXPECT(*sim, port, Hex("53509906"), Hex("535099"));
    QCOMPARE(sim->Radi2Memory().Read('S', 0x50), 0x99);
    // The 'I' letter is taken and recorded, but no memory lies behind it.
    TALK_EXPECT(*sim, port, Hex("49010206"), Hex("490102"));
    QVERIFY(sim->WaitForRadi2Items(2, kBoundMs));
    // This is the second handshake of the test and therefore item 1; item 0 is the write with S.
    QCOMPARE(sim->Radi2Items().at(1).Memory, 'I');
    QVERIFY(sim->Radi2Items().at(1).Acked);
  }

  // In these rows a letter that the device does not know gets F0, lower case included, while a
  // byte that is no letter gets 3F, the '?'.
  void idleAnswers_data() {
    QTest::addColumn<QByteArray>("pc");
    QTest::addColumn<QByteArray>("device");
    QTest::newRow("sync request") << Hex("23") << Hex("3F");
    QTest::newRow("ACK in idle") << Hex("06") << Hex("3F");
    QTest::newRow("foreign sync byte") << Hex("AA") << Hex("3F");
    QTest::newRow("block letter code") << Hex("83") << Hex("3F");
    QTest::newRow("unknown letter O") << QByteArray("O") << Hex("F0");
    QTest::newRow("lower-case w") << QByteArray("w") << Hex("F0");
    // The answers follow one by one in the order sent: 3F for '#', F0 for 'O', and 3F again. The
    // refusal in the middle does not disturb the byte after it.
    QTest::newRow("burst of idle bytes") << QByteArray("#O#") << Hex("3FF03F");
  }
  void idleAnswers() {
    QFETCH(QByteArray, pc);
    QFETCH(QByteArray, device);
    auto sim = StartSim();
    QVERIFY(sim);
    TRawPort port(sim->DevicePort());
    // Written in one go: the device takes the bytes one at a time all the same.
    QVERIFY(port.Write(pc));
    QCOMPARE(Show(port.Read(int(device.size()), kBoundMs)), Show(device));
    // Exactly one answer per byte is allowed, so the line must be silent once all of them have
    // been read.
    QCOMPARE(Rest(*sim, port, pc.size()), QByteArray());
    // None of these bytes opened a handshake, so none may be counted as a request.
    QVERIFY(sim->Requests().isEmpty());
  }

  // Two complete handshakes go out in a single write, without a pause between them. The second
  // letter must start a new handshake directly after the first one's ACK, without any idle time.
  void burstAndSingleBytesAgree() {
    auto sim = StartSim(true);
    QVERIFY(sim);
    TRawPort port(sim->DevicePort());
    const QByteArray pc = Hex("52101005") + Hex("53509906");
    QVERIFY(port.Write(pc));
    // The read gives 52 52 10 10 10 05 05 06 and the write 53 53 50 50 99 99 06 99.
    const QByteArray expected = WithEcho(pc, PerByte(Hex("52100506") + Hex("53509999")));
    QCOMPARE(Show(port.Read(int(expected.size()), kBoundMs)), Show(expected));
    QVERIFY(sim->WaitForRadi2Items(2, kBoundMs));
  }

  // A handshake abandoned halfway must not leave the device waiting for the rest: after the idle
  // time, kIdleMs in these tests, it starts again from its letter.
  void silenceReturnsToIdle() {
    auto sim = StartSim();
    QVERIFY(sim);
    TRawPort port(sim->DevicePort());
    // A '#' right after the letter is taken as its address ...
    TALK_EXPECT(*sim, port, Hex("5223"), Hex("5223"));
    // Without this wait the next 23 could still be taken as the third byte of the open read.
    QVERIFY(WaitIdle(*sim));
    // ... after the quiet time the handshake is over and '#' is a sync request again.
    TALK_EXPECT(*sim, port, Hex("23"), Hex("3F"));
    // The abandoned read never reached its last step and must not show up among the completed
    // handshakes.
    QVERIFY(sim->Radi2Items().isEmpty());
    // A fresh handshake then runs from its letter.
    TALK_EXPECT(*sim, port, Hex("52101005"), Hex("52100506"));
  }

  // A fault changes a single handshake. Where it carries an index, this counts the device's
  // answers from 0: letter, address, value, and last the ACK of a read or the repeated value of a
  // write. The items column tells whether the handshake still runs to its end.
  void faults_data() {
    QTest::addColumn<bool>("echo");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("pc");
    QTest::addColumn<QByteArray>("expected");  // all that comes back
    QTest::addColumn<int>("items");            // handshakes completed
    QTest::newRow("silence") << false << "silence" << Hex("52101005") << QByteArray() << 0;
    // Only the timing differs: the bytes are those of a sound read, and the handshake must still
    // complete within the idle time.
    QTest::newRow("late") << false << "late=30" << Hex("52101005") << Hex("52100506") << 1;
    // Without an index the last answer is lost; with 0 the letter echo is missing and with 2 the
    // value. The device goes on as if it had sent the byte, so the item is still recorded.
    QTest::newRow("lost ACK of a read") << false << "lostbyte" << Hex("52101005") << Hex("521005") << 1;
    QTest::newRow("lost letter echo") << false << "lostbyte=0" << Hex("52101005") << Hex("100506") << 1;
    QTest::newRow("lost value") << false << "lostbyte=2" << Hex("52101005") << Hex("521006") << 1;
    QTest::newRow("lost byte after a write") << false << "lostbyte" << Hex("53509906") << Hex("535099") << 1;
    QTest::newRow("NAK after a read") << false << "nak" << Hex("52101005") << Hex("52100515") << 1;
    // The fault is used up all the same, although a write has no ACK from the device that it could
    // replace.
    QTest::newRow("NAK means nothing to a write")
        << false << "nak" << Hex("53509906") << Hex("53509999") << 1;
    // The letter is answered with 82 and the handshake ends there. The following 10 reaches a
    // device in idle and gets 3F, and no item is recorded; a refusal with F0 behaves alike.
    QTest::newRow("ChipCom refusal") << false << "other" << Hex("5210") << Hex("823F") << 0;
    QTest::newRow("refused letter") << false << "refuse" << Hex("5210") << Hex("F03F") << 0;
    // Here 77 takes the place of the letter echo and the handshake goes on without the letter
    // being sent again.
    QTest::newRow("w for the letter") << false << "wecho" << Hex("52101005") << Hex("77100506") << 1;
    // After 77 for the address the PC sends the address once more. The answers are 52, 77, then 10
    // for the repeated address, 05 for the confirming one and 06 for the value, so five PC bytes
    // are needed.
    QTest::newRow("w for the address") << false << "wecho=1" << Hex("5210101005") << Hex("5277100506") << 1;
    // A wrong echo has its lowest bit flipped: 52 becomes 53, 10 becomes 11, 99 becomes 98.
    QTest::newRow("wrong letter echo") << false << "wrongecho=0" << Hex("52101005") << Hex("53100506") << 1;
    QTest::newRow("wrong address echo") << false << "wrongecho=1" << Hex("52101005") << Hex("52110506") << 1;
    // The value is the default target. The PC sees 98 instead of 99 and answers NAK, so the cell
    // keeps 00, and that is what the device returns.
    QTest::newRow("wrong value echo, NAK") << false << "wrongecho" << Hex("53509915") << Hex("53509800") << 1;
    // The device sends 04 in place of 05 and accepts 04 as the confirmation, so the false value is
    // acknowledged and the PC has no sign of the error.
    QTest::newRow("wrong value read") << false << "wrongecho" << Hex("52101004") << Hex("52100406") << 1;
    // The status code concerns the adapter's replies only. On the wire the handshake is normal,
    // yet the fault counts as used.
    QTest::newRow("adapter status on the wire")
        << false << "status=3" << Hex("52101005") << Hex("52100506") << 1;
    // Only the first echoed byte is inverted, 52 to AD; the device's own answer and the later
    // echoes are right.
    QTest::newRow("garbled hardware echo") << true << "garbledecho" << Hex("52101005")
                                           << Hex("AD52"
                                                  "1010"
                                                  "1005"
                                                  "0506")
                                           << 1;
    // The echo comes from the line and not from the device, so it remains when the device is
    // silent.
    QTest::newRow("silence, echo still there") << true << "silence" << Hex("5210") << Hex("5210") << 0;
  }
  void faults() {
    QFETCH(bool, echo);
    QFETCH(QString, fault);
    QFETCH(QByteArray, pc);
    QFETCH(QByteArray, expected);
    QFETCH(int, items);
    auto sim = StartSim(echo);
    QVERIFY(sim);
    TRawPort port(sim->DevicePort());
    // The fault has to be in place before the letter arrives, because the device takes it up when
    // a request begins.
    QVERIFY(sim->InjectFault(fault));
    TALK_EXPECT(*sim, port, pc, expected);
    // Talk returns once the device has taken every byte: what it completed is recorded by then.
    QCOMPARE(sim->Radi2Items().size(), items);
    // Also holds for rows in which the fault had no visible effect: one request uses it up either
    // way.
    QCOMPARE(sim->PendingFaults(), 0);
    // The fault took one request; the next handshake is sound again.
    QVERIFY(WaitIdle(*sim));
    const QByteArray next = Hex("52101005");
    TALK_EXPECT(*sim, port, next, echo ? WithEcho(next, PerByte(Hex("52100506"))) : Hex("52100506"));
  }

  void faultsCountRequests() {
    // Each letter the device takes in idle is one request: silence:2 swallows two of them.
    auto sim = StartSim();
    QVERIFY(sim);
    TRawPort port(sim->DevicePort());
    // Faults are queued: the two silent requests come first, and only the third letter meets the
    // refusal.
    QVERIFY(sim->InjectFault(QStringLiteral("silence:2")));
    QVERIFY(sim->InjectFault(QStringLiteral("refuse")));
    QCOMPARE(Talk(*sim, port, Hex("52")), QByteArray());
    // A swallowed letter still opens a handshake; without the pause the next 52 would be taken as
    // part of it and would not count as a new request.
    QVERIFY(WaitIdle(*sim));
    QCOMPARE(Talk(*sim, port, Hex("52")), QByteArray());
    QVERIFY(WaitIdle(*sim));
    // A refusal leaves the device in idle at once, so the full read below can follow without
    // waiting.
    TALK_EXPECT(*sim, port, Hex("52"), Hex("F0"));
    TALK_EXPECT(*sim, port, Hex("52101005"), Hex("52100506"));
    // Swallowed and refused letters are counted as well: two silent, one refused, one sound.
    QCOMPARE(sim->Requests(), (QList<QByteArray>{"R", "R", "R", "R"}));
  }

  void endlessGarbage() {
    auto sim = StartSim();
    QVERIFY(sim);
    TRawPort port(sim->DevicePort());
    QVERIFY(sim->InjectFault(QStringLiteral("garbage=5")));
    QVERIFY(port.Write(Hex("52")));
    // It never ends on its own, answers no PC byte and never says '?'.
    const QByteArray garbage = port.Read(60, kBoundMs);
    QCOMPARE(garbage.size(), 60);
    // '?' is what the device answers to 23 in idle, so its absence, here and after the 23 below,
    // tells that it is not answering the PC.
    QVERIFY(!garbage.contains('?'));
    QVERIFY(port.Write(Hex("23")));
    QVERIFY(!port.Read(60, kBoundMs).contains('?'));
    // Clearing the faults ends it; the device then answers again.
    sim->ClearFaults();
    // Garbage already under way has to be drained, or it would stand in front of the answer
    // checked next.
    Rest(*sim, port);
    TALK_EXPECT(*sim, port, Hex("23"), Hex("3F"));
  }

  // The letter sets off the fault: the open port hangs up, and the simulator later offers a port
  // again. The client has to open the port anew, as after a real unplugging.
  void disconnectAndBack() {
    auto sim = StartSim();
    QVERIFY(sim);
    const QString first = sim->DevicePort();
    TRawPort port(first);
    QVERIFY(sim->InjectFault(QStringLiteral("disconnect=300")));
    QVERIFY(port.Write(Hex("52")));
    QTRY_VERIFY_WITH_TIMEOUT(port.HungUp(), kBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(!sim->DevicePort().isEmpty(), kBoundMs);
    // The path is asked for again, because the new pseudo-terminal need not have the name of the
    // first.
    TRawPort again(sim->DevicePort());
    QVERIFY(again.IsOpen());
    TALK_EXPECT(*sim, again, Hex("52101005"), Hex("52100506"));
  }

  // The injector plays both parties, the foreign master and the device, so the line column holds
  // each byte together with its answer. The bytes appear although the PC sends nothing.
  void foreignHandshakes_data() {
    QTest::addColumn<char>("letter");
    QTest::addColumn<bool>("valueAfterAck");
    QTest::addColumn<QByteArray>("line");
    // The read shows letter and echo, address and echo, the address again, the value 2C, its echo
    // and the ACK.
    QTest::newRow("read D") << 'D' << true
                            << Hex("4444404040"
                                   "2C2C06");
    // The write shows letter, address and value, each with its echo, then the ACK and the value
    // once more. The next row lacks this last byte because the device is set not to send it.
    QTest::newRow("write S") << 'S' << true
                             << Hex("53534040"
                                    "2C2C06"
                                    "2C");
    QTest::newRow("write S, nothing after the ACK") << 'S' << false
                                                    << Hex("53534040"
                                                           "2C2C06");
    QTest::newRow("other letters are not injected") << 'R' << true << QByteArray();
  }
  void foreignHandshakes() {
    QFETCH(char, letter);
    QFETCH(bool, valueAfterAck);
    QFETCH(QByteArray, line);
    auto sim = StartSim(false, false, valueAfterAck);
    QVERIFY(sim);
    TRawPort port(sim->DevicePort());
    sim->InjectForeignHandshake(letter, 0x40, 0x2C);
    QCOMPARE(Show(port.Read(int(line.size()), kBoundMs)), Show(line));
    // For R the line column is empty, so this check is the one that shows that nothing was
    // injected.
    QCOMPARE(Rest(*sim, port), QByteArray());
    QCOMPARE(sim->Radi2Memory().Read('D', 0x40), 0x2C);  // as in the profile: the injector writes nothing
  }

  void foreignSyncAndTraffic() {
    auto sim = StartSim();
    QVERIFY(sim);
    TRawPort port(sim->DevicePort());
    sim->SetForeignSyncPeriod(20);
    QCOMPARE(Show(port.Read(4, kBoundMs)), Show(Hex("AAAAAAAA")));
    sim->SetForeignSyncPeriod(0);  // stopped when it returns; what was due still goes out
    // The first call removes what was still on its way when the period was set to 0; the second
    // must find nothing, which shows that the sender has really stopped.
    Rest(*sim, port);
    QCOMPARE(Rest(*sim, port), QByteArray());

    // Traffic that never pauses: a 'D' handshake of RAM 0x40 every 30 ms, until stopped.
    sim->SetForeignTraffic(30, 'D', 0x40);
    const QByteArray one =
        Hex("4444404040"
            "2C2C06");
    // Three complete copies in a row show that the repeated handshakes neither overlap nor lose
    // bytes.
    QCOMPARE(Show(port.Read(3 * int(one.size()), kBoundMs)), Show(one + one + one));
    sim->SetForeignTraffic(0);
    Rest(*sim, port);
    QCOMPARE(Rest(*sim, port), QByteArray());
    // Raw bytes go out as given.
    sim->InjectLineBytes(Hex("0102AA"));
    QCOMPARE(Show(port.Read(3, kBoundMs)), Show(Hex("0102AA")));
  }

  void streamMode() {
    auto sim = StartSim();
    QVERIFY(sim);
    TRawPort port(sim->DevicePort());
    // 261 is 0105 hex and goes out as 05 01, 10 as 0A 00; each block begins with FE FE. Reading
    // two blocks shows that the block repeats unchanged.
    sim->SetStream(25, {261, 10});
    const QByteArray block =
        Hex("FEFE"
            "0501"
            "0A00");
    QCOMPARE(Show(port.Read(2 * int(block.size()), kBoundMs)), Show(block + block));
    // A period of 0 ends the stream, and as with the foreign traffic a second Rest has to come
    // back empty.
    sim->SetStream(0, {});
    Rest(*sim, port);
    QCOMPARE(Rest(*sim, port), QByteArray());
  }

  // Without a device only the cable is left: with echo it returns the PC bytes unchanged, without
  // echo nothing comes back.
  void lineWithoutDevice_data() {
    QTest::addColumn<bool>("echo");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("echo: the line loops back") << true << Hex("EF3A23");
    QTest::newRow("no echo: nothing") << false << QByteArray();
  }
  void lineWithoutDevice() {
    QFETCH(bool, echo);
    QFETCH(QByteArray, expected);
    auto sim = StartSim(echo);
    QVERIFY(sim);
    sim->SetDevicePresent(false);
    QVERIFY(!sim->DevicePresent());
    TRawPort port(sim->DevicePort());
    TALK_EXPECT(*sim, port, Hex("EF3A23"), expected);
    // The bytes crossed the line, but there was no device to take one as a request.
    QVERIFY(sim->Requests().isEmpty());
    sim->SetDevicePresent(true);
    // The device can be put back while the port stays open. With echo the answer is the looped 23
    // and then the device's 3F.
    TALK_EXPECT(*sim, port, Hex("23"), echo ? Hex("233F") : Hex("3F"));
  }

  // A request is FF, the type, the number of bytes that follow, and the payload. Types 3 and 4
  // carry a two-byte id before the letter, and the reply repeats it. The reply then holds a
  // status, 00 for success, and for a read the value. The last three columns name a memory cell
  // and its content after the frame.
  void adapterFrames_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<char>("memory");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("value");
    const QString none;
    const QByteArray read0 = Hex("FF00025210"), read3 =
                                                    Hex("FF0304123452"
                                                        "10");
    const QByteArray write4 =
        Hex("FF0405ABCD53"
            "5099");
    // Two payload bytes ask for R at 10; the reply also has two, status 00 and value 05.
    QTest::newRow("type 0 read") << none << read0 << Hex("FF00020005") << 'R' << 0x10 << 0x05;
    // A write is answered with the status alone, so the reply has a length of 1.
    QTest::newRow("type 1 write") << none << Hex("FF0103535099") << Hex("FF010100") << 'D' << 0x50 << 0x99;
    QTest::newRow("type 3 read, id echoed") << none << read3
                                            << Hex("FF0304123400"
                                                   "05")
                                            << 'R' << 0x10 << 5;
    QTest::newRow("type 3 read of a page") << none
                                           << Hex("FF03040001"
                                                  "4B05")
                                           << Hex("FF0304000100"
                                                  "5C")
                                           << 'R' << 1029 << 0x5C;
    QTest::newRow("type 4 write, id echoed") << none << write4 << Hex("FF0403ABCD00") << 'D' << 0x50 << 0x99;
    // The id 0007 comes back with status 00 and the command byte EF. The memory columns only
    // confirm that a cell stayed untouched.
    QTest::newRow("type 2 command answered by the adapter")
        << none << Hex("FF02030007EF") << Hex("FF0204000700EF") << 'D' << 0x50 << 0x00;
    // The id in the reply is one higher than that of the request, 1235 for 1234, while status and
    // value are right.
    QTest::newRow("wrong id") << "wrongid" << read3
                              << Hex("FF0304123500"
                                     "05")
                              << 'R' << 0x10 << 5;
    // The given code is reported in place of the result, with 00 where the value would stand.
    QTest::newRow("injected status") << "status=4" << read3
                                     << Hex("FF0304123404"
                                            "00")
                                     << 'R' << 0x10 << 5;
    QTest::newRow("injected status, write")
        << "status=9" << write4 << Hex("FF0403ABCD09") << 'D' << 0x50 << 0;
    // The row names from here on start with the status the adapter has to report. Each fault
    // breaks the handshake between adapter and device at one step, and the status tells which; a
    // failed read has 00 as its value and a failed write leaves the cell at 0.
    QTest::newRow("1 no letter echo") << "silence" << read3
                                      << Hex("FF0304123401"
                                             "00")
                                      << 'R' << 0x10 << 5;
    QTest::newRow("2 ChipCom device") << "other" << read3
                                      << Hex("FF0304123402"
                                             "00")
                                      << 'R' << 0x10 << 5;
    QTest::newRow("2 letter refused") << "refuse" << read0 << Hex("FF00020200") << 'R' << 0x10 << 5;
    QTest::newRow("2 letter echoed differently")
        << "wrongecho=0" << read0 << Hex("FF00020200") << 'R' << 0x10 << 5;
    // Losing answer 1, 2 or the last of a read gives status 3, 5 or 6: no address echo, no value,
    // no ACK.
    QTest::newRow("3 no address echo") << "lostbyte=1" << read0 << Hex("FF00020300") << 'R' << 0x10 << 5;
    QTest::newRow("4 address differs") << "wrongecho=1" << read0 << Hex("FF00020400") << 'R' << 0x10 << 5;
    QTest::newRow("5 no value") << "lostbyte=2" << read0 << Hex("FF00020500") << 'R' << 0x10 << 5;
    QTest::newRow("6 no ACK") << "lostbyte" << read0 << Hex("FF00020600") << 'R' << 0x10 << 5;
    QTest::newRow("7 NAK instead of ACK") << "nak" << read0 << Hex("FF00020700") << 'R' << 0x10 << 5;
    // Answer 2 of a write is the echo of the value, so the same fault that gives 5 in a read gives
    // 8 here. The adapter does not confirm the write, and the cell stays 0.
    QTest::newRow("8 no value echo") << "lostbyte=2" << write4 << Hex("FF0403ABCD08") << 'D' << 0x50 << 0;
    QTest::newRow("9 value echo differs") << "wrongecho" << write4 << Hex("FF0403ABCD09") << 'D' << 0x50 << 0;
    // The 'w' answers are no errors to the adapter: it copes with them in both places and delivers
    // the value with status 00.
    QTest::newRow("w for the letter") << "wecho" << read0 << Hex("FF00020005") << 'R' << 0x10 << 5;
    QTest::newRow("w for the address") << "wecho=1" << read0 << Hex("FF00020005") << 'R' << 0x10 << 5;
  }
  void adapterFrames() {
    QFETCH(QString, fault);
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, reply);
    QFETCH(char, memory);
    QFETCH(int, address);
    QFETCH(int, value);
    auto sim = StartSim(false, true);
    QVERIFY(sim);
    // The adapter has a port of its own; the device port stays unused in this test.
    TRawPort adapter(sim->AdapterPort());
    QVERIFY(adapter.IsOpen());
    if (!fault.isEmpty()) QVERIFY(sim->InjectFault(fault));
    // A stray byte and a frame of an unknown kind before it are skipped.
    QVERIFY(adapter.Write(Hex("00FF0702") + frame));
    // The 02 after the unknown type 07 must not be used as a length: skipping two more bytes would
    // swallow the start of the real frame, and this reply would never come.
    QCOMPARE(Show(adapter.Read(int(reply.size()), kBoundMs)), Show(reply));
    QCOMPARE(adapter.Drain(60), QByteArray());
    QCOMPARE(sim->Radi2Memory().Read(memory, address), value);
    QCOMPARE(sim->PendingFaults(), 0);
    // The adapter is in step with the device again for the next frame, at once.
    QVERIFY(adapter.Write(Hex("FF00025210")));
    // This second read runs directly after a handshake that may have been broken off, so no idle
    // time must be needed in between.
    QCOMPARE(Show(adapter.Read(5, kBoundMs)), Show(Hex("FF00020005")));
    QVERIFY(sim->ReceivedBytes().isEmpty());  // nothing went over the wired port
  }

  // Sends two frames in one write, a device write with id 0001 and an adapter command with id
  // 0002, and checks that each leaves its trace in the right record.
  void adapterRecordsWhatItDid() {
    auto sim = StartSim(false, true);
    QVERIFY(sim);
    TRawPort adapter(sim->AdapterPort());
    QVERIFY(adapter.Write(Hex("FF0405000157"
                              "FF7E") +
                          Hex("FF02030002"
                              "23")));
    // The replies come in the order of the frames, 6 bytes for the write and 7 for the command, 13
    // in all.
    QCOMPARE(Show(adapter.Read(13, kBoundMs)), Show(Hex("FF0403000100") + Hex("FF020400020023")));
    QCOMPARE(sim->Radi2Memory().Read('R', 255), 0x7E);
    QVERIFY(sim->WaitForRadi2Items(1, kBoundMs));
    const SimRadi2Item item = sim->Radi2Items().constFirst();
    QVERIFY(item.ViaAdapter && item.Write && item.Acked);
    QCOMPARE(item.Value, quint8(0x7E));
    // Only the write reached the device. The command was answered by the adapter and is kept as a
    // whole frame in AdapterCommands.
    QCOMPARE(sim->Requests(), QList<QByteArray>{"W"});
    QCOMPARE(sim->AdapterCommands(), QList<QByteArray>{Hex("FF0203000223")});
    // The adapter's own ident command still works in this mode.
    QVERIFY(adapter.Write(Hex("FFF000")));
    QCOMPARE(adapter.Read(4, kBoundMs), Hex("FFF00B00"));
  }

  // A fault is written as name, optional =argument and optional :count, with a count of 1 if none
  // is given. In invalid rows the last three columns are fillers that are not compared.
  void faultSpecs_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("arg");
    QTest::newRow("refuse") << "refuse:2" << true << int(SimFault::Refuse) << 2 << 0;
    QTest::newRow("w for the address") << "wecho=1" << true << int(SimFault::WAnswer) << 1 << 1;
    QTest::newRow("wrong echo default") << "wrongecho" << true << int(SimFault::WrongEcho) << 1 << 2;
    // -1 stands for the last answer, whatever its position.
    QTest::newRow("lost byte default") << "lostbyte" << true << int(SimFault::LostByte) << 1 << -1;
    // The argument comes before the count: answer 3 is lost in each of 4 requests.
    QTest::newRow("lost byte at 3") << "lostbyte=3:4" << true << int(SimFault::LostByte) << 4 << 3;
    QTest::newRow("garbage default") << "garbage" << true << int(SimFault::Garbage) << 1 << 20;
    QTest::newRow("status hex") << "status=0x09" << true << int(SimFault::AdapterStatus) << 1 << 9;
    // A handshake has four answers, numbered 0 to 3, so 4 is out of range.
    QTest::newRow("lost byte past the end") << "lostbyte=4" << false << 0 << 0 << 0;
    QTest::newRow("w only for letter or address") << "wecho=2" << false << 0 << 0 << 0;
    QTest::newRow("status needs its code") << "status" << false << 0 << 0 << 0;
    QTest::newRow("status 0 is no fault") << "status=0" << false << 0 << 0 << 0;
    // Garbage goes on until the faults are cleared, so a number of requests makes no sense for it
    // and is refused.
    QTest::newRow("garbage is not counted") << "garbage:3" << false << 0 << 0 << 0;
  }
  void faultSpecs() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const std::optional<SimFault> f = SimFault::Parse(text);
    QCOMPARE(f.has_value(), valid);
    // QTEST below compares with the data columns directly, and *f may only be used when the text
    // was accepted.
    if (!valid) return;
    QTEST(int(f->Type), "kind");
    QTEST(f->Count, "count");
    QTEST(f->Arg, "arg");
  }

  void refusedStarts_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("idleMs");
    QTest::addColumn<QString>("error");
    // The idle time of 300 is valid, so the profile is the only possible reason for the refusal.
    QTest::newRow("missing profile") << "missing.txt" << 300 << "missing.txt";
    // The message has to name the file, the line and the reason, so that a user can find the wrong
    // entry.
    QTest::newRow("bad profile") << "bad.txt" << 300 << "bad.txt:1: unknown symbol";
    // The empty profile name leaves ProfilePath at its default, which isolates the idle time as
    // the cause.
    QTest::newRow("no idle time") << QString() << 0 << "idle time";
  }
  void refusedStarts() {
    QFETCH(QString, profile);
    QFETCH(int, idleMs);
    QFETCH(QString, error);
    QFile bad(m_dir.filePath(QStringLiteral("bad.txt")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("NOT_A_SYMBOL 1\n");
    // Closing writes the buffered text to disk before the simulator opens the file.
    bad.close();
    SimOptions o;
    o.Device = SimDeviceKind::Radi2;
    o.IdleResetMs = idleMs;
    if (!profile.isEmpty()) o.ProfilePath = m_dir.filePath(profile);
    Simulator sim(o);
    QString why;
    QVERIFY(!sim.Start(&why));
    QVERIFY2(why.contains(error), qPrintable(why));
    // A failed start must not leave a port behind that a client could try to open.
    QVERIFY(sim.DevicePort().isEmpty());
  }

  // A profile given by path is read in place of the built-in one: the symbol set here to 42 is
  // what a read of address 10 returns, where the other tests get 05.
  void ownProfile() {
    QFile file(m_dir.filePath(QStringLiteral("own.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("EEA_VARIANTE 0x42\n");
    file.close();
    SimOptions o;
    o.Device = SimDeviceKind::Radi2;
    o.ProfilePath = file.fileName();
    Simulator sim(o);
    QVERIFY(sim.Start());
    TRawPort port(sim.DevicePort());
    TALK_EXPECT(sim, port, Hex("52101042"), Hex("52104206"));
    QCOMPARE(sim.Radi2Memory().SymbolByte(QStringLiteral("EEA_Password")), 0);  // no built-in values
  }

 private:
  // Holds the profile files the tests write and the path of the key file that must not exist.
  QTemporaryDir m_dir;
};

// As the class with Q_OBJECT is defined in this .cpp, its moc code is included after it; the
// program does not link otherwise.
QTEST_MAIN(TestRadi2Device)
#include "tst_radi2device.moc"
