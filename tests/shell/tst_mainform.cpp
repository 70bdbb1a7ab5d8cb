// The main window from start to close: Tyn.Ini decides the protocol and
// whether it opens, the start-up timer walks through splash, connection and
// status, the status bar and title follow the protocol, and closing closes
// the child windows one by one before Tyn.Ini gets the keys of the protocol
// that ran. The device is the simulator on a pseudo-terminal; every prompt is
// scripted.
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "bus/protchipcom.h"
#include "bus/protscom.h"
#include "core/langtexts.h"
#include "core/windowhandles.h"
#include "tests/bus/bustesttools.h"
#include "tests/shell/mainformrig.h"
#include "tests/support/scriptedprompts.h"

using namespace Qt::StringLiterals;

namespace {

// A child window that notes, when it closes, what Tyn.Ini says then.
class TRecordingChild : public QWidget {
 public:
  TRecordingChild(const QString& name, QString iniPath, QStringList* log)
      : m_iniPath(std::move(iniPath)), m_log(log) {
    setObjectName(name);
  }

 protected:
  void closeEvent(QCloseEvent* e) override {
    m_log->append(objectName() + u'=' + IniValue(m_iniPath, u"Statusbar"_s, u"Logo"_s));
    QWidget::closeEvent(e);
  }

 private:
  QString m_iniPath;
  QStringList* m_log;
};

}  // namespace

class TestMainForm : public QObject {
  Q_OBJECT

 private slots:
  void init() { TLangTexts::Instance().SetLanguage(LangEnglish); }

  // ---- rules without a window ----

  void statusPanelWidth_data() {
    QTest::addColumn<int>("desktop");
    QTest::addColumn<int>("width");
    QTest::newRow("1920") << 1920 << 1595;
    QTest::newRow("exactly 325") << 325 << 0;
    QTest::newRow("narrower") << 200 << 0;
  }
  void statusPanelWidth() {
    QFETCH(int, desktop);
    QFETCH(int, width);
    QCOMPARE(StatusMessagePanelWidth(desktop), width);
  }

  // ---- start-up ----

  // The ChipCom interface set up: the port opens at start, the connection
  // step scans, the first status tick shows the terminal, the panels say
  // protocol and port, and requests go through the idle turn.
  void chipComStartsConnected() {
    TMainFormRig rig;
    QVERIFY(rig.StartSim());
    rig.WriteIni("Protocol=CCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n");
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();

    QVERIFY(qobject_cast<TChipComProtocol*>(ActiveProtocol));
    QVERIFY(ActiveProtocol->IsOpen());
    QCOMPARE(form.PanelText(0), u"XX"_s);
    QCOMPARE(form.PanelText(1), u"CCom"_s);
    QCOMPARE(form.windowTitle(), u"TestLab 3.9.4f"_s);
    QCOMPARE(form.Timer1->interval(), 200);
    QCOMPARE(MainWindowHandle.data(), static_cast<QObject*>(&form));
    QCOMPARE(&StatusSink(), static_cast<IStatusSink*>(&form));

    rig.Tick();  // splash
    QCOMPARE(form.Timer1->interval(), 500);
    QCOMPARE(form.BusScanClicks(), 0);
    rig.Tick();  // connection, then status
    QCOMPARE(form.Timer1->interval(), 1000);
    QCOMPARE(form.BusScanClicks(), 1);
    QVERIFY(rig.Terminal());
    QCOMPARE(ActiveProtocol->TerminalHandle.data(), static_cast<QObject*>(rig.Terminal()));
    QCOMPARE(form.PanelText(1), u"CCom"_s);
    QCOMPARE(form.PanelText(2), u"COM7"_s);
    QCOMPARE(form.PanelText(0), u"VK"_s);
    QCOMPARE(form.windowTitle(), u"TestLab 3.9.4f"_s);
    QVERIFY(form.Item(QStringLiteral("mnuBusscan"))->isEnabled());
    rig.Tick();
    QCOMPARE(form.BusScanClicks(), 1);
    // The terminal and the bus-structure window of the scan, each once.
    QCOMPARE(form.MdiArea->subWindowList().size(), 2);
    QVERIFY(form.FindForm(u"frmBusstruct"_s));

    // A request goes out from the idle turn and its answer comes back.
    TRecorder wnd;
    TXChgBytes_CCom query(&wnd);
    query.InitRaw(&wnd);
    query.Request = Tel({0x02, 0x11});
    query.ReplyKind = 9;
    QVERIFY(query.Schedule(0));
    QVERIFY(ActiveProtocol->Send(&query));
    QTRY_VERIFY_WITH_TIMEOUT(wnd.Finished(&query), 10000);
    QCOMPARE(wnd.Names(&query), QStringList{u"DONE"_s});
    QCOMPARE(query.Reply.size(), 4);
    QVERIFY(prompts.AllAnswered());
  }

  // An interface that is not there at start is set up by the user in the
  // set-up dialog the connection step shows; the program then scans and
  // keeps the interface as set up.
  void interfaceNotThereAsks_data() {
    QTest::addColumn<QByteArray>("interface");
    QTest::newRow("port not listed") << QByteArray("Protocol=CCom\r\nInst=1\r\nPort=9\r\nEcho=0\r\n");
    QTest::newRow("wireless adapter flag")
        << QByteArray("Protocol=CCom\r\nInst=1\r\nPort=7\r\nEcho=0\r\nBluetooth=1\r\n");
  }
  void interfaceNotThereAsks() {
    QFETCH(QByteArray, interface);
    TMainFormRig rig;
    QVERIFY(rig.StartSim());
    rig.WriteIni(interface);
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    QVERIFY(ActiveProtocol);
    QVERIFY(!ActiveProtocol->IsOpen());
    QVERIFY(!form.Link->InstFlag);

    rig.Tick();
    prompts.ExpectMessage(u"Please configure the interface..."_s);
    TSetupUser user(rig.Link(), false);
    rig.Tick();
    QCOMPARE(user.Dialogs, 1);
    QCOMPARE(user.LevelBaudEnabled, 1);  // every setting offered
    QVERIFY(prompts.AllAnswered());
    QVERIFY(ActiveProtocol && ActiveProtocol->IsOpen());
    QVERIFY(form.Link->InstFlag);
    QCOMPARE(form.BusScanClicks(), 1);
    QCOMPARE(form.PanelText(1), u"CCom"_s);
    QCOMPARE(form.PanelText(2), u"COM7"_s);
    QVERIFY(!form.windowTitle().contains(u"Offline"_s));

    form.close();
    QVERIFY(!ActiveProtocol);
    QCOMPARE(IniValue(rig.IniPath(), u"Interface"_s, u"Inst"_s), u"1"_s);
    QCOMPARE(IniValue(rig.IniPath(), u"Interface"_s, u"Port"_s), u"7"_s);
    QCOMPARE(IniValue(rig.IniPath(), u"Interface"_s, u"Bluetooth"_s), u"0"_s);
    QCOMPARE(IniValue(rig.IniPath(), u"Interface"_s, u"Protocol"_s), u"CCom"_s);
  }

  // The start-up texts come from the language tables in the language of
  // Tyn.Ini: the question for the interface and the scan's status text.
  void startTextsInTheChosenLanguage_data() {
    QTest::addColumn<int>("lang");
    QTest::addColumn<QString>("configure");
    QTest::addColumn<QString>("scanning");
    QTest::newRow("German") << 1 << u"Bitte konfigurieren Sie die Schnittstelle..."_s
                            << u"Scan wird ausgeführt..."_s;
    QTest::newRow("English") << 2 << u"Please configure the interface..."_s << u"Scanning..."_s;
    QTest::newRow("French") << 4 << u"Veuillez configurer l’interface..."_s << u"Recherche..."_s;
  }
  void startTextsInTheChosenLanguage() {
    QFETCH(int, lang);
    QFETCH(QString, configure);
    QFETCH(QString, scanning);
    TMainFormRig rig;
    QVERIFY(rig.StartSim());
    rig.WriteIni("Protocol=CCom\r\nInst=1\r\nPort=9\r\nEcho=0\r\n", QByteArray(), lang);
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    QCOMPARE(TLangTexts::Instance().Language(), lang - 1);

    rig.Tick();
    prompts.ExpectMessage(configure);
    TSetupUser user(rig.Link(), false);
    rig.Tick();
    QVERIFY(prompts.AllAnswered());
    QVERIFY(DeviceTable().ScanActive);
    QCOMPARE(form.PanelText(3), scanning);
  }

  // A window manager may give the focus to the splash window. The set-up
  // dialog the start shows for a port that is missing still hangs below the
  // main window: held open past the splash's five seconds, it outlives the
  // splash, and the program runs on.
  void setupDialogOutlivesTheSplash() {
    TMainFormRig rig;
    rig.WriteIni("Protocol=CCom\r\nInst=1\r\nPort=1\r\n",
                 "COM1=" + rig.Dir().toUtf8() + "/no-such-adapter\r\n");
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!form.Link->InstFlag);
    rig.Tick();  // the splash
    QPointer<QWidget> splash;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == u"frmSplashWin"_s && w->isVisible()) splash = w;
    QVERIFY(splash);
    QApplication::setActiveWindow(splash);
    QCOMPARE(QApplication::activeWindow(), splash.data());

    // The user looks at the dialog for six seconds, then closes it.
    QPointer<QWidget> dialog;
    QWidget* parent = nullptr;
    bool splashGoneWhileOpen = false;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
      auto* d = qobject_cast<TComStpDlg*>(QApplication::activeModalWidget());
      if (!d || d == dialog) return;
      dialog = d;
      parent = d->parentWidget();
      QTimer::singleShot(6000, d, [&, d] {
        splashGoneWhileOpen = splash.isNull();
        d->BtnClose->click();
      });
    });
    look.start();
    prompts.ExpectMessage(u"Please configure the interface..."_s);
    rig.Tick();  // the connection step: the box, then the dialog
    look.stop();
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(parent, static_cast<QWidget*>(&form));
    QVERIFY(splashGoneWhileOpen);
    QVERIFY(dialog.isNull());
    rig.Tick();  // the status refresh
    QCOMPARE(form.windowTitle(), u"TestLab 3.9.4f Offline-Mode"_s);
    QVERIFY(form.isVisible());
  }

  // The set-up dialog closed without an open port leaves the program offline.
  void setupDialogClosedOffline() {
    TMainFormRig rig;
    rig.WriteIni("Protocol=CCom\r\nInst=1\r\nPort=9\r\n");
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    rig.Tick();
    prompts.ExpectMessage(u"Please configure the interface..."_s);
    prompts.ExpectMessage(u"Can not open Com-"_s);
    TSetupUser user(u"COM9"_s, false);
    rig.Tick();
    QCOMPARE(user.Dialogs, 1);
    QVERIFY(prompts.AllAnswered());
    QVERIFY(ActiveProtocol && !ActiveProtocol->IsOpen());
    QVERIFY(!form.Link->InstFlag);
    QCOMPARE(form.BusScanClicks(), 0);
    QCOMPARE(form.windowTitle(), u"TestLab 3.9.4f Offline-Mode"_s);
    QCOMPARE(form.PanelText(1), u"Offline"_s);
    QVERIFY(!form.Item(QStringLiteral("mnuBusscan"))->isEnabled());
  }

  // "Fenk" in any letter case works offline; the title's suffix is there
  // from the first status tick on, once.
  void fenkWorksOffline_data() {
    QTest::addColumn<QString>("protocol");
    QTest::newRow("Fenk") << u"Fenk"_s;
    QTest::newRow("fEnK") << u"fEnK"_s;
  }
  void fenkWorksOffline() {
    QFETCH(QString, protocol);
    TMainFormRig rig;
    rig.WriteIni("Protocol=" + protocol.toUtf8() + "\r\nInst=1\r\nPort=7\r\n");
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    QVERIFY(!ActiveProtocol);
    QCOMPARE(form.Link->ProtocolText, protocol);
    rig.TicksToStatus();
    rig.Tick();
    rig.Tick();
    QCOMPARE(form.windowTitle(), u"TestLab 3.9.4f Offline-Mode"_s);
    QCOMPARE(form.PanelText(1), u"Offline"_s);
    QCOMPARE(form.PanelText(2), QString());
    QVERIFY(!form.Item(QStringLiteral("mnuBusscan"))->isEnabled());
    QCOMPARE(form.BusScanClicks(), 0);
    QVERIFY(rig.Terminal());

    form.close();
    QCOMPARE(IniValue(rig.IniPath(), u"Interface"_s, u"Protocol"_s), protocol);
    QCOMPARE(IniValue(rig.IniPath(), u"Interface"_s, u"Baudrate"_s), u"<none>"_s);
    QVERIFY(prompts.AllAnswered());
  }

  // An unknown protocol text starts RAdi2.
  void unknownProtocolIsRAdi2() {
    TMainFormRig rig;
    rig.WriteIni("Protocol=Modbus\r\n");
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    QCOMPARE(form.Link->ProtocolText, u"SCom"_s);
    QVERIFY(qobject_cast<TSComProtocol*>(ActiveProtocol));
    QCOMPARE(form.Item(QStringLiteral("mnuBusscan"))->text(), u"Scan"_s);  // not set up yet
  }

  // The language at start: the first start asks and creates the file; a
  // language outside the range is English.
  void startLanguage_data() {
    QTest::addColumn<QByteArray>("ini");  // empty: no file
    QTest::addColumn<int>("choice");      // -2: no choice expected
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("written");
    QTest::newRow("no file: French chosen") << QByteArray() << 3 << int(LangFrench) << u"4"_s;
    QTest::newRow("language only, Lang 9")
        << QByteArray("[Language]\r\nInstLang=1\r\nLang=9\r\n") << -2 << int(LangEnglish) << u"9"_s;
    QTest::newRow("installer chose German")
        << QByteArray("[Language]\r\nInstLang=1\r\nSetupLang=1031\r\nLang=2\r\n") << -2 << int(LangGerman)
        << u"1"_s;
  }
  void startLanguage() {
    QFETCH(QByteArray, ini);
    QFETCH(int, choice);
    QFETCH(int, language);
    QFETCH(QString, written);
    TMainFormRig rig;
    if (!ini.isEmpty()) QVERIFY(WriteText(rig.IniPath(), ini));
    int asked = 0;
    SetStartLangChooser([&](QWidget*) {
      ++asked;
      return choice;
    });
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    QCOMPARE(asked, choice == -2 ? 0 : 1);
    QCOMPARE(TLangTexts::Instance().Language(), language);
    QCOMPARE(IniValue(rig.IniPath(), u"Language"_s, u"Lang"_s), written);
    QVERIFY(form.Timer1->interval() == 200);  // the program runs
    QVERIFY(MainWindowHandle);
    QVERIFY(form.LanguageItem(language + 1)->isChecked());
  }

  // Where no Tyn.Ini can be made the program says so and quits on the next
  // tick, writing nothing.
  void noIniQuits() {
    TMainFormRig rig;
    SetStartLangChooser([](QWidget*) { return 1; });
    ScriptedPrompts prompts;
    prompts.ExpectMessage(u"Ini-file not found. Quit program now."_s);
    auto form = std::make_unique<TMainForm>(u"/proc/self/fdinfo"_s);
    form->Timer1->stop();
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(form->Timer1->interval(), 100);
    QVERIFY(!MainWindowHandle);
    form->show();
    form->Timer1Timer();
    QVERIFY(!form->isVisible());
    QVERIFY(!ActiveProtocol);
    QVERIFY(TTynIni::Locate(u"/proc/self/fdinfo"_s).isEmpty());
    form.reset();
  }

  // ---- child windows ----

  void childWindows() {
    TMainFormRig rig;
    rig.WriteIni("Protocol=Fenk\r\n");
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* a = new QWidget;
    a->setObjectName(u"frmVTK570"_s);
    auto* logger = new QWidget;
    logger->setObjectName(u"frmDataLogger"_s);
    form.AddChild(a);
    form.AddChild(logger);
    QCOMPARE(form.MdiArea->activeSubWindow()->widget(), logger);

    // Found whatever the letter case, brought forward and restored.
    a->parentWidget()->showMinimized();
    QVERIFY(form.FindFormByName(u"FRMvtk570"_s));
    QCOMPARE(form.MdiArea->activeSubWindow()->widget(), a);
    QVERIFY(!a->parentWidget()->isMinimized());
    QVERIFY(!form.FindFormByName(u"frmNone"_s));

    form.mnuNextClick();
    QCOMPARE(form.MdiArea->activeSubWindow()->widget(), logger);
    form.mnuPreviousClick();
    QCOMPARE(form.MdiArea->activeSubWindow()->widget(), a);

    // Esc closes the active child; the data logger only when confirmed.
    form.FindFormByName(u"frmDataLogger"_s);
    prompts.ExpectMessage(u"Close DataLogger?"_s, PbCancel);
    form.mnuCloseClick();
    QVERIFY(form.FindForm(u"frmDataLogger"_s));
    prompts.ExpectMessage(u"Close DataLogger?"_s, PbOk);
    form.mnuCloseClick();
    QTRY_VERIFY(!form.FindForm(u"frmDataLogger"_s));
    form.mnuCloseClick();
    QTRY_VERIFY(form.MdiArea->subWindowList().isEmpty());
    form.mnuCloseClick();  // nothing open: nothing happens
    QVERIFY(prompts.AllAnswered());
  }

  // ---- the menu table ----

  // A row another library registers becomes an item of the menu it names,
  // in front of the item it names, with its key, its caption in the current
  // language, its visibility by a Tyn.Ini key and its handler.
  void registeredRowsJoinTheMenus() {
    int clicks = 0;
    TMenuRow row;
    row.Parent = u"mnuExtras"_s;
    row.Name = u"mnuTestTool"_s;
    row.TextKey = u"mnuTestToolNoText"_s;
    row.Caption = u"Test tool"_s;
    row.Shortcut = u"Ctrl+F12"_s;
    row.Before = u"mnuTerminal"_s;
    row.Handler = [&clicks](TMainForm&, bool) { ++clicks; };
    TMenuRow shownByKey = row;
    shownByKey.Name = u"mnuTestExpert"_s;
    shownByKey.Before.clear();
    shownByKey.Show = TMenuShow::ByIniKey;
    shownByKey.ShowKey = TTynKey::HWPara;
    TMenuTable::Instance().Add(row);
    TMenuTable::Instance().Add(shownByKey);
    TMainFormRig rig;
    rig.WriteIni("Protocol=Fenk\r\n", "[Dlgs]\r\nHWPara=1\r\n");
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    TMenuTable::Instance().Clear();

    QAction* item = form.Item(u"mnuTestTool"_s);
    QVERIFY(item);
    QCOMPARE(item->text(), u"Test tool"_s);
    QCOMPARE(item->shortcut(), QKeySequence(u"Ctrl+F12"_s));
    const QList<QAction*> extras = form.Menu(u"mnuExtras"_s)->actions();
    QCOMPARE(extras.indexOf(item) + 1, extras.indexOf(form.Item(u"mnuTerminal"_s)));
    QVERIFY(form.Item(u"mnuTestExpert"_s)->isVisible());
    QCOMPARE(extras.last(), form.Item(u"mnuTestExpert"_s));  // no Before: appended
    item->trigger();
    QCOMPARE(clicks, 1);
  }

  // ---- closing ----

  // Three children close one by one before Tyn.Ini is written.
  void closeClosesChildrenFirst() {
    TMainFormRig rig;
    rig.WriteIni("Protocol=Fenk\r\n");
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    QStringList closed;
    for (const QString& name : {u"frmOne"_s, u"frmTwo"_s, u"frmThree"_s})
      form.AddChild(new TRecordingChild(name, rig.IniPath(), &closed));
    form.SetPanelText(0, u"ZZ"_s);
    form.close();
    QCOMPARE(closed.size(), 3);
    for (const QString& entry : std::as_const(closed)) QVERIFY2(entry.endsWith(u"=XX"_s), qPrintable(entry));
    QVERIFY(form.MdiArea->subWindowList().isEmpty());
    QCOMPARE(IniValue(rig.IniPath(), u"Statusbar"_s, u"Logo"_s), u"ZZ"_s);
  }

  // A Tyn.Ini that cannot be written at close is named in a message; the
  // protocol is closed and freed all the same.
  void closeWithUnwritableIni() {
    TMainFormRig rig;
    QVERIFY(QFile::link(u"/proc/self/status"_s, rig.IniPath()));
    SetStartLangChooser([](QWidget*) { return 1; });
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    QVERIFY(ActiveProtocol);  // RAdi2, the default
    QVERIFY(MainWindowHandle);
    prompts.ExpectMessage(rig.IniPath());
    form.close();
    QVERIFY(prompts.AllAnswered());
    QVERIFY(!ActiveProtocol);
  }
};

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
