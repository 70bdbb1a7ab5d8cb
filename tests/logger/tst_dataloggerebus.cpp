// eBUS channels end to end: the program's eBUS driver on the simulated bus,
// where slaves 84 and 60 answer data words. Varname 15 of a device at slave
// 60 is read from slave 84; a word 0xFFFF gives no point; refused and short
// answers are failures after which the cycle goes on. The backup DL.tmp holds
// a row for every cycle, with an empty field for the channel answering
// 0xFFFF, and the logger reads it back so.
#include <QAction>
#include <QEventLoop>
#include <QFile>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "core/langtexts.h"
#include "logger/datalogger.h"
#include "logger/dataselect.h"
#include "logger/legends.h"
#include "logger/loggerengine.h"
#include "logger/loggerwindows.h"
#include "shell/langtables.h"
#include "tests/support/devicewindowrig.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int BusWaitMs = 30000;

// The eBUS protocol is served only when the event loop is about to sleep, so
// the wait runs a real event loop between its looks.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = BusWaitMs) {
  if (done()) return true;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(5);
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  loop.exec();
  return done();
}

TRigProfile EBusProfile() {
  TRigProfile profile;
  profile.Device = TRigDevice::EBus;
#ifdef VARNIK_EBUS32_DIR
  profile.EBusDriverDir = QStringLiteral(VARNIK_EBUS32_DIR);
#endif
  return profile;
}

// A data word a slave answers.
struct TWord {
  quint8 Slave;
  quint16 Address;
  quint16 Word;
};

// The bus started with its words, the device "Kessel 60" (master 55, slave
// 60, type EB) entered, DL.INI written ([DataLogger] Abtastrate=0 and
// dataLogger, then section EB), and the logger opened through the registry
// with its selection dialog left; null with a warning when any of it failed.
TfrmDataLogger* OpenLogger(DeviceWindowRig& rig, std::initializer_list<TWord> words, const QByteArray& dataLogger,
                           const QByteArray& section) {
  QString error;
  if (!rig.Start(&error)) {
    qWarning("%s", qPrintable(error));
    return nullptr;
  }
  for (const TWord& w : words) rig.EBus()->SetDataWord(w.Slave, w.Address, w.Word);
  rig.EnterDevice(u"Kessel 60"_s, u"frmHLD500"_s, u"EB"_s, u"Sim"_s, 55, 60);
  QFile ini(QDir(rig.WorkDirectory()).filePath(u"DL.INI"_s));
  if (!ini.open(QIODevice::WriteOnly)) return nullptr;
  ini.write("[DataLogger]\r\nAbtastrate=0\r\n" + dataLogger + "[EB]\r\n" + section);
  ini.close();
  RegisterLoggerWindows(rig.Registry);
  QMdiSubWindow* sub = rig.OpenToolWindow(u"frmDataLogger"_s, u"Datalogger"_s);
  auto* logger = sub ? qobject_cast<TfrmDataLogger*>(sub->widget()) : nullptr;
  if (!logger) return nullptr;
  TfrmDataSelect::SetRunner([](TfrmDataSelect& d) { d.BtnCancel->click(); });
  logger->tbDatenAuswahl->trigger();
  return logger;
}
}  // namespace

class TestDataLoggerEBus : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    LoadLangTables();
    LoadLoggerTexts();
    TLangTexts::Instance().SetLanguage(LangGerman);
  }
  void cleanup() { TfrmDataSelect::SetRunner({}); }

  void channels() {
    DeviceWindowRig rig(EBusProfile());
    TfrmDataLogger* logger = OpenLogger(rig, {{84, 15, 555}, {60, 20, 0xFFFF}}, {},
                                        "DatenAuswahlCount=2\r\n"
                                        "Legend0=Kessel+\r\nVarname0=15\r\nDataTyp0=UInt\r\nGain0=0.1\r\nMax0=1000\r\n"
                                        "Legend1=Aussen+\r\nVarname1=20\r\nDataTyp1=UInt\r\nMax1=1000\r\n");
    QVERIFY(logger);
    logger->tbStart->trigger();
    TLoggerEngine& e = logger->Engine();
    QCOMPARE(e.LoggerState, int(TLoggerEngine::Running));
    // No device family: the right axis and its line come first.
    QCOMPARE(e.Lines().Line(1).Tag, LineTagDesign);
    QCOMPARE(e.EBusChannels().size(), size_t(2));
    const int kessel = e.EBusChannels()[0].Line, aussen = e.EBusChannels()[1].Line;
    QCOMPARE(e.Lines().Line(kessel).Title, u"Kessel"_s);
    QVERIFY(WaitFor([&] { return e.Lines().Line(kessel).Points.size() >= 2; }, BusWaitMs));
    QCOMPARE(e.Lines().Line(kessel).Points.back().Value, 55.5);
    QVERIFY(e.Lines().Line(aussen).Points.empty());  // 0xFFFF: no value
    bool seen84 = false;
    for (const SimEBusTelegram& t : rig.EBus()->Telegrams())
      if (t.FromPc && t.PB() == 0x09 && t.SB() == 0x02 && t.Target() == 84)
        seen84 = seen84 || t.Data() == QByteArray("\x0F\x00\x02", 3);
    QVERIFY(seen84);

    // Refused and short answers: failures; afterwards the cycle goes on.
    for (const QString& fault : {u"nack:6"_s, u"short"_s}) {
      QVERIFY(rig.EBus()->InjectFault(fault));
      QVERIFY(WaitFor([&] { return rig.EBus()->PendingFaults() == 0; }, BusWaitMs));
      const size_t points = e.Lines().Line(kessel).Points.size();
      const size_t cycles = e.Lines().Line(0).Points.size();
      QVERIFY(WaitFor([&] { return e.Lines().Line(kessel).Points.size() >= points + 2; }, BusWaitMs));
      QVERIFY(e.Lines().Line(0).Points.size() > cycles);
      QCOMPARE(e.Lines().Line(kessel).Points.back().Value, 55.5);
    }
    logger->tbStop->trigger();
    QVERIFY(e.IsStopped);
    QCOMPARE(e.EBusBuffer()->State, xsIdle);
  }

  // Three channels: "Aussen" answers 0xFFFF, "Abgas" 0xFE70 (SInt, Gain 0.1:
  // -40.0), "Kessel" 555 (Gain 0.1: 55.5). At the fastest rate the backup
  // gets one row per finished cycle, the field of "Aussen" empty; "Protokolldatei
  // einlesen" shows the same rows: no point for "Aussen", one per row for the
  // others.
  void backupRowPerCycle() {
    DeviceWindowRig rig(EBusProfile());
    TfrmDataLogger* logger =
        OpenLogger(rig, {{60, 20, 0xFFFF}, {60, 21, 0xFE70}, {84, 15, 555}}, "tmpFile=1\r\n",
                   "DatenAuswahlCount=3\r\n"
                   "Legend0=Aussen+\r\nVarname0=20\r\nDataTyp0=UInt\r\nMax0=1000\r\n"
                   "Legend1=Abgas+\r\nVarname1=21\r\nDataTyp1=SInt\r\nGain1=0.1\r\nMin1=-100\r\n"
                   "Legend2=Kessel+\r\nVarname2=15\r\nDataTyp2=UInt\r\nGain2=0.1\r\nMax2=1000\r\n");
    QVERIFY(logger);
    logger->clbAbtastrateClickCheck(int(RateSettings.size()) - 1);
    TLoggerEngine& e = logger->Engine();
    // Panel 0 shows the time of each finished cycle.
    QSignalSpy panels(&e, &TLoggerEngine::StatusPanel);
    logger->tbStart->trigger();
    QCOMPARE(e.LoggerState, int(TLoggerEngine::Running));
    const int kessel = e.EBusChannels()[2].Line;
    QVERIFY(WaitFor([&] { return e.Lines().Line(kessel).Points.size() >= 3; }));
    logger->tbStop->trigger();
    qsizetype cycles = 0;
    for (const QList<QVariant>& p : panels) cycles += p.at(0).toInt() == 0 ? 1 : 0;
    QVERIFY(cycles >= 3);

    const QString tmp = QDir(rig.WorkDirectory()).filePath(u"DL.tmp"_s);
    QFile file(tmp);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = file.readAll().split('\n');
    file.close();
    QCOMPARE(rows.size(), 3 + cycles + 1);  // and the empty rest after the last line end
    QCOMPARE(rows[2], QByteArray("\t\tAussen\tAbgas\tKessel\t\r"));
    for (qsizetype r = 3; r < 3 + cycles; ++r)
      QVERIFY2(rows[r].endsWith("\t\t-40,0\t55,5\t\r") || rows[r].endsWith("\t\t-40.0\t55.5\t\r"),
               rows[r].constData());

    rig.Prompts.ExpectOpenFile(tmp);
    logger->TBOpenGraphic->trigger();
    QVERIFY(rig.Prompts.AllAnswered());
    QCOMPARE(rig.Prompts.Shown().size(), 1);  // the open dialog; no lines cut short
    const TLineModel& read = e.Lines();
    QCOMPARE(read.Count(), 5);  // Series1, Series2 and the three columns
    QCOMPARE(read.Line(2).Title, u"Aussen"_s);
    QVERIFY(read.Line(2).Points.empty());
    QCOMPARE(qsizetype(read.Line(0).Points.size()), cycles);
    QCOMPARE(qsizetype(read.Line(3).Points.size()), cycles);
    QCOMPARE(qsizetype(read.Line(4).Points.size()), cycles);
    QCOMPARE(read.Line(3).Points.back().Value, -40.0);
    QCOMPARE(read.Line(4).Points.back().Value, 55.5);
  }
};

QTEST_MAIN(TestDataLoggerEBus)
#include "tst_dataloggerebus.moc"
