// The acquisition rules without a device: process-image decoding, eBUS
// values and their failures, the flame digits, the K1 telegram per device,
// the eBUS slave remap, the rate table, the watchdog, the channels a start
// takes by the legend the selection dialog shows, the saved rows of the
// answered requests, and the start's refusals (no channel, a bad DL.INI
// value, a full page file). The replies are handed to the engine's handlers
// directly; no protocol is open, so nothing can be sent (the engine's retry
// timer takes those).
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "bus/busprot.h"
#include "bus/chipcomcrc.h"
#include "core/langtexts.h"
#include "core/regularfile.h"
#include "core/workdir.h"
#include "core/xchgbyte.h"
#include "logger/legends.h"
#include "logger/loggerengine.h"
#include "logger/loggerfiles.h"
#include "shell/devicetable.h"
#include "shell/langtables.h"
#include "tests/support/scriptedprompts.h"

using namespace Qt::StringLiterals;

namespace {

// Builds a reply as the device sends it, so that a channel's TelAdr is an index into it: 0 is the
// length byte and 1 the first data byte.
QByteArray Telegram(const QByteArray& data) {
  // [len][data][crc]; the CRC's value does not matter to the decoder.
  QByteArray t;
  // The length counts the data and the CRC but not itself: six data bytes give 7, which is also
  // the position of the CRC.
  t.append(char(data.size() + 1)).append(data).append('\x5A');
  return t;
}

// An engine with its own DL.INI in a temporary work directory, a device table, scripted answers to
// prompts and a clock and memory reading under the test's control. The engine is declared after
// the table it is built on, so it is destroyed first.
struct TEngineFixture {
  QTemporaryDir Dir;
  TDeviceTable Table;
  // Taken by the member initializer, before the constructor body points the global WorkDir at the
  // temporary directory.
  QString SavedWorkDir = WorkDir;
  ScriptedPrompts Prompts;
  std::unique_ptr<TLoggerEngine> Engine;
  qint64 Clock = 1'700'000'000'000;
  explicit TEngineFixture(const QByteArray& ini) {
    WorkDir = Dir.path();
    QFile f(Dir.filePath(u"DL.INI"_s));
    // The file is flushed and closed when f goes out of scope at the end of the constructor, so
    // its content is on disk by the time a test calls Start.
    if (f.open(QIODevice::WriteOnly)) f.write(ini);
    Engine = std::make_unique<TLoggerEngine>(Table);
    // The lambda reads Clock through this, so a test can move the time by changing the member. The
    // fixture must therefore stay where it was built.
    Engine->Now = [this] { return Clock; };
    // A low reading, so that the memory check lets a start pass; startRefusals replaces it with 95
    // to have one refused.
    Engine->MemoryUse = [] { return 10; };
  }
  ~TEngineFixture() {
    // The engine goes while WorkDir still names its own directory; the global is then put back for
    // the next test.
    Engine.reset();
    WorkDir = SavedWorkDir;
  }
  // Adds a device and answers the table's own entry, so a caller can change it further. The type
  // name matches the DL.INI section the channels are read from.
  TDeviceEntry& Device(const QString& name, const QString& type, int master = 0, int slave = 0) {
    TDeviceEntry& e = *Table.Entry(Table.AddDevice());
    e.Name = name;
    e.TypeName = type;
    e.MasterAdr = master;
    e.SlaveAdr = slave;
    return e;
  }
};

}  // namespace

class TestLoggerEngine : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this once before the other tests. German is the language they expect; a test
  // that changes it has to set it back.
  void initTestCase() {
    LoadLangTables();
    LoadLoggerTexts();
    TLangTexts::Instance().SetLanguage(LangGerman);
  }

  void k1Decoding_data() {
    QTest::addColumn<QByteArray>("data");  // between length byte and CRC
    QTest::addColumn<int>("telAdr");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("mask");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("offset");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<bool>("point");
    QTest::addColumn<double>("value");
    // As positions: 1 = 35, 2 = 01, 3 = 02, 4 = FF, 5 = 38, 6 = 80; the rows below decode from
    // these.
    const QByteArray d("\x35\x01\x02\xFF\x38\x80", 6);  // positions 1..6
    QTest::newRow("UChar") << d << 1 << int(dtUChar) << 255 << 1.0 << 0.0 << 0 << 100 << true << 53.0;
    // Positions 2 and 3 are 01 02: high byte first gives 0x0102 = 258. U2Byte below reads the same
    // bytes low first as 0x0201 = 513.
    QTest::newRow("UInt high first") << d << 2 << int(dtUInt) << 255 << 1.0 << 0.0 << 0 << 1000 << true
                                     << 258.0;
    // Positions 4 and 5 give 0xFF38, as a signed 16-bit number -200.
    QTest::newRow("SInt negative") << d << 4 << int(dtSInt) << 255 << 1.0 << 0.0 << -1000 << 0 << true
                                   << -200.0;
    QTest::newRow("U2Byte low first")
        << d << 2 << int(dtU2Byte) << 255 << 1.0 << 0.0 << 0 << 1000 << true << 513.0;
    // Low byte first and signed: 38 80 is 0x8038 = 32824, less 65536 gives -32712.
    QTest::newRow("SIntNEC") << d << 5 << int(dtSIntNEC) << 255 << 1.0 << 0.0 << -40000 << 0 << true
                             << -32712.0;
    // 0x35 has bit 0x10 set and bit 0x02 clear. A mask channel gives 1 or 0, not the masked bits,
    // which would be 16 here.
    QTest::newRow("UMask 0x10 of 0x35")
        << d << 1 << int(dtUMask) << 0x10 << 1.0 << 0.0 << 0 << 100 << true << 1.0;
    QTest::newRow("UMask 0x02 of 0x35")
        << d << 1 << int(dtUMask) << 0x02 << 1.0 << 0.0 << 0 << 100 << true << 0.0;
    // 258 * 0.1 + 5 = 30.8. The limits apply to the scaled value: had the raw 258 been limited to
    // 100 first, the result would be 15.
    QTest::newRow("gain and offset") << d << 2 << int(dtUInt) << 255 << 0.1 << 5.0 << 0 << 100 << true
                                     << 30.8;
    QTest::newRow("Max first") << d << 2 << int(dtUInt) << 255 << 1.0 << 0.0 << 0 << 100 << true << 100.0;
    // With Min above Max the order shows: 258 is cut to 100 and then raised to 300. Applying Min
    // first would end at 100.
    QTest::newRow("then Min") << d << 2 << int(dtUInt) << 255 << 1.0 << 0.0 << 300 << 100 << true << 300.0;
    // The high byte is the last data byte, 0x80, and the low one would be the CRC. It counts as 0,
    // so the value is 0x8000 = 32768 and not 0x805A.
    QTest::newRow("second byte beyond the data reads 0")
        << d << 6 << int(dtUInt) << 255 << 1.0 << 0.0 << 0 << 40000 << true << 32768.0;
    // A channel whose first byte is not data gives no point at all, unlike a missing second byte,
    // which reads as 0.
    QTest::newRow("first byte is the CRC")
        << d << 7 << int(dtUChar) << 255 << 1.0 << 0.0 << 0 << 100 << false << 0.0;
    QTest::newRow("beyond the reply")
        << d << 20 << int(dtUChar) << 255 << 1.0 << 0.0 << 0 << 100 << false << 0.0;
    QTest::newRow("TelAdr 0") << d << 0 << int(dtUChar) << 255 << 1.0 << 0.0 << 0 << 100 << false << 0.0;
  }
  void k1Decoding() {
    QFETCH(QByteArray, data);
    QFETCH(double, value);
    TLoggerChannel c;
    QFETCH(int, telAdr);
    QFETCH(int, type);
    QFETCH(int, mask);
    QFETCH(double, gain);
    QFETCH(double, offset);
    QFETCH(int, min);
    QFETCH(int, max);
    // The fields are set by position: offset stands before gain, and the mask comes after the
    // limits.
    c = TLoggerChannel{telAdr, 1, -1, offset, gain, type, min, max, mask, 0};
    int raw = 0;
    const bool point = K1Raw(Telegram(data), c, raw);
    QTEST(point, "point");
    // Without a point there is no raw value to scale, so the value column means nothing in those
    // rows.
    if (point) QCOMPARE(ScaledValue(c, raw), value);
  }

  void eBusValue_data() {
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("point");
    QTest::addColumn<int>("raw");
    QTest::newRow("0xFFFF no point") << 0xFF << 0xFF << int(dtUInt) << false << 0;
    // 0xFFFF marks a missing value for signed channels too, so it does not come out as -1.
    QTest::newRow("0xFFFF SInt no point either") << 0xFF << 0xFF << int(dtSInt) << false << 0;
    // The same two bytes mean 0 for an unsigned channel and -32768 for a signed one in the next
    // row.
    QTest::newRow("UInt 0x8000 is 0") << 0x00 << 0x80 << int(dtUInt) << true << 0;
    QTest::newRow("SInt 0x8000 signed") << 0x00 << 0x80 << int(dtSInt) << true << -32768;
    // 0xFE70 is 65136, less 65536 gives -400; a negative value near the 0xFFFF mark still counts.
    QTest::newRow("SInt 0xFE70 kept") << 0x70 << 0xFE << int(dtSInt) << true << -400;
    // Both bytes are used even for a one-byte type, low byte first: 34 12 gives 0x1234.
    QTest::newRow("low byte first") << 0x34 << 0x12 << int(dtUChar) << true << 0x1234;
  }
  void eBusValue() {
    QFETCH(int, lo);
    QFETCH(int, hi);
    QFETCH(int, type);
    int raw = 0;
    QTEST(EBusRaw(quint8(lo), quint8(hi), type, raw), "point");
    QFETCH(bool, point);
    if (point) QTEST(raw, "raw");
  }

  void flameDigits_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("whole");
    QTest::addColumn<int>("tenths");
    // Rounding to tenths comes before the split: 12.97 becomes 13.0 and so 13 and 0. Splitting
    // first would leave 12 with ten tenths.
    QTest::newRow("12.97") << 12.97 << 13 << 0;
    QTest::newRow("12.7") << 12.7 << 12 << 7;
    // 0.25 is exact in binary, so this is a true tie, and it goes up to 0.3.
    QTest::newRow("half up") << 0.25 << 0 << 3;
    QTest::newRow("zero") << 0.0 << 0 << 0;
  }
  void flameDigits() {
    QFETCH(double, value);
    const auto [whole, tenths] = FlameDigits(value);
    QTEST(whole, "whole");
    QTEST(tenths, "tenths");
  }

  void k1Kind_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("ident");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("request");  // without the CRC
    // The leading 04 counts the three bytes after it and the CRC, the same rule as in a reply.
    QTest::newRow("other") << u"VTK"_s << QString() << 0 << QByteArray("\x04\x40\x01\x00", 4);
    QTest::newRow("MRZ") << u"MRZ"_s << QString() << 1 << QByteArray("\x04\x41\x02\x01", 4);
    // The ident is searched for KS01 or KS00 anywhere: text before it, as here, or after it, as in
    // the next row, does not matter.
    QTest::newRow("HLD KS01") << u"HLD"_s << u"xKS01"_s << 2 << QByteArray("\x04\x41\x03\x01", 4);
    QTest::newRow("HLD KS00") << u"HLD"_s << u"KS00y"_s << 2 << QByteArray("\x04\x41\x03\x01", 4);
    QTest::newRow("HLD other") << u"HLD"_s << u"KS02"_s << 4 << QByteArray("\x04\x41\x03\x02", 4);
    // HLD_FW3 is a type of its own and does not fall under HLD by its beginning; VTK570 differs
    // from VTK in the same way.
    QTest::newRow("HLD_FW3") << u"HLD_FW3"_s << QString() << 7 << QByteArray("\x04\x41\x03\x03", 4);
    QTest::newRow("JNP") << u"JNP"_s << QString() << 3 << QByteArray("\x04\x41\x01\x01", 4);
    QTest::newRow("VTK570") << u"VTK570"_s << QString() << 5 << QByteArray("\x04\x41\x04\x01", 4);
    QTest::newRow("type compared exactly")
        << u"vtk570"_s << QString() << 0 << QByteArray("\x04\x40\x01\x00", 4);
  }
  void k1Kind() {
    QFETCH(QString, type);
    QFETCH(QString, ident);
    QFETCH(int, kind);
    QCOMPARE(K1KindOf(type, ident), kind);
    // The CRC is the last byte of the request and is cut off before comparing.
    QTEST(K1Request(kind).chopped(1), "request");
  }

  void eBusRemap_data() {
    QTest::addColumn<int>("telAdr");
    QTest::addColumn<int>("slave");
    QTest::addColumn<int>("slaveOut");
    QTest::addColumn<int>("masterOut");
    // The slave changes from 60 to 84 and the master follows as slave minus 5: 79.
    QTest::newRow("15 at 60") << 15 << 60 << 84 << 79;
    QTest::newRow("18 at 252") << 18 << 252 << 86 << 81;
    QTest::newRow("15 at an unlisted slave") << 15 << 8 << 8 << 3;
    QTest::newRow("13 at 246") << 13 << 246 << 21 << 16;
    // No remap of the slave, but the master is still worked out anew: 60 - 5 = 55 instead of the 3
    // passed in.
    QTest::newRow("13 elsewhere") << 13 << 60 << 60 << 55;
    QTest::newRow("other address keeps both") << 20 << 60 << 60 << 3;
  }
  void eBusRemap() {
    QFETCH(int, telAdr);
    QFETCH(int, slave);
    // The master passed in is 3, which is not 60 - 5, so the rows at slave 60 tell a kept master
    // from a computed one.
    const TEBusTarget t = EBusTarget(telAdr, slave, 3);
    QTEST(t.Slave, "slaveOut");
    QTEST(t.Master, "masterOut");
  }

  void flushLines() {
    // One entry per rate in table order. The loop runs over RateSettings, so a rate added there
    // needs its entry here.
    const int expected[] = {120, 60, 40, 24, 12, 6, 2, 1, 1, 1, 1, 600};
    for (size_t i = 0; i < RateSettings.size(); ++i) QCOMPARE(RateSettings[i].FlushLines(), expected[i]);
    QCOMPARE(RateSettings[11].TimerMs(), 500);
    QCOMPARE(RateSettings[3].TimerMs(), 2500);
  }

  void watchdog() {
    TEngineFixture f("");
    // The state is set by hand, without Start, so the ticks are counted with no channels or
    // protocol involved.
    f.Engine->LoggerState = TLoggerEngine::Running;
    for (int tick = 1; tick < TLoggerEngine::WatchdogLimit; ++tick) {
      f.Engine->TimerTick();
      QCOMPARE(f.Engine->WatchdogTicks, tick);
    }
    // The tick that reaches WatchdogLimit starts the count again at 0, so the counter itself is
    // not seen at the limit.
    f.Engine->TimerTick();
    QCOMPARE(f.Engine->WatchdogTicks, 0);
  }

  // eBUS: values, 0xFFFF, short answers, three failures in a row.
  void eBusCycle() {
    // Three ticked channels: the first is remapped by its Varname 15, the second is not, and the
    // third has Varname 0, which leaves nothing to ask for. It ends up in NoValueChannels instead
    // of the cycle.
    TEngineFixture f(
        "[EB]\r\nDatenAuswahlCount=3\r\nLegend0=Kessel+\r\nVarname0=15\r\nDataTyp0=UInt\r\n"
        "Max0=1000\r\nGain0=0.1\r\nLegend1=Aussen+\r\nVarname1=20\r\nMax1=1000\r\n"
        "Legend2=Leer+\r\nVarname2=0\r\n");
    f.Device(u"eBUS 60"_s, u"EB"_s, 55, 60);
    QVERIFY(f.Engine->Start());
    TLoggerEngine& e = *f.Engine;
    QCOMPARE(e.EBusChannels().size(), size_t(2));
    QCOMPARE(e.NoValueChannels, QStringList{u"Leer"_s});
    TXChgBytes_eBus* b = e.EBusBuffer();
    QVERIFY(b);
    // Start has already prepared the first request: Varname 15 at slave 60 goes to 84 and 79, as
    // in the remap rows.
    QCOMPARE(int(b->DstSlave), 84);
    QCOMPARE(int(b->DstMaster), 79);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(b->TxData.data()), b->TxCount),
             QByteArray("\x0F\x00\x02", 3));
    const int line0 = e.EBusChannels()[0].Line, line1 = e.EBusChannels()[1].Line;
    // Plays the device: fills the engine's own buffer and reports it done. The handler then writes
    // the next request into the same buffer, so the checks after each answer read b for what would
    // be sent next.
    auto answer = [&](quint8 lo, quint8 hi, int count = 2) {
      b->RxData[0] = lo;
      b->RxData[1] = hi;
      b->RxCount = count;
      e.WMXChgDone(b);
    };
    // 0x2710 is 10000; times 0.1 it is 1000, just at Max0 and so not cut.
    answer(0x10, 0x27);  // 10000 × 0.1
    QCOMPARE(e.Lines().Line(line0).Points.size(), size_t(1));
    QCOMPARE(e.Lines().Line(line0).Points.back().Value, 1000.0);
    // The next request is for Varname 20, which is not remapped: the slave goes back from 84 to
    // 60.
    QCOMPARE(int(b->DstSlave), 60);
    QCOMPARE(int(b->TxData[0]), 20);
    answer(0xFF, 0xFF);  // invalid: no point, the cycle goes on
    QCOMPARE(e.Lines().Line(line1).Points.size(), size_t(0));
    // After the second channel the cycle returns to the first.
    QCOMPARE(int(b->TxData[0]), 15);
    // A short answer counts as a failure; two more in a row skip the channel.
    answer(0x01, 0x00, 1);
    QCOMPARE(e.eBusFailures, 1);
    // The second failure in a row asks the same channel again; the third, below, moves on to
    // Varname 20 and clears the count.
    e.WMXChgFailed(b);
    QCOMPARE(e.eBusFailures, 2);
    QCOMPARE(int(b->TxData[0]), 15);
    e.WMXChgFailed(b);
    QCOMPARE(e.eBusFailures, 0);
    QCOMPARE(int(b->TxData[0]), 20);
    QCOMPARE(e.Lines().Line(line0).Points.size(), size_t(1));
    // An answer between failures starts the count again.
    e.WMXChgFailed(b);
    // The failure just before was on Varname 20, so this answer belongs to the second line: 5,
    // unscaled.
    answer(0x05, 0x00);
    QCOMPARE(e.eBusFailures, 0);
    QCOMPARE(e.Lines().Line(line1).Points.back().Value, 5.0);
    // Replies after Stop are dropped.
    e.Stop();
    // Varname 15 is due now, so a reply let through would have added a second point to line0.
    answer(0x07, 0x00);
    QCOMPARE(e.Lines().Line(line0).Points.size(), size_t(1));
  }

  // A channel is logged when the legend the selection dialog shows it by
  // carries the "+": the language key where there is one, else the plain
  // key, for process-image and eBUS channels alike. The line keeps the legend
  // as read (a legend key untranslated) for the change of language.
  void shownLegendSelects_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("channels");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("raw");
    // With DatenAuswahlCount=-1 the number of process-image channels comes from DatenK1.
    const QByteArray k1 = "DatenAuswahlCount=-1\r\nDatenK1=2\r\nTelAdr0=25\r\nTelAdr1=3\r\n";
    const QByteArray ebus = "DatenAuswahlCount=2\r\nVarname0=15\r\nVarname1=20\r\n";
    // The ENG text wins in both respects: its "+" selects the channel and its words become the
    // title and the raw legend. The second channel has no ENG key, so its plain legend decides.
    QTest::newRow("K1: the language key ticked")
        << u"VTK570"_s << k1 + "Legend0=cFlammenstrom\r\nLegend0ENG=Flame X+\r\nLegend1=cTemperatur+\r\n"
        << QStringList{u"Flame X"_s, u"Temperature"_s} << QStringList{u"Flame X"_s, u"cTemperatur"_s};
    // An ENG key without "+" leaves the channel out even though the plain key is ticked.
    QTest::newRow("K1: the plain key ticked, the language key not")
        << u"VTK570"_s << k1 + "Legend0=cFlammenstrom+\r\nLegend0ENG=Flame X\r\nLegend1=cTemperatur+\r\n"
        << QStringList{u"Temperature"_s} << QStringList{u"cTemperatur"_s};
    QTest::newRow("K1: another language's key is not looked at")
        << u"VTK570"_s << k1 + "Legend0=cFlammenstrom+\r\nLegend0DEU=Flammenstrom\r\nLegend1=cTemperatur\r\n"
        << QStringList{u"Flame current"_s} << QStringList{u"cFlammenstrom"_s};
    // The title is the translation of the legend key, while the raw legend keeps the key itself.
    QTest::newRow("K1: plain keys only")
        << u"VTK570"_s << k1 + "Legend0=cFlammenstrom+\r\nLegend1=cTemperatur+\r\n"
        << QStringList{u"Flame current"_s, u"Temperature"_s}
        << QStringList{u"cFlammenstrom"_s, u"cTemperatur"_s};
    // eBUS lines have an empty raw legend, whichever key they were chosen by.
    QTest::newRow("eBUS: the language key ticked")
        << u"EB"_s << ebus + "Legend0=Kessel\r\nLegend0ENG=Boiler+\r\nLegend1=Aussen+\r\n"
        << QStringList{u"Boiler"_s, u"Aussen"_s} << QStringList{QString(), QString()};
    QTest::newRow("eBUS: the plain key ticked, the language key not")
        << u"EB"_s << ebus + "Legend0=Kessel+\r\nLegend0ENG=Boiler\r\nLegend1=Aussen+\r\n"
        << QStringList{u"Aussen"_s} << QStringList{QString()};
  }
  void shownLegendSelects() {
    QFETCH(QString, type);
    QFETCH(QByteArray, channels);
    // Start picks the legends by the current language, so English has to be set before it.
    TLangTexts::Instance().SetLanguage(LangEnglish);
    TEngineFixture f("[" + type.toLatin1() + "]\r\n" + channels);
    f.Device(u"Gerät"_s, type, 55, 60);
    const bool started = f.Engine->Start();
    // German is restored before QVERIFY, because a failed QVERIFY leaves the function and the
    // later tests would run in English.
    TLangTexts::Instance().SetLanguage(LangGerman);
    QVERIFY(started);
    QStringList titles, raw;
    const TLineModel& l = f.Engine->Lines();
    for (int i = 1; i < l.Count(); ++i) {
      // Design and zero lines are in the model too but belong to no channel.
      if (l.Line(i).Tag == LineTagDesign || IsZeroLineTag(l.Line(i).Tag)) continue;
      titles << l.Line(i).Title;
      raw << l.RawLegend(i);
    }
    QTEST(titles, "titles");
    QTEST(raw, "raw");
    // A row has channels of one kind, so the sum is simply the number of lines found, with none
    // missing or extra.
    QCOMPARE(f.Engine->K1Channels().size() + f.Engine->EBusChannels().size(), size_t(titles.size()));
  }

  // Each answered request is a row of the protocol file with its own values,
  // the last one too, though the clock moves on between the engine's looks
  // at it; a refused or short answer makes no row.
  void savedRowsCarryTheirValues_data() {
    QTest::addColumn<bool>("ebus");
    QTest::newRow("process image") << false;
    QTest::newRow("eBUS") << true;
  }
  void savedRowsCarryTheirValues() {
    QFETCH(bool, ebus);
    // One channel in either case. The eBUS one uses Varname 20, which is not remapped; the
    // process-image one reads position 1, the byte right after the length.
    TEngineFixture f(ebus ? QByteArray("[EB]\r\nDatenAuswahlCount=1\r\nLegend0=Kessel+\r\nVarname0=20\r\n"
                                       "DataTyp0=UInt\r\nMax0=1000\r\n")
                          : QByteArray("[VTK570]\r\nDatenAuswahlCount=-1\r\nDatenK1=1\r\nLegend0=Kessel+\r\n"
                                       "TelAdr0=1\r\nDataTyp0=UChar\r\n"));
    f.Device(u"Gerät"_s, ebus ? u"EB"_s : u"VTK570"_s, 55, 60);
    // Each call answers a later time than the one before, so a row that looked its value up by a
    // second reading of the clock would miss it.
    f.Engine->Now = [&f] { return f.Clock++; };  // a millisecond per look
    TLoggerFiles files(*f.Engine);
    files.ChartPicture = [] { return QByteArray("png"); };
    TLoggerEngine& e = *f.Engine;
    QVERIFY(e.Start());
    // Answers a request in the form of the row's protocol. With whole false, eBUS gets one byte
    // instead of two and the process image a lone 0x15.
    auto answer = [&](int value, bool whole = true) {
      if (ebus) {
        TXChgBytes_eBus* b = e.EBusBuffer();
        b->RxData[0] = quint8(value);
        b->RxData[1] = 0;
        b->RxCount = whole ? 2 : 1;
        e.WMXChgDone(b);
      } else {
        // The length 2 covers the value byte and the CRC. This reply passes through the engine's
        // handler, so the CRC is computed, not a fixed byte.
        QByteArray reply(1, char(2));
        reply.append(char(value));
        ChipComAppendCrc(nullptr, reply);
        e.K1Buffer()->Reply = whole ? reply : QByteArray(1, '\x15');
        e.WMXChgDone(e.K1Buffer());
      }
    };
    answer(1);
    // One failure is below the three that skip a channel, so the 2 that follows still belongs to
    // the same request.
    answer(9, false);
    answer(2);
    answer(3);
    e.Stop();
    const QString path = f.Dir.filePath(u"run.LOG"_s);
    QVERIFY(files.WriteProtocolFile(path, false));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList values;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The first three lines are not data rows, and the value stands in the third tab-separated
    // column.
    for (qsizetype i = 3; i < lines.size(); ++i)
      if (!lines[i].isEmpty()) values << QString::fromLatin1(lines[i].split('\t').value(2));
    QCOMPARE(values, (QStringList{LogValueText(1), LogValueText(2), LogValueText(3)}));
  }

  void startRefusals_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("memory");
    QTest::addColumn<QString>("message");
    QTest::addColumn<qint64>("bytes");  // DL.INI grown to this size (0: as written)
    const QByteArray k1 = "[VTK570]\r\nDatenAuswahlCount=-1\r\nDatenK1=1\r\nLegend0=a+\r\nTelAdr0=25\r\n";
    // The legend has no "+", so the one channel counts as not selected.
    QTest::newRow("no channel") << QByteArray(
                                       "[VTK570]\r\nDatenAuswahlCount=-1\r\nDatenK1=1\r\nLegend0=a\r\n")
                                << 10 << u"No values selected!!"_s << qint64(0);
    QTest::newRow("bad value") << QByteArray(
                                      "[VTK570]\r\nDatenAuswahlCount=-1\r\nDatenK1=1\r\nLegend0=a+\r\n"
                                      "TelAdr0=25\r\nGain0=x\r\n")
                               << 10 << u"DL.INI:6: Gain0"_s << qint64(0);
    // An empty message means that no prompt is scripted for this refusal.
    QTest::newRow("page file full") << k1 << 95 << QString() << qint64(0);
    // Counts checked before any loop over the channels.
    QTest::newRow("count of two billion")
        << QByteArray("[VTK570]\r\nDatenAuswahlCount=2000000000\r\nLegend0=a+\r\n") << 10
        << u"DL.INI:2: DatenAuswahlCount=2000000000: not a channel count of 0..1000"_s << qint64(0);
    QTest::newRow("K1 count of two billion")
        << QByteArray("[VTK570]\r\nDatenAuswahlCount=-1\r\nDatenK1=2000000000\r\nLegend0=a+\r\n") << 10
        << u"DL.INI:3: DatenK1=2000000000: not a channel count of 0..1000"_s << qint64(0);
    QTest::newRow("negative K1 count")
        << QByteArray("[VTK570]\r\nDatenAuswahlCount=-1\r\nDatenK1=-5\r\nLegend0=a+\r\n") << 10
        << u"DL.INI:3: DatenK1=-5: not a channel count of 0..1000"_s << qint64(0);
    // One byte over the limit, the smallest size that has to be refused.
    QTest::newRow("file over its limit") << k1 << 10 << u"DL.INI: larger than 64 MB"_s << MaxUserFileBytes + 1;
  }
  void startRefusals() {
    QFETCH(QByteArray, ini);
    QFETCH(int, memory);
    QFETCH(QString, message);
    QFETCH(qint64, bytes);
    TEngineFixture f(ini);
    if (bytes > 0) QVERIFY(QFile::resize(f.Dir.filePath(u"DL.INI"_s), bytes));  // sparse: no disk used
    f.Device(u"VTK 570"_s, u"VTK570"_s);
    f.Engine->MemoryUse = [memory] { return memory; };
    // The expected message has to be scripted before Start, which asks for it while it runs;
    // AllAnswered then shows that it really came.
    if (!message.isEmpty()) f.Prompts.ExpectMessage(message);
    QVERIFY(!f.Engine->Start());
    QVERIFY(f.Prompts.AllAnswered());
    QCOMPARE(f.Engine->LoggerState, int(TLoggerEngine::Stopped));
    QVERIFY(f.Engine->IsStopped);
    // Depending on how far the start got, there may be no buffer yet; if there is one, no request
    // may be left under way in it.
    QVERIFY(!f.Engine->K1Buffer() || f.Engine->K1Buffer()->State == xsIdle);
  }
};

QTEST_MAIN(TestLoggerEngine)
#include "tst_loggerengine.moc"
