// The EEPROM editor's window in the real main window on the simulator:
// Development > "&EEPROM" asks for the symbol file by script, enters the
// editor's device, shows the rows built from the file and opens on
// "Funktionen"; a second press brings the same window forward; dispatch finds
// the editor by its entry; without a file the window stays inert.
#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QComboBox>
#include <QListWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <optional>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include "core/busdevice.h"
#include "core/widgets/radiogroup.h"
#include "shell/devicetable.h"
#include "shell/identify.h"
#include "shell/tynini.h"
#include "shell/windowregistry.h"
#include "tests/tools/editorfixtures.h"
#include "tests/tools/editorlabrig.h"
#include "tests/tools/toolwindowrig.h"
#include "devices/eeprom/core/eepromjobs.h"
#include "sim/eepromdevice.h"
#include "sim/radi2memory.h"
#include "tests/support/radi2wire.h"
#include "tools/editor/editorcore.h"
#include "tools/editor/editorfunctions.h"
#include "shell/linechart.h"
#include <QLineSeries>
#include <QValueAxis>
#include "tools/editor/eepromdyn.h"
#include "core/windowhandles.h"
#include "devices/eeprom/core/processpoller.h"
#include "tools/toolwindows.h"

using namespace Qt::StringLiterals;

namespace {
const QString FormName = u"frmEEpromDyn"_s;

// RAdi2 on a pseudo-terminal, the laboratory device scanned, the editor
// opened from its menu item on the device's symbol file; null on failure.
TfrmEEpromDyn* OpenAfterScan(TMainFormRig& rig, ScriptedPrompts& prompts, std::optional<SimEepromProfile>& profile,
                             TMainForm*& form, QList<QMdiSubWindow*>& frames) {
  rig.SimIdleResetMs = TEditorLabRig::HandshakeQuietMs;  // no item lost to a loaded machine
  if (!rig.StartSim(SimDeviceKind::Radi2, false, u"editor-lab"_s)) return nullptr;
  QString error;
  profile = SimEepromProfile::Named(u"editor-lab"_s, &error);
  if (!profile || WriteEepromSymbolFile(rig.Dir(), *profile).isEmpty()) return nullptr;
  rig.WriteIni("Protocol=SCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n", QByteArray(), 1);
  form = &rig.Start();
  rig.TicksToStatus();
  if (!WaitUntil([] { return DeviceTable().DeviceCount() == 1 && !DeviceTable().ScanActive; }, 20000)) return nullptr;
  const QString ident = DeviceTable().Entry(1)->Ident;
  prompts.ExpectMessage(u"Lade %1.syc aus Arbeitsverzeichnis?"_s.arg(ident), PbYes);
  form->Item(u"mnuTool_"_s + FormName)->trigger();
  frames = ToolFrames(*form, FormName);
  if (frames.size() != 1 || !prompts.AllAnswered()) return nullptr;
  auto* window = qobject_cast<TfrmEEpromDyn*>(frames.first()->widget());
  return window && window->Core() ? window : nullptr;
}

// Types text into a row's edit as the user does.
void Type(QWidget* window, const QString& edit, const QString& text) {
  auto* e = window->findChild<QLineEdit*>(edit);
  QVERIFY2(e, qPrintable(edit));
  e->selectAll();
  QTest::keyClicks(e, text);
}

void Click(QWidget* window, const QString& button) {
  auto* b = window->findChild<QAbstractButton*>(button);
  QVERIFY2(b && b->isEnabled(), qPrintable(button));
  b->click();
}
}

class TstEepromDyn : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { RegisterToolWindows(TWindowRegistry::Instance()); }
  void init() { ResetBusDevices(); }
  void cleanup() { ResetBusDevices(); }

  void opensFromTheMenu() {
    TToolWindowRig rig;
    QVERIFY(rig.Start());
    const QString syc = WriteSymbolFixtureFile(rig.Rig.Dir(), EditorLabTable(), SimSymbolFormat::Syc);
    QVERIFY(!syc.isEmpty());
    rig.Prompts.ExpectOpenFile(syc).ExpectMessage(u"NFS-Paras: Symbole fehlen"_s);
    auto* window = rig.Open<TfrmEEpromDyn>(FormName);
    QVERIFY(window);
    QVERIFY2(rig.Prompts.AllAnswered(), qPrintable(rig.Prompts.Shown().join(u'\n')));
    QCOMPARE(rig.Prompts.LastFileRequest().Title, u"M51 laden"_s);

    // The editor's own entry, remembered path, caption.
    QCOMPARE(DeviceTable().DeviceCount(), 1);
    const TDeviceEntry& entry = *DeviceTable().Entry(1);
    QCOMPARE(entry.FormName, u"frmEEPromDyn"_s);
    QCOMPARE(entry.Name, syc);
    QCOMPARE(window->windowTitle(), syc);
    QCOMPARE(TTynIni(rig.Rig.Dir()).Settings.M51, syc);

    // Pages from the file, opening on "Funktionen".
    QVERIFY(window->PgCtrlDyn->isEnabled());
    QCOMPARE(window->PgCtrlDyn->count(), 10);
    QCOMPARE(window->PgCtrlDyn->currentIndex(), 3);
    QCOMPARE(window->PgCtrlDyn->tabText(3), u"Funktionen"_s);
    auto* field = window->findChild<QLineEdit*>(u"EGrpFS/1"_s);
    QVERIFY(field);
    // Every page, frame and fixed control of the layout stands in the window once, under its name.
    QStringList names = window->Form().Pages();
    for (const TFormFrame& f : window->Form().Frames()) names << f.Name;
    for (const TFormControl& c : window->Form().Controls()) names << c.Name;
    for (const QString& name : names) QVERIFY2(window->findChildren<QWidget*>(name).size() == 1, qPrintable(name));
    QString caption;
    for (const QLabel* label : window->findChildren<QLabel*>())
      if (label->buddy() == field) caption = label->text();
    QCOMPARE(caption, u"2B fsPara2"_s);
    QVERIFY(!window->ChkBxRedundFS->isEnabled());
    // The test-bench command list on its first command, its code split into the first rows.
    QCOMPARE(window->CbBxPruefbefehl->currentText(), u"Kaltstart;01C7"_s);
    QCOMPARE(window->findChild<QLineEdit*>(u"EGrpPruefData/0"_s)->text(), u"01"_s);
    QCOMPARE(window->findChild<QLineEdit*>(u"EGrpPruefData/1"_s)->text(), u"C7"_s);
    window->CbBxPruefbefehl->setCurrentIndex(1);
    QCOMPARE(window->findChild<QLineEdit*>(u"EGrpPruefData/1"_s)->text(), u"F8"_s);

    // The same window again; dispatch opens the editor for its entry.
    QAction* item = rig.Form->Item(u"mnuTool_"_s + FormName);
    item->trigger();
    QCOMPARE(ToolFrames(*rig.Form, FormName).size(), 1);
    QCOMPARE(DeviceTable().DeviceCount(), 1);
    QCOMPARE(DeviceWindowForm(entry.FormName, entry.Ident), FormName);
    QVERIFY(rig.Prompts.AllAnswered());
  }

  // The same symbols as a symbol file and as a linker map: only the former
  // fills the master-reset page and enables the "Redund" boxes of the blocks
  // that have a copy; the map leaves the page empty and every box disabled.
  void mapFile_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("mrRows");
    QTest::addColumn<bool>("redund");
    QTest::newRow("symbol file") << int(SimSymbolFormat::Syc) << 3 << true;
    QTest::newRow("linker map") << int(SimSymbolFormat::Map78K0) << 0 << false;
  }
  void mapFile() {
    QFETCH(int, format);
    QFETCH(int, mrRows);
    QFETCH(bool, redund);
    TToolWindowRig rig;
    QVERIFY(rig.Start());
    SimSymbolTable table = EditorLabTable();
    table.Const << SimSymbol{u"EEA_CONST_ANF2"_s, 0x0210} << SimSymbol{u"EEAEPDEFANF"_s, 0x0300}
                << SimSymbol{u"EEAEPDEFCRC"_s, 0x0303} << SimSymbol{u"EEAEPDEFANF2"_s, 0x0310};
    table.Ram << SimSymbol{u"iraEpkDefEEAnf"_s, 0x70} << SimSymbol{u"mrPara1"_s, 0x71}
              << SimSymbol{u"mrPara2"_s, 0x72};
    const QString file = WriteSymbolFixtureFile(rig.Rig.Dir(), table, SimSymbolFormat(format));
    QVERIFY(!file.isEmpty());
    rig.Prompts.ExpectOpenFile(file).ExpectMessage(u"Symbole fehlen"_s);
    auto* window = rig.Open<TfrmEEpromDyn>(FormName);
    QVERIFY(window);
    QVERIFY2(rig.Prompts.AllAnswered(), qPrintable(rig.Prompts.Shown().join(u'\n')));
    QVERIFY(window->PgCtrlDyn->isEnabled());
    QCOMPARE(window->findChildren<QLineEdit*>(QRegularExpression(u"^EGrpMR/"_s)).size(), mrRows);
    QCOMPARE(window->ChkBxRedundFS->isEnabled(), redund);
    QCOMPARE(window->ChkBxRedundMR->isEnabled(), redund);
    QVERIFY(!window->ChkBxRedundNFS->isEnabled());  // the service block has no copy in either
    QVERIFY(window->findChild<QLineEdit*>(u"EGrpFS/0"_s));
  }

  // RAdi2 on a pseudo-terminal, the laboratory device scanned first: the
  // editor's own entry after it, page 0 shown twice reads once and shows the
  // device's bytes, pages 1 and 2 read once; dispatch on the entry finds the
  // editor.
  void readsTheScannedDevice() {
    TEepromJobEngine::ReadDelayMs = 0;
    TMainFormRig rig;
    ScriptedPrompts prompts;
    std::optional<SimEepromProfile> profile;
    TMainForm* mainForm = nullptr;
    QList<QMdiSubWindow*> frames;
    TfrmEEpromDyn* window = OpenAfterScan(rig, prompts, profile, mainForm, frames);
    QVERIFY(window);
    TMainForm& form = *mainForm;

    // The choices at creation: the RAM symbols listed, no bus address on the serial byte protocol, the presets.
    QCOMPARE(window->RGrpLists->Count(), 4);
    QVERIFY(!window->LstBxVar->findItems(u"iraEpkAnf/80"_s, Qt::MatchExactly).isEmpty());
    QVERIFY(window->RGrpAdr->isHidden());
    QCOMPARE(window->findChild<QLineEdit*>(u"EGrpMemAdrs/1"_s)->text(), u"255"_s);
    window->RGrpLists->Button(1)->click();
    QVERIFY(!window->LstBxVar->findItems(u"optRestart/0"_s, Qt::MatchExactly).isEmpty());

    TEditorCore& core = *window->Core();
    rig.Sim->ClearRadi2Items();
    window->PgCtrlDyn->setCurrentIndex(EpFS);
    QVERIFY(WaitUntil([&] { return !core.FSBusy(); }, 20000));
    window->PgCtrlDyn->setCurrentIndex(EpFunc);
    window->PgCtrlDyn->setCurrentIndex(EpFS);
    QVERIFY(!core.FSBusy());
    const int fsItems = profile->Table.PlaceOf(u"EEA_CONST_CRC"_s)->Address -
                        profile->Table.PlaceOf(u"EEA_CONST_ANF"_s)->Address + 1;
    QCOMPARE(Radi2Wire(*rig.Sim).size(), fsItems);
    QCOMPARE(window->findChild<QLineEdit*>(u"EGrpFS/0"_s)->text(), u"20"_s);
    QCOMPARE(window->findChild<QLineEdit*>(u"EGrpFS/2"_s)->text(), u"4660"_s);
    window->PgCtrlDyn->setCurrentIndex(EpNFS);
    QVERIFY(WaitUntil([&] { return !core.NFSBusy(); }, 20000));
    window->PgCtrlDyn->setCurrentIndex(EpStat);
    QVERIFY(WaitUntil([&] { return !core.StatBusy(); }, 20000));
    window->PgCtrlDyn->setCurrentIndex(EpNFS);
    window->PgCtrlDyn->setCurrentIndex(EpStat);
    QVERIFY(!core.NFSBusy() && !core.StatBusy());
    QCOMPARE(window->findChild<QLineEdit*>(u"EGrpNFS/0"_s)->text(), u"1"_s);
    QCOMPARE(window->findChild<QLineEdit*>(u"EGrpCounter/3"_s)->text(), u"12345"_s);
    QCOMPARE(Radi2Wire(*rig.Sim).size(), fsItems + 8 + 21);
    QCOMPARE(DeviceWindowForm(DeviceTable().Entry(2)->FormName, DeviceTable().Entry(2)->Ident), FormName);
    QVERIFY(prompts.AllAnswered());

    // Closed mid-read: nothing more goes on the wire; the entry stays.
    rig.Sim->ClearRadi2Items();
    window->BtnStatRead->click();
    QVERIFY(core.StatBusy());
    QVERIFY(WaitUntil([&] { return Radi2Wire(*rig.Sim).size() >= 1; }, 20000));
    frames.first()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qsizetype sent = Radi2Wire(*rig.Sim).size();
    QTest::qWait(300);
    QVERIFY(Radi2Wire(*rig.Sim).size() <= sent + 1);  // the item on the line when it closed
    QVERIFY(Radi2Wire(*rig.Sim).size() < 21);
    QCOMPARE(DeviceTable().DeviceCount(), 2);
    form.close();
  }

  // The block pages' buttons in the window: an FS row typed and written
  // (restart asked, the device holds it), the MR block written with its
  // redundancy request, an erased KLS-ID with the request and the status
  // reset, the system statistics read and decoded into MemoSys.
  void writesFromTheWindow() {
    TEepromJobEngine::ReadDelayMs = 0;
    TMainFormRig rig;
    ScriptedPrompts prompts;
    std::optional<SimEepromProfile> profile;
    TMainForm* form = nullptr;
    QList<QMdiSubWindow*> frames;
    TfrmEEpromDyn* window = OpenAfterScan(rig, prompts, profile, form, frames);
    QVERIFY(window);
    TEditorCore& core = *window->Core();
    window->PgCtrlDyn->setCurrentIndex(EpFS);
    QVERIFY(WaitUntil([&] { return !core.FSBusy(); }, 20000));
    Type(window, u"EGrpFS/0"_s, u"25"_s);
    prompts.ExpectMessage(u"Neustart ausführen!"_s);
    Click(window, u"BtnFSWrite"_s);
    QVERIFY(WaitUntil([&] { return !core.FSBusy(); }, 20000));
    QVERIFY(prompts.AllAnswered());
    const int anf = profile->Table.PlaceOf(u"EEA_CONST_ANF"_s)->Address;
    QCOMPARE(rig.Sim->Radi2Memory().Read('R', anf + 2), 25);
    QCOMPARE(window->findChild<QLineEdit*>(u"EGrpFS/0"_s)->text(), u"25"_s);
    QCOMPARE(window->findChild<QLineEdit*>(u"EGrpFSByte/0"_s)->text(), u"5"_s);

    window->PgCtrlDyn->setCurrentIndex(EpMR);
    Click(window, u"BtnMRRead"_s);
    QVERIFY(WaitUntil([&] { return !core.Busy(EpMR) && window->findChild<QLineEdit*>(u"EGrpMR/1"_s)->text() == u"41"_s; }, 20000));
    Type(window, u"EGrpMR/1"_s, u"77"_s);
    rig.Sim->ClearCommands();
    Click(window, u"BtnMRWrite"_s);
    QVERIFY(WaitUntil([&] { return !rig.Sim->Commands().isEmpty() && !core.Busy(EpMR); }, 20000));
    QCOMPARE(rig.Sim->Commands(), QStringList{u"redund 16"_s});
    const int def2 = profile->Table.PlaceOf(u"EEAEPDEFANF2"_s)->Address;
    QCOMPARE(rig.Sim->Radi2Memory().Read('R', def2 + 1), 77);

    window->PgCtrlDyn->setCurrentIndex(EpKLSID);
    Click(window, u"BtnReadKLSID"_s);
    QVERIFY(WaitUntil([&] { return !core.Busy(EpKLSID) && window->findChild<QLineEdit*>(u"EGRpKLSID/0"_s)->text() == u"18"_s; }, 20000));
    Type(window, u"EGRpKLSID/0"_s, u"0"_s);
    Type(window, u"EGRpKLSID/1"_s, u"0"_s);
    rig.Sim->ClearCommands();
    rig.Sim->ClearRadi2Items();
    Click(window, u"BtnWriteKLSID"_s);
    QVERIFY(WaitUntil([&] { return Radi2Wire(*rig.Sim).contains(u"W135=0"_s) && !core.Busy(EpKLSID); }, 20000));
    QCOMPARE(rig.Sim->Commands(), QStringList{u"redund 32"_s});
    QCOMPARE(rig.Sim->Radi2Memory().Read('R', 0x82), 255);

    Click(window, u"BtnReadSysStat"_s);
    QVERIFY(WaitUntil([&] { return window->MemoSys->toPlainText().contains(u"Watchdog"_s); }, 20000));
    QCOMPARE(window->findChild<QLineEdit*>(u"EGrpSysStatResult/10"_s)->text(), u"6"_s);
    QVERIFY(prompts.AllAnswered());
    form->close();
  }

  // The functions of the window opened after a scan: the send string's
  // answer, a P-variable from the symbol list visualised and polled while
  // "Prozesswerte" shows, withdrawn on another page; closing the window
  // releases the stream window.
  void functionsOfTheWindow() {
    TMainFormRig rig;
    ScriptedPrompts prompts;
    std::optional<SimEepromProfile> profile;
    TMainForm* mainForm = nullptr;
    QList<QMdiSubWindow*> frames;
    TfrmEEpromDyn* window = OpenAfterScan(rig, prompts, profile, mainForm, frames);
    QVERIFY(window);
    TEditorFunctions& fn = *window->Functions();
    const int anf = profile->Table.PlaceOf(u"EEA_CONST_ANF"_s)->Address;
    fn.SendString = u"R,%1,0"_s.arg(anf + 2);
    QVERIFY(fn.Send());
    QCOMPARE(fn.ReceivedString, u"20"_s);

    const auto lines = window->LstBxVar->findItems(u"labCount_uc/"_s, Qt::MatchStartsWith);
    QCOMPARE(lines.size(), 1);
    fn.TypeCaption = u"SChar"_s;
    fn.ChooseSymbol(lines.first()->text(), true);
    QCOMPARE(fn.TypeCaption, u"UChar"_s);
    QVERIFY(fn.AddSelected(lines.first()->text()));
    fn.Visualise();
    window->PgCtrlDyn->setCurrentIndex(EpPVars);
    QVERIFY(WaitUntil([&] { return fn.Lines().Line(1).Points.size() >= 2; }, 20000));
    QVERIFY(window->Core()->ProcessPoller().Queued());
    window->PgCtrlDyn->setCurrentIndex(EpFunc);
    QVERIFY(!window->Core()->ProcessPoller().Queued());

    // The logger page's chart: the line's series, the view following the logger's tick.
    QVERIFY(window->ChartLogger && window->ChartLogger->Series(1));
    QCOMPARE(window->ChartLogger->Series(1)->name(), lines.first()->text());
    window->PgCtrlDyn->setCurrentIndex(EpLogger);
    fn.StartStop();
    QVERIFY(WaitUntil([&] { return window->ChartLogger->RangeTo() == fn.AxisMax; }, 20000));
    // The bit list chosen: a new P-variable is a bit.
    window->RGrpLists->Button(1)->click();
    QCOMPARE(fn.TypeCaption, u"Bit"_s);
    QVERIFY(window->ChartLogger->RangeFrom() == fn.AxisMin);
    QVERIFY(!window->ChartLogger->RightAxis()->isVisible());
    fn.StartStop();

    prompts.ExpectInput(u"Anzahl Werte eingeben:"_s, u"2"_s);
    fn.StartStream();
    QVERIFY(StreamWindowHandle);
    frames.first()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(StreamWindowHandle.isNull());
    QVERIFY(prompts.AllAnswered());
    mainForm->close();
  }

  void inertWithoutFile() {
    TToolWindowRig rig;
    QVERIFY(rig.Start());
    rig.Prompts.ExpectOpenFile(QString());
    auto* window = rig.Open<TfrmEEpromDyn>(FormName);
    QVERIFY(window);
    QVERIFY(rig.Prompts.AllAnswered());
    QVERIFY(!window->PgCtrlDyn->isEnabled());
    QVERIFY(window->Frame().Inert());
    QCOMPARE(DeviceTable().DeviceCount(), 0);
  }
};

QTEST_MAIN(TstEepromDyn)
#include "tst_eepromdyn.moc"
