// The production loader's window in the real main window: a VTK 460 scanned
// over RAdi2 on a pseudo-terminal, Service functions > "VTK/MRQ configuartion",
// Load and Go to the OK lamp, TestBox.ini written at closing, WorkDir/paras
// never touched; refused on ChipCom; closed mid-Go without a later write.

#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/inifile.h"
#include "core/widgets/led.h"
#include "devices/eeprom/core/eepromjobs.h"
#include "devices/eeprom/core/syncreader.h"
#include "shell/devicetable.h"
#include "shell/windowregistry.h"
#include "sim/eepromdevice.h"
#include "tests/support/radi2wire.h"
#include "tests/tools/setparas/typearchivefixture.h"
#include "tests/tools/setparas/setparasrig.h"
#include "tests/tools/toolwindowrig.h"
#include "tools/setparas/setparas.h"
#include "tools/setparas/setparascore.h"
#include "tools/toolwindows.h"

using namespace Qt::StringLiterals;

namespace {

const QString FormName = u"frmSetParas"_s;
constexpr int ScanWaitMs = 20000;
constexpr int GoWaitMs = 60000;

int WriteCount(const Simulator& sim) {
  int n = 0;
  for (const QString& item : Radi2Wire(sim)) n += item.startsWith(u'W') ? 1 : 0;
  return n;
}

// The main window on a scanned VTK 460 (RAdi2), TestBox.ini and the archive in WorkDir.
struct TScannedRig {
  TMainFormRig Rig;
  ScriptedPrompts Prompts;
  TMainForm* Form = nullptr;

  bool Start() {
    if (!Rig.StartSim(SimDeviceKind::Radi2, false, u"vtk460-fw13"_s)) return false;
    QString error;
    const auto profile = SimEepromProfile::Named(u"vtk460-fw13"_s, &error);
    if (!profile || WriteEepromSymbolFile(Rig.Dir(), *profile).isEmpty()) return false;
    const QString zip = QDir(Rig.Dir()).filePath(u"types.zip"_s);
    if (!WriteTypeArchive(zip, SetParasMembers(), u"type_archive"_s)) return false;
    QFile ini(QDir(Rig.Dir()).filePath(u"TestBox.ini"_s));
    if (!ini.open(QIODevice::WriteOnly)) return false;
    ini.write("[DEVICE]\r\nID=7460123\r\nParaNo=13\r\n[Files]\r\nZipPath=" + zip.toUtf8() + "\r\n");
    ini.close();
    Rig.WriteIni("Protocol=SCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n", QByteArray(), 1);
    Form = &Rig.Start();
    Rig.TicksToStatus();
    return WaitUntil([] { return DeviceTable().DeviceCount() == 1 && !DeviceTable().ScanActive; }, ScanWaitMs);
  }
  TfrmSetParas* Open() {
    Form->Item(u"mnuTool_"_s + FormName)->trigger();
    const QList<QMdiSubWindow*> frames = ToolFrames(*Form, FormName);
    return frames.isEmpty() ? nullptr : qobject_cast<TfrmSetParas*>(frames.constFirst()->widget());
  }
};

}  // namespace

class TstSetParas : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    RegisterToolWindows(TWindowRegistry::Instance());
    TSetParasCore::ReadBackDelayMs = 20;
    TEepromJobEngine::ReadDelayMs = 0;
  }

  void loadAndGoFromTheMenu() {
    TScannedRig rig;
    QVERIFY(rig.Start());
    QVERIFY2(DeviceTable().Entry(1)->Name.contains(u"VTK 4"_s), qPrintable(DeviceTable().Entry(1)->Name));
    // A file of the old folder stays where it is.
    const QString paras = QDir(rig.Rig.Dir()).filePath(u"paras"_s);
    QVERIFY(QDir().mkpath(paras));
    QVERIFY(WriteText(QDir(paras).filePath(u"keep.txt"_s), "mine"));

    TfrmSetParas* window = rig.Open();
    QVERIFY(window);
    QVERIFY2(rig.Prompts.Shown().isEmpty(), qPrintable(rig.Prompts.Shown().join(u'\n')));
    QCOMPARE(window->windowTitle(), u"VTK/MRQ configuration"_s);
    QCOMPARE(window->EdtIdentNr->text(), u"7460123"_s);
    QCOMPARE(window->EdtParaSet->text(), u"13"_s);
    QVERIFY(!window->btnGo->isEnabled());
    const QString folder = window->Core().ExtractFolder();

    window->EdtParaSet->setText(u"12"_s);
    window->BtnLoad->click();
    QVERIFY2(rig.Prompts.Shown().isEmpty(), qPrintable(rig.Prompts.Shown().join(u'\n')));
    QCOMPARE(window->EdtTyp->text(), u"VTK460 A2"_s);
    QVERIFY(!window->ChkBxPB->isChecked() && !window->ChkBxKTV->isChecked());
    QVERIFY(window->btnGo->isEnabled());
    window->btnGo->click();
    QVERIFY(WaitUntil([&] { return !window->Core().Running(); }, GoWaitMs));
    QVERIFY(window->LEDOK->IsLit());
    QVERIFY(!window->LEDError->IsLit());
    QVERIFY(window->BtnLoad->isEnabled() && window->btnGo->isEnabled());
    QCOMPARE(rig.Rig.Sim->Radi2Memory().Byte(SimRadi2Memory::Eeprom, 0x1F1), quint8(5));

    window->EdtIdentNr->setText(u"7460124"_s);
    ToolFrames(*rig.Form, FormName).constFirst()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(ToolFrames(*rig.Form, FormName).isEmpty());
    const TIniFile ini(QDir(rig.Rig.Dir()).filePath(u"TestBox.ini"_s));
    QCOMPARE(ini.ReadString(u"DEVICE"_s, u"ID"_s), u"7460124"_s);
    QCOMPARE(ini.ReadString(u"DEVICE"_s, u"ParaNo"_s), u"12"_s);
    QVERIFY(!ini.ReadString(u"Files"_s, u"ZipPath"_s).isEmpty());
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(QDir(paras).entryList(QDir::Files), QStringList{u"keep.txt"_s});
    QVERIFY(rig.Prompts.Shown().isEmpty());
    rig.Form->close();
  }

  // An ident or set number edited after the Load: Go is off and the type
  // empty until the next Load, which brings both back. Go shows the
  // hourglass until its read-back ends. Nothing of the archive stays on disk.
  void editAfterLoadTurnsGoOff_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("set number") << u"EdtParaSet"_s;
    QTest::newRow("ident") << u"EdtIdentNr"_s;
  }
  void editAfterLoadTurnsGoOff() {
    QFETCH(QString, field);
    TScannedRig rig;
    QVERIFY(rig.Start());
    TfrmSetParas* window = rig.Open();
    QVERIFY(window);
    window->BtnLoad->click();
    QVERIFY(window->btnGo->isEnabled());
    QCOMPARE(window->EdtTyp->text(), u"VTK460 A2"_s);
    auto* edit = window->findChild<QLineEdit*>(field);
    QVERIFY(edit);
    const QString loaded = edit->text();
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, u"9"_s);
    QVERIFY(!window->btnGo->isEnabled());
    QVERIFY(window->EdtTyp->text().isEmpty());
    rig.Rig.Sim->ClearRadi2Items();
    window->btnGo->click();
    QTest::qWait(50);
    QCOMPARE(WriteCount(*rig.Rig.Sim), 0);
    // Typed back and loaded again: Go as before, under the hourglass.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), loaded);
    QVERIFY(!window->btnGo->isEnabled());
    window->BtnLoad->click();
    QVERIFY(window->btnGo->isEnabled());
    QVERIFY(QDir(window->Core().ExtractFolder()).entryList(QDir::Files).isEmpty());
    QVERIFY(!QFileInfo::exists(QDir(rig.Rig.Dir()).filePath(u"7460123.txt"_s)));
    bool hourglass = false;
    window->btnGo->click();
    QVERIFY(WaitUntil(
        [&] {
          const QCursor* c = QGuiApplication::overrideCursor();
          hourglass = hourglass || (window->Core().Running() && c && c->shape() == Qt::WaitCursor);
          return !window->Core().Running();
        },
        GoWaitMs));
    QVERIFY(hourglass);
    QVERIFY(window->LEDOK->IsLit());
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY2(rig.Prompts.Shown().isEmpty(), qPrintable(rig.Prompts.Shown().join(u'\n')));
    rig.Form->close();
  }

  // The window's temporary folder could not be made: Load says so and
  // unpacks nothing anywhere, Go stays off.
  void noTemporaryFolder() {
    TScannedRig rig;
    QVERIFY(rig.Start());
    const QByteArray saved = qgetenv("TMPDIR");
    // The temporary folder's place is a file: no folder can be made in it.
    const QString blocked = QDir(rig.Rig.Dir()).filePath(u"blocked"_s);
    QVERIFY(WriteText(blocked, "not a folder"));
    qputenv("TMPDIR", blocked.toLocal8Bit());
    TfrmSetParas* window = rig.Open();
    if (saved.isEmpty())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", saved);
    QVERIFY(window);
    rig.Prompts.ExpectMessage(u"Temporary folder cannot be created:"_s);
    window->BtnLoad->click();
    QVERIFY2(rig.Prompts.AllAnswered(), qPrintable(rig.Prompts.Shown().join(u'\n')));
    QVERIFY(!window->btnGo->isEnabled());
    QVERIFY(window->EdtTyp->text().isEmpty());
    QVERIFY(!QFileInfo::exists(QDir(rig.Rig.Dir()).filePath(u"7460123.txt"_s)));
    QVERIFY(!QFileInfo::exists(u"7460123.txt"_s));
    rig.Form->close();
  }

  // Closed while the blocks are written: the jobs withdrawn, no later write.
  void closedMidGo() {
    TScannedRig rig;
    QVERIFY(rig.Start());
    TfrmSetParas* window = rig.Open();
    QVERIFY(window);
    window->BtnLoad->click();
    QVERIFY(window->btnGo->isEnabled());
    rig.Rig.Sim->ClearRadi2Items();
    QVERIFY(rig.Rig.Sim->InjectFault(u"late=0:34"_s));
    QVERIFY(rig.Rig.Sim->InjectFault(u"late=30:20"_s));  // the block writes go slowly
    window->btnGo->click();
    QVERIFY(WaitUntil([&] { return WriteCount(*rig.Rig.Sim) >= 6; }, GoWaitMs));
    ToolFrames(*rig.Form, FormName).constFirst()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int sent = WriteCount(*rig.Rig.Sim);
    QTest::qWait(500);
    QVERIFY(WriteCount(*rig.Rig.Sim) <= sent + 1);  // the item on the line when it closed
    QVERIFY(!Radi2Wire(*rig.Rig.Sim).contains(u"S0=0"_s));
    rig.Form->close();
  }

  // A ChipCom line: the window says so and closes.
  void refusedOnChipCom() {
    TToolWindowRig rig;
    QVERIFY(rig.Start());
    rig.Prompts.ExpectMessage(u"Copy parameters is impossible!"_s);
    rig.Form->Item(u"mnuTool_"_s + FormName)->trigger();
    QVERIFY(rig.Prompts.AllAnswered());
    QVERIFY(WaitUntil([&] { return ToolFrames(*rig.Form, FormName).isEmpty(); }, 2000));
    rig.Form->close();
  }
};

QTEST_MAIN(TstSetParas)
#include "tst_setparas.moc"
