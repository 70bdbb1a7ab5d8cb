// The info-number tool without its window: the data types both ways, the
// ready K8 telegrams, the firmware string, and every job end to end through
// the real ChipCom protocol against the simulated device on a
// pseudo-terminal: what the device received and holds is checked, not only
// what the tool shows; every failure row ends with its one message (or one
// access request) and nothing left in the queue.

#include <QLoggingCategory>
#include <QTemporaryFile>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <functional>

#include "bus/busprot.h"
#include "core/accesskeys.h"
#include "core/chipcomcodes.h"
#include "core/langtexts.h"
#include "tools/toolwindows.h"
#include "tools/ccom/rwinfonummercore.h"
#include "tests/shell/accessrig.h"
#include "tests/support/devicewindowrig.h"
#include "tests/support/portnodechange.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitMs = 30000;

// Runs the event loop as the program does (so the protocol's idle turn runs
// whenever the loop is about to sleep) until done() holds or timeoutMs passed.
bool Until(const std::function<bool()>& done, int timeoutMs = WaitMs) {
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  check.start(10);
  if (!done()) loop.exec();
  return done();
}

const QString OutOfLimits = u"Value out of limits!"_s;
const QString TransferError = u"Error during data transfer!"_s;
const QString NoCommunication = u"No communication to device!"_s;

// The tool on the rig's device, with the window it stands for.
struct TTool {
  explicit TTool(DeviceWindowRig& rig) : Core(&Window, &rig.Access, &rig.Status) {}
  QObject Window;
  TRWInfonummerCore Core;
  TCComJob* Job(TRWInfonummerCore::TJobKind kind) const { return Core.Job(kind); }
  // Waits until no job of the tool has a request under way.
  bool Idle(int timeoutMs = WaitMs) {
    return Until(
        [&] {
          for (int k = 0; k < TRWInfonummerCore::JobCount; ++k)
            if (Core.Job(TRWInfonummerCore::TJobKind(k))->Pending()) return false;
          return true;
        },
        timeoutMs);
  }
};

bool QueueHolds(const TTool& tool) {
  for (TXChgBytes* b = XChgQueue; b; b = b->Next)
    for (int k = 0; k < TRWInfonummerCore::JobCount; ++k)
      if (b == tool.Job(TRWInfonummerCore::TJobKind(k))->Buffer()) return true;
  return false;
}

int CountOf(const QStringList& list, const QString& item) { return int(list.count(item)); }

}  // namespace

class TestRWInfonummerCore : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QLoggingCategory::setFilterRules(u"varnik.bus.warning=false"_s);
    RegisterToolWindows(TWindowRegistry::Instance());  // the tool's texts
    TLangTexts::Instance().SetLanguage(LangEnglish);
  }

  // ---- the rules as tables ----

  void showValue_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("u8") << int(rwU8) << 0x12FF << u"255"_s;
    QTest::newRow("s8") << int(rwS8) << 0x12FF << u"-1"_s;
    QTest::newRow("u8 u8") << int(rwU8U8) << 0xFF01 << u"255 1"_s;
    QTest::newRow("u8 s8: high byte signed") << int(rwU8S8) << 0xFF01 << u"-1 1"_s;
    QTest::newRow("s8 u8: high byte unsigned") << int(rwS8U8) << 0xFF01 << u"255 1"_s;
    QTest::newRow("s8 s8") << int(rwS8S8) << 0xFF80 << u"-1 -128"_s;
    QTest::newRow("u16") << int(rwU16) << 0x1234 << u"4660"_s;
    QTest::newRow("s16") << int(rwS16) << 0xFFFE << u"-2"_s;
  }
  void showValue() {
    QFETCH(int, type);
    QFETCH(int, value);
    QFETCH(QString, shown);
    QCOMPARE(RWShowValue(type, quint16(value)), shown);
  }

  void hexAndBits() {
    QCOMPARE(RWHexText(0x1234), u"12 34"_s);
    QCOMPARE(RWBinText(0x1234), u"00010010 00110100"_s);
    QCOMPARE(RWHexText(0xABCD), u"AB CD"_s);
  }

  // What a decimal entry sends, and what a type cannot hold.
  void decimalToWire_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("wire");  // -1: refused
    QTest::newRow("-1 as s8") << int(rwS8) << qint64(-1) << 0x00FF;
    QTest::newRow("-1 as s16") << int(rwS16) << qint64(-1) << 0xFFFF;
    QTest::newRow("-1 as u16 refused") << int(rwU16) << qint64(-1) << -1;
    QTest::newRow("255 as u8") << int(rwU8) << qint64(255) << 255;
    QTest::newRow("256 as u8 refused") << int(rwU8) << qint64(256) << -1;
    QTest::newRow("-128 as s8") << int(rwS8) << qint64(-128) << 0x80;
    QTest::newRow("-129 as s8 refused") << int(rwS8) << qint64(-129) << -1;
    QTest::newRow("255 as s8") << int(rwS8) << qint64(255) << 255;
    QTest::newRow("65535 as u8 u8") << int(rwU8U8) << qint64(65535) << 0xFFFF;
    QTest::newRow("65536 as s8 s8 refused") << int(rwS8S8) << qint64(65536) << -1;
    QTest::newRow("-1 as u8 s8 refused") << int(rwU8S8) << qint64(-1) << -1;
    QTest::newRow("-32768 as s16") << int(rwS16) << qint64(-32768) << 0x8000;
    QTest::newRow("65535 as s16") << int(rwS16) << qint64(65535) << 0xFFFF;
    QTest::newRow("65536 as u16 refused") << int(rwU16) << qint64(65536) << -1;
  }
  void decimalToWire() {
    QFETCH(int, type);
    QFETCH(qint64, value);
    QFETCH(int, wire);
    const std::optional<quint16> got = RWDecimalToWire(type, value);
    QCOMPARE(got.has_value(), wire >= 0);
    if (got) QCOMPARE(int(*got), wire);
  }

  void firmwareText_data() {
    QTest::addColumn<QList<quint16>>("values");
    QTest::addColumn<QString>("text");
    QTest::newRow("printable") << QList<quint16>{0x4142} << u"AB"_s;
    QTest::newRow("zero byte") << QList<quint16>{0x0041} << u"<0>A"_s;
    QTest::newRow("126 and 127") << QList<quint16>{0x7E7F} << u"~<127>"_s;
    QTest::newRow("ident") << QList<quint16>{0x3031, 0x3033, 0x4141, 0x3537, 0x3041} << u"0103AA570A"_s;
  }
  void firmwareText() {
    QFETCH(QList<quint16>, values);
    QFETCH(QString, text);
    QCOMPARE(RWFirmwareText(values), text);
  }

  // The ready telegrams: 28 and the empty one, exactly as listed.
  void k8List() {
    const QList<TRWK8Telegram>& list = RWK8Telegrams();
    QCOMPARE(list.size(), 29);
    QCOMPARE(list[0].Text, u"Prüfmode ein:84 3C B7 FC 04"_s);
    QCOMPARE(list[0].State, u"Prüfmode ein"_s);
    QCOMPARE(QStringList(list[0].Fields.begin(), list[0].Fields.end()),
             (QStringList{u"84"_s, u"3C"_s, u"B7"_s, u"FC"_s, u"04"_s}));
    QCOMPARE(list[4].State, u"MV1 ein "_s);
    QCOMPARE(list[19].Text, u"Reset Historie:80 0B 6D 00 00"_s);
    QCOMPARE(list[27].Text, u"Valve PWM 0%:84 80 09 00 00"_s);
    QVERIFY(list[28].Text.isEmpty() && list[28].State.isEmpty() && list[28].Fields[0].isEmpty());
  }

  void k8ListErrors_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");
    QTest::newRow("no colon") << QByteArray("# c\nabc 84 3C B7 FC 04\n") << u":2: no \":\""_s;
    QTest::newRow("four fields") << QByteArray("a:84 3C B7 FC\n") << u":1: 4 fields, 5 expected"_s;
    QTest::newRow("not hex") << QByteArray("a:84 3C B7 FC 0G\n") << u":1: field 5 is no two-digit hex byte"_s;
    QTest::newRow("empty") << QByteArray("# nothing\n") << u": no items"_s;
  }
  void k8ListErrors() {
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(content);
    file.close();
    QString why;
    QVERIFY(LoadRWK8Telegrams(file.fileName(), &why).isEmpty());
    QVERIFY2(why.endsWith(error), qPrintable(why));
  }

  // ---- end to end ----

  // A single read and a single write, in hex and in decimal: the device
  // holds what was written, the tool shows what was read.
  void readWrite_data() {
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("note");
    QTest::newRow("decimal u16") << false << u"519"_s << int(rwU16) << u"4660"_s << 0x1234 << false;
    QTest::newRow("hex") << true << u"207"_s << int(rwU8) << u"1a2B"_s << 0x1A2B << false;
    QTest::newRow("decimal -1 as s8") << false << u"519"_s << int(rwS8) << u"-1"_s << 0x00FF << false;
    QTest::newRow("decimal -2 as s16") << false << u"519"_s << int(rwS16) << u"-2"_s << 0xFFFE << false;
    QTest::newRow("byte pair, as typed") << false << u"519"_s << int(rwU8S8) << u"258"_s << 0x0102 << true;
  }
  void readWrite() {
    QFETCH(bool, hex);
    QFETCH(QString, number);
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(int, stored);
    QFETCH(bool, note);
    DeviceWindowRig rig;
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    Simulator& sim = *rig.Sim();
    sim.SetAccessLevel(10);
    sim.SetProgrammingMode(true);
    TTool tool(rig);
    TRWInfonummerCore& c = tool.Core;
    c.Hex = hex;
    c.DataType = type;
    c.InfoNr = number;
    c.Value = value;
    if (note) rig.Prompts.ExpectMessage(u"No conversion takes place!"_s);
    c.WriteClick();
    QVERIFY(tool.Idle());
    QCOMPARE(sim.InfoValue(519), quint16(stored));
    QCOMPARE(sim.InfoWrites().size(), 1);
    c.ReadClick();
    QVERIFY(CComHourglassCount(&tool.Window) == 1);
    QVERIFY(tool.Idle());
    QCOMPARE(CComHourglassCount(&tool.Window), 0);
    QCOMPARE(c.LastValue, quint16(stored));
    QCOMPARE(c.ResultHex, RWHexText(quint16(stored)));
    QCOMPARE(c.ResultBin, RWBinText(quint16(stored)));
    QCOMPARE(c.ResultDec, RWShowValue(type, quint16(stored)));
    QCOMPARE(RequestsHex(sim).last(), u"04 51 02 07"_s);
    // Another type shows the same value again, without a telegram.
    const int before = sim.RequestCount();
    c.DataType = rwU16;
    c.DataTypeChanged(rwU16);
    QCOMPARE(c.ResultDec, QString::number(stored));
    QCOMPARE(sim.RequestCount(), before);
    QVERIFY(rig.Prompts.AllAnswered());
    QVERIFY(rig.Main().Messages.isEmpty());
  }

  // Bad entries: the message, nothing sent.
  void badInput_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("write");
    QTest::newRow("number not a number") << u"InfoNr"_s << u"12a"_s << false;
    QTest::newRow("number empty") << u"InfoNr"_s << u""_s << false;
    QTest::newRow("number above 65535") << u"InfoNr"_s << u"65536"_s << false;
    QTest::newRow("number negative") << u"InfoNr"_s << u"-1"_s << false;
    QTest::newRow("-1 as u16") << u"Value"_s << u"-1"_s << true;
    QTest::newRow("value not a number") << u"Value"_s << u"x"_s << true;
    QTest::newRow("interval not whole") << u"SampleRate"_s << u"1.5"_s << false;
    QTest::newRow("interval too long") << u"SampleRate"_s << u"2147483648"_s << false;
    QTest::newRow("Kx not hex") << u"TxStr"_s << u"04 5X"_s << false;
    QTest::newRow("K8 not a K8 type") << u"Type"_s << u"12"_s << false;
    QTest::newRow("PIN byte above FF") << u"PwH"_s << u"100"_s << false;
  }
  void badInput() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, write);
    DeviceWindowRig rig;
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TTool tool(rig);
    TRWInfonummerCore& c = tool.Core;
    c.InfoNr = u"537"_s;
    c.Value = u"1"_s;
    c.DataType = rwU16;
    c.Type = u"84"_s;
    rig.Prompts.ExpectMessage(OutOfLimits);
    if (field == u"InfoNr"_s) {
      c.InfoNr = text;
    } else if (field == u"Value"_s) {
      c.Value = text;
    } else if (field == u"SampleRate"_s) {
      c.Stress = c.Cyclic = true;
      c.StressNr[0] = u"537"_s;
      c.SampleRate = text;
    }
    if (field == u"TxStr"_s) {
      c.TxStr = text;
      c.SendKxClick();
    } else if (field == u"Type"_s) {
      c.Type = text;
      c.SendK8Click();
    } else if (field == u"PwH"_s) {
      c.PwH = text;
      c.SendK22Click();
    } else if (write) {
      c.WriteClick();
    } else {
      c.ReadClick();
    }
    QVERIFY(rig.Prompts.AllAnswered());
    QTest::qWait(300);
    QCOMPARE(rig.Sim()->RequestCount(), 0);
    QVERIFY(XChgQueue == nullptr);
    QCOMPARE(CComHourglassCount(&tool.Window), 0);
  }

  // The communication test with four numbers, once and cyclic; clearing the
  // box stops it: no further telegram.
  void communicationTest() {
    DeviceWindowRig rig;
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    Simulator& sim = *rig.Sim();
    TTool tool(rig);
    TRWInfonummerCore& c = tool.Core;
    c.Stress = true;
    c.Count = 4;
    c.StressNr = {u"537"_s, u"538"_s, u"539"_s, u"540"_s};
    c.DataType = rwU16;
    c.ReadClick();
    QVERIFY(tool.Idle());
    const QString request = u"0A 54 02 19 02 1A 02 1B 02 1C"_s;
    QCOMPARE(RequestsHex(sim), QStringList{request});
    for (int i = 0; i < 4; ++i) QCOMPARE(c.StressResult[size_t(i)], QString::number(sim.InfoValue(quint16(537 + i))));

    c.Cyclic = true;
    c.SampleRate = u"20"_s;
    c.ReadClick();
    QVERIFY(Until([&] { return CountOf(RequestsHex(sim), request) >= 4; }, WaitMs));
    c.SetCyclic(false);
    QVERIFY(tool.Idle());
    const int sent = sim.RequestCount();
    QTest::qWait(300);
    QCOMPARE(sim.RequestCount(), sent);
    QVERIFY(!QueueHolds(tool));
  }

  // K8 telegrams from the list (with "Seq") and by hand; the command echo
  // shows the request and the reply, a bare acknowledgement the previous
  // reply again, a refusal "82 ".
  void k8() {
    DeviceWindowRig rig;
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    Simulator& sim = *rig.Sim();
    sim.SetK8Recorder(true);
    TTool tool(rig);
    TRWInfonummerCore& c = tool.Core;
    c.TelegramChosen(0);
    QCOMPARE(c.State, u"Prüfmode ein"_s);
    QCOMPARE(c.Data1, u"00"_s);
    c.SendK8Click();
    QVERIFY(tool.Idle());
    QCOMPARE(sim.K8Telegrams().size(), 1);
    QCOMPARE(sim.K8Telegrams()[0].left(6), QByteArray::fromHex("06843CB7FC04"));
    QVERIFY(c.TxStrReceived.startsWith(u"06 84 3C B7 FC 04 "_s));
    QCOMPARE(c.RxStr, QString());  // acknowledged, nothing before

    // A data reply, then a bare acknowledgement: the data reply shows again.
    sim.SetK8Recorder(true, QByteArray::fromHex("1234"));
    c.SendK8Click();
    QVERIFY(tool.Idle());
    QVERIFY(c.RxStr.startsWith(u"03 12 34 "_s));
    const QString dataReply = c.RxStr;
    sim.SetK8Recorder(true);
    c.SendK8Click();
    QVERIFY(tool.Idle());
    QCOMPARE(c.RxStr, dataReply);
    QVERIFY(sim.InjectFault(u"nak"_s));
    c.SendK8Click();
    QVERIFY(tool.Idle());
    QCOMPARE(c.RxStr, u"82 "_s);
    QCOMPARE(rig.AccessDialogs, 0);

    // By hand, with data.
    c.TelIndex = -1;
    c.Type = u"80"_s;
    c.CodeH = u"37"_s;
    c.CodeL = u"da"_s;
    c.Para1 = c.Para2 = u"00"_s;
    c.WithData = true;
    c.Data1 = u"11"_s;
    c.Data2 = u"22"_s;
    c.SendK8Click();
    QVERIFY(tool.Idle());
    QCOMPARE(sim.K8Telegrams().last().left(8), QByteArray::fromHex("088037DA00001122"));

    // "Seq" on the empty 29th: the edits go out, the first item is chosen.
    c.WithData = false;
    c.Seq = true;
    c.TelegramChosen(28);
    QVERIFY(c.Type.isEmpty());
    c.Type = u"84"_s;
    c.CodeH = u"3B"_s;
    c.CodeL = u"04"_s;
    c.Para1 = u"00"_s;
    c.Para2 = u"41"_s;
    c.SendK8Click();
    QVERIFY(tool.Idle());
    QCOMPARE(sim.K8Telegrams().last().left(6), QByteArray::fromHex("06843B040041"));
    QCOMPARE(c.TelIndex, 0);
    QCOMPARE(c.Type, u"84"_s);
    QCOMPARE(c.CodeH, u"3C"_s);
    // And on from the first: it goes out, the second is prepared.
    c.SendK8Click();
    QVERIFY(tool.Idle());
    QCOMPARE(sim.K8Telegrams().last().left(6), QByteArray::fromHex("06843CB7FC04"));
    QCOMPARE(c.State, u"Warmstart"_s);
    QCOMPARE(c.TelIndex, 1);
    QVERIFY(rig.Prompts.AllAnswered());
  }

  // K2.2 with the PIN of the key file: the device grants the level, the
  // echo hides the PIN and its CRC; programming mode on and off.
  void accessAndMode() {
    DeviceWindowRig rig;
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    Simulator& sim = *rig.Sim();
    TAccessKeys::Instance().SetValue(QString::fromLatin1(TAccessKeys::InfoToolPinName),
                                     QString::number(sim.Pin()));
    TTool tool(rig);
    TAccessKeys::Instance().Reset();
    TRWInfonummerCore& c = tool.Core;
    QCOMPARE(c.Level, u"77"_s);
    QCOMPARE((c.PwH + c.PwL).toUInt(nullptr, 16), uint(sim.Pin()));
    c.Level = u"0A"_s;
    TLogCapture terminal;
    c.SendK22Click();
    QVERIFY(tool.Idle());
    QCOMPARE(sim.AccessLevel(), 10);
    QCOMPARE(c.TxStrReceived, u"06 12 0A 00 ** ** ** "_s);
    // The terminal hides the PIN as the echo does.
    const QString pin = QString::fromLatin1(QByteArray::fromHex(QByteArray::number(sim.Pin(), 16).rightJustified(4, '0')).toHex(' ')).toUpper();
    QVERIFY(terminal.Contains(u"06 12 0A 00 ** ** ** "_s));
    QVERIFY(!terminal.Contains(u"0A 00 "_s + pin));
    QCOMPARE(c.RxStr, QString());

    c.ProgModeClick(true);
    QVERIFY(tool.Idle());
    QVERIFY(sim.ProgrammingMode());
    c.ProgModeClick(false);
    QVERIFY(tool.Idle());
    QVERIFY(!sim.ProgrammingMode());
    // Refused (no level): not evaluated, no dialog, no message.
    sim.SetAccessLevel(0);
    c.ProgModeClick(true);
    QVERIFY(tool.Idle());
    QVERIFY(!sim.ProgrammingMode());
    QCOMPARE(rig.AccessDialogs, 0);
    QVERIFY(rig.Prompts.AllAnswered());
  }

  // The free telegram, once and cyclic; its echo is masked like the terminal.
  void kx() {
    DeviceWindowRig rig;
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    Simulator& sim = *rig.Sim();
    TTool tool(rig);
    TRWInfonummerCore& c = tool.Core;
    c.TxStr = u"04 51 02 19"_s;
    c.SendKxClick();
    QVERIFY(tool.Idle());
    QVERIFY(c.RxStr.startsWith(u"03 30 31 "_s));
    QVERIFY(c.TxStrReceived.startsWith(u"04 51 02 19 "_s));
    // A trailing blank adds a zero byte.
    c.TxStr = u"03 11 "_s;
    c.SendKxClick();
    QVERIFY(tool.Idle());
    QCOMPARE(RequestsHex(sim).last(), u"03 11 00"_s);
    // An access request typed by hand: the echo hides the code.
    c.TxStr = u"06 12 0A 00 12 34"_s;
    c.SendKxClick();
    QVERIFY(tool.Idle());
    QCOMPARE(c.TxStrReceived, u"06 12 0A 00 ** ** ** "_s);
    QCOMPARE(c.RxStr, u"82 "_s);  // a wrong PIN

    c.TxStr = u"04 51 02 19"_s;
    c.CyclicKx = true;
    c.CycKx = u"20"_s;
    sim.ClearRequests();
    c.SendKxClick();
    QVERIFY(Until([&] { return sim.RequestCount() >= 4; }, WaitMs));
    c.SetCyclicKx(false);
    QVERIFY(tool.Idle());
    const int sent = sim.RequestCount();
    QTest::qWait(300);
    QCOMPARE(sim.RequestCount(), sent);
    QVERIFY(rig.Prompts.AllAnswered());
  }

  void firmware_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<QString>("text");
    QTest::newRow("profile") << -1 << u"0103AA570A"_s;
    QTest::newRow("a zero byte") << 0x0041 << u"<0>A03AA570A"_s;
  }
  void firmware() {
    QFETCH(int, first);
    QFETCH(QString, text);
    DeviceWindowRig rig;
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    Simulator& sim = *rig.Sim();
    if (first >= 0) sim.SetInfoValue(537, quint16(first));
    TTool tool(rig);
    tool.Core.ReadFirmwareClick();
    QVERIFY(Until([&] { return !tool.Core.FwStr.isEmpty(); }, WaitMs));
    QCOMPARE(tool.Core.FwStr, text);
    QCOMPARE(RequestsHex(sim),
             (QStringList{u"06 52 02 19 02 1A"_s, u"06 52 02 1B 02 1C"_s, u"04 51 02 1D"_s}));
    QCOMPARE(CComHourglassCount(&tool.Window), 0);
  }

  // A failed firmware read says so (no string, the hourglass gone); a
  // second telegram failing ends the read as the first does.
  void firmwareFailure_data() {
    QTest::addColumn<QStringList>("faults");  // one per request, in order
    QTest::newRow("first telegram unanswered") << QStringList{u"silence:6"_s};
    QTest::newRow("second telegram refused") << QStringList{u"late=1"_s, u"nak"_s};
  }
  void firmwareFailure() {
    QFETCH(QStringList, faults);
    DeviceWindowRig rig;
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    Simulator& sim = *rig.Sim();
    TTool tool(rig);
    for (const QString& fault : faults) QVERIFY(sim.InjectFault(fault));
    rig.Prompts.ExpectMessage(TransferError);
    tool.Core.ReadFirmwareClick();
    QVERIFY(tool.Idle());
    QVERIFY(rig.Prompts.AllAnswered());
    QCOMPARE(tool.Core.FwStr, QString());
    QCOMPARE(rig.AccessDialogs, 0);
    QCOMPARE(CComHourglassCount(&tool.Window), 0);
  }

  // No protocol at all: the message, nothing pending.
  void noProtocol() {
    ScriptedPrompts prompts;
    QObject window;
    TRWInfonummerCore core(&window, nullptr, nullptr);
    TBusProtocol* saved = ActiveProtocol;
    ActiveProtocol = nullptr;
    prompts.ExpectMessage(NoCommunication);
    core.InfoNr = u"537"_s;
    core.ReadClick();
    ActiveProtocol = saved;
    QVERIFY(prompts.AllAnswered());
    QVERIFY(!core.Job(TRWInfonummerCore::ReadWriteJob)->Pending());
    QCOMPARE(CComHourglassCount(&window), 0);
  }

  // Every failure of a single read ends in one thing: the message, one
  // access request, the value, or the main window's protocol swap.
  void failures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<bool>("value");
    QTest::newRow("silence") << u"silence:6"_s << TransferError << 0 << false;
    QTest::newRow("denied") << u"denied"_s << QString() << 1 << false;
    QTest::newRow("nak on K5") << u"nak"_s << QString() << 1 << false;
    QTest::newRow("busy x3, then the answer") << u"busy:3"_s << QString() << 0 << true;
    QTest::newRow("version") << u"version"_s << TransferError << 0 << false;
    QTest::newRow("inverted CRC") << u"invcrc:6"_s << TransferError << 0 << false;
    QTest::newRow("short reply") << u"short"_s << TransferError << 0 << false;
    QTest::newRow("lost byte, repeated") << u"lostbyte"_s << QString() << 0 << true;
    QTest::newRow("other protocol") << u"other"_s << QString() << 0 << false;
  }
  void failures() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(int, dialogs);
    QFETCH(bool, value);
    DeviceWindowRig rig;
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    Simulator& sim = *rig.Sim();
    TTool tool(rig);
    QVERIFY(sim.InjectFault(fault));
    if (!message.isEmpty()) rig.Prompts.ExpectMessage(message);
    tool.Core.InfoNr = u"537"_s;
    tool.Core.DataType = rwU16;
    tool.Core.ReadClick();
    QVERIFY(tool.Idle());
    QTest::qWait(200);  // anything still on its way arrives
    QVERIFY(rig.Prompts.AllAnswered());
    QCOMPARE(rig.AccessDialogs, dialogs);
    QCOMPARE(tool.Core.ResultDec, value ? QString::number(sim.InfoValue(537)) : QString());
    QCOMPARE(rig.Main().Messages.count(WM_XCHG_OTHER_PROTOCOL), fault == u"other"_s ? 1 : 0);
    QCOMPARE(CComHourglassCount(&tool.Window), 0);
    QVERIFY(!QueueHolds(tool));
  }

  // The port goes - unplugged, the adapter found again under another name,
  // or another node under its name (the open port looks at its node once a
  // second): the message; the next press says there is no communication;
  // once the link is back the tool works again.
  void disconnect_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("unplugged") << u"unplugged"_s;
    QTest::newRow("renamed") << u"renamed"_s;
    QTest::newRow("another node under the name") << u"replaced"_s;
  }
  void disconnect() {
    QFETCH(QString, how);
    DeviceWindowRig rig;
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    Simulator& sim = *rig.Sim();
    TTool tool(rig);
    tool.Core.InfoNr = u"537"_s;
    TSparePty spare;
    if (how == u"unplugged"_s) {
      QVERIFY(sim.InjectFault(u"disconnect=2000"_s));
    } else {
      tool.Core.ReadClick();
      QVERIFY(tool.Idle());
      QCOMPARE(tool.Core.LastValue, sim.InfoValue(537));
      QVERIFY(ChangePortNode(sim.DeviceLink(), how == u"renamed"_s ? TNodeChange::Renamed : TNodeChange::Replaced,
                             spare));
      QTest::qWait(int(TPortNodeWatch::DefaultIntervalMs) + 100);
    }
    rig.Prompts.ExpectMessage(TransferError);
    tool.Core.ReadClick();
    QVERIFY(tool.Idle());
    QVERIFY(rig.Prompts.AllAnswered());
    rig.Prompts.ExpectMessage(NoCommunication);
    tool.Core.ReadClick();
    QVERIFY(rig.Prompts.AllAnswered());
    QVERIFY(!tool.Job(TRWInfonummerCore::ReadWriteJob)->Pending());
    QCOMPARE(CComHourglassCount(&tool.Window), 0);
    if (how != u"unplugged"_s) {
      QFile::remove(sim.DeviceLink());
      QVERIFY(QFile::link(sim.DevicePort(), sim.DeviceLink()));
    }
    QVERIFY(Until([&] { return sim.IsConnected(); }, WaitMs));
    InvalidatePortPresence();
    QVERIFY(Until([&] { return ActiveProtocol->Open(); }, WaitMs));
    tool.Core.ReadClick();
    QVERIFY(tool.Idle());
    QCOMPARE(tool.Core.LastValue, sim.InfoValue(537));
  }

  // A press while its group's request is on the wire leaves it alone; the
  // status bar says so. Other groups go on.
  void pressWhileOnTheWire() {
    DeviceWindowRig rig;
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    Simulator& sim = *rig.Sim();
    TTool tool(rig);
    tool.Core.InfoNr = u"537"_s;
    QVERIFY(sim.InjectFault(u"silence:6"_s));
    tool.Core.ReadClick();
    QVERIFY(Until([&] { return tool.Job(TRWInfonummerCore::ReadWriteJob)->OnTheWire(); }, WaitMs));
    tool.Core.InfoNr = u"538"_s;
    tool.Core.ReadClick();
    QCOMPARE(rig.Status.Texts, QStringList{u"This group's request is still on its way."_s});
    QCOMPARE(tool.Job(TRWInfonummerCore::ReadWriteJob)->Request().left(4), QByteArray::fromHex("04510219"));
    tool.Core.ReadFirmwareClick();
    rig.Prompts.ExpectMessage(TransferError);
    QVERIFY(tool.Idle());
    QVERIFY(rig.Prompts.AllAnswered());
    QCOMPARE(tool.Core.ResultDec, QString());
    QCOMPARE(tool.Core.FwStr, u"0103AA570A"_s);
    QCOMPARE(RequestsHex(sim).count(u"04 51 02 19"_s), 6);
    QCOMPARE(RequestsHex(sim).count(u"04 51 02 1A"_s), 0);
  }

  // Closed during a cyclic test: none of its buffers stays queued, nothing
  // more is sent.
  void closeWhileCyclic() {
    DeviceWindowRig rig;
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    Simulator& sim = *rig.Sim();
    auto tool = std::make_unique<TTool>(rig);
    tool->Core.Stress = tool->Core.Cyclic = true;
    tool->Core.StressNr[0] = u"537"_s;
    tool->Core.SampleRate = u"200"_s;
    tool->Core.TxStr = u"04 51 02 1A"_s;
    tool->Core.CyclicKx = true;
    tool->Core.CycKx = u"200"_s;
    tool->Core.ReadClick();
    tool->Core.SendKxClick();
    QVERIFY(Until([&] { return sim.RequestCount() >= 4; }, WaitMs));
    tool->Core.Close();
    QVERIFY(!QueueHolds(*tool));
    QCOMPARE(CComHourglassCount(&tool->Window), 0);
    tool.reset();
    QVERIFY(Until([] { return XChgQueue == nullptr && ActiveProtocol->actService == nullptr; }, WaitMs));
    const int sent = sim.RequestCount();
    QTest::qWait(600);
    QCOMPARE(sim.RequestCount(), sent);
  }
};

QTEST_MAIN(TestRWInfonummerCore)
#include "tst_rwinfonummercore.moc"
