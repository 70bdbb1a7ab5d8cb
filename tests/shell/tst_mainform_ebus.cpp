// The main window with the eBUS protocol: the start asks whether to connect
// with the eBUS adapter; after a run with eBUS, Tyn.Ini names eBUS with its
// keys, so the next start asks again, and a declined start writes no
// interface key. The bus is the simulated eBUS on a pseudo-terminal behind
// the program's own driver library.
#include <QDir>
#include <QTest>

#include "bus/ebus_dyn.h"
#include "bus/ebusstpdlg.h"
#include "bus/protebus.h"
#include "core/busdevice.h"
#include "core/langtexts.h"
#include "core/ticks.h"
#include "sim/ebusbus.h"
#include "sim/radi2memory.h"
#include "tests/bus/bustesttools.h"
#include "tests/shell/mainformrig.h"
#include "tests/support/scriptedprompts.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int BusPort = 5;

// The user at the next eBUS set-up dialog: Connect, then Close.
class TEBusSetupUser : public QObject {
 public:
  TEBusSetupUser() {
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, [this] {
      auto* dialog = qobject_cast<TeBusStpDlg*>(QApplication::activeModalWidget());
      if (!dialog || dialog == m_last) return;
      m_last = dialog;
      ++Dialogs;
      dialog->btnConnect->click();
      dialog->btnClose->click();
    });
    m_timer.start();
  }
  int Dialogs = 0;

 private:
  QTimer m_timer;
  QPointer<TeBusStpDlg> m_last;
};

QString InterfaceSection(const QString& path) {
  TIniFile ini(path);
  QStringList lines;
  for (const auto& [key, value] : ini.ReadSectionPairs(u"Interface"_s)) lines.append(key + u'=' + value);
  return lines.join(u';');
}

}  // namespace

class TestMainFormEBus : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    eBusSetLibraryDirectory(QDir(QStringLiteral(VARNIK_TEST_BUILD_DIR)).absoluteFilePath(u"../../app"_s));
  }
  void init() { TLangTexts::Instance().SetLanguage(LangEnglish); }

  // Yes: the eBUS protocol connects through its set-up dialog and the scan
  // follows; the close keeps eBUS and its keys, and the next start asks again.
  void eBusRunIsKeptForTheNextStart() {
    TMainFormRig rig;
    SimEBusOptions options;
    options.LinkPath = rig.Dir() + u"/ebus-port"_s;
    SimEBusBus bus(options);
    QString error;
    QVERIFY2(bus.Start(&error), qPrintable(error));
    rig.WriteIni("Protocol=ebus\r\nInst=1\r\nPort=5\r\nPC_Adr=255\r\nConnectionType=1\r\nStopCntr=25\r\n",
                 "COM5=" + options.LinkPath.toUtf8() + "\r\n");
    {
      ScriptedPrompts prompts;
      TMainForm& form = rig.Start();
      QVERIFY(!ActiveProtocol);  // asked for at the connection step
      rig.Tick();
      prompts.ExpectMessage(u"Connect with eBUS adapter?"_s, PbYes);
      TEBusSetupUser user;
      rig.Tick();
      QVERIFY(prompts.AllAnswered());
      QCOMPARE(user.Dialogs, 1);
      QVERIFY(qobject_cast<TeBusProtocol*>(ActiveProtocol));
      QVERIFY(ActiveProtocol->IsOpen());
      QCOMPARE(form.BusScanClicks(), 1);
      // The wait for the adapter is over and the scan runs.
      QCOMPARE(form.PanelText(3), u"Scanning..."_s);
      QVERIFY(!form.windowTitle().contains(u"Offline"_s));
      QCOMPARE(form.PanelText(2), u"COM5"_s);
      eBusSettings.StopCounter = 12;  // as the set-up dialog may change it
      form.close();
      QVERIFY(!ActiveProtocol);
    }
    QCOMPARE(IniValue(rig.IniPath(), u"Interface"_s, u"Protocol"_s), u"eBus"_s);
    QCOMPARE(IniValue(rig.IniPath(), u"Interface"_s, u"Port"_s), u"5"_s);
    QCOMPARE(IniValue(rig.IniPath(), u"Interface"_s, u"PC_Adr"_s), u"255"_s);
    QCOMPARE(IniValue(rig.IniPath(), u"Interface"_s, u"ConnectionType"_s), u"1"_s);
    QCOMPARE(IniValue(rig.IniPath(), u"Interface"_s, u"StopCntr"_s), u"12"_s);
    rig.Form.reset();

    ScriptedPrompts again;
    TMainForm& next = rig.Start();
    rig.Tick();
    again.ExpectMessage(u"Connect with eBUS adapter?"_s, PbNo);
    rig.Tick();
    QVERIFY(again.AllAnswered());
    QVERIFY(!ActiveProtocol);
    QCOMPARE(next.windowTitle(), u"TestLab 3.9.4f Offline-Mode"_s);
  }

  // No: the program stays offline and writes no interface key.
  void declinedEBusWritesNothing() {
    TMainFormRig rig;
    rig.WriteIni("Protocol=ebus\r\nPort=5\r\n");
    const QString before = InterfaceSection(rig.IniPath());
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    rig.Tick();
    prompts.ExpectMessage(u"Connect with eBUS adapter?"_s, PbNo);
    rig.Tick();
    rig.Tick();
    QVERIFY(prompts.AllAnswered());
    QVERIFY(!ActiveProtocol);
    QCOMPARE(form.windowTitle(), u"TestLab 3.9.4f Offline-Mode"_s);
    QVERIFY(!form.Item(QStringLiteral("mnuBusscan"))->isEnabled());
    form.close();
    QCOMPARE(InterfaceSection(rig.IniPath()), before);
  }
};

QTEST_MAIN(TestMainFormEBus)
#include "tst_mainform_ebus.moc"
