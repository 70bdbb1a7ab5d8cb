// The quVell platform editor in the real main window on the simulated quVell
// device (editor-quvell, its symbols a linker .MAP) after a scan:
// Development > "quVell" asks for the .MAP file even with a device current,
// builds the pages by the reduced rules, reads and writes the FS block the
// rows were built from (FS1A, or the CONST block when the device has one),
// the NFS block FS2A, the system statistics at their fixed addresses; a
// second press brings the same window forward; a file that does not load
// closes the window. A bit P-variable on a bit name the map gives follows
// that bit of the device's cell.
#include <QAbstractButton>
#include <QChart>
#include <QLegend>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <optional>

#include "core/busdevice.h"
#include "core/func.h"
#include "devices/eeprom/core/eepromjobs.h"
#include "shell/devicetable.h"
#include "shell/identify.h"
#include "shell/windowregistry.h"
#include "core/widgets/checkgroup.h"
#include "core/widgets/radiogroup.h"
#include "tools/editor/editormemorypage.h"
#include "sim/eepromdevice.h"
#include "sim/radi2memory.h"
#include "sim/symbolfixtures.h"
#include "tests/support/radi2wire.h"
#include "tests/tools/editorlabrig.h"
#include "tests/tools/toolwindowrig.h"
#include "tools/editor/editorcore.h"
#include "tools/editor/editorfunctions.h"
#include "shell/linechart.h"
#include "tools/editor/eepromdyn.h"
#include "tools/toolwindows.h"

using namespace Qt::StringLiterals;

namespace {
const QString FormName = u"frmQuVell"_s;
constexpr int WaitMs = 30000;

// The quVell device scanned over a pseudo-terminal, its .MAP written into the
// working directory, the window opened from its menu item on that file.
struct TQuVellWindow {
  TMainFormRig Rig;
  ScriptedPrompts Prompts;
  std::optional<SimEepromProfile> Profile;
  TMainForm* Form = nullptr;
  QString Map;

  bool Scan(const QString& profile) {
    Rig.SimIdleResetMs = TEditorLabRig::HandshakeQuietMs;
    if (!Rig.StartSim(SimDeviceKind::Radi2, false, profile)) return false;
    QString error;
    Profile = SimEepromProfile::Named(profile, &error);
    if (!Profile) return false;
    Map = WriteEepromSymbolFile(Rig.Dir(), *Profile);
    if (!Map.endsWith(u".MAP"_s)) return false;
    Rig.WriteIni("Protocol=SCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n", QByteArray(), 1);
    Form = &Rig.Start();
    Rig.TicksToStatus();
    return WaitUntil([] { return DeviceTable().DeviceCount() == 1 && !DeviceTable().ScanActive; }, 20000);
  }
  QList<QMdiSubWindow*> Frames() const { return ToolFrames(*Form, FormName); }
  TfrmQuVell* Window() const {
    const QList<QMdiSubWindow*> frames = Frames();
    return frames.size() == 1 ? qobject_cast<TfrmQuVell*>(frames.first()->widget()) : nullptr;
  }
  // The menu item with the .MAP chosen in the open dialog and the builders' warnings answered.
  TfrmQuVell* Open(const QString& profile, const QString& warnings = QString()) {
    if (!Scan(profile)) return nullptr;
    Prompts.ExpectOpenFile(Map);
    if (!warnings.isEmpty()) Prompts.ExpectMessage(warnings);
    Form->Item(u"mnuTool_"_s + FormName)->trigger();
    TfrmQuVell* window = Window();
    return window && window->Core() && Prompts.AllAnswered() ? window : nullptr;
  }
  int Ee(const char* name) const { return Profile->Table.PlaceOf(QString::fromLatin1(name))->Address; }
  int Byte(int address) const { return Rig.Sim->Radi2Memory().Read('R', address); }
};

QString Text(QWidget* window, const QString& edit) {
  auto* e = window->findChild<QLineEdit*>(edit);
  return e ? e->text() : u"<none>"_s;
}

using editorwindow::Click;
using editorwindow::Type;

// The EEPROM addresses of the device's 'W' items, in order.
QList<int> Written(const QStringList& wire) {
  QList<int> addresses;
  for (const QString& item : wire)
    if (item.startsWith(u'W')) addresses << item.mid(1).section(u'=', 0, 0).toInt();
  return addresses;
}
}  // namespace

class TstQuVell : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { RegisterToolWindows(TWindowRegistry::Instance()); }
  void init() {
    ResetBusDevices();
    TEepromJobEngine::ReadDelayMs = 0;
  }
  void cleanup() { ResetBusDevices(); }

  // Opened with a device current, the window still asks (the dialog titled
  // "MAP laden"), enters itself under the editor's form name with the first
  // 8 characters of its file as the type, leaves the editor's left-out
  // controls away; the NFS page over FS2A; the empty MR page's buttons off;
  // the menu item again brings the same window forward without asking.
  void openingAndPages() {
    TQuVellWindow q;
    QVERIFY(q.Scan(u"editor-quvell"_s));
    // A description current (as a device window makes its own): the editor would take it, this window asks.
    CurrentBusDevice = TBusDevice::Create(u"Entwicklung"_s, q.Map);
    QVERIFY(CurrentBusDevice && CurrentBusDevice->Found);
    q.Prompts.ExpectOpenFile(q.Map).ExpectMessage(
        u"hw_opt_b8: Datentyp fehlerhaft\nhw_wort_st: Datentyp fehlerhaft"_s);
    q.Form->Item(u"mnuTool_"_s + FormName)->trigger();
    TfrmQuVell* window = q.Window();
    QVERIFY(window && window->Core());
    QVERIFY2(q.Prompts.AllAnswered(), qPrintable(q.Prompts.Shown().join(u'\n')));
    QVERIFY(q.Prompts.Shown().join(u'\n').contains(u"MAP laden"_s));
    const TDeviceEntry* entry = DeviceTable().Entry(2);
    QVERIFY(entry);
    QCOMPARE(entry->FormName, u"frmEEPromDyn"_s);
    QCOMPARE(entry->TypeName, entry->Name.left(8));
    for (const char* gone : {"btnReset", "RGrpAdr", "ChkBxAutoType", "BtnPause", "BtnCalcCrc", "ChkBxInvCRC",
                             "BtnStartStopOvrex", "Label1"})
      QVERIFY2(!window->findChild<QWidget*>(QString::fromLatin1(gone)), gone);
    // A fixed frame with system menu and minimise box; the logger chart at the top of its page at its
    // own height, its legend below it.
    const QMdiSubWindow* frame = q.Frames().first();
    QVERIFY(frame->windowFlags().testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(frame->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!frame->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // Fixed once the sub-window has taken the form into its layout, at a size that holds the pages.
    QTRY_COMPARE(frame->minimumSize(), frame->maximumSize());
    QVERIFY(frame->height() > window->ChartLogger->minimumHeight());
    QVERIFY(window->ChartLogger->minimumHeight() > 0);
    QCOMPARE(window->ChartLogger->minimumHeight(), window->ChartLogger->maximumHeight());
    QCOMPARE(window->ChartLogger->chart()->legend()->alignment(), Qt::Alignment(Qt::AlignBottom));
    auto* varList = window->findChild<QLabel*>(u"LblVarList"_s);
    QVERIFY(varList && varList->text() == u"P-Variablenliste:"_s);
    QCOMPARE(Text(window, u"EdtPrecision"_s), u"4,0"_s);

    TEditorCore& core = *window->Core();
    window->PgCtrlDyn->setCurrentIndex(EpNFS);
    QVERIFY(WaitUntil([&] { return !core.NFSBusy(); }, WaitMs));
    QCOMPARE(Text(window, u"EGrpNFS/1"_s), u"7"_s);
    QCOMPARE(Text(window, u"EGrpNFS/2"_s), u"300"_s);
    QVERIFY(!window->findChild<QAbstractButton*>(u"BtnMRWrite"_s)->isEnabled());
    QVERIFY(!window->findChild<QAbstractButton*>(u"BtnMRRead"_s)->isEnabled());

    q.Form->Item(u"mnuTool_"_s + FormName)->trigger();
    QCOMPARE(q.Frames().size(), 1);
    QVERIFY(q.Prompts.AllAnswered());
    q.Form->close();
  }

  // The FS rows of the block they were built from (FS1A, or the CONST block
  // that replaces it) read, one changed and written: only the block's
  // addresses go out, the device holds the byte and a sound checksum, and
  // the read shows it again.
  void fsBlock_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("warnings");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("crc");
    QTest::addColumn<QStringList>("shown");  // rows 1 and 2 as read
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("offset");  // the row's byte from the block's first
    QTest::addColumn<int>("value");
    QTest::newRow("FS1A") << u"editor-quvell"_s << u"hw_opt_b8: Datentyp fehlerhaft\nhw_wort_st: Datentyp fehlerhaft"_s
                          << u"EEA_FS1A_HW_ANF"_s << u"EEA_FS1A_HW_CRC"_s << QStringList{u"20"_s, u"4660"_s} << 1 << 1 << 33;
    QTest::newRow("CONST replaces FS1A") << u"editor-quvell-const"_s << u"mb_0003: Datentyp fehlerhaft"_s
                                         << u"EEA_CONST_ANF"_s << u"EEA_CONST_CRC"_s
                                         << QStringList{u"40"_s, u"515"_s} << 3 << 4 << 12;
  }
  void fsBlock() {
    QFETCH(QString, profile);
    QFETCH(QString, warnings);
    QFETCH(QString, first);
    QFETCH(QString, crc);
    QFETCH(QStringList, shown);
    QFETCH(int, row);
    QFETCH(int, offset);
    QFETCH(int, value);
    TQuVellWindow q;
    TfrmQuVell* window = q.Open(profile, warnings);
    QVERIFY(window);
    TEditorCore& core = *window->Core();
    const int anf = q.Ee(first.toLatin1().constData());
    const int end = q.Ee(crc.toLatin1().constData());
    window->PgCtrlDyn->setCurrentIndex(EpFS);
    QVERIFY(WaitUntil([&] { return !core.FSBusy(); }, WaitMs));
    QCOMPARE((QStringList{Text(window, u"EGrpFS/1"_s), Text(window, u"EGrpFS/2"_s)}), shown);
    const QString edit = u"EGrpFS/%1"_s.arg(row);
    Type(window, edit, QString::number(value));
    q.Rig.Sim->ClearRadi2Items();
    q.Prompts.ExpectMessage(u"Neustart ausführen!"_s);
    Click(window, u"BtnFSWrite"_s);
    QVERIFY(WaitUntil([&] { return !core.FSBusy(); }, WaitMs));
    QVERIFY2(q.Prompts.AllAnswered(), qPrintable(q.Prompts.Shown().join(u'\n')));
    QList<int> expected;
    for (int a = anf; a <= end; ++a) expected << a;
    QCOMPARE(Written(Radi2Wire(*q.Rig.Sim)), expected);
    QCOMPARE(q.Byte(anf + offset), value);
    QList<quint8> block;
    for (int a = anf; a < end; ++a) block << quint8(q.Byte(a));
    QCOMPARE(q.Byte(end), BlockChecksum(block.constData(), int(block.size()), 0, int(block.size()), false));
    Click(window, u"BtnFSRead"_s);
    QVERIFY(WaitUntil([&] { return !core.FSBusy(); }, WaitMs));
    QCOMPARE(Text(window, edit), QString::number(value));
    q.Form->close();
  }

  // The "<ident>.syc" of the device found in the working directory is asked
  // for first, and a .SYC is built by the .MAP rules too: the same rows and
  // warnings, the MasterReset/HW/etc page empty.
  void sycThroughMapBuilders() {
    TQuVellWindow q;
    QVERIFY(q.Scan(u"editor-quvell"_s));
    QVERIFY(!WriteSymbolFixtureFile(q.Rig.Dir(), q.Profile->Table, SimSymbolFormat::Syc).isEmpty());
    q.Prompts.ExpectMessage(u"Lade %1.syc aus Arbeitsverzeichnis?"_s.arg(DeviceTable().Entry(1)->Ident), PbYes)
        .ExpectMessage(u"hw_opt_b8: Datentyp fehlerhaft\nhw_wort_st: Datentyp fehlerhaft"_s);
    q.Form->Item(u"mnuTool_"_s + FormName)->trigger();
    TfrmQuVell* window = q.Window();
    QVERIFY(window && window->Core());
    QVERIFY2(q.Prompts.AllAnswered(), qPrintable(q.Prompts.Shown().join(u'\n')));
    QVERIFY(window->Frame().Device()->SymbolPath.endsWith(u".syc"_s, Qt::CaseInsensitive));
    QCOMPARE(window->Core()->RowLabels(EpFS),
             (QStringList{u"EEA_FS1A_HW_ANF"_s, u"hw_zuend_uc"_s, u"2B hw_sich_ui"_s, u"hw_mode_u8"_s, u"hw_opt_b8"_s,
                          u"2B hw_wort_st"_s, u"EEA_FS1A_HW_CRC"_s}));
    QVERIFY(window->Core()->RowLabels(EpMR).isEmpty());
    QVERIFY(!window->findChild<QAbstractButton*>(u"BtnMRRead"_s)->isEnabled());
    q.Form->close();
  }

  // The system statistics at the fixed addresses 2..38: read into the rows
  // whose captions begin with the address; the reset leaves 10..14.
  void systemStatistics() {
    TQuVellWindow q;
    TfrmQuVell* window = q.Open(u"editor-quvell"_s, u"Datentyp fehlerhaft"_s);
    QVERIFY(window);
    window->PgCtrlDyn->setCurrentIndex(EpKLSID);
    q.Rig.Sim->ClearRadi2Items();
    Click(window, u"BtnReadSysStat"_s);
    QVERIFY(WaitUntil([&] { return window->MemoSys->toPlainText().contains(u"Watchdog"_s); }, WaitMs));
    QStringList reads;
    for (int a = 2; a <= 38; ++a) reads << u"R%1"_s.arg(a);
    QCOMPARE(Radi2Wire(*q.Rig.Sim), reads);
    QCOMPARE(Text(window, u"EGrpSysStatResult/10"_s), u"6"_s);

    q.Rig.Sim->ClearRadi2Items();
    Click(window, u"BtnResetSysStat"_s);
    QVERIFY(WaitUntil([&] { return Written(Radi2Wire(*q.Rig.Sim)).contains(38); }, WaitMs));
    QList<int> expected{2, 3, 4, 5, 6, 7, 8, 9};
    for (int a = 15; a <= 38; ++a) expected << a;
    QCOMPARE(Written(Radi2Wire(*q.Rig.Sim)), expected);
    for (int a : {2, 3, 6, 7, 15, 36, 38}) QCOMPARE(q.Byte(a), 0);
    for (int a : {4, 5, 8, 9}) QCOMPARE(q.Byte(a), 255);
    for (int a = 10; a <= 14; ++a) QCOMPARE(q.Byte(a), a - 9);  // the five parameters 1..5
    QVERIFY(q.Prompts.AllAnswered());
    q.Form->close();
  }

  // The memory page: the dump's lines as the editor makes them; the checksum
  // over the lines of 5, 6 and 7 stored for 8, shown without complement for
  // every memory; a target above 1023 refused.
  void memoryChecksum() {
    TQuVellWindow q;
    TfrmQuVell* window = q.Open(u"editor-quvell"_s, u"Datentyp fehlerhaft"_s);
    QVERIFY(window && window->Memory());
    window->PgCtrlDyn->setCurrentIndex(EpMemory);
    Type(window, u"EGrpMemAdrs/1"_s, u"10"_s);
    Click(window, u"BtnReadMem"_s);
    QVERIFY(WaitUntil([&] { return !window->Memory()->DumpBusy(); }, WaitMs));
    const QStringList lines = window->MemoMemory->toPlainText().split(u'\n');
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines[5], u"5\t%1\t"_s.arg(q.Byte(5)));
    const QList<quint8> bytes{quint8(q.Byte(5)), quint8(q.Byte(6)), quint8(q.Byte(7))};
    const int crc = BlockChecksum(bytes.constData(), 3, 0, 3, false);
    for (int area : {1, 2}) {  // "EEProm", "Ram": no complement either way
      window->RGrpSpeicher->Button(area)->click();
      Type(window, u"EGrpCRCAdrs/0"_s, u"5"_s);
      Type(window, u"EGrpCRCAdrs/1"_s, u"8"_s);
      Click(window, u"BtnClC_CRC"_s);
      QCOMPARE(Text(window, u"EGrpCRCAdrs/2"_s), QString::number(crc));
    }
    Type(window, u"EGrpCRCAdrs/1"_s, u"1024"_s);
    q.Prompts.ExpectMessage(u"Intervall: 0-1023"_s);
    Click(window, u"BtnClC_CRC"_s);
    QVERIFY(q.Prompts.AllAnswered());
    q.Form->close();
  }

  // A P-variable of type "SInt (H,L)" shows the signed word high byte
  // first; the send string sends nothing off eBUS.
  void processValues() {
    TQuVellWindow q;
    TfrmQuVell* window = q.Open(u"editor-quvell"_s, u"Datentyp fehlerhaft"_s);
    QVERIFY(window && window->Functions());
    TEditorFunctions& fn = *window->Functions();
    // The FS1A mirror's first bytes: 0xA5 (its first byte), 20.
    fn.SelVars = {u"RAM_FS1_HW_ANF;word;SInt (H,L);0;1;6,0"_s};
    fn.Visualise();
    QCOMPARE(fn.Plans().size(), 1);
    window->PgCtrlDyn->setCurrentIndex(EpPVars);
    QVERIFY(WaitUntil([&] { return !fn.RowTexts.value(0).trimmed().isEmpty(); }, WaitMs));
    QCOMPARE(fn.RowTexts.value(0).trimmed().toInt(), qint16(0xA514));
    // The send string goes out only over eBUS: on this protocol nothing is sent.
    window->PgCtrlDyn->setCurrentIndex(EpFunc);
    QVERIFY(WaitUntil([&] { return q.Rig.Sim->Radi2LineQuiet(); }, WaitMs));
    q.Rig.Sim->ClearRadi2Items();
    fn.SendString = u"R,%1,0"_s.arg(q.Ee("EEA_FS1A_HW_ANF"));
    fn.ReceivedString.clear();
    fn.Send();
    QTest::qWait(100);
    QVERIFY(fn.ReceivedString.isEmpty());
    QVERIFY(!Radi2Wire(*q.Rig.Sim).contains(u"R%1"_s.arg(q.Ee("EEA_FS1A_HW_ANF"))));
    q.Form->close();
  }

  // A bit P-variable on a bit name the map gives ("<byte>_un8_b<n>",
  // "<word>_un16_b<n>", the word low byte first), loaded and visualised by
  // its buttons: its box on "Prozesswerte" is ticked while the device's cell
  // holds that bit and unticked once it holds every other bit.
  void mapBitLines_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("bit");
    QTest::newRow("_un8_b3") << u"labFlags_un8_b3"_s << u"labFlags_un8"_s << 1 << 3;
    QTest::newRow("_un16_b12") << u"labWord_un16_b12"_s << u"labWord_un16"_s << 2 << 12;
  }
  void mapBitLines() {
    QFETCH(QString, name);
    QFETCH(QString, cell);
    QFETCH(int, width);
    QFETCH(int, bit);
    TQuVellWindow q;
    TfrmQuVell* window = q.Open(u"editor-quvell"_s, u"Datentyp fehlerhaft"_s);
    QVERIFY(window);
    const std::optional<SimSymbolPlace> place = q.Profile->Table.PlaceOf(cell);
    QVERIFY(place && place->Class == 'X');
    SimRadi2Memory& memory = q.Rig.Sim->Radi2Memory();
    const auto hold = [&](quint32 word) {
      for (int i = 0; i < width; ++i) memory.SetByte(SimRadi2Memory::Xram, place->Address + i, quint8(word >> (8 * i)));
    };
    hold(1u << bit);
    const QString pvr = q.Rig.Dir() + u"/flags.PVR"_s;
    QFile file(pvr);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(u"%1;Flag;Bit;0;1;4,0\n"_s.arg(name).toUtf8());
    file.close();
    q.Prompts.ExpectOpenFile(pvr);
    Click(window, u"BtnLoadList"_s);
    Click(window, u"BtnVisiVars"_s);
    QVERIFY(q.Prompts.AllAnswered());
    QCOMPARE(window->ChkGrpBits->BoxCount(), 1);
    window->PgCtrlDyn->setCurrentIndex(EpPVars);
    QVERIFY(WaitUntil([&] { return window->ChkGrpBits->IsChecked(0); }, WaitMs));
    hold(~(1u << bit));
    QVERIFY(WaitUntil([&] { return !window->ChkGrpBits->IsChecked(0); }, WaitMs));
    hold(1u << bit);
    QVERIFY(WaitUntil([&] { return window->ChkGrpBits->IsChecked(0); }, WaitMs));
    q.Form->close();
  }

  // A write that fails on the line (the device silent, answering for another
  // protocol, the line gone for a while): its messages, the page not left
  // busy; with the line back a read runs again.
  void fsWriteFails_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("again");
    const QString failed = u"Error during data transfer!"_s;
    QTest::newRow("silence") << u"silence:100000"_s << QStringList{failed} << true;
    QTest::newRow("other") << u"other"_s
                           << QStringList{failed, u"Different protocol"_s, u"Different device! Scan,please"_s} << true;
    QTest::newRow("disconnect") << u"disconnect=2000"_s << QStringList{failed} << false;
  }
  void fsWriteFails() {
    QFETCH(QString, fault);
    QFETCH(QStringList, messages);
    QFETCH(bool, again);
    TQuVellWindow q;
    TfrmQuVell* window = q.Open(u"editor-quvell"_s, u"Datentyp fehlerhaft"_s);
    QVERIFY(window);
    TEditorCore& core = *window->Core();
    window->PgCtrlDyn->setCurrentIndex(EpFS);
    QVERIFY(WaitUntil([&] { return !core.FSBusy(); }, WaitMs));
    Type(window, u"EGrpFS/1"_s, u"44"_s);
    for (const QString& message : messages) q.Prompts.ExpectMessage(message);
    QVERIFY(q.Rig.Sim->InjectFault(fault));
    Click(window, u"BtnFSWrite"_s);
    QVERIFY(WaitUntil([&] { return !core.FSBusy(); }, WaitMs));
    QVERIFY2(WaitUntil([&] { return q.Prompts.AllAnswered(); }, WaitMs), qPrintable(q.Prompts.Shown().join(u'\n')));
    q.Rig.Sim->ClearFaults();
    QVERIFY(WaitUntil([&] { return q.Rig.Sim->Radi2LineQuiet(); }, WaitMs));
    QVERIFY(core.ReadEnabled(EpFS));
    if (again) {
      Click(window, u"BtnFSRead"_s);
      QVERIFY(WaitUntil([&] { return !core.FSBusy(); }, WaitMs));
      QCOMPARE(Text(window, u"EGrpFS/1"_s), QString::number(q.Byte(q.Ee("EEA_FS1A_HW_ANF") + 1)));
    }
    q.Form->close();
  }

  // A chosen file that does not load: "<path>:Not valid", no description
  // stays current, the window closes; no file at all leaves it inert.
  void invalidFileCloses() {
    TQuVellWindow q;
    QVERIFY(q.Scan(u"editor-quvell"_s));
    const QString broken = q.Rig.Dir() + u"/broken.MAP"_s;
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("no linker map\r\n");
    file.close();
    q.Prompts.ExpectOpenFile(broken)
        .ExpectMessage(u"no symbol table header found"_s)
        .ExpectMessage(broken + u":Not valid"_s);
    q.Form->Item(u"mnuTool_"_s + FormName)->trigger();
    QVERIFY2(q.Prompts.AllAnswered(), qPrintable(q.Prompts.Shown().join(u'\n')));
    QVERIFY(WaitUntil([&] { return q.Frames().isEmpty(); }, WaitMs));
    QVERIFY(!CurrentBusDevice);

    q.Prompts.ExpectOpenFile(QString());
    q.Form->Item(u"mnuTool_"_s + FormName)->trigger();
    TfrmQuVell* window = q.Window();
    QVERIFY(window && window->Frame().Inert());
    QVERIFY(!window->PgCtrlDyn->isEnabled());
    QTest::qWait(50);
    QCOMPARE(q.Frames().size(), 1);
    q.Form->close();
  }
};

QTEST_MAIN(TstQuVell)
#include "tst_quvell.moc"
