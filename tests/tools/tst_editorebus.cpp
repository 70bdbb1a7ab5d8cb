// The EEPROM editor's FS read over the simulated eBUS with the program's own
// eBUS driver: the laboratory device as an eBUS slave, the rows from its bytes;
// the send string as one item whose answer is shown, to the slave address the
// bus address choice sets.

#include <QTest>

#include "bus/busprot.h"
#include "core/busdevice.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"
#include "sim/eepromdevice.h"
#include "tests/devices/eeprom/windowrighelpers.h"
#include "tests/tools/editorfixtures.h"
#include "tests/support/scriptedprompts.h"
#include "tools/common/toolcore.h"
#include "tools/editor/editorchoices.h"
#include "tools/editor/editorcore.h"
#include "tools/editor/editorfunctions.h"

using namespace Qt::StringLiterals;

using eepromwindowtest::WaitInLoop;

class TstEditorEBus : public QObject {
  Q_OBJECT

 private slots:
#ifdef VARNIK_EBUS32_DIR
  void fsReadOverEBus() {
    TEepromJobEngine::ReadDelayMs = 0;
    TRigProfile profile;
    profile.Device = TRigDevice::EBus;
    profile.EepromDevice = u"editor-lab"_s;
    profile.EBusDriverDir = QStringLiteral(VARNIK_EBUS32_DIR);
    DeviceWindowRig rig(profile);
    QString error;
    const QString file = WriteEditorLabSymbols(rig.WorkDirectory());
    QVERIFY(!file.isEmpty());
    QVERIFY2(rig.Start(&error), qPrintable(error));

    TEditorFrame frame(DeviceTable(), rig.WorkDirectory());
    QVERIFY(frame.Open(TBusDevice::Create(u"Entwicklung"_s, file)));
    TToolCore tool(TWindowContext::ForTool(u"frmEEpromDyn"_s, QString(), {}));
    tool.Adopt(frame.Device());
    TEditorCore editor(tool, frame);
    editor.PageShown(EpFS);
    QVERIFY(editor.FSBusy());
    QVERIFY(WaitInLoop([&] { return !editor.FSBusy(); }));
    QVERIFY(editor.WriteEnabled(EpFS));
    QCOMPARE(editor.RowTexts(EpFS).mid(0, 3), QStringList({u"20"_s, u"30"_s, u"4660"_s}));
    QCOMPARE(editor.BitMask(EpFS), quint8(0x05));

    // The send string: one 'R' item, its answer shown.
    const int zuend = tool.Symbols.EepromAddress(u"EEA_CONST_ANF"_s).value_or(-1) + 2;
    TEditorFunctions functions(tool, editor);
    functions.SendString = u"R,%1,0"_s.arg(zuend);
    QVERIFY(functions.Send());
    QVERIFY(WaitInLoop([&] { return functions.ReceivedString == u"20"_s; }));

    // "13H": the device's master 0x13, its slave 0x18; the next item goes there.
    TEditorChoices choices(frame.Device(), ActiveProtocol->Name);
    QVERIFY(choices.AddressShown());
    choices.ChooseAddress(1);
    rig.EBus()->SetSlaveAddress(0x18);
    rig.EBus()->ClearTelegrams();
    functions.ReceivedString.clear();
    QVERIFY(functions.Send());
    QVERIFY(WaitInLoop([&] { return functions.ReceivedString == u"20"_s; }));
    const QList<SimEBusTelegram> sent = rig.EBus()->Telegrams();
    QVERIFY(!sent.isEmpty());
    for (const SimEBusTelegram& t : sent)
      if (t.FromPc) QCOMPARE(t.Target(), quint8(0x18));
    functions.Close();
    editor.Close();
  }
#endif
};

QTEST_MAIN(TstEditorEBus)
#include "tst_editorebus.moc"
