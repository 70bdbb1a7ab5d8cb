// The EEPROM editor's window in the real main window on the simulator:
// Development > "&EEPROM" asks for the symbol file by script, enters the
// editor's device, shows the rows built from the file and opens on
// "Funktionen"; a second press brings the same window forward; dispatch finds
// the editor by its entry; without a file the window stays inert. The
// logger page's chart, grabbed with the main window, draws the recorded
// lines at their values and times, also values that gain and offset carry
// beyond the data type's own range.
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
#include <QFile>
#include <QChart>
#include <QDateTimeAxis>
#include <QLegend>
#include <QPushButton>
#include "core/messages.h"
#include "core/widgets/checkgroup.h"
#include "core/widgets/editgroup.h"
#include "tools/editor/editorlogger.h"
#include "tools/editor/editorpvars.h"

#include "core/busdevice.h"
#include "core/widgets/radiogroup.h"
#include "core/widgets/typinglimit.h"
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
#include <QSignalSpy>
#include <algorithm>
#include "tools/editor/editorcore.h"
#include "tools/editor/editorfunctions.h"
#include "tools/editor/editormemorypage.h"
#include "shell/linechart.h"
#include <QLineSeries>
#include <QValueAxis>
#include "tools/editor/eepromdyn.h"
#include "core/windowhandles.h"
#include "devices/eeprom/core/processpoller.h"
#include "tools/toolwindows.h"
#include "tests/support/chartprobe.h"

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

// The editor opened after a scan, with what it was opened on.
struct TLabWindow {
  TMainFormRig Rig;
  ScriptedPrompts Prompts;
  std::optional<SimEepromProfile> Profile;
  TMainForm* Form = nullptr;
  QList<QMdiSubWindow*> Frames;
  TfrmEEpromDyn* Open() { return OpenAfterScan(Rig, Prompts, Profile, Form, Frames); }

  // The main window shown, as large as the logger's chart needs.
  bool Show() {
    Form->resize(1200, 900);
    Form->show();
    return QTest::qWaitForWindowExposed(Form);
  }
  // P-variable lines loaded from a *.PVR file by the list's button and visualised by theirs.
  bool Visualise(TfrmEEpromDyn* window, const QString& lines) {
    const QString pvr = Rig.Dir() + QStringLiteral("/lab.PVR");
    QFile file(pvr);
    if (!file.open(QIODevice::WriteOnly) || file.write(lines.toUtf8()) < 0) return false;
    file.close();
    Prompts.ExpectOpenFile(pvr);
    for (const char* name : {"BtnLoadList", "BtnVisiVars"}) {
      auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
      if (!button || !button->isEnabled()) return false;
      button->click();
    }
    return Prompts.AllAnswered();
  }
  // The logger's chart as the user sees it: the editor moved into the main
  // window's area, the chart drawn, the main window grabbed.
  QImage GrabChart(TfrmEEpromDyn* window) {
    TLineChart& chart = *window->ChartLogger;
    Frames.first()->setGeometry(30, 20, 1000, 760);
    if (!QTest::qWaitFor([&] { return chart.viewport()->mapTo(Form, QPoint(0, chart.height())).y() < Form->height(); },
                         5000))
      return {};
    chart.Redraw();
    if (chart.window() != Form || chart.viewport()->mapTo(Form, QPoint(0, 0)) == QPoint(0, 0)) return {};
    return Form->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
};

using editorwindow::Click;
using editorwindow::Type;

// A device that takes its time over every answer of the handshake.
constexpr int SlowAnswerMs = 40;

// The editor's poll at a short period while it lives.
struct TQuickPoll {
  TQuickPoll() : m_saved(TEditorFunctions::PollMs) { TEditorFunctions::PollMs = 20; }
  ~TQuickPoll() { TEditorFunctions::PollMs = m_saved; }
  TQuickPoll(const TQuickPoll&) = delete;
  TQuickPoll& operator=(const TQuickPoll&) = delete;

 private:
  int m_saved;
};

// A counter ("Counter") and a bit ("Bit 3") of the laboratory device loaded
// from a *.PVR file and visualised, as the user does it: their two items in the poll.
bool VisualiseLabVariables(TLabWindow& lab, TfrmEEpromDyn* window) {
  return lab.Visualise(window, u"labCount_uc;Counter;UChar;0;1;6,0\nlabBits_un8_b3;Bit 3;Bit;0;1;6,0\n"_s) &&
         window->Core()->ProcessPoller().Buffer().Count() == 2;
}

// The editor after a scan of a slow device, with the laboratory variables
// visualised; null on failure.
TfrmEEpromDyn* OpenSlowWithVariables(TLabWindow& lab) {
  lab.Rig.SimTurnaroundMs = SlowAnswerMs;
  TfrmEEpromDyn* window = lab.Open();
  return window && VisualiseLabVariables(lab, window) ? window : nullptr;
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

    // System menu and minimise box only; the frame may be resized; the chart's legend right of the lines.
    const QMdiSubWindow* frame = ToolFrames(*rig.Form, FormName).first();
    QVERIFY(frame->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!frame->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(frame->minimumSize() != frame->maximumSize());
    QCOMPARE(window->ChartLogger->chart()->legend()->alignment(), Qt::Alignment(Qt::AlignRight));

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
    TLabWindow lab;
    auto& [rig, prompts, profile, mainForm, frames] = lab;
    TfrmEEpromDyn* window = lab.Open();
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
    TLabWindow lab;
    auto& [rig, prompts, profile, form, frames] = lab;
    TfrmEEpromDyn* window = lab.Open();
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

  // What the user typed stays until a read of its page replaces it: KLS-ID
  // rows typed, the system statistics of the same page read, then
  // "&Eintragen" sends the typed bytes; typed dump addresses survive the ion
  // job's end, a typed ion row survives the dump's lines.
  void keepsWhatWasTyped() {
    TEepromJobEngine::ReadDelayMs = 0;
    TLabWindow lab;
    auto& [rig, prompts, profile, form, frames] = lab;
    TfrmEEpromDyn* window = lab.Open();
    QVERIFY(window);
    TEditorCore& core = *window->Core();
    const auto text = [window](const QString& name) { return window->findChild<QLineEdit*>(name)->text(); };
    window->PgCtrlDyn->setCurrentIndex(EpKLSID);
    Click(window, u"BtnReadKLSID"_s);
    QVERIFY(WaitUntil([&] { return !core.Busy(EpKLSID) && text(u"EGRpKLSID/0"_s) == u"18"_s; }, 20000));
    Type(window, u"EGRpKLSID/0"_s, u"7"_s);
    Type(window, u"EGRpKLSID/1"_s, u"9"_s);
    Click(window, u"BtnReadSysStat"_s);
    QVERIFY(WaitUntil([&] { return window->MemoSys->toPlainText().contains(u"Watchdog"_s); }, 20000));
    QCOMPARE(text(u"EGRpKLSID/0"_s), u"7"_s);
    QCOMPARE(text(u"EGRpKLSID/1"_s), u"9"_s);
    Click(window, u"BtnWriteKLSID"_s);
    const int id = profile->Table.PlaceOf(u"INT_EEA_ID_NR_KLS"_s)->Address;
    QVERIFY(WaitUntil([&] { return !core.Busy(EpKLSID) && rig.Sim->Radi2Memory().Read('R', id + 1) == 9; }, 20000));
    QCOMPARE(rig.Sim->Radi2Memory().Read('R', id), 7);

    window->PgCtrlDyn->setCurrentIndex(EpIon);
    Type(window, u"EGrpIonKalib/3"_s, u"77"_s);
    window->PgCtrlDyn->setCurrentIndex(EpMemory);
    Type(window, u"EGrpMemAdrs/0"_s, u"0"_s);
    Type(window, u"EGrpMemAdrs/1"_s, u"3"_s);
    Click(window, u"BtnReadMem"_s);
    QVERIFY(WaitUntil([&] { return !window->Memory()->DumpBusy(); }, 30000));
    QCOMPARE(window->MemoMemory->toPlainText().split(u'\n').size(), 4);
    QCOMPARE(text(u"EGrpIonKalib/3"_s), u"77"_s);
    Type(window, u"EGrpMemAdrs/1"_s, u"5"_s);
    window->PgCtrlDyn->setCurrentIndex(EpIon);
    Click(window, u"BtnReadKalib"_s);
    QVERIFY(WaitUntil([&] { return !window->Memory()->IonBusy() && text(u"EGrpIonKalib/1"_s) != u" "_s; }, 30000));
    QCOMPARE(text(u"EGrpMemAdrs/0"_s), u"0"_s);
    QCOMPARE(text(u"EGrpMemAdrs/1"_s), u"5"_s);
    QVERIFY2(prompts.AllAnswered(), qPrintable(prompts.Shown().join(u'\n')));
    form->close();
  }

  // A linker map whose device holds both the FS1A and the CONST block: the
  // FS rows stand in the CONST block (the later one wins), and the full
  // editor's read and write work on that block, not on FS1A.
  void fsRowsOwnBlock() {
    TEepromJobEngine::ReadDelayMs = 0;
    TMainFormRig rig;
    ScriptedPrompts prompts;
    rig.SimIdleResetMs = TEditorLabRig::HandshakeQuietMs;
    QVERIFY(rig.StartSim(SimDeviceKind::Radi2, false, u"editor-quvell-const"_s));
    QString error;
    const auto profile = SimEepromProfile::Named(u"editor-quvell-const"_s, &error);
    QVERIFY2(profile, qPrintable(error));
    const QString map = WriteEepromSymbolFile(rig.Dir(), *profile);
    QVERIFY(map.endsWith(u".MAP"_s));
    rig.WriteIni("Protocol=SCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n", QByteArray(), 1);
    TMainForm& form = rig.Start();
    rig.TicksToStatus();
    QVERIFY(WaitUntil([] { return DeviceTable().DeviceCount() == 1 && !DeviceTable().ScanActive; }, 20000));
    prompts.ExpectOpenFile(map).ExpectMessage(u"Datentyp fehlerhaft"_s);
    form.Item(u"mnuTool_"_s + FormName)->trigger();
    const QList<QMdiSubWindow*> frames = ToolFrames(form, FormName);
    QCOMPARE(frames.size(), 1);
    auto* window = qobject_cast<TfrmEEpromDyn*>(frames.first()->widget());
    QVERIFY(window && window->Core());
    QVERIFY2(prompts.AllAnswered(), qPrintable(prompts.Shown().join(u'\n')));
    TEditorCore& core = *window->Core();
    const auto ee = [&](const char* name) { return profile->Table.PlaceOf(QString::fromLatin1(name))->Address; };
    const int anf = ee("EEA_CONST_ANF"), crc = ee("EEA_CONST_CRC");
    const QByteArray fs1a = rig.Sim->Radi2Memory().Bytes(SimRadi2Memory::Eeprom, ee("EEA_FS1A_HW_ANF"),
                                                          ee("EEA_FS1A_HW_CRC") - ee("EEA_FS1A_HW_ANF") + 1);
    rig.Sim->ClearRadi2Items();
    window->PgCtrlDyn->setCurrentIndex(EpFS);
    QVERIFY(WaitUntil([&] { return !core.FSBusy(); }, 20000));
    QStringList read;
    for (int a = anf; a <= crc; ++a) read << u"R%1"_s.arg(a);
    QCOMPARE(Radi2Wire(*rig.Sim), read);
    QCOMPARE(window->findChild<QLineEdit*>(u"EGrpFS/1"_s)->text(), u"40"_s);
    Type(window, u"EGrpFS/1"_s, u"12"_s);
    rig.Sim->ClearRadi2Items();
    prompts.ExpectMessage(u"Neustart ausführen!"_s);
    Click(window, u"BtnFSWrite"_s);
    QVERIFY(WaitUntil([&] { return !core.FSBusy(); }, 20000));
    QVERIFY2(prompts.AllAnswered(), qPrintable(prompts.Shown().join(u'\n')));
    for (const QString& item : Radi2Wire(*rig.Sim)) {
      const int a = item.mid(1).section(u'=', 0, 0).toInt();
      QVERIFY2(a >= anf && a <= crc, qPrintable(item));
    }
    QCOMPARE(rig.Sim->Radi2Memory().Read('R', anf + 1), 12);
    QCOMPARE(rig.Sim->Radi2Memory().Bytes(SimRadi2Memory::Eeprom, ee("EEA_FS1A_HW_ANF"), int(fs1a.size())), fs1a);
    form.close();
  }

  // The functions of the window opened after a scan: the send string's
  // answer, a P-variable from the symbol list visualised and polled while
  // "Prozesswerte" shows, withdrawn on another page; closing the window
  // releases the stream window.
  void functionsOfTheWindow() {
    TLabWindow lab;
    auto& [rig, prompts, profile, mainForm, frames] = lab;
    TfrmEEpromDyn* window = lab.Open();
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

  // The controls of "Funktionen", "Prozesswerte" and "Logger" without a
  // device: an edit with a length is typed into (its text reaches the
  // functions), one without only shows; the cyclic sending enables the
  // interval edits; a symbol chosen by double click with its automatic type,
  // added, deleted by double click; a *.PVR file loaded and visualised into
  // boxes and rows sized by their rule; the logger's buttons.
  void functionControls() {
    TToolWindowRig rig;
    QVERIFY(rig.Start());
    const QString syc = WriteEditorLabSymbols(rig.Rig.Dir());
    rig.Prompts.ExpectOpenFile(syc);
    auto* window = rig.Open<TfrmEEpromDyn>(FormName);
    QVERIFY(window && window->Functions());
    QVERIFY2(rig.Prompts.AllAnswered(), qPrintable(rig.Prompts.Shown().join(u'\n')));
    TEditorFunctions& fn = *window->Functions();

    auto* send = window->findChild<QLineEdit*>(u"EdtSendstring"_s);
    QVERIFY(send && !send->isReadOnly() && send->isEnabled());
    QCOMPARE(TypingLimit(send), 40);
    QCOMPARE(send->text(), u"R,0,0"_s);
    QCOMPARE(window->findChild<QLabel*>(u"LblSendstring"_s)->buddy(), send);
    Type(window, u"EdtSendstring"_s, u"W,5,7"_s);
    QCOMPARE(fn.SendString, u"W,5,7"_s);
    QCOMPARE(window->Form().Control(u"EdtSendstring"_s)->Text, u"W,5,7"_s);
    QVERIFY(!window->findChild<QLineEdit*>(u"EdtReceivedString"_s));
    QVERIFY(window->findChild<QLabel*>(u"EdtReceivedString"_s));
    QCOMPARE(window->findChild<QLabel*>(u"LblReceivedString"_s)->text(), u"Antwort:"_s);
    QCOMPARE(window->findChild<QLabel*>(u"Label1"_s)->text(), u"P-Variablenliste:"_s);
    auto* init = window->findChild<RadioGroup*>(u"RGrpInitcmds"_s);
    QCOMPARE(init->Count(), 3);
    QCOMPARE(init->ItemIndex(), 0);
    auto* interval = window->findChild<QLineEdit*>(u"EdtInterval"_s);
    QVERIFY(!interval->isEnabled() && !window->findChild<QLineEdit*>(u"EdtTime"_s)->isEnabled());
    Click(window, u"ChkBxCyclic"_s);
    QVERIFY(fn.Cyclic() && interval->isEnabled() && window->findChild<QLabel*>(u"lblInterval"_s)->isEnabled());
    Type(window, u"EdtInterval"_s, u"3"_s);
    QCOMPARE(fn.Interval, u"3"_s);
    Click(window, u"ChkBxCyclic"_s);
    QVERIFY(!fn.Cyclic() && !interval->isEnabled());

    // A symbol chosen: the comment and, with the automatic type, its type.
    auto* types = window->findChild<RadioGroup*>(u"RGrpDataTyp"_s);
    QCOMPARE(types->Count(), 10);
    types->Button(2)->click();
    QCOMPARE(fn.TypeCaption, u"SChar"_s);
    Click(window, u"ChkBxAutoType"_s);
    const auto symbol = window->LstBxVar->findItems(u"labCount_uc/"_s, Qt::MatchStartsWith);
    QCOMPARE(symbol.size(), 1);
    Click(window, u"BtnSelVal"_s);  // no symbol chosen: nothing
    QVERIFY(fn.SelVars.isEmpty());
    window->LstBxVar->setCurrentItem(symbol.first());
    emit window->LstBxVar->itemDoubleClicked(symbol.first());
    QCOMPARE(window->findChild<QLineEdit*>(u"EdtKommentar"_s)->text(), symbol.first()->text());
    QCOMPARE(types->ItemIndex(), 1);
    Type(window, u"EdtGain"_s, u"2"_s);
    Click(window, u"BtnSelVal"_s);
    auto* selVars = window->findChild<QListWidget*>(u"LstBxSelVar"_s);
    QCOMPARE(selVars->count(), 1);
    QVERIFY(selVars->item(0)->text().startsWith(u"labCount_uc;%1;UChar;0;2;"_s.arg(symbol.first()->text())));
    emit selVars->itemDoubleClicked(selVars->item(0));
    QCOMPARE(selVars->count(), 0);
    // The bit list: its lines are bits, the type choice is disabled; back on the RAM list it is enabled.
    window->RGrpLists->Button(1)->click();
    QVERIFY(!types->isEnabled());
    QCOMPARE(types->ItemIndex(), 0);
    window->RGrpLists->Button(0)->click();
    QVERIFY(types->isEnabled());

    // A list loaded and visualised: a row per value, a box per bit; a caption
    // longer than 29 characters puts the boxes into three columns.
    const QString longBit = u"Bit 3 mit einer langen Beschreibung"_s;
    const QString pvr = rig.Rig.Dir() + u"/lab.PVR"_s;
    QFile file(pvr);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(u"labCount_uc;Counter;UChar;0;2;6,0\nlabBits_un8_b3;%1;Bit;0;1;6,0\nlabBits_un8_b3;kurz;Bit;0;1;6,0\n"_s
                   .arg(longBit).toUtf8());
    file.close();
    rig.Prompts.ExpectOpenFile(pvr);
    Click(window, u"BtnLoadList"_s);
    QCOMPARE(selVars->count(), 3);
    Click(window, u"BtnVisiVars"_s);
    QCOMPARE(window->EGrpByteVars->RowCount(), 1);
    QCOMPARE(window->EGrpByteVars->GetLabelText(0), u"Counter"_s);
    QVERIFY(window->EGrpByteVars->pReadOnly());
    QCOMPARE(window->EGrpByteVars->Columns(), 3);
    QCOMPARE(window->EGrpByteVars->height(), window->EGrpByteVars->sizeHint().height() + ByteRowsExtraHeight);
    QCOMPARE(window->ChkGrpBits->BoxCount(), 2);
    QCOMPARE(window->ChkGrpBits->GetBox(0)->text(), longBit);
    QCOMPARE(window->ChkGrpBits->Columns(), 3);
    QCOMPARE(window->ChkGrpBits->height(), window->ChkGrpBits->sizeHint().height() + BitBoxesExtraHeight);
    QCOMPARE(window->ChartLogger->Series(3)->name(), u"kurz"_s);
    Click(window, u"btnPVarsClear"_s);
    QCOMPARE(selVars->count(), 0);

    // The logger's buttons: "Save Data" only after a recording, the captions
    // following the state, the legend's place and the lines' width by their boxes.
    auto* startStop = window->findChild<QPushButton*>(u"BtnStartStop"_s);
    auto* save = window->findChild<QPushButton*>(u"BtnSaveData"_s);
    QVERIFY(!save->isEnabled());
    QCOMPARE(window->ChartLogger->chart()->legend()->alignment(), Qt::AlignRight);
    Click(window, u"ChkBxLegendBottom"_s);
    QCOMPARE(window->ChartLogger->chart()->legend()->alignment(), Qt::AlignBottom);
    Click(window, u"ChkBxLines"_s);
    QCOMPARE(window->ChartLogger->Series(1)->pen().width(), 2);
    Click(window, u"BtnStartStop"_s);
    QVERIFY(fn.LoggerRunning() && !save->isEnabled());
    QCOMPARE(startStop->text(), u"&Stop"_s);
    QCOMPARE(window->ChartLogger->RangeTo() - window->ChartLogger->RangeFrom(), LoggerViewMs);
    rig.Prompts.ExpectInput(u"Min;Max:"_s, u"-5;5"_s);
    Click(window, u"BtnMinMax"_s);
    QCOMPARE(window->ChartLogger->LeftAxis()->min(), -5.0);
    QCOMPARE(window->ChartLogger->LeftAxis()->max(), 5.0);
    Click(window, u"BtnStartStop"_s);
    QVERIFY(!fn.LoggerRunning() && save->isEnabled());
    QCOMPARE(startStop->text(), u"&Start"_s);

    // The stream logging: the cyclic logger's button disabled, the lines
    // "Wert <k>" in the chart, a value posted as the terminal posts it drawn.
    rig.Prompts.ExpectInput(u"Anzahl Werte eingeben:"_s, u"3"_s);
    Click(window, u"btnOvrex"_s);
    QVERIFY(!startStop->isEnabled());
    QCOMPARE(window->findChild<QPushButton*>(u"BtnStartStopOvrex"_s)->text(), u"Stop"_s);
    QCOMPARE(window->ChartLogger->Series(3)->name(), u"Wert 3"_s);
    QCOMPARE(window->ChartLogger->BottomAxis()->format(), u"hh:mm:ss.zzz"_s);
    PostMessage(StreamWindowHandle, WM_STREAM_VALUE, 700, 2);
    QVERIFY(WaitUntil([&] { return fn.Lines().Line(2).Points.size() == 1; }, 20000));
    Click(window, u"BtnStartStopOvrex"_s);
    QVERIFY(save->isEnabled() && !startStop->isEnabled());
    QVERIFY(rig.Prompts.AllAnswered());
  }

  // The same controls on the laboratory device after a scan: the typed send
  // string's answer shown, a typed write held by the device; P-variables
  // loaded and visualised follow the device's moving values in their row and
  // box while "Prozesswerte" shows; the logger started by its button keeps
  // the poll on another page; its points saved as *.XYF and read back.
  void functionControlsOnTheDevice() {
    TLabWindow lab;
    auto& [rig, prompts, profile, mainForm, frames] = lab;
    TfrmEEpromDyn* window = lab.Open();
    QVERIFY(window);
    TEditorFunctions& fn = *window->Functions();
    const int anf = profile->Table.PlaceOf(u"EEA_CONST_ANF"_s)->Address;
    Type(window, u"EdtSendstring"_s, u"R,%1,0"_s.arg(anf + 2));
    Click(window, u"BtnSend"_s);
    QCOMPARE(window->findChild<QLabel*>(u"EdtReceivedString"_s)->text(), u"20"_s);
    Type(window, u"EdtSendstring"_s, u"W,%1,33"_s.arg(anf + 3));
    Click(window, u"BtnSend"_s);
    QCOMPARE(rig.Sim->Radi2Memory().Read('R', anf + 3), 33);

    QVERIFY(VisualiseLabVariables(lab, window));
    window->PgCtrlDyn->setCurrentIndex(EpPVars);
    QSet<QString> counts;
    QSet<bool> bits;
    QVERIFY(WaitUntil([&] {
      counts.insert(window->EGrpByteVars->GetEditText(0));
      bits.insert(window->ChkGrpBits->IsChecked(0));
      return counts.size() >= 3 && bits.size() == 2;
    }, 30000));
    QCOMPARE(window->EGrpByteVars->GetEditText(0), fn.RowTexts.first());
    window->PgCtrlDyn->setCurrentIndex(EpLogger);
    QVERIFY(!window->Core()->ProcessPoller().Queued());
    Click(window, u"BtnStartStop"_s);
    window->PgCtrlDyn->setCurrentIndex(EpFunc);
    QVERIFY(WaitUntil([&] { return fn.Lines().Line(1).Points.size() >= 3; }, 30000));
    window->PgCtrlDyn->setCurrentIndex(EpLogger);
    Click(window, u"BtnStartStop"_s);
    const QString xyf = rig.Dir() + u"/lab.XYF"_s;
    prompts.ExpectMessage(QString::fromUtf8(TEditorFunctions::XyfQuestion), PbYes).ExpectSaveFile(xyf);
    Click(window, u"BtnSaveData"_s);
    QVERIFY(prompts.AllAnswered());
    QFile saved(xyf);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(saved.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(rows.value(0).startsWith(u"\t\tCounter\t\t\tBit 3"_s));
    QCOMPARE(rows.size() - 1, int(std::max(fn.Lines().Line(1).Points.size(), fn.Lines().Line(2).Points.size())));
    mainForm->close();
  }

  // "Prozesswerte" shown again ten times while the poll is on the wire of a
  // slow device - left for "Funktionen", where the poll stops, or for the
  // page of the running logger, where it goes on: the device never gets a
  // byte while it answers, ends no item with a NAK and is left in none; the
  // values keep coming.
  void processPageShownAgainMidPoll_data() {
    QTest::addColumn<int>("away");
    QTest::addColumn<bool>("logger");
    QTest::newRow("Funktionen between") << int(EpFunc) << false;
    QTest::newRow("logger running") << int(EpLogger) << true;
  }
  void processPageShownAgainMidPoll() {
    QFETCH(int, away);
    QFETCH(bool, logger);
    const TQuickPoll quick;
    TLabWindow lab;
    TfrmEEpromDyn* window = OpenSlowWithVariables(lab);
    QVERIFY(window);
    if (logger) {
      window->PgCtrlDyn->setCurrentIndex(EpLogger);
      Click(window, u"BtnStartStop"_s);
    }
    window->PgCtrlDyn->setCurrentIndex(EpPVars);
    TProcessPoller& poll = window->Core()->ProcessPoller();
    QSignalSpy refreshed(&poll, &TProcessPoller::Refreshed);
    Simulator& sim = *lab.Rig.Sim;
    sim.ClearRadi2Trouble();
    for (int i = 0; i < 10; ++i) {
      const qsizetype cycles = refreshed.size();
      QVERIFY(WaitUntil([&] { return refreshed.size() > cycles && poll.Buffer().State == xsBusy; }, 30000));
      window->PgCtrlDyn->setCurrentIndex(away);
      window->PgCtrlDyn->setCurrentIndex(EpPVars);
    }
    const qsizetype shown = refreshed.size();
    QVERIFY(WaitUntil([&] { return refreshed.size() >= shown + 2; }, 30000));
    const QString trouble = Radi2TroubleText(sim.Radi2Trouble());
    QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
    QVERIFY(lab.Prompts.AllAnswered());
    lab.Form->close();
  }

  // "Pause" in the middle of a cycle of the logger: the poll stops at the
  // cycle's end, and every item the device answered until then has its point
  // on its trace.
  void pauseKeepsTheCycleUnderWay_data() {
    QTest::addColumn<bool>("atLastItem");
    QTest::newRow("paused at the first item") << false;
    QTest::newRow("paused at the last item") << true;
  }
  void pauseKeepsTheCycleUnderWay() {
    QFETCH(bool, atLastItem);
    const TQuickPoll quick;
    TLabWindow lab;
    TfrmEEpromDyn* window = OpenSlowWithVariables(lab);
    QVERIFY(window);
    window->PgCtrlDyn->setCurrentIndex(EpLogger);
    TProcessPoller& poll = window->Core()->ProcessPoller();
    QVERIFY(!poll.Queued());
    Simulator& sim = *lab.Rig.Sim;
    QVERIFY(WaitUntil([&] { return sim.Radi2LineQuiet(); }, 30000));
    sim.ClearRadi2Items();
    Click(window, u"BtnStartStop"_s);
    const TXChgBytes& buffer = poll.Buffer();
    QCOMPARE(buffer.Count(), 2);
    const int item = atLastItem ? buffer.Count() - 1 : 0;
    QSignalSpy refreshed(&poll, &TProcessPoller::Refreshed);
    QVERIFY(WaitUntil([&] { return refreshed.size() > 0 && buffer.State == xsBusy && buffer.CurIndex == item; }, 30000));
    Click(window, u"BtnPause"_s);
    QVERIFY(WaitUntil([&] { return !poll.Queued() && sim.Radi2LineQuiet(); }, 30000));
    QCoreApplication::sendPostedEvents();
    // One point per answered item, on the trace of its variable.
    TEditorFunctions& fn = *window->Functions();
    for (const auto& [line, name] : {std::pair{1, u"labCount_uc"_s}, std::pair{2, u"labBits_un8_b3"_s}}) {
      const int address = lab.Profile->Table.PlaceOf(name)->Address;
      const auto answered = std::count_if(sim.Radi2Items().cbegin(), sim.Radi2Items().cend(),
                                          [&](const SimRadi2Item& it) { return it.FullAddress == address; });
      QVERIFY(answered > 0);
      QCOMPARE(qsizetype(fn.Lines().Line(line).Points.size()), qsizetype(answered));
    }
    QVERIFY(fn.LoggerRunning() && fn.Paused());
    lab.Form->close();
  }

  // The logger page as the user sees it: the main window shown, the editor
  // a child of its MDI area; a counter and a bit logged from the device and
  // stopped; each line stands at its values from its first sample on.
  void loggerChartShowsTheValues() {
    TLabWindow lab;
    TfrmEEpromDyn* window = lab.Open();
    QVERIFY(window);
    QVERIFY(lab.Show());
    TEditorFunctions& fn = *window->Functions();
    QVERIFY(VisualiseLabVariables(lab, window));
    window->PgCtrlDyn->setCurrentIndex(EpLogger);
    Click(window, u"BtnStartStop"_s);
    QVERIFY(WaitUntil([&] { return fn.Lines().Line(1).Points.size() >= 3 && fn.Lines().Line(2).Points.size() >= 3; },
                      30000));
    Click(window, u"BtnStartStop"_s);
    const QImage picture = lab.GrabChart(window);
    QVERIFY(!picture.isNull());
    TLineChart& chart = *window->ChartLogger;
    QVERIFY(!chart.Points(1).isEmpty() && !chart.Points(2).isEmpty());
    const QString fault = chartprobe::EveryLine(picture, chart, chartprobe::InWindow(chart));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    lab.Form->close();
  }

  // A value the variable takes, raw x gain + offset, stands on the logger's
  // chart where it is, whatever the signs of gain and offset: the byte
  // labLevel_u8 held by the device, the left axis typed in by "Min/Max".
  void loggerChartHoldsEveryValue_data() {
    QTest::addColumn<QString>("line");  // type;offset;gain
    QTest::addColumn<int>("raw");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("axis");
    QTest::newRow("UChar offset +100") << u"UChar;100;1"_s << 255 << 355.0 << u"0;400"_s;
    QTest::newRow("SChar gain 300") << u"SChar;0;300"_s << 0xF6 << -3000.0 << u"-4000;100"_s;
    QTest::newRow("UChar gain -2") << u"UChar;0;-2"_s << 255 << -510.0 << u"-600;100"_s;
    QTest::newRow("SChar gain -300") << u"SChar;0;-300"_s << 0x80 << 38400.0 << u"-100;40000"_s;
    QTest::newRow("gain 0 at the offset") << u"UChar;500;0"_s << 7 << 500.0 << u"0;600"_s;
  }
  void loggerChartHoldsEveryValue() {
    QFETCH(QString, line);
    QFETCH(int, raw);
    QFETCH(double, value);
    QFETCH(QString, axis);
    TLabWindow lab;
    TfrmEEpromDyn* window = lab.Open();
    QVERIFY(window);
    QVERIFY(lab.Show());
    const std::optional<SimSymbolPlace> place = lab.Profile->Table.PlaceOf(u"labLevel_u8"_s);
    QVERIFY(place && place->Class == 'D');
    lab.Rig.Sim->Radi2Memory().SetByte(SimRadi2Memory::Ram, place->Address, quint8(raw));
    QVERIFY(lab.Visualise(window, u"labLevel_u8;Level;%1;6,0\n"_s.arg(line)));
    window->PgCtrlDyn->setCurrentIndex(EpLogger);
    Click(window, u"BtnStartStop"_s);
    lab.Prompts.ExpectInput(u"Min;Max:"_s, axis);
    Click(window, u"BtnMinMax"_s);
    TEditorFunctions& fn = *window->Functions();
    QVERIFY(WaitUntil([&] { return fn.Lines().Line(1).Points.size() >= 2; }, 30000));
    Click(window, u"BtnStartStop"_s);
    QVERIFY(lab.Prompts.AllAnswered());
    const QImage picture = lab.GrabChart(window);
    QVERIFY(!picture.isNull());
    TLineChart& chart = *window->ChartLogger;
    const QString fault = chartprobe::ShowsValue(picture, chart, chartprobe::InWindow(chart), 1, value);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    lab.Form->close();
  }

  // The memory and ion pages on the laboratory device after a scan: a dump
  // into MemoMemory with names and the checksum over it; a test-bench command
  // sent with "autom. Lesen" and its acknowledgement chosen; the ion bytes
  // read and written from the measured value; closed mid-dump, nothing more sent.
  void memoryPagesOnTheDevice() {
    TEepromJobEngine::ReadDelayMs = 0;
    TEditorMemory::AutoReadMs = 20;
    TLabWindow lab;
    auto& [rig, prompts, profile, mainForm, frames] = lab;
    TfrmEEpromDyn* window = lab.Open();
    QVERIFY(window && window->Memory());
    window->PgCtrlDyn->setCurrentIndex(EpMemory);
    QVERIFY(window->findChild<QCheckBox*>(u"ChkBxInvCRC"_s)->isChecked());
    Type(window, u"EGrpMemAdrs/1"_s, u"47"_s);
    Click(window, u"BtnReadMem"_s);
    QVERIFY(WaitUntil([&] { return !window->Memory()->DumpBusy(); }, 30000));
    const QStringList lines = window->MemoMemory->toPlainText().split(u'\n');
    QCOMPARE(lines.size(), 48);
    const int fs = profile->Table.PlaceOf(u"EEA_CONST_ANF"_s)->Address;
    const int crc = profile->Table.PlaceOf(u"EEA_CONST_CRC"_s)->Address;
    QVERIFY(lines[fs].endsWith(u"\tMB_0003"_s));
    Type(window, u"EGrpCRCAdrs/0"_s, QString::number(fs));
    Type(window, u"EGrpCRCAdrs/1"_s, QString::number(crc));
    Click(window, u"BtnClC_CRC"_s);
    QCOMPARE(window->findChild<QLineEdit*>(u"EGrpCRCAdrs/2"_s)->text(),
             QString::number(rig.Sim->Radi2Memory().Read('R', crc)));

    window->CbBxPruefbefehl->setCurrentIndex(0);
    Click(window, u"ChkBxAutoRead"_s);
    Click(window, u"BtnPruefSend"_s);
    auto* ack = window->findChild<QComboBox*>(u"CbBxPruefAck"_s);
    QVERIFY(WaitUntil([&] { return ack->currentIndex() == 0; }, 30000));
    QCOMPARE(ack->currentText(), u"FE38;Kaltstart"_s);
    QCOMPARE(window->findChild<QLineEdit*>(u"EGrpPruefData/2"_s)->text(), u"FE"_s);

    window->PgCtrlDyn->setCurrentIndex(EpIon);
    const int z = profile->Table.PlaceOf(u"Z_ION"_s)->Address;
    const int kalib = profile->Table.PlaceOf(u"EEA_ION_KALIB"_s)->Address;
    rig.Sim->Radi2Memory().SetByte(SimRadi2Memory::Ram, z, 100);
    Click(window, u"BtnReadKalib"_s);
    QVERIFY(WaitUntil([&] { return window->findChild<QLineEdit*>(u"EGrpIonKalib/0"_s)->text() == u"100"_s; }, 30000));
    QVERIFY(WaitUntil([&] { return !window->Memory()->IonBusy(); }, 30000));
    Click(window, u"BtnWriteKalib"_s);
    QVERIFY(WaitUntil([&] { return rig.Sim->Radi2Memory().Read('R', kalib + 3) == 155; }, 30000));
    for (int k = 0; k < 4; ++k) QCOMPARE(rig.Sim->Radi2Memory().Read('R', kalib + k), k % 2 ? 155 : 100);
    QCOMPARE(window->findChild<QLineEdit*>(u"EGrpIonKalib/2"_s)->text(), u"155"_s);
    QVERIFY(prompts.AllAnswered());

    // "Stack" presets the rows; a checksum preset goes to its byte.
    window->PgCtrlDyn->setCurrentIndex(EpMemory);
    window->RGrpSpeicher->Button(int(TDumpArea::Stack))->click();
    QCOMPARE(window->findChild<QLineEdit*>(u"EGrpMemAdrs/0"_s)->text(),
             QString::number(profile->Table.PlaceOf(u"STACK"_s)->Address));
    QCOMPARE(window->findChild<QLineEdit*>(u"EGrpMemAdrs/1"_s)->text(), u"255"_s);
    const int epkCrc = profile->Table.PlaceOf(u"EEAEPKCRC"_s)->Address;
    window->findChild<QComboBox*>(u"CbBxCRC"_s)->setCurrentIndex(1);
    Click(window, u"BtnSendCRC"_s);
    QVERIFY(WaitUntil([&] { return rig.Sim->Radi2Memory().Read('R', epkCrc) == 197; }, 30000));
    // ChipCom checksums only on the ChipCom protocol: nothing on this one.
    Type(window, u"edtCComStr"_s, u"03 50"_s);
    Click(window, u"BtnCalcCrc"_s);
    QVERIFY(window->findChild<QLabel*>(u"EdtCComCRC"_s)->text().isEmpty());

    // Cancelled mid-dump: the lines so far stay, nothing more goes out.
    window->RGrpSpeicher->Button(int(TDumpArea::Eeprom))->click();
    Type(window, u"EGrpMemAdrs/0"_s, u"0"_s);
    Type(window, u"EGrpMemAdrs/1"_s, u"255"_s);
    rig.Sim->ClearRadi2Items();
    Click(window, u"BtnReadMem"_s);
    QVERIFY(WaitUntil([&] { return window->MemoMemory->toPlainText().split(u'\n').size() >= 3; }, 30000));
    Click(window, u"BtnCancelMem"_s);
    QVERIFY(WaitUntil([&] { return !window->Memory()->DumpBusy(); }, 30000));
    const qsizetype cancelled = Radi2Wire(*rig.Sim).size();
    QTest::qWait(300);
    QVERIFY(Radi2Wire(*rig.Sim).size() <= cancelled + 1);
    const qsizetype kept = window->MemoMemory->toPlainText().split(u'\n').size();
    QVERIFY(kept >= 3 && kept < 256);
    QVERIFY(prompts.AllAnswered());

    // Closed mid-dump: nothing more goes on the wire.
    window->PgCtrlDyn->setCurrentIndex(EpMemory);
    Type(window, u"EGrpMemAdrs/1"_s, u"255"_s);
    rig.Sim->ClearRadi2Items();
    Click(window, u"BtnReadMem"_s);
    QVERIFY(WaitUntil([&] { return Radi2Wire(*rig.Sim).size() >= 2; }, 30000));
    frames.first()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qsizetype sent = Radi2Wire(*rig.Sim).size();
    QTest::qWait(300);
    QVERIFY(Radi2Wire(*rig.Sim).size() <= sent + 1);  // the item on the line when it closed
    QVERIFY(Radi2Wire(*rig.Sim).size() < 256);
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
