// The bus scan in the main window: the start-up scans the simulator's device
// into the bus-structure tree under "PC"; a double click opens its window
// through the window registry, once; the offline model items; Stop Scan.
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTreeWidget>

#include "core/langtexts.h"
#include "core/messages.h"
#include "core/windowhandles.h"
#include "shell/busstruct.h"
#include "shell/devicetable.h"
#include "shell/dispatch.h"
#include "shell/scancontroller.h"
#include "shell/windowregistry.h"
#include "tests/shell/mainformrig.h"
#include "tests/support/scriptedprompts.h"

using namespace Qt::StringLiterals;

namespace {
// Writes the ten identification characters into info values 537 to 541, two per value with the
// first in the high byte: "0103AA570A" gives 537 = 0x3031 ("01") up to 541 = 0x3041 ("0A"). The
// text must hold at least ten bytes, since the loop indexes up to 9 without looking at the size.
// The quint8 casts keep a byte above 0x7F from sign-extending into the high half.
void SetIdentity(Simulator& sim, const QByteArray& ten, quint16 type) {
  for (int i = 0; i < 5; ++i)
    sim.SetInfoValue(quint16(537 + i), quint16(quint8(ten[2 * i]) << 8 | quint8(ten[2 * i + 1])));
  sim.SetInfoValue(3167, type);
}

// Column 0 of the tree's items, each parent before its children. Without a bus-structure window
// the list is empty, so a comparison fails instead of dereferencing null.
QStringList TreeTexts(TMainForm& form) {
  QStringList texts;
  auto* tree = qobject_cast<TfrmBusstruct*>(form.FindForm(u"frmBusstruct"_s));
  if (!tree) return texts;
  for (QTreeWidgetItemIterator it(tree->trVBus); *it; ++it) texts.append((*it)->text(0));
  return texts;
}

// Counts by the object name of the widget inside the frame, not of the frame itself. The factories
// below return unnamed labels, so a match also shows that the opening code named the widget.
int WindowsNamed(TMainForm& form, const QString& name) {
  int n = 0;
  for (QMdiSubWindow* w : form.MdiArea->subWindowList())
    if (w->widget() && w->widget()->objectName() == name) ++n;
  return n;
}
}  // namespace

class TestMainFormScan : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    TLangTexts::Instance().SetLanguage(LangEnglish);
    // The registry and the device table outlive a test's rig. A factory left over here would open
    // a window where the first test expects the "no window" message.
    TWindowRegistry::Instance().Clear();
    DeviceTable().Reset();
    DeviceTable().ScanActive = false;
  }
  void cleanup() { TWindowRegistry::Instance().Clear(); }

  void startUpScansTheDeviceIntoTheTree() {
    TMainFormRig rig;
    QVERIFY(rig.StartSim());
    SetIdentity(*rig.Sim, "0103AA570A", 0x34);
    rig.WriteIni("Protocol=CCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n");
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    rig.TicksToStatus();
    // Both conditions are needed: the device can already be counted while the scan is still
    // running.
    QVERIFY(WaitUntil([] { return DeviceTable().DeviceCount() == 1 && !DeviceTable().ScanActive; }, 20000));
    QCOMPARE(TreeTexts(form), (QStringList{u"PC"_s, u"VTK 570 Fw 03"_s}));
    QCOMPARE(form.FindForm(u"frmBusstruct"_s)->windowTitle(), u"Devices..."_s);
    QCOMPARE(form.PanelText(3), u" "_s);

    // No window module for the device yet: said so, nothing opens.
    prompts.ExpectMessage(u"There is no window \"frmVTK500\" for the device \"VTK 570 Fw 03\"."_s);
    SendMessage(MainWindowHandle, WM_OPEN_DEVICE_WINDOW, 0, qintptr(0));
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(WindowsNamed(form, u"frmVTK500"_s), 0);

    // Registered: two requests, one window, captioned with the device.
    const TDeviceEntry* opened = nullptr;
    // The factory writes to a local of this test through its reference, so it must not be called
    // once the test has returned; cleanup() drops it.
    TWindowRegistry::Instance().Register(u"frmVTK500"_s, [&opened](const TWindowContext& context) {
      opened = context.Device();
      return new QLabel(u"device"_s);
    });
    SendMessage(MainWindowHandle, WM_OPEN_DEVICE_WINDOW, 0, qintptr(0));
    SendMessage(MainWindowHandle, WM_OPEN_DEVICE_WINDOW, 0, qintptr(0));
    QCOMPARE(WindowsNamed(form, u"frmVTK500"_s), 1);
    // The caption belongs to the MDI frame, the label's parent, not to the label the factory made.
    QCOMPARE(form.FindForm(u"frmVTK500"_s)->parentWidget()->windowTitle(), u"VTK 570 Fw 03"_s);
    QCOMPARE(opened, DeviceTable().Entry(1));

    // WM_START_BUS_SCAN scans again: the same device keeps its window.
    SendMessage(MainWindowHandle, WM_START_BUS_SCAN, 0, qintptr(0));
    // Checked before the wait, because the first scan already left one device and no active scan;
    // the wait alone could pass on that old state.
    QVERIFY(DeviceTable().ScanActive);
    QVERIFY(WaitUntil([] { return DeviceTable().DeviceCount() == 1 && !DeviceTable().ScanActive; }, 20000));
    QCOMPARE(WindowsNamed(form, u"frmVTK500"_s), 1);
    QVERIFY(prompts.AllAnswered());
    form.close();
  }

  // An offline window goes when the next identification runs; the offline
  // menu follows [Dlgs] PWPara.
  void offlineWindowClosedByTheNextScan() {
    TMainFormRig rig;
    QVERIFY(rig.StartSim());
    SetIdentity(*rig.Sim, "0103AA570A", 0x34);
    rig.WriteIni("Protocol=CCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n",
                 "[Dlgs]\r\nPWPara=1\r\n");
    TWindowRegistry::Instance().Register(u"frmHLD500"_s,
                                         [](const TWindowContext&) { return new QLabel(u"offline"_s); });
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    QVERIFY(form.Menu(QStringLiteral("mnuVTKForm"))->menuAction()->isVisible());
    QVERIFY(!form.findChild<QAction*>(u"mnuVTK400CBF"_s)->isVisible());
    QVERIFY(form.findChild<QAction*>(u"mnuVTK370"_s)->isVisible());
    // The message does not stop the opening: the window is there once it is answered.
    prompts.ExpectMessage(u"No communication to device!"_s);
    form.findChild<QAction*>(u"mnuHLD"_s)->trigger();
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(WindowsNamed(form, u"frmHLD500"_s), 1);

    // The start-up scan runs only with these ticks, so the offline window is open before the
    // device is identified.
    rig.TicksToStatus();
    QVERIFY(WaitUntil([] { return DeviceTable().DeviceCount() == 1 && !DeviceTable().ScanActive; }, 20000));
    // Waited for separately, so the window need not be gone at the very moment the scan ends.
    QVERIFY(WaitUntil([&] { return WindowsNamed(form, u"frmHLD500"_s) == 0; }, 5000));
    form.close();
  }

  // F9 ends an SCom scan that waits for its device.
  void stopScan() {
    TMainFormRig rig;
    QVERIFY(rig.StartSim(SimDeviceKind::Radi2));
    // Keeps the device from answering, so the scan is still active when Stop Scan is triggered and
    // cannot have ended by a reply.
    QVERIFY(rig.Sim->InjectFault(u"silence:20"_s));
    rig.WriteIni("Protocol=SCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n");
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    rig.Tick();
    form.ClickBusScan();
    QVERIFY(DeviceTable().ScanActive);
    form.Item(QStringLiteral("mnuStopScan"))->trigger();
    QVERIFY(!DeviceTable().ScanActive);
    // Stopping has to release the request buffer as well as the table's flag, and take back the
    // wait cursor.
    QCOMPARE(form.Scan->ScanBuffer()->State, xsIdle);
    QVERIFY(form.cursor().shape() != Qt::WaitCursor);
    // A stopped scan ends quietly, without the "No device found!" message of a failed one.
    QVERIFY(prompts.Shown().isEmpty());
    form.close();
  }
};

QTEST_MAIN(TestMainFormScan)
#include "tst_mainform_scan.moc"
