// The bus scan end to end: the program's scan over a pseudo-terminal against
// the device simulator - the ChipCom identity chain, the SCom identity and
// variant steps through the device's symbol file, the eBUS walk over the
// simulated bus - with the main window's side played by a recording host.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>

#include "core/busdevice.h"
#include "core/langtexts.h"
#include "core/workdir.h"
#include "shell/scancontroller.h"
#include "sim/symbolfixtures.h"
#include "tests/bus/chipcomrig.h"
#include "tests/bus/scomrig.h"
#include "tests/shell/scanrig.h"
#include "tests/support/scriptedprompts.h"
#define VARNIK_EBUS32_DIR VARNIK_TEST_BUILD_DIR "/../../app"
#include "tests/bus/ebusrig.h"

using namespace Qt::StringLiterals;

namespace {

const QString NoDevice = u"No device found!\nPlease check connection!"_s;

// Ten identity characters as the five info numbers 537..541 hold them.
void SetChipComIdentity(Simulator& sim, const QString& ten, quint16 type) {
  const QByteArray text = ten.toLatin1();
  for (int i = 0; i < 5; ++i)
    sim.SetInfoValue(quint16(537 + i), quint16(quint8(text[2 * i]) << 8 | quint8(text[2 * i + 1])));
  sim.SetInfoValue(3167, type);
}

quint16 Fw(char high, char low) { return quint16(quint8(high) << 8 | quint8(low)); }

// The standard symbol table under another firmware ident.
SimSymbolTable TableFor(const QString& ident, const QString& baseName) {
  SimSymbolTable t = StandardSymbolTable();
  t.Ident = ident;
  t.BaseName = baseName;
  const QByteArray id = ident.toLatin1();
  const char* names[] = {"FW_1FIRMW_H", "FW_2FIRMW_L", "FW_3RELEASE", "FW_4APPL_H", "FW_5APPL_L"};
  for (SimSymbol& s : t.Const)
    for (int i = 0; i < 5; ++i)
      if (s.Name == QLatin1String(names[i])) s.Value = Fw(id[2 * i], id[2 * i + 1]);
  return t;
}

bool QueueEmptyOf(const TXChgBytes* buffer) {
  for (TXChgBytes* b = XChgQueue; b; b = b->Next)
    if (b == buffer) return false;
  return true;
}

}  // namespace

class TestScan : public QObject {
  Q_OBJECT

  QTemporaryDir m_work;

  // The scan ended without a device, as the user sees it.
  void verifyFailedCleanly(const TScanHostStub& host) {
    QVERIFY(!DeviceTable().ScanActive);
    QVERIFY(!host.Busy);
    QCOMPARE(host.Panel3, u" "_s);
    QVERIFY(host.OfflineMenuEnabled);
    QCOMPARE(DeviceTable().DeviceCount(), 0);
  }

 private slots:
  void initTestCase() {
    TLangTexts::Instance().SetLanguage(LangEnglish);
    QVERIFY(m_work.isValid());
    WorkDir = m_work.path();
    SetProgramDir(m_work.path());
  }
  void init() {
    DeviceTable().Reset();
    DeviceTable().ScanActive = false;
    DeviceTable().LastIdent.clear();
  }
  void cleanup() { DeviceTable().Reset(); }

  // ---- ChipCom ----------------------------------------------------------------------------

  void chipComIdentifies_data() {
    QTest::addColumn<QString>("identity");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("formName");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("ident");
    QTest::newRow("VTK 570") << u"0103AA570A"_s << 0x34 << u"VTK 570 Fw 03"_s << u"frmVTK500"_s << u"VTK570"_s
                             << u"0103AA570A4"_s;
    QTest::newRow("MRQ 760 by type character '='") << u"0201AA700A"_s << 61 << u"MRQ 760 Fw 01"_s
                                                   << u"frmVTK_MRQ700"_s << u"MRQ7xx"_s << u"0201AA700A="_s;
    QTest::newRow("HLD by type number") << u"0201AA500A"_s << 500 << u"HLD 500 Fw 01"_s << u"frmHLD500"_s
                                        << u"HLD"_s << u"0201AA500A"_s + QChar(0);
    QTest::newRow("unknown device") << u"0101AA999A"_s << 0x34 << u"Unknown device!"_s << QString()
                                    << QString() << QString();
  }
  void chipComIdentifies() {
    QFETCH(QString, identity);
    QFETCH(int, type);
    TChipComRig rig({false, 0, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    SetChipComIdentity(rig.Sim(), identity, quint16(type));
    TScanHostStub host;
    host.Windows = {{u"frmSComTerminal"_s, u"Terminal"_s}};
    TScanController scan(&host);
    scan.BusScanClick();
    QVERIFY(DeviceTable().ScanActive);
    QVERIFY(host.Busy);
    QCOMPARE(host.Panel3, u"Scanning..."_s);
    QVERIFY(!host.PasswordMenuVisible);
    QVERIFY(WaitUntil([] { return !DeviceTable().ScanActive; }, 20000));

    const TDeviceEntry& e = *DeviceTable().Entry(1);
    QCOMPARE(DeviceTable().DeviceCount(), 1);
    QCOMPARE(DeviceTable().CurrentDevice(), 1);
    QTEST(e.Name, "name");
    QTEST(e.FormName, "formName");
    QTEST(e.TypeName, "typeName");
    QTEST(e.Ident, "ident");
    QVERIFY(!e.BusDevice);
    QCOMPARE(host.Tree, (QStringList{u"PC"_s, e.Name}));
    QVERIFY(!host.Busy);
    QCOMPARE(host.Panel3, u" "_s);
    QCOMPARE(host.OfflineClosed, 1);
    QCOMPARE(host.Closed, QStringList());  // the terminal is no device window

    // The four requests, each with its CRC, in order.
    const QList<QByteArray> requests = rig.Sim().Requests();
    QCOMPARE(requests.size(), 4);
    QCOMPARE(requests[0], Tel({0x06, 0x52, 0x02, 0x19, 0x02, 0x1A}));
    QCOMPARE(requests[1], Tel({0x06, 0x52, 0x02, 0x1B, 0x02, 0x1C}));
    QCOMPARE(requests[2], Tel({0x04, 0x51, 0x02, 0x1D}));
    QCOMPARE(requests[3], Tel({0x04, 0x51, 0x0C, 0x5F}));
  }

  // A device that refuses 3167 is taken as type number 12336.
  void chipComRejectedTypeNumber() {
    TChipComRig rig({false, 0, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    SetChipComIdentity(rig.Sim(), u"0103AA560A"_s, 0);
    rig.Sim().RegisterService(0x51, [](SimServiceContext& ctx) {
      const quint16 number = quint16(quint8(ctx.Request[2]) << 8 | quint8(ctx.Request[3]));
      if (number == 3167) return SimReply::Unsupported();
      const quint16 v = ctx.Device->InfoValue(number);
      QByteArray data;
      data.append(char(v >> 8)).append(char(v & 0xFF));
      return SimReply::Of(data);
    });
    TScanHostStub host;
    TScanController scan(&host);
    scan.BusScanClick();
    QVERIFY(WaitUntil([] { return !DeviceTable().ScanActive; }, 30000));
    QCOMPARE(scan.TypeNumber, 12336);
    QCOMPARE(DeviceTable().Entry(1)->Name, u"VTK 560 Fw 03"_s);
    QCOMPARE(DeviceTable().Entry(1)->FormName, u"frmVTK560"_s);
  }

  // No answer, or an answer too short for the identity: the scan fails
  // cleanly, and the next one starts again with the first request.
  void chipComFailures_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("silence") << u"silence:40"_s;
    QTest::newRow("short reply") << u"short"_s;
    QTest::newRow("other identity request refused") << u"invcrc"_s;
  }
  void chipComFailures() {
    QFETCH(QString, fault);
    TChipComRig rig({false, 0, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    SetChipComIdentity(rig.Sim(), u"0103AA570A"_s, 0x34);
    std::atomic<bool> broken{true};
    const bool viaHandler = fault != QLatin1String("silence:40");
    if (viaHandler) {
      const bool refuse = fault == QLatin1String("invcrc");
      rig.Sim().RegisterService(0x52, [&broken, refuse](SimServiceContext& ctx) {
        const quint16 first = quint16(quint8(ctx.Request[2]) << 8 | quint8(ctx.Request[3]));
        const quint16 second = quint16(quint8(ctx.Request[4]) << 8 | quint8(ctx.Request[5]));
        QByteArray data;
        for (quint16 n : {first, second}) {
          const quint16 v = ctx.Device->InfoValue(n);
          data.append(char(v >> 8)).append(char(v & 0xFF));
        }
        if (broken && first == 539) {
          if (refuse) return SimReply::Unsupported();
          data.chop(1);  // a well-formed telegram one byte short
        }
        return SimReply::Of(data);
      });
    } else {
      QVERIFY(rig.Sim().InjectFault(fault));
    }
    TScanHostStub host;
    TScanController scan(&host);
    ScriptedPrompts prompts;
    prompts.ExpectMessage(NoDevice);
    scan.BusScanClick();
    QVERIFY(WaitUntil([] { return !DeviceTable().ScanActive; }, 60000));
    QVERIFY(prompts.AllAnswered());
    verifyFailedCleanly(host);
    QVERIFY(QueueEmptyOf(scan.IdentBuffer()));

    broken = false;
    rig.Sim().ClearFaults();
    rig.Sim().ClearRequests();
    scan.BusScanClick();
    QVERIFY(WaitUntil([] { return !DeviceTable().ScanActive; }, 20000));
    QCOMPARE(rig.Sim().Requests().value(0), Tel({0x06, 0x52, 0x02, 0x19, 0x02, 0x1A}));
    QCOMPARE(DeviceTable().Entry(1)->Name, u"VTK 570 Fw 03"_s);
  }

  // A buffer the protocol refuses ends the scan at once instead of leaving
  // it active for good; the next Bus scan works.
  void refusedBufferFailsTheScan_data() {
    QTest::addColumn<bool>("fullQueue");
    QTest::newRow("sixteen earlier buffers waiting") << true;
    QTest::newRow("protocol closed") << false;
  }
  void refusedBufferFailsTheScan() {
    QFETCH(bool, fullQueue);
    TChipComRig rig({false, 0, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    SetChipComIdentity(rig.Sim(), u"0103AA570A"_s, 0x34);
    std::vector<std::unique_ptr<TXChgBytes_CCom>> waiting;
    if (fullQueue) {
      for (int i = 0; i < TBusProtocol::QueuePlaces; ++i) {
        waiting.push_back(rig.Raw(Tel({0x04, 0x51, 0x02, 0x1D}), 0));
        QVERIFY(waiting.back()->Schedule(400));
        QVERIFY(rig.Prot->Send(waiting.back().get()));
      }
    } else {
      rig.Prot->Close();
    }
    TScanHostStub host;
    TScanController scan(&host);
    {
      ScriptedPrompts prompts;
      prompts.ExpectMessage(NoDevice);
      scan.BusScanClick();
      QVERIFY(prompts.AllAnswered());
    }
    verifyFailedCleanly(host);

    for (auto& b : waiting) rig.Prot->RemoveService(b.get());
    if (!fullQueue) QVERIFY(rig.Prot->Open());
    scan.BusScanClick();
    QVERIFY(DeviceTable().ScanActive);
    QVERIFY(WaitUntil([] { return !DeviceTable().ScanActive; }, 20000));
    QCOMPARE(DeviceTable().Entry(1)->Name, u"VTK 570 Fw 03"_s);
  }

  // F3 during a scan clears the table and the tree and says so; the running
  // scan still enters its device at index 1.
  void busScanDuringScan() {
    TChipComRig rig({false, 0, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    SetChipComIdentity(rig.Sim(), u"0103AA570A"_s, 0x34);
    TScanHostStub host;
    TScanController scan(&host);
    scan.BusScanClick();
    DeviceTable().Entry(1)->Name = u"left over"_s;
    host.Tree.append(u"left over"_s);
    {
      ScriptedPrompts prompts;
      prompts.ExpectMessage(u"Scan active!"_s);
      scan.BusScanClick();
      QVERIFY(prompts.AllAnswered());
    }
    QCOMPARE(host.Tree, QStringList{u"PC"_s});
    QVERIFY(DeviceTable().Entry(1)->Name.isEmpty());
    QVERIFY(DeviceTable().ScanActive);
    QVERIFY(WaitUntil([] { return !DeviceTable().ScanActive; }, 20000));
    QCOMPARE(DeviceTable().DeviceCount(), 1);
    QCOMPARE(DeviceTable().Entry(1)->Name, u"VTK 570 Fw 03"_s);
    QCOMPARE(rig.Sim().RequestCount(), 4);  // one chain, not two
  }

  // The identification closes the window of another device with "New
  // device found!", and keeps the one the same device opened before.
  void chipComClosesStaleWindows() {
    TChipComRig rig({false, 0, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    SetChipComIdentity(rig.Sim(), u"0103AA560A"_s, 0x36);
    TScanHostStub host;
    host.Windows = {{u"frmVTKxxx"_s, u"VTK 560 Fw 03"_s}, {u"frmHLD500"_s, u"HLD 500 Fw 01"_s}};
    TScanController scan(&host);
    scan.BusScanClick();
    QVERIFY(WaitUntil([] { return !DeviceTable().ScanActive; }, 20000));
    QCOMPARE(host.StaleMessages, QStringList{u"New device found!"_s});
    QCOMPARE(host.Closed, QStringList{u"frmHLD500"_s});
    QCOMPARE(host.Windows.size(), 1);
  }

  // ---- SCom -------------------------------------------------------------------------------

  void scomIdentifiesThroughTheSymbolFile() {
    TSComRig rig({false, false, 0});
    const SimSymbolTable table = TableFor(u"0001AA461A"_s, u"0001461"_s);
    rig.Memory().Layout(table);
    rig.Memory().SetBytes(SimRadi2Memory::Eeprom, 0x10, QByteArray::fromHex("0001"));
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    QVERIFY(!WriteSymbolFixtureFile(m_work.path(), table, SimSymbolFormat::Syc).isEmpty());

    TScanHostStub host;
    host.Protocol = u"SCom"_s;
    TScanController scan(&host);
    for (int round = 0; round < 2; ++round) {
      rig.Sim().ClearRadi2Items();
      scan.BusScanClick();
      QVERIFY(!host.OfflineMenuEnabled);
      QVERIFY(WaitUntil([] { return !DeviceTable().ScanActive; }, 30000));
      const TDeviceEntry& e = *DeviceTable().Entry(1);
      QCOMPARE(e.Name, u"VTK 465 -Fw01"_s);
      QCOMPARE(e.Ident, u"0001461"_s);
      QCOMPARE(e.FormName, u"frmVTK465"_s);
      QCOMPARE(e.TypeName, u"VTK 465"_s);
      QCOMPARE(DeviceTable().LastIdent, u"0001AA461A01"_s);
      QVERIFY(e.BusDevice);
      QVERIFY(e.BusDevice->Found);
      QVERIFY(!DeviceTable().Entry(0)->BusDevice);  // the temporary description is gone
      QCOMPARE(host.Tree, (QStringList{u"PC"_s, u"VTK 465 -Fw01"_s}));
      QVERIFY(!host.Busy);
      // Every round: the ten identity bytes first, then the variant bytes.
      const QList<SimRadi2Item> items = rig.Sim().Radi2Items();
      QCOMPARE(items.size(), 12);
      for (int i = 0; i < 10; ++i) QCOMPARE(items[i].Memory, 'C');
      QCOMPARE(items[10].Memory, 'R');
      QCOMPARE(items[10].FullAddress, quint16(0x10));
      QCOMPARE(items[11].FullAddress, quint16(0x11));
    }
  }

  // Without the symbol file the variant "01" is assumed and nothing more is read.
  void scomWithoutSymbolFile() {
    TSComRig rig({false, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TScanHostStub host;
    host.Protocol = u"SCom"_s;
    TScanController scan(&host);
    scan.BusScanClick();
    QVERIFY(WaitUntil([] { return !DeviceTable().ScanActive; }, 30000));
    QCOMPARE(DeviceTable().LastIdent, u"0312AA447A01"_s);
    QCOMPARE(DeviceTable().Entry(1)->Name, u"0312AA447A"_s);
    QCOMPARE(rig.Sim().Radi2Items().size(), 10);
  }

  // Identity bytes of any value: the entry keeps the text as read, and file
  // names built from it are plain names of the working directory's own.
  void scomIdentityWithPathCharacters() {
    // What the identity would name without the sanitiser: "\\:xy715.syc",
    // a valid symbol file in the working directory.
    const QString ident = u"\\:xy0A715A"_s;
    const SimSymbolTable decoy = TableFor(ident, u"\\:xy715"_s);
    const QString decoyPath = WriteSymbolFixtureFile(m_work.path(), decoy, SimSymbolFormat::Syc);
    QVERIFY(!decoyPath.isEmpty());

    TSComRig rig({false, false, 0});
    QByteArray bytes = ident.toLatin1();
    bytes[4] = '\0';  // a NUL among them, taken as its number
    rig.Memory().SetBytes(SimRadi2Memory::Code, SimRadi2Memory::kIdentAddress, bytes);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TScanHostStub host;
    host.Protocol = u"SCom"_s;
    TScanController scan(&host);
    scan.BusScanClick();
    QVERIFY(WaitUntil([] { return !DeviceTable().ScanActive; }, 30000));
    QFile::remove(decoyPath);
    // No variant bytes were read: no symbol file was taken.
    QCOMPARE(rig.Sim().Radi2Items().size(), 10);
    QCOMPARE(DeviceTable().LastIdent, u"\\:xy0A715A01"_s);
    const TDeviceEntry& e = *DeviceTable().Entry(1);
    QCOMPARE(e.Ident, u"\\:xy715"_s);
    QVERIFY(e.BusDevice);
    QVERIFY(!e.BusDevice->Found);
    QCOMPARE(e.BusDevice->FileName, u"xy715.syc"_s);
  }

  // A device speaking ChipCom: the SCom scan fails, the main window hears of
  // the other protocol, swaps and scans again, and the device is entered.
  void otherProtocolEndsTheScan() {
    TChipComRig rig({false, 0, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    SetChipComIdentity(rig.Sim(), u"0103AA570A"_s, 0x34);
    rig.Prot->Close();
    auto* scom = new TSComProtocol();
    ActiveProtocol = scom;
    SComSettings = TPortSettings();
    SComSettings.Port = quint8(WiredPort);
    SComSettings.Baudrate = 19200;
    SComSettings.Echo = false;
    QVERIFY(scom->Open());

    TScanHostStub host;
    host.Protocol = u"SCom"_s;
    TScanController scan(&host);
    host.OnOtherProtocol = [&] {
      QVERIFY(!DeviceTable().ScanActive);
      delete scom;
      scom = nullptr;
      ActiveProtocol = rig.Prot;
      QVERIFY(rig.Prot->Open());
      host.Protocol = u"CCom"_s;
      scan.BusScanClick();
    };
    ScriptedPrompts prompts;
    prompts.ExpectMessage(NoDevice);
    scan.BusScanClick();
    QVERIFY(WaitUntil([&] { return host.OtherProtocolCount > 0 && !DeviceTable().ScanActive; }, 30000));
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(DeviceTable().Entry(1)->Name, u"VTK 570 Fw 03"_s);
    delete scom;
  }

  // "&Find Adr" with no YJ controller on the bus: every address is tried,
  // then the user is told.
  void findAdrWithoutController() {
    TSComRig rig({false, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TScanHostStub host;
    host.Protocol = u"SCom"_s;
    TScanController scan(&host);
    DeviceTable().ScanActive = true;
    ScriptedPrompts prompts;
    prompts.ExpectMessage(u"YJ-Address not found"_s);
    scan.FindAdrClick();
    QVERIFY(prompts.AllAnswered());
    QVERIFY(!DeviceTable().ScanActive);
    QCOMPARE(host.ScanClicks, 0);
  }

  // The protocol closed during one of the waits: the search ends quietly.
  void findAdrEndsWhenTheProtocolCloses() {
    TSComRig rig({false, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TScanHostStub host;
    host.Protocol = u"SCom"_s;
    TScanController scan(&host);
    ScriptedPrompts prompts;
    QTimer::singleShot(700, rig.Prot, [&] { rig.Prot->Close(); });
    scan.FindAdrClick();
    QVERIFY(prompts.Shown().isEmpty());
    QCOMPARE(host.ScanClicks, 0);
  }

  // ---- eBUS -------------------------------------------------------------------------------

  void eBusWalk_data() {
    QTest::addColumn<int>("slave");
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<bool>("found");
    QTest::newRow("no slave answers") << 0x50 << QList<int>{0, 1, 2, 3, 4, 5} << false;
    QTest::newRow("slave 0x18 answers") << 0x18 << QList<int>{0, 1, 2} << true;
  }
  void eBusWalk() {
    QFETCH(int, slave);
    QFETCH(bool, found);
    SimEBusOptions options;
    options.SlaveAddress = quint8(slave);
    TeBusRig rig(ConnectAdapter, options);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TScanHostStub host;
    host.Protocol = u"eBus"_s;
    TScanController scan(&host);
    ScriptedPrompts prompts;
    if (!found) prompts.ExpectMessage(NoDevice);
    scan.BusScanClick();
    QVERIFY(host.ProgressVisible);
    QVERIFY(WaitUntil([] { return !DeviceTable().ScanActive; }, 60000));
    QVERIFY(prompts.AllAnswered());
    QTEST(host.ProgressPositions, "positions");
    QCOMPARE(host.ProgressMax, 5);
    QVERIFY(!host.ProgressVisible);
    QVERIFY(!host.Busy);
    QCOMPARE(host.Panel3, u" "_s);
    QCOMPARE(DeviceTable().DeviceCount(), 0);
    QCOMPARE(scan.EBusScanBuffer()->DstSlave, quint8(8));
    QCOMPARE(scan.EBusScanBuffer()->DstMaster, quint8(3));
    // The requests went to the walk's addresses, each master address 5 below.
    QList<int> targets;
    for (const SimEBusTelegram& t : rig.FromPc(0x07, 0x04))
      if (!targets.contains(t.Target())) targets.append(t.Target());
    const QList<int> walk{0x08, 0xF8, 0x18, 0x38, 0x78};
    QCOMPARE(targets, walk.mid(0, found ? 3 : 5));
  }
};

QTEST_MAIN(TestScan)
#include "tst_scan.moc"
