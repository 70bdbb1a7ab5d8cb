// Device windows as the program opens them, through DeviceWindowRig: a
// window registered by a Register...Windows function opens after a real
// scan against the simulator with the context of the device found and reads
// an info number over the protocol; the roads its context lends reach the
// main window's services; the rig plays the RAdi2 device and the eBUS slave
// as well and puts back every program-wide thing it changed.
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "bus/chipcomcrc.h"
#include "core/langtexts.h"
#include "core/viewlistccom.h"
#include "core/xchgbyte.h"
#include "sim/symbolfixtures.h"
#include "tests/support/devicewindowrig.h"

using namespace Qt::StringLiterals;

namespace {

// The info number the test window shows: a parameter of the simulated VTK 570.
constexpr qint32 ShownInfoNumber = 519;
constexpr int ReadWaitMs = 20000;

// What a test window was given when it was created.
struct TGivenContext {
  QString FormName;
  QString DeviceName;
  int Index = -1;
  const TDeviceEntry* Entry = nullptr;
};

// An info-number window as small as one can be: an edit field bound to one
// info number, read once when the window opens.
class TInfoNumberWindow final : public QWidget {
 public:
  explicit TInfoNumberWindow(const TWindowContext& context) : m_context(context), m_buffer(this) {
    setWindowTitle(context.DeviceName());
    Given = {context.FormName(), context.DeviceName(), context.DeviceIndex(), context.Device()};
    auto* layout = new QVBoxLayout(this);
    Edit = new QLineEdit(this);
    layout->addWidget(Edit);
    m_list.Add({.InfoNr = ShownInfoNumber, .ValueKind = cvUInt, .Control = Edit});
    m_list.BuildIdList();

    m_buffer.InitRaw(this);
    m_buffer.Request = m_list.BuildReadTelegram(ShownInfoNumber);
    ChipComAppendCrc(ActiveProtocol, m_buffer.Request);
    m_buffer.SetRange(0, 0);
    Sent = ActiveProtocol && m_buffer.Schedule(0) && ActiveProtocol->Send(&m_buffer);
  }

  // Uses the roads the context lends.
  void AskForAccess() { m_context.Access().RequestAccess(this); }
  void SaveReport(const QStringList& body) {
    m_context.Reports().Lines() = body;
    m_context.Reports().SaveReport(this, 30);
  }
  void ShowStatus(const QString& text) { m_context.Status().SetStatusText(text); }

  TGivenContext Given;
  QLineEdit* Edit = nullptr;
  bool Sent = false;
  int Reads = 0;
  int Failures = 0;
  QList<qintptr> AccessResults;

 protected:
  bool event(QEvent* e) override {
    if (TWinMessage* m = AsWinMessage(e)) {
      if (m->Msg == WM_XCHG_DONE && m->LObject == &m_buffer) {
        bool ok = false;
        m_list.StoreReadReply(&m_buffer, &ok);
        ok ? ++Reads : ++Failures;
      }
      if (m->Msg == WM_XCHG_FAILED && m->LObject == &m_buffer) ++Failures;
      if (m->Msg == WM_ACCESS_RESULT) AccessResults.append(m->WParam);
      return true;
    }
    return QWidget::event(e);
  }

 private:
  TWindowContext m_context;
  TViewListCCom m_list;
  TXChgBytes_CCom m_buffer;
};

// A window that only keeps its context.
class TPlainWindow final : public QWidget {
 public:
  explicit TPlainWindow(const TWindowContext& context)
      : Given{context.FormName(), context.DeviceName(), context.DeviceIndex(), context.Device()} {}
  TGivenContext Given;
};

// The test's window library: what a device library's Register...Windows does.
void RegisterTestWindows(TWindowRegistry& registry) {
  registry.Register(u"frmVTK500"_s, [](const TWindowContext& c) { return new TInfoNumberWindow(c); });
  for (const QString& form : {u"frmVTK465"_s, u"frmHLD500"_s})
    registry.Register(form, [](const TWindowContext& c) { return new TPlainWindow(c); });
}

template <class W>
W* FormOf(QMdiSubWindow* window) {
  return window ? dynamic_cast<W*>(window->widget()) : nullptr;
}

// A symbol table naming the RAdi2 device a VTK 465 of firmware 01.
SimSymbolTable Vtk465Table() {
  SimSymbolTable t = StandardSymbolTable();
  t.Ident = u"0001AA461A"_s;
  t.BaseName = u"0001461"_s;
  const QByteArray id = t.Ident.toLatin1();
  const char* names[] = {"FW_1FIRMW_H", "FW_2FIRMW_L", "FW_3RELEASE", "FW_4APPL_H", "FW_5APPL_L"};
  for (SimSymbol& s : t.Const)
    for (int i = 0; i < 5; ++i)
      if (s.Name == QLatin1String(names[i]))
        s.Value = quint16(quint8(id[2 * i]) << 8 | quint8(id[2 * i + 1]));
  return t;
}

}  // namespace

class TestDeviceWindows : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TLangTexts::Instance().SetLanguage(LangEnglish); }

  // The real scan finds the simulated VTK 570; its window, registered by
  // the test's window library, opens for entry 1 and reads its info number.
  void infoNumberWindowAfterScan() {
    DeviceWindowRig rig;
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Sim()->SetInfoValue(ShownInfoNumber, 1234);
    RegisterTestWindows(rig.Registry);
    QVERIFY(rig.Scan());
    QCOMPARE(DeviceTable().Entry(1)->Name, u"VTK 570 Fw 03"_s);
    QCOMPARE(rig.Main().Tree, (QStringList{u"PC"_s, u"VTK 570 Fw 03"_s}));

    rig.Sim()->ClearRequests();
    auto* window = FormOf<TInfoNumberWindow>(rig.OpenDeviceWindow());
    QVERIFY(window);
    QCOMPARE(window->Given.FormName, u"frmVTK500"_s);
    QCOMPARE(window->Given.DeviceName, u"VTK 570 Fw 03"_s);
    QCOMPARE(window->Given.Index, 1);
    QCOMPARE(window->Given.Entry, DeviceTable().Entry(1));
    QCOMPARE(window->parentWidget()->windowTitle(), u"VTK 570 Fw 03"_s);
    QVERIFY(window->Sent);
    QTRY_VERIFY_WITH_TIMEOUT(window->Reads + window->Failures > 0, ReadWaitMs);
    QCOMPARE(window->Failures, 0);
    QCOMPARE(window->Edit->text(), u"1234"_s);
    // One read of that number: [04][51][02][07] and its CRC.
    const QList<QByteArray> requests = rig.Sim()->Requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].left(4), QByteArray::fromHex("04510207"));

    // Asked again: the open window comes forward, no second one.
    QCOMPARE(rig.OpenDeviceWindow()->widget(), window);
    QCOMPARE(rig.Area().subWindowList().size(), 1);
    QVERIFY(rig.Prompts.Shown().isEmpty());
  }

  // The roads a window's context lends: the access road (also when the
  // request comes as a window message to the main window), the report road
  // and the status bar.
  void contextRoadsReachTheServices() {
    DeviceWindowRig rig;
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    RegisterTestWindows(rig.Registry);
    QVERIFY(rig.Scan());
    auto* window = FormOf<TInfoNumberWindow>(rig.OpenDeviceWindow());
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(window->Reads > 0, ReadWaitMs);

    window->AskForAccess();
    QCOMPARE(rig.AccessDialogs, 1);
    QTRY_COMPARE(window->AccessResults, QList<qintptr>{0});
    PostMessage(MainWindowHandle, WM_ACCESS_REQUEST, 0, window);
    QTRY_COMPARE(rig.AccessDialogs, 2);
    QTRY_COMPARE(window->AccessResults, (QList<qintptr>{0, 0}));

    window->SaveReport({u"Row 1"_s, u"Row 2"_s});
    QCOMPARE(rig.Reports.Saved.size(), 1);
    QCOMPARE(rig.Reports.Saved[0].Caption, u"VTK 570 Fw 03"_s);
    QCOMPARE(rig.Reports.Saved[0].CaptionWidth, 30);
    QCOMPARE(rig.Reports.Saved[0].Lines, (QStringList{u"Row 1"_s, u"Row 2"_s}));
    QVERIFY(rig.Reports.Lines().isEmpty());

    window->ShowStatus(u"Reading..."_s);
    QVERIFY(rig.Status.Texts.contains(u"Reading..."_s));

    // A tool window has no entry but the same services.
    rig.Registry.Register(u"frmRWInfonummer"_s, [](const TWindowContext& c) { return new TPlainWindow(c); });
    auto* tool = FormOf<TPlainWindow>(rig.OpenToolWindow(u"frmRWInfonummer"_s, u"Infonummer"_s));
    QVERIFY(tool);
    QCOMPARE(tool->Given.Index, -1);
    QVERIFY(!tool->Given.Entry);
    QCOMPARE(tool->Given.DeviceName, u"Infonummer"_s);
  }

  // Each device the rig plays: the window opens for the entry the scan made
  // (the eBUS scan makes none: the rig enters it as a scan would), and when
  // the rig goes every program-wide thing it changed is back.
  void everyDevice_data() {
    QTest::addColumn<int>("device");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("window");
    QTest::newRow("ChipCom") << int(TRigDevice::ChipCom) << u"VTK 570 Fw 03"_s << u"frmVTK500"_s;
    QTest::newRow("RAdi2") << int(TRigDevice::Radi2) << u"VTK 465 -Fw01"_s << u"frmVTK465"_s;
#ifdef VARNIK_EBUS32_DIR
    QTest::newRow("eBUS") << int(TRigDevice::EBus) << u"HLD 500 Fw 01"_s << u"frmHLD500"_s;
#endif
  }
  void everyDevice() {
    QFETCH(int, device);
    QFETCH(QString, name);
    QFETCH(QString, window);
    const QString workDir = WorkDir;
    QObject main;
    MainWindowHandle = &main;
    QString link;
    {
      TRigProfile profile;
      profile.Device = TRigDevice(device);
#ifdef VARNIK_EBUS32_DIR
      profile.EBusDriverDir = QStringLiteral(VARNIK_EBUS32_DIR);
#endif
      DeviceWindowRig rig(profile);
      if (profile.Device == TRigDevice::Radi2) rig.Memory().Layout(Vtk465Table());
      if (profile.Device == TRigDevice::Radi2)
        rig.Memory().SetBytes(SimRadi2Memory::Eeprom, 0x10, QByteArray::fromHex("0001"));
      QString error;
      QVERIFY2(rig.Start(&error), qPrintable(error));
      QVERIFY(ActiveProtocol && ActiveProtocol->IsOpen());
      link = TPortMap::Location(DeviceWindowRig::Port);
      RegisterTestWindows(rig.Registry);
      if (profile.Device == TRigDevice::Radi2)
        QVERIFY(!WriteSymbolFixtureFile(rig.WorkDirectory(), Vtk465Table(), SimSymbolFormat::Syc).isEmpty());
      if (profile.Device == TRigDevice::EBus)
        rig.EnterDevice(name, u"frmHLD500"_s, u"HLD"_s, u"Sim"_s, 0x03, 0x08);
      else
        QVERIFY(rig.Scan());

      QMdiSubWindow* opened = rig.OpenDeviceWindow();
      QVERIFY(opened);
      QCOMPARE(opened->objectName(), window);
      QCOMPARE(opened->windowTitle(), name);
      const TDeviceEntry& e = *DeviceTable().Entry(1);
      QCOMPARE(e.Name, name);
      if (profile.Device == TRigDevice::Radi2) QVERIFY(e.BusDevice && e.BusDevice->Found);
      if (profile.Device == TRigDevice::EBus) QCOMPARE(e.SlaveAdr, 0x08);
      QVERIFY(rig.Prompts.Shown().isEmpty());
    }
    QVERIFY(!ActiveProtocol);
    QCOMPARE(MainWindowHandle.data(), &main);
    QCOMPARE(WorkDir, workDir);
    QCOMPARE(DeviceTable().DeviceCount(), 0);
    QVERIFY(!DeviceTable().ScanActive);
    QVERIFY(TPortMap::Location(DeviceWindowRig::Port) != link);
    MainWindowHandle = nullptr;
  }
};

QTEST_MAIN(TestDeviceWindows)
#include "tst_devicewindows.moc"
