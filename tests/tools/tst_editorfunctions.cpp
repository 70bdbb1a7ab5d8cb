// The editor's functions, process and logger pages over a pseudo-terminal
// against the simulated laboratory device: the initialisation bytes, the
// send string (exchange, write and read back, raw byte, refused, cyclic),
// P-variables loaded from a file and visualised following the device's
// moving values, the poll's period and its life with the page and the
// logger, the logger's XY file, and the failures (silence, the other
// protocol, the line gone, no protocol, closed during an exchange).

#include <QSet>
#include <QSignalSpy>
#include <cmath>
#include <QTest>

#include "bus/terminal.h"
#include "core/messages.h"
#include "core/textfile.h"
#include "core/windowhandles.h"
#include "devices/eeprom/core/processpoller.h"
#include "tests/tools/editorlabrig.h"
#include "tools/editor/editorfunctions.h"
#include "tools/editor/editorlogger.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitMs = 30000;

// The rig with the functions over its editor; the poll and timers fast.
struct TFunctionsRig {
  TFunctionsRig(int baud = 19200) : Lab(baud) {}
  bool Start(bool online = true) {
    TEditorCore::ProcessRetryMs = RetryMs;
    const bool ok = Lab.Start(online);
    TEditorCore::ProcessRetryMs = -1;
    if (!ok) return false;
    Fn = std::make_unique<TEditorFunctions>(*Lab.Tool, *Lab.Editor);
    return true;
  }
  ~TFunctionsRig() { Fn.reset(); }

  bool WriteFile(const QString& name, const QStringList& lines) {
    QFile f(Lab.Dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(lines.join(u"\r\n"_s).toUtf8());
    return true;
  }
  int Ram(const char* name) const {
    return Lab.Tool->Symbols.RamAddress(QString::fromLatin1(name)).value_or(-1);
  }
  quint8 RamByte(const char* name) const { return Lab.Sim->Radi2Memory().Byte(SimRadi2Memory::Ram, Ram(name)); }

  static inline int RetryMs = 400;
  TEditorLabRig Lab;
  std::unique_ptr<TEditorFunctions> Fn;
};

const QString CountLine = u"labCount_uc;Zähler;UChar;0;2;6,0"_s;
const QString BitLine = u"labBits_un8_b3;Bit 3;Bit;0;1;6,0"_s;

}  // namespace

class TstEditorFunctions : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    TEditorFunctions::CycleTickMs = 30;
    TEditorFunctions::PollMs = 20;
    TEditorFunctions::LoggerTickMs = 20;
    TEditorFunctions::StreamTickMs = 20;
    TSyncReader::DeadlineMs = 1500;
    TSyncReader::Retries = 0;
  }

  // Each choice's raw byte goes out on the serial byte protocol as it stands.
  void initBytes_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("byte");
    QTest::newRow("reset loop") << 0 << 253;
    QTest::newRow("U") << 1 << 85;
    QTest::newRow("AA") << 2 << 170;
  }
  void initBytes() {
    QFETCH(int, item);
    QFETCH(int, byte);
    TFunctionsRig rig;
    QVERIFY(rig.Start());
    rig.Lab.Sim->ClearReceivedBytes();
    QVERIFY(rig.Fn->SendInit(item));
    QVERIFY(QTest::qWaitFor([&] { return rig.Lab.Sim->ReceivedBytes().contains(char(byte)); }, WaitMs));
    QCOMPARE(rig.Lab.Sim->ReceivedBytes(), QByteArray(1, char(byte)));
  }

  // "R,<addr>,0" shows the device's byte; "W,<addr>,<v>" holds in the device
  // and reads back; "85" goes out raw; "R,0,300" and "x" send nothing.
  void sendString() {
    TFunctionsRig rig;
    QVERIFY(rig.Start());
    TEditorFunctions& fn = *rig.Fn;
    const int anf = rig.Lab.Ee("EEA_CONST_ANF");
    fn.SendString = u"R,%1,0"_s.arg(anf + 2);
    QVERIFY(fn.Send());
    QCOMPARE(fn.ReceivedString, u"20"_s);
    const int ram = rig.Ram("Z_ION");
    fn.SendString = u"S,%1,77"_s.arg(ram);
    QVERIFY(fn.Send());
    QCOMPARE(rig.RamByte("Z_ION"), quint8(77));
    fn.SendString = u"D,%1,0"_s.arg(ram);
    fn.ReceivedString.clear();
    QVERIFY(fn.Send());
    QCOMPARE(fn.ReceivedString, u"77"_s);

    QVERIFY(QTest::qWaitFor([&] { return rig.Lab.Sim->Radi2LineQuiet(); }, WaitMs));
    rig.Lab.Sim->ClearReceivedBytes();
    fn.SendString = u"85"_s;
    QVERIFY(fn.Send());
    QVERIFY(QTest::qWaitFor([&] { return !rig.Lab.Sim->ReceivedBytes().isEmpty(); }, WaitMs));
    QCOMPARE(rig.Lab.Sim->ReceivedBytes(), QByteArray(1, char(85)));

    for (const QString& refused : {u"R,0,300"_s, u"x"_s}) {
      rig.Lab.Prompts.ExpectMessage(u" Value out of limits!"_s);
      rig.Lab.Sim->ClearReceivedBytes();
      fn.SendString = refused;
      QVERIFY(!fn.Send());
      QTest::qWait(100);
      QVERIFY(rig.Lab.Sim->ReceivedBytes().isEmpty());
    }
    QVERIFY(rig.Lab.Prompts.AllAnswered());
  }

  // A silent device answers -1; no protocol sends nothing.
  void sendFailures() {
    TFunctionsRig rig;
    QVERIFY(rig.Start());
    QVERIFY(rig.Lab.Sim->InjectFault(u"silence:100"_s));
    rig.Fn->SendString = u"R,16,0"_s;
    QVERIFY(rig.Fn->Send());
    QCOMPARE(rig.Fn->ReceivedString, u"-1"_s);
    rig.Lab.Sim->ClearFaults();

    TBusProtocol* protocol = ActiveProtocol;
    ActiveProtocol = nullptr;
    rig.Lab.Sim->ClearRadi2Items();
    QVERIFY(!rig.Fn->Send());
    QVERIFY(!rig.Fn->SendInit(1));
    ActiveProtocol = protocol;
    QTest::qWait(100);
    QVERIFY(rig.Lab.Wire().isEmpty());
  }

  // Closed while the exchange waits: nothing is shown afterwards.
  void closedDuringExchange() {
    TFunctionsRig rig;
    QVERIFY(rig.Start());
    QVERIFY(rig.Lab.Sim->InjectFault(u"silence:100"_s));
    rig.Fn->ReceivedString = u"before"_s;
    QTimer::singleShot(100, rig.Fn.get(), [&] { rig.Fn->Close(); });
    rig.Fn->SendString = u"R,16,0"_s;
    QVERIFY(!rig.Fn->Send());
    QCOMPARE(rig.Fn->ReceivedString, u"before"_s);
    QVERIFY(!rig.Fn->CycleRunning());
  }

  // Interval 3: the count goes 3, 2, 1 and the string goes out on every
  // third tick; unchecking stops it; an interval of 0 starts nothing.
  void cyclic() {
    TFunctionsRig rig;
    QVERIFY(rig.Start());
    TEditorFunctions& fn = *rig.Fn;
    fn.SendString = u"D,%1,0"_s.arg(rig.Ram("nfsMode"));
    fn.SetCyclic(true);
    fn.Interval = u"3"_s;
    QStringList counts;
    connect(&fn, &TEditorFunctions::Changed, this, [&] {
      if (counts.isEmpty() || counts.last() != fn.Time) counts << fn.Time;
    });
    QVERIFY(fn.Send());
    QVERIFY(fn.CycleRunning());
    QVERIFY(QTest::qWaitFor([&] { return rig.Lab.Wire().size() >= 3; }, WaitMs));
    fn.SetCyclic(false);
    QVERIFY(!fn.CycleRunning());
    QCOMPARE(counts.mid(0, 7), QStringList({u"3"_s, u"2"_s, u"1"_s, u"0"_s, u"3"_s, u"2"_s, u"1"_s}));

    fn.SetCyclic(true);
    fn.Interval = u"0"_s;
    rig.Lab.Prompts.ExpectMessage(u" Value out of limits!"_s);
    QVERIFY(!fn.Send());
    QVERIFY(!fn.CycleRunning());
    QVERIFY(rig.Lab.Prompts.AllAnswered());
  }

  // A list loaded from a file and visualised: the row, the box and both
  // lines follow the device's moving values; "Service asap" polls after 1 ms.
  void visualised() {
    TFunctionsRig rig;
    QVERIFY(rig.Start());
    TEditorFunctions& fn = *rig.Fn;
    QVERIFY(rig.WriteFile(u"lab.PVR"_s, {CountLine, BitLine}));
    rig.Lab.Prompts.ExpectOpenFile(rig.Lab.Dir.filePath(u"lab.PVR"_s));
    QVERIFY(fn.LoadList());
    QCOMPARE(fn.SelVars, QStringList({CountLine, BitLine}));
    fn.Visualise();
    QCOMPARE(fn.RowLabels, QStringList{u"Zähler"_s});
    QCOMPARE(fn.BoxCaptions, QStringList{u"Bit 3"_s});
    QCOMPARE(fn.Lines().Count(), 3);
    QVERIFY(fn.Lines().Line(2).Step);
    rig.Lab.Editor->SetShownPage(EpPVars);
    QVERIFY(QTest::qWaitFor([&] { return fn.Lines().Line(2).Points.size() >= 4; }, WaitMs));
    // The counter counts up by one per read (a read the line repeats counts
    // twice): shown doubled (gain 2), rising from poll to poll.
    const auto& counts = fn.Lines().Line(1).Points;
    QVERIFY(counts.size() >= 3);
    for (size_t k = 1; k < counts.size(); ++k) {
      const double step = counts[k].Value - counts[k - 1].Value;
      QVERIFY2(step > 0 && std::fmod(step, 2.0) == 0, qPrintable(QString::number(step)));
    }
    QCOMPARE(fn.RowTexts.first(), QString::number(int(counts.back().Value)));
    // The bit's level: -2 and -1, both seen.
    const auto& bits = fn.Lines().Line(2).Points;
    QSet<double> levels;
    for (const TSample& b : bits) levels.insert(b.Value);
    QCOMPARE(levels, (QSet<double>{-2.0, -1.0}));
    QCOMPARE(fn.Boxes.first(), bits.back().Value == -1.0);
    QVERIFY(rig.Lab.Prompts.AllAnswered());

    QCOMPARE(rig.Lab.Editor->ProcessPoller().Period(), TEditorFunctions::PollMs);
    fn.SetAsap(true);
    QCOMPARE(rig.Lab.Editor->ProcessPoller().Period(), TEditorFunctions::AsapPollMs);
  }

  // A file line that is refused keeps the list as it was; a save cancelled writes nothing.
  void pvrFiles() {
    TFunctionsRig rig;
    QVERIFY(rig.Start());
    TEditorFunctions& fn = *rig.Fn;
    fn.SelVars = {CountLine};
    const QString saved = rig.Lab.Dir.filePath(u"saved.PVR"_s);
    rig.Lab.Prompts.ExpectSaveFile(saved);
    QVERIFY(fn.SaveList());
    rig.Lab.Prompts.ExpectSaveFile(QString());
    QVERIFY(!fn.SaveList());
    fn.SelVars.clear();
    rig.Lab.Prompts.ExpectOpenFile(saved);
    QVERIFY(fn.LoadList());
    QCOMPARE(fn.SelVars, QStringList{CountLine});
    QVERIFY(rig.WriteFile(u"bad.PVR"_s, {BitLine, u"a;b;UChar;0;1"_s}));
    rig.Lab.Prompts.ExpectOpenFile(rig.Lab.Dir.filePath(u"bad.PVR"_s));
    rig.Lab.Prompts.ExpectMessage(u"bad.PVR:2: six fields"_s);
    QVERIFY(!fn.LoadList());
    QCOMPARE(fn.SelVars, QStringList{CountLine});
    QVERIFY(rig.Lab.Prompts.AllAnswered());
  }

  // Another page withdraws the poll unless the logger runs; stopping the
  // logger on another page ends it; a pause ends it after the poll under way.
  void pollWithPageAndLogger() {
    TFunctionsRig rig;
    QVERIFY(rig.Start());
    TEditorFunctions& fn = *rig.Fn;
    TProcessPoller& poll = rig.Lab.Editor->ProcessPoller();
    fn.SelVars = {CountLine};
    fn.Visualise();
    rig.Lab.Editor->SetShownPage(EpPVars);
    QVERIFY(poll.Queued());
    rig.Lab.Editor->SetShownPage(EpFunc);
    QVERIFY(!poll.Queued());

    fn.StartStop();
    QVERIFY(fn.LoggerRunning() && fn.LoggerTimerActive() && !fn.SaveEnabled());
    QVERIFY(poll.Queued());
    rig.Lab.Editor->SetShownPage(EpLogger);
    const size_t before = fn.Lines().Line(1).Points.size();
    QVERIFY(QTest::qWaitFor([&] { return fn.Lines().Line(1).Points.size() >= before + 3; }, WaitMs));

    fn.Pause();
    QVERIFY(QTest::qWaitFor([&] { return !poll.Queued(); }, WaitMs));
    QVERIFY(fn.LoggerTimerActive());
    fn.Pause();
    QVERIFY(poll.Queued());

    fn.StartStop();
    QVERIFY(!fn.LoggerRunning() && !fn.LoggerTimerActive() && fn.SaveEnabled());
    QVERIFY(!poll.Queued());
  }

  // Start, stop, the XY file written and read back with one time stamp.
  void loggerFile() {
    TFunctionsRig rig;
    QVERIFY(rig.Start());
    TEditorFunctions& fn = *rig.Fn;
    fn.SelVars = {CountLine, BitLine};
    fn.Visualise();
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    fn.StartStop();
    QVERIFY(fn.AxisMin >= before && fn.AxisMax - fn.AxisMin == LoggerViewMs);
    QVERIFY(QTest::qWaitFor([&] { return fn.Lines().Line(2).Points.size() >= 3; }, WaitMs));
    fn.StartStop();
    QCoreApplication::sendPostedEvents();
    fn.OneStamp = true;
    const QString path = rig.Lab.Dir.filePath(u"log.XYF"_s);
    rig.Lab.Prompts.ExpectMessage(QString::fromUtf8(TEditorFunctions::XyfQuestion), PbYes);
    rig.Lab.Prompts.ExpectSaveFile(path);
    QVERIFY(fn.SaveData());
    QVERIFY(rig.Lab.Prompts.AllAnswered());
    QCOMPARE(rig.Lab.Prompts.LastFileRequest().Title, u"Entwicklung: Logger"_s);
    QStringList lines;
    QVERIFY(ReadTextFileLines(path, lines));
    QCOMPARE(lines, XyfLines(fn.Lines(), true));
    QCOMPARE(lines.first(), u"\t\tZähler\t\t\tBit 3\t\t\t"_s);
    QVERIFY(lines.size() >= 4);

    // Answered No: nothing written.
    QFile::remove(path);
    rig.Lab.Prompts.ExpectMessage(QString::fromUtf8(TEditorFunctions::XyfQuestion), PbNo);
    QVERIFY(!fn.SaveData());
    QVERIFY(!QFile::exists(path));
  }

  // "Min/Max": -5;5 taken, 5;5 refused with the limits kept.
  void minMax() {
    TFunctionsRig rig;
    QVERIFY(rig.Start());
    rig.Lab.Prompts.ExpectInput(u"Min;Max:"_s, u"-5;5"_s);
    QVERIFY(rig.Fn->AskMinMax());
    QCOMPARE(rig.Fn->LeftMin, -5.0);
    rig.Lab.Prompts.ExpectInput(u"Min;Max:"_s, u"5;5"_s);
    rig.Lab.Prompts.ExpectMessage(u"Incorrect input!"_s);
    QVERIFY(!rig.Fn->AskMinMax());
    QCOMPARE(rig.Fn->LeftMax, 5.0);
    QVERIFY(rig.Lab.Prompts.AllAnswered());
  }

  // The stream logging: the count asked for (too many: the default), the
  // lines "Wert k", the values posted to the stream window on their lines,
  // a number beyond the lines ignored, the cyclic logger disabled; closing
  // releases the stream window.
  void streamLogging() {
    TFunctionsRig rig;
    QVERIFY(rig.Start());
    TEditorFunctions& fn = *rig.Fn;
    rig.Lab.Prompts.ExpectInput(u"Anzahl Werte eingeben:"_s, u"40"_s);
    rig.Lab.Prompts.ExpectMessage(u" Value out of limits!"_s);
    fn.StartStream();
    QVERIFY(rig.Lab.Prompts.AllAnswered());
    QCOMPARE(StreamValueCount, 2);
    QCOMPARE(StreamWindowHandle.data(), static_cast<QObject*>(&fn));
    QCOMPARE(fn.Lines().Count(), 3);
    QCOMPARE(fn.Lines().Line(2).Title, u"Wert 2"_s);
    QVERIFY(!fn.StartStopEnabled && fn.StreamRunning() && fn.StreamFormat);
    PostMessage(StreamWindowHandle, WM_STREAM_VALUE, 261, 1);
    PostMessage(StreamWindowHandle, WM_STREAM_VALUE, 10, 2);
    PostMessage(StreamWindowHandle, WM_STREAM_VALUE, 99, 3);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(fn.Lines().Line(1).Points.size(), size_t(1));
    QCOMPARE(fn.Lines().Line(1).Points[0].Value, 261.0);
    QCOMPARE(fn.Lines().Line(2).Points[0].Value, 10.0);
    fn.StartStop();  // disabled
    QVERIFY(!fn.LoggerRunning());
    fn.StartStopStream();
    PostMessage(StreamWindowHandle, WM_STREAM_VALUE, 5, 1);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(fn.Lines().Line(1).Points.size(), size_t(1));  // stopped: ignored
    fn.Close();
    QVERIFY(StreamWindowHandle.isNull());
    StreamValueCount = 2;
  }

  // The stream from the device through the real terminal in its stream mode:
  // "Wert 1" and "Wert 2" get the device's values.
  void streamThroughTheTerminal() {
    TFunctionsRig rig;
    QVERIFY(rig.Start());
    TEditorFunctions& fn = *rig.Fn;
    rig.Lab.Prompts.ExpectInput(u"Anzahl Werte eingeben:"_s, u"2"_s);
    fn.StartStream();
    QPointer<TSComTerminal> term(new TSComTerminal);
    term->AttachProtocol(rig.Lab.Prot);
    term->mnuOvrexClick();
    rig.Lab.Sim->SetStream(100, {261, 10});
    QVERIFY(QTest::qWaitFor([&] { return fn.Lines().Line(2).Points.size() >= 2; }, WaitMs));
    rig.Lab.Sim->SetStream(0, {});
    QCOMPARE(fn.Lines().Line(1).Points.front().Value, 261.0);
    QCOMPARE(fn.Lines().Line(2).Points.front().Value, 10.0);
    delete term.data();
    fn.Close();
    StreamValueCount = 2;
  }

  // Poll failures: silence brings the poll back after the failure delay and
  // nothing goes out meanwhile; the other protocol and a vanished line say
  // so and the poll stops.
  void pollFailures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("again");
    QTest::newRow("silence") << u"silence:100000"_s << QStringList{} << true;
    QTest::newRow("other") << u"other"_s << QStringList{} << false;
    QTest::newRow("disconnect") << u"disconnect=2000"_s << QStringList{} << false;
  }
  void pollFailures() {
    QFETCH(QString, fault);
    QFETCH(QStringList, messages);
    QFETCH(bool, again);
    TFunctionsRig::RetryMs = 1500;
    TFunctionsRig rig;
    const bool started = rig.Start();
    TFunctionsRig::RetryMs = 400;
    QVERIFY(started);
    TEditorFunctions& fn = *rig.Fn;
    TProcessPoller& poll = rig.Lab.Editor->ProcessPoller();
    QSignalSpy failed(&poll, &TProcessPoller::Failed);
    QSignalSpy refreshed(&poll, &TProcessPoller::Refreshed);
    fn.SelVars = {CountLine};
    fn.Visualise();
    rig.Lab.Editor->SetShownPage(EpPVars);
    QVERIFY(QTest::qWaitFor([&] { return refreshed.size() >= 2; }, WaitMs));
    for (const QString& m : messages) rig.Lab.Prompts.ExpectMessage(m);
    QVERIFY(rig.Lab.Sim->InjectFault(fault));
    QVERIFY(QTest::qWaitFor([&] { return !failed.isEmpty() || !poll.Queued(); }, WaitMs));
    QVERIFY(QTest::qWaitFor([&] { return rig.Lab.Prompts.AllAnswered(); }, WaitMs));
    rig.Lab.Sim->ClearFaults();
    QCoreApplication::sendPostedEvents();
    if (again) {
      QVERIFY(QTest::qWaitFor([&] { return rig.Lab.Sim->Radi2LineQuiet(); }, WaitMs));
      rig.Lab.Sim->ClearRadi2Items();
      QTest::qWait(300);
      QVERIFY(rig.Lab.Wire().isEmpty());  // within the failure delay
      const qsizetype answered = refreshed.size();
      QVERIFY(QTest::qWaitFor([&] { return refreshed.size() > answered; }, WaitMs));
    } else {
      QVERIFY(QTest::qWaitFor([&] { return !poll.Queued(); }, WaitMs));
    }
  }
};

QTEST_MAIN(TstEditorFunctions)
#include "tst_editorfunctions.moc"
