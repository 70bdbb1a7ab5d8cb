// eBUS channels end to end: the program's eBUS driver on the simulated bus,
// where slaves 84 and 60 answer data words. Varname 15 of a device at slave
// 60 is read from slave 84; a word 0xFFFF gives no point; refused and short
// answers are failures after which the cycle goes on.
#include <QAction>
#include <QEventLoop>
#include <QFile>
#include <QMdiSubWindow>
#include <QPushButton>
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
    TRigProfile profile;
    profile.Device = TRigDevice::EBus;
#ifdef VARNIK_EBUS32_DIR
    profile.EBusDriverDir = QStringLiteral(VARNIK_EBUS32_DIR);
#endif
    DeviceWindowRig rig(profile);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.EBus()->SetDataWord(84, 15, 555);
    rig.EBus()->SetDataWord(60, 20, 0xFFFF);
    rig.EnterDevice(u"Kessel 60"_s, u"frmHLD500"_s, u"EB"_s, u"Sim"_s, 55, 60);
    QFile ini(QDir(rig.WorkDirectory()).filePath(u"DL.INI"_s));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(
        "[DataLogger]\r\nAbtastrate=0\r\n[EB]\r\nDatenAuswahlCount=2\r\n"
        "Legend0=Kessel+\r\nVarname0=15\r\nDataTyp0=UInt\r\nGain0=0.1\r\nMax0=1000\r\n"
        "Legend1=Aussen+\r\nVarname1=20\r\nDataTyp1=UInt\r\nMax1=1000\r\n");
    ini.close();
    RegisterLoggerWindows(rig.Registry);
    QMdiSubWindow* sub = rig.OpenToolWindow(u"frmDataLogger"_s, u"Datalogger"_s);
    QVERIFY(sub);
    auto* logger = qobject_cast<TfrmDataLogger*>(sub->widget());
    TfrmDataSelect::SetRunner([](TfrmDataSelect& d) { d.BtnCancel->click(); });
    logger->tbDatenAuswahl->trigger();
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
};

QTEST_MAIN(TestDataLoggerEBus)
#include "tst_dataloggerebus.moc"
