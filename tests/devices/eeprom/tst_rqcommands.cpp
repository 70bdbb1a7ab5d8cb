// The simulated RQ 40's command scripts through the real RAdi2 protocol over a pseudo-terminal: each row
// sends the buffers a window sends for one command (the function-code pair and the calibration byte
// built by the program's own routines), then checks what the read items answered, what the device logged
// and what its memory holds.

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "bus/idlerun.h"
#include "bus/portmap.h"
#include "bus/protscom.h"
#include "core/busdevice.h"
#include "core/workdir.h"
#include "devices/eeprom/core/eepromsymbols.h"
#include "devices/eeprom/rq/funccode.h"
#include "sim/eepromdevice.h"
#include "sim/radi2memory.h"
#include "sim/simulator.h"
#include "tests/bus/bustesttools.h"
#include "tests/support/radi2simline.h"

namespace {

constexpr int kPort = 14;
constexpr char kProfile[] = "rq40-fw02";
// The device drops a handshake only after a long quiet, so a slow machine never breaks one off.
constexpr int kGenerousIdleResetMs = 8000;

}  // namespace

// The RQ 40 simulator, the open protocol and the device's symbol file loaded as a window loads it.
class TRqCommandRig {
 public:
  static inline int RunWaitMs = 20000;

  explicit TRqCommandRig(const SimScriptOptions& scripts) {
    SimOptions o = Radi2SimOptions(QString::fromLatin1(kProfile), m_dir.filePath(QStringLiteral("rq")), 19200);
    o.IdleResetMs = kGenerousIdleResetMs;
    o.Scripts = scripts;
    Sim = std::make_unique<Simulator>(o);
  }
  ~TRqCommandRig() {
    delete Prot;
    ActiveProtocol = nullptr;
    WorkDir = m_savedWorkDir;
    CurrentBusDevice.reset();
  }

  bool Start() {
    QString error;
    if (!Sim->Start(&error) || !Sim->Eeprom()) {
      qWarning("%s", qPrintable(error));
      return false;
    }
    WorkDir = m_dir.path();
    if (WriteEepromSymbolFile(m_dir.path(), Sim->Eeprom()->Profile()).isEmpty()) return false;
    Symbols.Load(QStringLiteral("RQ"), Sim->Eeprom()->Profile().Table.BaseName);  // as the scan names the file
    if (!Symbols.Loaded()) return false;
    Prot = MakeRadi2SCom(kPort, *Sim);
    m_idle = std::make_unique<TIdleRun>();
    return Prot->Open();
  }

  // One buffer from items separated by blanks:
  //   F<code>              the function-code pair (AppendFunctionCode)
  //   K<code>              the calibration byte (AppendCalibrationCode)
  //   <L>:<where>[=<v>]    one item of letter L (R W D S X Y); where is a symbol[+N] of the letter's list
  //                        (D/S: RAM, or the byte of a bit; X/Y: external RAM; R/W: EEPROM) or a number
  std::unique_ptr<TXChgBytes> Buffer(const QString& items, QString* error) {
    auto b = std::make_unique<TXChgBytes>(&Wnd);
    b->Wnd = &Wnd;
    const TBusAddrPtr link = Symbols.Device()->BusAddr;
    for (const QString& item : items.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      bool ok = false;
      if (item.startsWith(QLatin1Char('F'))) {
        ok = AppendFunctionCode(*b, Symbols, TFunctionCode(item.mid(1).toInt()));
      } else if (item.startsWith(QLatin1Char('K'))) {
        ok = AppendCalibrationCode(*b, Symbols, TCalibrationCode(item.mid(1).toInt()));
      } else if (item.size() > 2 && item.at(1) == QLatin1Char(':')) {
        const char letter = item.at(0).toLatin1();
        const QString where = item.mid(2).section(QLatin1Char('='), 0, 0);
        const int value =
            item.contains(QLatin1Char('=')) ? item.section(QLatin1Char('='), 1).toInt(&ok, 0) : 0;
        const int address = Address(letter, where);
        ok = address >= 0 && value >= 0 && value <= 0xFF;
        if (ok) b->Add(letter, quint16(address), quint8(value), link);
      }
      if (!ok) {
        *error = QStringLiteral("cannot build \"%1\"").arg(item);
        return nullptr;
      }
    }
    return b;
  }

  // Sends buffer at once and waits for its end; answers the replies of its read items ("20,1"), or
  // "FAILED".
  QString Run(TXChgBytes* buffer) {
    Wnd.Messages.clear();
    buffer->SetRange(0, 0);
    if (!buffer->Schedule(0) || !Prot->Send(buffer)) return QStringLiteral("REFUSED");
    if (!QTest::qWaitFor([&] { return Wnd.Finished(buffer); }, RunWaitMs)) return QStringLiteral("TIMEOUT");
    QCoreApplication::sendPostedEvents();
    if (Wnd.Count(WM_XCHG_DONE, buffer) == 0) return QStringLiteral("FAILED");
    QStringList replies;
    for (int i = 0; i < buffer->Count(); ++i)
      if (QByteArray("RDXCG").contains(buffer->GetCmd(i))) replies << QString::number(buffer->GetValue(i));
    return replies.join(QLatin1Char(','));
  }

  Simulator& Device() { return *Sim; }

  std::unique_ptr<Simulator> Sim;
  TSComProtocol* Prot = nullptr;
  TRecorder Wnd;
  TEepromSymbols Symbols;

 private:
  int Address(char letter, const QString& where) const {
    bool number = false;
    const int n = where.toInt(&number, 0);
    if (number) return n;
    const QString name = where.section(QLatin1Char('+'), 0, 0);
    const int offset = where.contains(QLatin1Char('+')) ? where.section(QLatin1Char('+'), 1).toInt() : 0;
    const TBusDevice& d = *Symbols.Device();
    int base = -1;
    switch (letter) {
      case 'D':
      case 'S':
        base = d.RamList.IndexValue(name);
        if (base < 0 && d.BitList.IndexValue(name) >= 0) base = 32 + d.BitList.IndexValue(name) / 8;
        break;
      case 'X':
      case 'Y':
        base = d.XramList.IndexValue(name);
        break;
      case 'R':
      case 'W':
        base = d.ConstList.IndexValue(name);
        break;
      default:
        break;
    }
    return base < 0 ? -1 : base + offset;
  }

  QTemporaryDir m_dir;
  QString m_savedWorkDir = WorkDir;
  std::unique_ptr<TIdleRun> m_idle;
};

class TestRqCommands : public QObject {
  Q_OBJECT

 private slots:
  void command_data();
  void command();
};

void TestRqCommands::command_data() {
  QTest::addColumn<int>("motorStopPolls");
  QTest::addColumn<QString>("kaliSequence");  // empty: the default
  QTest::addColumn<int>("kaliAnalog");        // -1: the default
  QTest::addColumn<QStringList>("buffers");   // sent one after the other
  QTest::addColumn<QStringList>("replies");   // of each buffer's read items
  QTest::addColumn<QStringList>("log");
  QTest::addColumn<QStringList>("memory");  // SYMBOL[+N]=V after the last buffer; "badcrc=B": block B's
                                            // checksum byte does not match its bytes
  const QString none;

  // 1: the parameter block's RAM copy and the analog block's external-RAM copy go into the EEPROM as
  // written: the checksum byte was not renewed, so the block no longer matches it.
  QTest::newRow("1 take over") << 1 << none << -1
                               << QStringList{"S:APPL_ANF+2=10 Y:AnaPar_Anf+1=150 F1",
                                              "R:EEAEPVANF+2 R:EEA_AnaPar+1"}
                               << QStringList{"", "10,150"} << QStringList{"function 1"}
                               << QStringList{"EEAEPVANF+2=10", "EEA_AnaPar+1=150", "badcrc=1", "badcrc=2"};
  // 2: the copies come back from the EEPROM and manual mode ends.
  QTest::newRow("2 restart") << 1 << none << -1
                             << QStringList{"F9 S:APPL_ANF+2=0x33", "F2 D:APPL_ANF+2 X:HAND_AUTO X:InfoXIst"}
                             << QStringList{"", "96,0,2"} << QStringList{"function 9", "function 2"}
                             << QStringList{"EEAEPVANF+2=96", "HAND_AUTO=0"};
  QTest::newRow("5 fault reset") << 1 << none << -1 << QStringList{"D:F_Code", "F5 D:F_Code"}
                                 << QStringList{"7", "0"} << QStringList{"function 5"}
                                 << QStringList{"F_Code=0"};
  QTest::newRow("9 manual positions")
      << 1 << none << -1 << QStringList{"F9 X:HAND_AUTO X:InfoXIst"} << QStringList{"1,130"}
      << QStringList{"function 9"} << QStringList{"HAND_AUTO=1"};
  QTest::newRow("10 manual inputs") << 1 << none << -1 << QStringList{"F10 X:HAND_AUTO X:InfoXIst"}
                                    << QStringList{"2,130"} << QStringList{"function 10"}
                                    << QStringList{"HAND_AUTO=2"};
  QTest::newRow("11 leave manual") << 1 << none << -1 << QStringList{"F10", "F11 X:HAND_AUTO X:InfoXIst"}
                                   << QStringList{"", "0,2"} << QStringList{"function 10", "function 11"}
                                   << QStringList{"HAND_AUTO=0", "InfoXIst=2"};
  // 12: the motor stop as the mode write waits for it: three reads of the Motor_Stopp byte.
  QTest::newRow("12 stopped at the first poll")
      << 1 << none << -1 << QStringList{"F12 D:Motor_Stopp D:Motor_Stopp D:Motor_Stopp"}
      << QStringList{"1,1,1"} << QStringList{"function 12"} << QStringList{"Motor_Stopp=1"};
  QTest::newRow("12 not within three polls")
      << 4 << none << -1 << QStringList{"F12 D:Motor_Stopp D:Motor_Stopp D:Motor_Stopp", "D:Motor_Stopp"}
      << QStringList{"0,0,0", "1"} << QStringList{"function 12"} << QStringList{"Motor_Stopp=1"};
  QTest::newRow("14 customer statistics")
      << 1 << none << -1 << QStringList{"F14 R:EEA_USER_FC_01 R:EEA_USER_H_PON+2 R:EEA_USER_DATE"}
      << QStringList{"0,0,5"} << QStringList{"function 14"}
      << QStringList{"EEA_USER_FC_01=0", "EEA_USER_CYCLE=0", "EEA_USER_N_PON=0", "EEA_USER_DATE=5"};
  // 3/8: the zero-position calibration with its poll (Info_Kali and the PSZU_KALIB byte).
  const QString poll = QStringLiteral("X:Info_Kali D:PSZU_KALIB");
  QTest::newRow("8 calibration taken over")
      << 1 << none << -1 << QStringList{"K0 F8", poll, poll, poll, "K7 X:Info_Kali", poll, poll}
      << QStringList{"", "20,1", "21,1", "21,1", "22", "30,0", "30,0"}
      << QStringList{"calibration 0", "function 8", "calibration 7"}
      << QStringList{"Info_Kali=30", "PSZU_KALIB=0"};
  QTest::newRow("3 calibration error")
      << 1 << QStringLiteral("20,24,2") << -1 << QStringList{"K0 F3", poll, poll, poll, poll}
      << QStringList{"", "20,1", "24,1", "2,0", "2,0"} << QStringList{"calibration 0", "function 3"}
      << QStringList{"Info_Kali=2", "PSZU_KALIB=0"};
  QTest::newRow("8 calibration cancelled")
      << 1 << none << -1 << QStringList{"K0 F8", poll, "K8", poll} << QStringList{"", "20,1", "", "31,0"}
      << QStringList{"calibration 0", "function 8", "calibration 8"}
      << QStringList{"Info_Kali=31", "PSZU_KALIB=0"};
  // 6/7: the analog-input calibration buffer: the code, a read of data address 100, the result.
  QTest::newRow("6 at 4 mA") << 1 << none << -1 << QStringList{"F6 D:100 X:Info_Kali"} << QStringList{"0,33"}
                             << QStringList{"function 6"} << QStringList{"Info_Kali=33"};
  QTest::newRow("7 at 20 mA, signal too small")
      << 1 << none << 4 << QStringList{"F7 D:100 X:Info_Kali"} << QStringList{"0,4"}
      << QStringList{"function 7"} << QStringList{"Info_Kali=4"};
  // A pair whose check byte does not match is ignored, as is a check byte alone.
  QTest::newRow("wrong check byte") << 1 << none << -1
                                    << QStringList{"S:USR_Func=5 S:USR_FuncINV=5 D:F_Code",
                                                   "S:USR_FuncINV=0xFA"}
                                    << QStringList{"7", ""}
                                    << QStringList{"function 5 refused: check byte 0x05",
                                                   "check byte 0xfa without a code"}
                                    << QStringList{"F_Code=7"};
  // Drive to 2400 steps: the low byte, then the high byte with bit 7.
  QTest::newRow("XEXT set point") << 1 << none << -1
                                  << QStringList{"S:XEXT+1=0x60 S:XEXT=0x89 D:XIST D:XIST+1"}
                                  << QStringList{"9,96"} << QStringList{"set point 2400"}
                                  << QStringList{"XIST=9", "XIST+1=96"};
  QTest::newRow("EB00Varnik inputs") << 1 << none << -1
                                     << QStringList{"Y:EB00Varnik=3 X:InfoIO", "Y:EB00Varnik=2 X:InfoIO"}
                                     << QStringList{"19", "18"} << QStringList{"inputs 3", "inputs 2"}
                                     << QStringList{"InfoIO=18"};
  QTest::newRow("EB_0000 inputs") << 1 << none << -1 << QStringList{"S:EB_0000=1 X:InfoIO"}
                                  << QStringList{"17"} << QStringList{"inputs 1"} << QStringList{"InfoIO=17"};
  QTest::newRow("AnaVarnik analog input")
      << 1 << none << -1 << QStringList{"Y:AnaVarnik=200 D:InfoAnalog"} << QStringList{"200"}
      << QStringList{"analog 200"} << QStringList{"InfoAnalog=200"};
}

void TestRqCommands::command() {
  QFETCH(int, motorStopPolls);
  QFETCH(QString, kaliSequence);
  QFETCH(int, kaliAnalog);
  QFETCH(QStringList, buffers);
  QFETCH(QStringList, replies);
  QFETCH(QStringList, log);
  QFETCH(QStringList, memory);
  SimScriptOptions scripts;
  scripts.MotorStopPolls = motorStopPolls;
  if (!kaliSequence.isEmpty()) scripts.KaliSequence = *SimScriptOptions::ParseSequence(kaliSequence);
  if (kaliAnalog >= 0) scripts.KaliAnalog = kaliAnalog;
  TRqCommandRig rig(scripts);
  QVERIFY(rig.Start());

  QStringList got;
  for (const QString& items : buffers) {
    QString error;
    const std::unique_ptr<TXChgBytes> b = rig.Buffer(items, &error);
    QVERIFY2(b, qPrintable(error));
    got << rig.Run(b.get());
  }
  QCOMPARE(got, replies);
  QCOMPARE(rig.Device().Commands(), log);

  SimEepromDevice* dev = rig.Device().Eeprom();
  for (const QString& check : memory) {
    const QString where = check.section(QLatin1Char('='), 0, 0);
    const int value = check.section(QLatin1Char('='), 1).toInt();
    if (where == QLatin1String("badcrc")) {
      QVERIFY2(dev->StoredChecksum(value) != dev->ComputedChecksum(value), qPrintable(check));
      continue;
    }
    const QString name = where.section(QLatin1Char('+'), 0, 0);
    const int offset = where.section(QLatin1Char('+'), 1).toInt();
    QCOMPARE(rig.Device().Radi2Memory().SymbolByte(name, offset), value);
  }
}

QTEST_MAIN(TestRqCommands)
#include "tst_rqcommands.moc"
