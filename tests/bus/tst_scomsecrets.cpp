// The device PIN travels through the RAdi2 protocol as six EEPROM bytes from
// EEA_Password of the current device description. The wire carries them as
// they are; every byte the terminal is shown of them carries the PIN mark, and
// the protocol's own log lines show them as "**".

#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "bus/portmap.h"
#include "core/busdevice.h"
#include "core/windowhandles.h"
#include "core/workdir.h"
#include "sim/symbolfixtures.h"
#include "tests/bus/scomrig.h"

using namespace Qt::StringLiterals;

namespace {

// Distinct values in the PIN cell so that any of them is recognised.
const QByteArray PinCell = Bytes({0x91, 0x92, 0x93, 0x94, 0x95, 0x96});
constexpr quint8 NewPinByte = 0x97;

// How long the protocol waits for each answer of the device here.
constexpr int kReplyWaitMs = 8000;

bool IsPinValue(qintptr b) { return (b >= 0x91 && b <= 0x97); }

QString Hex(quint8 b) { return QStringLiteral("%1 ").arg(b, 2, 16, QLatin1Char('0')).toUpper(); }

// True when a log line shows a PIN value. The message ids of adapter frames
// are random and not looked at.
bool ShowsPin(const QString& line) {
  const qsizetype frame = line.indexOf(QLatin1String("= FF "));
  if (frame < 0) {
    for (quint8 v = 0x91; v <= 0x97; ++v)
      if (line.contains(Hex(v))) return true;
    return false;
  }
  const QStringList bytes = line.mid(frame + 2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  const int type = bytes.size() > 1 ? bytes[1].toInt(nullptr, 16) : -1;
  for (int i = 0; i < bytes.size(); ++i) {
    if (type >= 2 && type <= 4 && (i == 3 || i == 4)) continue;
    bool ok = false;
    if (IsPinValue(bytes[i].toInt(&ok, 16)) && ok) return true;
  }
  return false;
}

}  // namespace

class TestSComSecrets : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QLoggingCategory::setFilterRules(QStringLiteral("varnik.bus.warning=false"));
    // A slow machine must not make the protocol repeat a byte: a repeated
    // PIN byte (and the device's answer to it) would be shown once more.
    TSComProtocol::SetReplyWaitForTest(kReplyWaitMs);
    // The device description of the simulated device, from its symbol file.
    QVERIFY(m_dir.isValid());
    WorkDir = m_dir.path();
    SetProgramDir(m_dir.path());
    const SimSymbolTable table = StandardSymbolTable();
    QVERIFY(!WriteSymbolFixtureFile(m_dir.path(), table, SimSymbolFormat::Syc).isEmpty());
    CurrentBusDevice =
        TBusDevice::Create(QStringLiteral("radi2"), SymbolFixtureFileName(table, SimSymbolFormat::Syc));
    QVERIFY(CurrentBusDevice->Found);
    QCOMPARE(CurrentBusDevice->ConstList.IndexValue(QStringLiteral("EEA_Password")), 0x20);
  }
  void cleanupTestCase() {
    TSComProtocol::SetReplyWaitForTest(0);
    ResetBusDevices();
    SetProgramDir(QString());
  }
  void init() { TPortMap::Clear(); }
  void cleanup() {
    TPortMap::Clear();
    MainWindowHandle = nullptr;
  }

  // The queue and the blocking exchange on every link: PIN bytes are marked
  // wherever the terminal sees them, other bytes are not, and no log line
  // shows a PIN byte.
  void pinBytesMarked_data() {
    QTest::addColumn<TSComLink>("link");
    QTest::addColumn<bool>("network");
    QTest::newRow("wired") << TSComLink{false, false, 0} << false;
    QTest::newRow("wired with echo") << TSComLink{true, false, 0} << false;
    QTest::newRow("wireless") << TSComLink{false, true, 1} << false;
    QTest::newRow("wireless with message ids") << TSComLink{false, true, 2} << false;
    QTest::newRow("network") << TSComLink{false, false, 0} << true;
  }
  void pinBytesMarked() {
    QFETCH(TSComLink, link);
    QFETCH(bool, network);
    // Neither side gives up on the other while this process runs slowly: a
    // device that dropped the handshake would answer '?' after the ACK.
    TSComRig rig(link, 19200, TSComRig::GenerousIdleResetMs);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TLogCapture log;
    rig.Memory().SetBytes(SimRadi2Memory::Eeprom, 0x20, PinCell);
    rig.Memory().SetByte(SimRadi2Memory::Eeprom, 0x30, 0x41);

    // In network mode a stand-in main window answers from the device's memory.
    TRecorder mainWindow;
    QList<QByteArray> telegrams;
    if (network) {
      mainWindow.OnMessage = [&](TWinMessage& m) {
        if (m.Msg != WM_SEND_NET_TELEGRAM) return;
        telegrams.append(NetTelegram);
        const QByteArray t = NetTelegram;
        const quint8 answer = t[0] == 'W' ? quint8(t[4]) : quint8(rig.Memory().Read('R', quint8(t[2])));
        if (t[0] == 'W') rig.Memory().Write('R', quint8(t[2]), answer);
        QMetaObject::invokeMethod(
            &mainWindow, [&rig, answer] { rig.Prot->ItemAnswered(answer); }, Qt::QueuedConnection);
      };
      MainWindowHandle = &mainWindow;
      rig.Prot->NetMode = true;
    }

    auto b =
        SComBuffer(&rig.Wnd, {"R0020", "R0021", "R0022", "R0023", "R0024", "R0025", "W0023=97", "R0030"});
    QVERIFY(rig.Run(b.get(), 6 * kReplyWaitMs));
    QCOMPARE(rig.Wnd.Names(b.get()), QStringList{"DONE"});
    for (int i = 0; i < 6; ++i) QCOMPARE(b->Items(i)->Value, quint8(PinCell[i]));
    QCOMPARE(rig.Memory().Read('R', 0x23), int(NewPinByte));
    QCOMPARE(b->Items(7)->Value, quint8(0x41));
    if (!network) {
      QCOMPARE(rig.Prot->TelXchg('R', 0x21, nullptr, 0), 0x92);
      QCOMPARE(rig.Prot->TelXchg('W', 0x24, nullptr, 0x95), 0x95);
      QCOMPARE(rig.Prot->TelXchg('R', 0x30, nullptr, 0), 0x41);
    }
    QCoreApplication::sendPostedEvents();

    // Exactly the PIN bytes are marked: every byte of the PIN cell the
    // terminal is shown (sent, received or echoed), and no other byte. No
    // other byte on this line can take a PIN value (letters, addresses
    // 20..30, 06, 15, 3F).
    int marked = 0;
    bool otherValueShown = false;
    for (const TShownByte& s : rig.Terminal.Bytes) {
      if (s.Byte < 0) continue;  // a blocking read that timed out: no byte on the line
      QVERIFY2(s.Secret == IsPinValue(s.Byte),
               qPrintable(Hex(quint8(s.Byte)) + (s.Secret ? u"marked"_s : u"not marked"_s)));
      otherValueShown = otherValueShown || s.Byte == 0x41;
      marked += s.Secret ? 1 : 0;
    }
    if (!link.Wireless && !network) {
      // Per read the value and its return, per write the value, its echo and
      // the byte after the ACK; with echo every sent one comes back as well.
      const int expected = link.Echo ? 6 * 3 + 4 + 2 + 3 : 6 * 2 + 3 + 2 + 3;
      QCOMPARE(marked, expected);
      QVERIFY(otherValueShown);
    }
    for (const QString& line : std::as_const(log.Lines)) QVERIFY2(!ShowsPin(line), qPrintable(line));
    if (link.Wireless) QVERIFY(log.Contains(QStringLiteral("** ")));
    if (network) {
      QCOMPARE(telegrams.size(), 8);
      QCOMPARE(telegrams[6], Bytes({'W', ' ', 0x23, ' ', NewPinByte}));  // the wire is unchanged
      QVERIFY(log.Contains(QStringLiteral("Tx= W # **")));
    }
  }

 private:
  QTemporaryDir m_dir;
};

QTEST_MAIN(TestSComSecrets)
#include "tst_scomsecrets.moc"
