// The EEPROM editor's window in the real main window on the simulator:
// Development > "&EEPROM" asks for the symbol file by script, enters the
// editor's device, shows the rows built from the file and opens on
// "Funktionen"; a second press brings the same window forward; dispatch finds
// the editor by its entry; without a file the window stays inert.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include "core/busdevice.h"
#include "shell/devicetable.h"
#include "shell/identify.h"
#include "shell/tynini.h"
#include "shell/windowregistry.h"
#include "tests/tools/editorfixtures.h"
#include "tests/tools/toolwindowrig.h"
#include "tools/editor/eepromdyn.h"
#include "tools/toolwindows.h"

using namespace Qt::StringLiterals;

namespace {
const QString FormName = u"frmEEpromDyn"_s;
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
    QString caption;
    for (const QLabel* label : window->findChildren<QLabel*>())
      if (label->buddy() == field) caption = label->text();
    QCOMPARE(caption, u"2B fsPara2"_s);
    QVERIFY(!window->ChkBxRedundFS->isEnabled());

    // The same window again; dispatch opens the editor for its entry.
    QAction* item = rig.Form->Item(u"mnuTool_"_s + FormName);
    item->trigger();
    QCOMPARE(ToolFrames(*rig.Form, FormName).size(), 1);
    QCOMPARE(DeviceTable().DeviceCount(), 1);
    QCOMPARE(DeviceWindowForm(entry.FormName, entry.Ident), FormName);
    QVERIFY(rig.Prompts.AllAnswered());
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
