// The run command's DL.INI (scripts/demo) as a new user meets it: against a
// simulated burner control of the older kind over RAdi2, with the symbol
// file the simulator writes beside the program and the real scan, the
// logger's data selection offers the device's channels, already selected,
// and Start draws a line for each of them without a box.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "core/langtexts.h"
#include "logger/datalogger.h"
#include "logger/dataselect.h"
#include "logger/legends.h"
#include "logger/loggerengine.h"
#include "logger/loggerwindows.h"
#include "shell/langtables.h"
#include "sim/eepromdevice.h"
#include "tests/support/devicewindowrig.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int SampleWaitMs = 30000;

// The channel list of the device's node as the dialog shows it: each text,
// with "+" when it is checked.
QStringList ShownChannels(TfrmDataSelect& dialog, const QString& device) {
  const QList<QTreeWidgetItem*> nodes =
      dialog.TreeViewClients->findItems(device, Qt::MatchExactly | Qt::MatchRecursive);
  if (nodes.size() != 1) return {u"<no single node %1>"_s.arg(device)};
  dialog.TreeViewClients->setCurrentItem(nodes.front());
  QStringList shown;
  for (int i = 0; i < dialog.ChkLstBxData->count(); ++i) {
    const QListWidgetItem* item = dialog.ChkLstBxData->item(i);
    shown << item->text() + (item->checkState() == Qt::Checked ? u"+"_s : QString());
  }
  return shown;
}

}  // namespace

class TestDemoDlIni : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    LoadLangTables();
    LoadLoggerTexts();
    // The run command's Tyn.Ini sets English.
    TLangTexts::Instance().SetLanguage(LangEnglish);
  }
  void cleanup() { TfrmDataSelect::SetRunner({}); }

  void channelsLogged_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("channels");  // as the selection lists them, "+" when checked
    QTest::newRow("VTK 370") << u"vtk370-fw03"_s
                             << QStringList{u"Flame current+"_s, u".Flame+"_s, u".Safety chain+"_s};
    QTest::newRow("VTK 460") << u"vtk460-fw13"_s
                             << QStringList{u"Flame current PB+"_s, u".Flame signal PB+"_s,
                                            u".Safety chain+"_s};
    QTest::newRow("MRQ 798") << u"mrq798-fw13"_s
                             << QStringList{u"Flame current PB+"_s, u".Flame signal PB+"_s,
                                            u".Safety chain+"_s};
  }
  void channelsLogged() {
    QFETCH(QString, device);
    QFETCH(QStringList, channels);
    TRigProfile profile;
    profile.Device = TRigDevice::Radi2;
    profile.EepromDevice = device;
    DeviceWindowRig rig(profile);
    QString error;
    const std::optional<SimEepromProfile> p = SimEepromProfile::Named(device, &error);
    QVERIFY2(p, qPrintable(error));
    QVERIFY(!WriteEepromSymbolFile(rig.WorkDirectory(), *p).isEmpty());
    QVERIFY(QFile::copy(QStringLiteral(VARNIK_DEMO_DIR "/DL.INI"),
                        QDir(rig.WorkDirectory()).filePath(u"DL.INI"_s)));
    QVERIFY2(rig.Start(&error), qPrintable(error));
    QVERIFY(rig.Scan());
    const TDeviceEntry& entry = *DeviceTable().Entry(1);
    QVERIFY(entry.BusDevice);

    RegisterLoggerWindows(rig.Registry);
    QMdiSubWindow* sub = rig.OpenToolWindow(u"frmDataLogger"_s, u"Datalogger"_s);
    QVERIFY(sub);
    auto* logger = qobject_cast<TfrmDataLogger*>(sub->widget());
    QVERIFY(logger);
    QStringList shown;
    TfrmDataSelect::SetRunner([&](TfrmDataSelect& d) {
      shown = ShownChannels(d, entry.Name);
      d.BtnCancel->click();
    });
    logger->tbDatenAuswahl->trigger();
    QCOMPARE(shown, channels);

    logger->tbStart->trigger();
    TLoggerEngine& e = logger->Engine();
    QCOMPARE(e.LoggerState, int(TLoggerEngine::Running));
    QCOMPARE(e.NoValueChannels, QStringList());
    const TLineModel& lines = e.Lines();
    for (QString title : channels) {
      title.chop(1);
      int line = -1;
      for (int i = 0; i < lines.Count(); ++i)
        if (lines.Line(i).Title == title) line = i;
      QVERIFY2(line > 0, qPrintable(title));
      QVERIFY2(QTest::qWaitFor([&] { return !lines.Line(line).Points.empty(); }, SampleWaitMs),
               qPrintable(title));
    }
    QCOMPARE(rig.Prompts.Shown(), QStringList());
    logger->tbStop->trigger();
    QVERIFY(e.IsStopped);
  }
};

QTEST_MAIN(TestDemoDlIni)
#include "tst_demodlini.moc"
