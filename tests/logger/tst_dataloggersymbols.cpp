// Symbol channels end to end: the simulated RAdi2 burner control with its
// symbol file, the real scan, and the logger reading the pilot flame
// current Z_ION_DMUEA through the view list; its value goes to the flame
// monitor. A silent device is asked again after the failure and the
// samples go on. On the simulated VTK 370 with its own symbol file: a bit
// symbol declared a bit starts without a box, an inverted two-state channel
// shows its bit inverted, and a channel the symbol file does not know keeps
// the colours and pens of the channels after it.
#include <QAction>
#include <QFile>
#include <QLineSeries>
#include <QMdiSubWindow>
#include <QPen>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "core/langtexts.h"
#include "core/messages.h"
#include "core/windowhandles.h"
#include "logger/datalogger.h"
#include "logger/dataselect.h"
#include "logger/legends.h"
#include "logger/loggerengine.h"
#include "logger/loggerwindows.h"
#include "shell/langtables.h"
#include "shell/linechart.h"
#include "sim/eepromdevice.h"
#include "sim/symbolfixtures.h"
#include "tests/support/devicewindowrig.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int SymbolWaitMs = 30000;

// The standard table as a VTK 461, with the two flame currents.
SimSymbolTable FlameTable() {
  SimSymbolTable t = StandardSymbolTable();
  t.Ident = u"0001AA461A"_s;
  t.BaseName = u"0001461"_s;
  const QByteArray id = t.Ident.toLatin1();
  const char* names[] = {"FW_1FIRMW_H", "FW_2FIRMW_L", "FW_3RELEASE", "FW_4APPL_H", "FW_5APPL_L"};
  for (SimSymbol& s : t.Const)
    for (int i = 0; i < 5; ++i)
      if (s.Name == QLatin1String(names[i]))
        s.Value = quint16(quint8(id[2 * i]) << 8 | quint8(id[2 * i + 1]));
  t.Ram.append({u"Z_ION_DMUEA"_s, 0x50});
  t.Ram.append({u"H_ION_DMUEA"_s, 0x52});
  return t;
}

class TFlameRecorder : public QObject {
 public:
  QList<std::pair<int, int>> Pilot;
  bool event(QEvent* e) override {
    if (TWinMessage* m = AsWinMessage(e)) {
      if (m->Msg == WM_FLAME_PILOT) Pilot.append({int(m->WParam), int(m->LParam)});
      return true;
    }
    return QObject::event(e);
  }
};

// The simulated VTK 370 with its symbol file in the working directory,
// scanned; the logger opened through the registry on DL.INI channels of its
// type (channels: the keys after DatenAuswahlCount), its selection dialog
// left, ready to start.
struct TVtk370Logger {
  std::unique_ptr<DeviceWindowRig> Rig;
  TfrmDataLogger* Logger = nullptr;

  // False with a warning when the device or the window did not come up.
  bool Open(int count, const QByteArray& channels, quint8 processIn2 = 0, const QByteArray& dataLogger = {}) {
    TRigProfile profile;
    profile.Device = TRigDevice::Radi2;
    profile.EepromDevice = u"vtk370-fw03"_s;
    Rig = std::make_unique<DeviceWindowRig>(profile);
    QString error;
    const std::optional<SimEepromProfile> p = SimEepromProfile::Named(profile.EepromDevice, &error);
    if (!p || WriteEepromSymbolFile(Rig->WorkDirectory(), *p).isEmpty() || !Rig->Start(&error)) {
      qWarning("%s", qPrintable(error));
      return false;
    }
    // The bit FL (9) is bit 1 of ProcessIn2.
    Rig->Memory().SetBytes(SimRadi2Memory::Ram, 0x21, QByteArray(1, char(processIn2)));
    if (!Rig->Scan() || !DeviceTable().Entry(1)->BusDevice) {
      qWarning("no VTK 370 with its symbol file was found");
      return false;
    }
    QFile ini(QDir(Rig->WorkDirectory()).filePath(u"DL.INI"_s));
    if (!ini.open(QIODevice::WriteOnly)) return false;
    ini.write("[DataLogger]\r\nAbtastrate=0\r\n" + dataLogger + "[" + DeviceTable().Entry(1)->TypeName.toLatin1() +
              "]\r\nDatenAuswahlCount=" + QByteArray::number(count) + "\r\n" + channels);
    ini.close();
    RegisterLoggerWindows(Rig->Registry);
    QMdiSubWindow* sub = Rig->OpenToolWindow(u"frmDataLogger"_s, u"Datalogger"_s);
    Logger = sub ? qobject_cast<TfrmDataLogger*>(sub->widget()) : nullptr;
    if (!Logger) return false;
    TfrmDataSelect::SetRunner([](TfrmDataSelect& d) { d.BtnCancel->click(); });
    Logger->tbDatenAuswahl->trigger();
    return Logger->tbStart->isEnabled();
  }

  bool Start() {
    Logger->tbStart->trigger();
    return Logger->Engine().LoggerState == TLoggerEngine::Running;
  }

  // The line titled title; -1 when there is none.
  int Line(const QString& title) const {
    const TLineModel& lines = Logger->Engine().Lines();
    for (int i = 0; i < lines.Count(); ++i)
      if (lines.Line(i).Title == title) return i;
    return -1;
  }

  // Waits until the line has a point; its latest value (NaN when none came).
  double Sampled(int line) const {
    const TLineModel& lines = Logger->Engine().Lines();
    if (line < 0 || !QTest::qWaitFor([&] { return !lines.Line(line).Points.empty(); }, SymbolWaitMs))
      return std::nan("");
    return lines.Line(line).Points.back().Value;
  }
};

}  // namespace

class TestDataLoggerSymbols : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    LoadLangTables();
    LoadLoggerTexts();
    TLangTexts::Instance().SetLanguage(LangGerman);
  }
  void cleanup() { TfrmDataSelect::SetRunner({}); }

  void pilotFlame() {
    TRigProfile profile;
    profile.Device = TRigDevice::Radi2;
    DeviceWindowRig rig(profile);
    rig.Memory().Layout(FlameTable());
    rig.Memory().SetBytes(SimRadi2Memory::Ram, 0x50, QByteArray("\x00\x7F", 2));
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    QVERIFY(!WriteSymbolFixtureFile(rig.WorkDirectory(), FlameTable(), SimSymbolFormat::Syc).isEmpty());
    QVERIFY(rig.Scan());
    const TDeviceEntry& entry = *DeviceTable().Entry(1);
    QVERIFY(entry.BusDevice);
    QVERIFY(!entry.TypeName.isEmpty());
    QFile ini(QDir(rig.WorkDirectory()).filePath(u"DL.INI"_s));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[DataLogger]\r\nAbtastrate=0\r\n[" + entry.TypeName.toLatin1() +
              "]\r\nDatenAuswahlCount=2\r\n"
              "Legend0=cFlammenstromZB+\r\nVarname0=Z_ION_DMUEA\r\nDataTyp0=UInt\r\nGain0=0.1\r\nMax0=50\r\n"
              "Legend1=Unbekannt+\r\nVarname1=NO_SUCH_SYMBOL\r\n");
    ini.close();
    RegisterLoggerWindows(rig.Registry);
    TFlameRecorder flame;
    const QPointer<QObject> savedFlame = FlameMonitorHandle.data();
    FlameMonitorHandle = &flame;
    QMdiSubWindow* sub = rig.OpenToolWindow(u"frmDataLogger"_s, u"Datalogger"_s);
    QVERIFY(sub);
    auto* logger = qobject_cast<TfrmDataLogger*>(sub->widget());
    TfrmDataSelect::SetRunner([](TfrmDataSelect& d) { d.BtnCancel->click(); });
    logger->tbDatenAuswahl->trigger();
    logger->tbStart->trigger();
    TLoggerEngine& e = logger->Engine();
    QCOMPARE(e.LoggerState, int(TLoggerEngine::Running));
    QCOMPARE(e.NoValueChannels, QStringList{u"Unbekannt"_s});
    QCOMPARE(e.ViewList().Count(), 1);
    int line = -1;
    for (int i = 0; i < e.Lines().Count(); ++i)
      if (e.Lines().Line(i).Title == u"Flammenstrom ZB"_s) line = i;
    QVERIFY(line > 0);
    QVERIFY(QTest::qWaitFor([&] { return e.Lines().Line(line).Points.size() >= 2; }, SymbolWaitMs));
    QCOMPARE(e.Lines().Line(line).Points.back().Value, 12.7);
    QVERIFY(!flame.Pilot.isEmpty());
    QCOMPARE(flame.Pilot.back(), (std::pair<int, int>{12, 7}));

    QVERIFY(rig.Sim()->InjectFault(u"silence"_s));
    QVERIFY(QTest::qWaitFor([&] { return rig.Sim()->PendingFaults() == 0; }, SymbolWaitMs));
    const size_t points = e.Lines().Line(line).Points.size();
    QVERIFY(QTest::qWaitFor([&] { return e.Lines().Line(line).Points.size() >= points + 2; }, SymbolWaitMs));
    logger->tbStop->trigger();
    QVERIFY(e.IsStopped);
    FlameMonitorHandle = savedFlame;
  }

  void bitSymbolBox_data() {
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QString>("box");  // empty: none
    QTest::newRow("declared Bit") << QByteArray("Bit") << QString();
    QTest::newRow("declared UChar") << QByteArray("UChar") << u"FLDataType0 changes to  \"dtBit\" !"_s;
  }
  // The bit symbol FL at every Start: a channel declared a bit starts
  // without a box; one declared otherwise is told once that it becomes a
  // bit. Either samples the bit.
  void bitSymbolBox() {
    QFETCH(QByteArray, type);
    QFETCH(QString, box);
    TVtk370Logger t;
    QVERIFY(t.Open(1, "Legend0=.Flamme+\r\nVarname0=FL\r\nDataTyp0=" + type + "\r\n", 0x02));
    ScriptedPrompts& prompts = t.Rig->Prompts;
    for (int start = 1; start <= 2; ++start) {
      if (!box.isEmpty()) prompts.ExpectMessage(box);
      QVERIFY(t.Start());
      QVERIFY(prompts.AllAnswered());
      QCOMPARE(prompts.Shown().size(), box.isEmpty() ? 0 : start);
      QCOMPARE(t.Sampled(t.Line(u".Flamme"_s)), -1.0);  // set: band base -2 plus 1
      t.Logger->tbStop->trigger();
    }
  }

  void invertedBit_data() {
    QTest::addColumn<quint8>("processIn2");
    QTest::addColumn<double>("plain");
    QTest::addColumn<double>("inverted");
    // Bands: the first two-state channel -2/-1, the second -4/-3.
    QTest::newRow("bit clear") << quint8(0x00) << -2.0 << -3.0;
    QTest::newRow("bit set") << quint8(0x02) << -1.0 << -4.0;
  }
  // Two channels on the bit FL, the second with Gain -1: it shows the
  // inverse of the first.
  void invertedBit() {
    QFETCH(quint8, processIn2);
    TVtk370Logger t;
    QVERIFY(t.Open(2,
                   "Legend0=.Flamme+\r\nVarname0=FL\r\nDataTyp0=Bit\r\n"
                   "Legend1=.Flamme invers+\r\nVarname1=FL\r\nDataTyp1=Bit\r\nGain1=-1\r\n",
                   processIn2));
    QVERIFY(t.Start());
    QTEST(t.Sampled(t.Line(u".Flamme"_s)), "plain");
    QTEST(t.Sampled(t.Line(u".Flamme invers"_s)), "inverted");
    t.Logger->tbStop->trigger();
  }

  void unknownKeepsColours_data() {
    QTest::addColumn<int>("unknown");
    QTest::newRow("second") << 1;
    QTest::newRow("thirteenth") << 12;
  }
  // Fifteen channels K0..K14 at line width 2, one of them on a name the
  // symbol file does not know: it gets no line, and every other channel k
  // keeps colour k of the 13-colour cycle, the pen dashed and of width 1
  // from the 14th on, as the chart shows them.
  void unknownKeepsColours() {
    QFETCH(int, unknown);
    const char* names[] = {"F_Code", "S5Step", "LED_Zehner", "LED_Einer", "Z_ion_dMueA", "EP_FREMDL_ONDMUEA",
                           "RES_CYCL_CNT", "Z_Ion", "Ion_Tst_0", "TCVSP", "TCSZA", "TCNSP", "TCVZZ", "TCFLASTAB",
                           "MAXGFASTART"};
    QByteArray channels;
    for (int k = 0; k < 15; ++k) {
      const QByteArray i = QByteArray::number(k);
      channels += "Legend" + i + "=K" + i + "+\r\nVarname" + i + "=" + (k == unknown ? "NO_SUCH_SYMBOL" : names[k]) +
                  "\r\nDataTyp" + i + "=UChar\r\n";
    }
    TVtk370Logger t;
    QVERIFY(t.Open(15, channels, 0, "LineWidth=2\r\n"));
    QVERIFY(t.Start());
    QCOMPARE(t.Logger->Engine().NoValueChannels, QStringList{u"K%1"_s.arg(unknown)});
    QCOMPARE(t.Line(u"K%1"_s.arg(unknown)), -1);
    for (int k = 0; k < 15; ++k) {
      if (k == unknown) continue;
      const int line = t.Line(u"K%1"_s.arg(k));
      QVERIFY2(line > 0, qPrintable(u"K%1"_s.arg(k)));
      const QPen pen = t.Logger->Chart1->Series(line)->pen();
      QCOMPARE(pen.color(), QColor::fromRgba(LineColours[size_t(k % 13)]));
      QCOMPARE(pen.style(), k >= 13 ? Qt::DashLine : Qt::SolidLine);
      QCOMPARE(pen.width(), k >= 13 ? 1 : 2);
    }
    t.Logger->tbStop->trigger();
  }
};

QTEST_MAIN(TestDataLoggerSymbols)
#include "tst_dataloggersymbols.moc"
