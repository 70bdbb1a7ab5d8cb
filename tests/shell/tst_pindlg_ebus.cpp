// The PIN of an older burner control (a VTK 370, type "VTK 300M") changed
// over eBUS, end to end: the program's eBUS protocol and its own driver
// library over a pseudo-terminal against the simulated bus, the control as
// the bus's slave. A bus scan over eBUS enters no device, so the test enters
// it by hand: entry 1 of the device table and its description from a ".syc"
// file holding EEA_Password. The telegram terminal is attached throughout:
// the PIN goes over the wire, never into the terminal.

#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "bus/terminal.h"
#include "core/busdevice.h"
#include "core/workdir.h"
#include "shell/devicetable.h"
#include "sim/radi2memory.h"
#include "sim/symbolfixtures.h"
#include "tests/bus/ebusrig.h"
#include "tests/shell/accessrig.h"
#include "tests/support/scriptedprompts.h"

namespace {

// Not the bus's default addresses: the device is reached only through the
// bus-address record of its description.
constexpr quint8 DeviceSlave = 0x18;
constexpr quint8 DeviceMaster = 0x13;  // the slave address - 5

QByteArray B(std::initializer_list<int> bytes) {
  QByteArray t;
  for (int b : bytes) t.append(char(b));
  return t;
}

// Entry 1 of the device table and the current description: the control at
// DeviceMaster/DeviceSlave, its symbols from the ".syc" file in dir.
std::shared_ptr<TBusDevice> EnterDevice(const QString& dir) {
  const SimSymbolTable table = StandardSymbolTable();
  if (WriteSymbolFixtureFile(dir, table, SimSymbolFormat::Syc).isEmpty()) return nullptr;
  auto device =
      TBusDevice::Create(QStringLiteral("ebus"), SymbolFixtureFileName(table, SimSymbolFormat::Syc));
  if (!device->Found) return nullptr;
  device->BusAddr->Bytes[1] = DeviceMaster;
  device->BusAddr->Bytes[2] = DeviceSlave;
  DeviceTable().Reset();
  const int index = DeviceTable().AddDevice();
  TDeviceEntry* entry = DeviceTable().Entry(index);
  if (index != 1 || !entry) return nullptr;
  entry->Name = QStringLiteral("VTK 370");
  entry->TypeName = QStringLiteral("VTK 300M");
  entry->Ident = table.BaseName;
  entry->MasterAdr = DeviceMaster;
  entry->SlaveAdr = DeviceSlave;
  entry->BusDevice = device;
  CurrentBusDevice = device;
  return device;
}

// Everything the terminal holds: its lines and its memo.
QString TerminalText(const TSComTerminal& terminal) {
  return terminal.Lines().Lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + terminal.Memo1->toPlainText();
}

// Every byte the terminal shows in hexadecimal mode ("$3A").
QSet<int> ShownBytes(const QString& text) {
  static const QRegularExpression hex(QStringLiteral("\\$([0-9A-Fa-f]{2})"));
  QSet<int> bytes;
  for (const QRegularExpressionMatch& m : hex.globalMatch(text))
    bytes.insert(m.captured(1).toInt(nullptr, 16));
  return bytes;
}

QSet<int> BytesOf(const QByteArray& bytes) {
  QSet<int> set;
  for (char c : bytes) set.insert(quint8(c));
  return set;
}

// The two PIN bytes of a cell written as a log line writes bytes ("51 73",
// "5173"), in either case.
bool ShowsPinBytes(const QString& text, const QByteArray& cell) {
  const QString upper = text.toUpper();
  const QString pair = QString::fromLatin1(cell.left(2).toHex(' ')).toUpper();
  return upper.contains(pair) || upper.contains(QString(pair).remove(QLatin1Char(' ')));
}

// The six bytes of the PIN cell the device holds.
QByteArray CellOf(TeBusRig& rig, quint16 at) {
  QByteArray cell;
  for (int i = 0; i < 6; ++i) cell.append(char(rig.Memory().Read('R', quint16(at + i))));
  return cell;
}

}  // namespace

class TestPinDlgEBus : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("varnik.*.warning=false")); }
  void cleanup() {
    MainWindowHandle = nullptr;
    CComWindowHandle = nullptr;
    ActiveProtocol = nullptr;
    DeviceTable().Reset();
    ResetBusDevices();
    CurrentBusDevice = nullptr;
    SetProgramDir(QString());
    WorkDir.clear();
  }

  // Change PIN from the menu: entry 1's type opens the VTK PIN dialog, whose
  // EEPROM path reads the stored cell and writes the new one as one queued
  // buffer of writes to the device. The device's cell then holds
  // encodePinCell; a write that is lost on the bus or never acknowledged is
  // an error, never the success text. In every case the terminal shows no
  // byte of the old or the new cell.
  void changePin_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("fault");  // injected as the first write goes out
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("changed");
    const QByteArray good = encodePinCell(1234);
    const QByteArray badChecksum = B({0x34, 0x12, 0x00, 0x34, 0x12, 0x00});
    QTest::newRow("written") << good << "" << QStringList{"Protection activated"} << true;
    QTest::newRow("bad stored checksum: reported, the change goes on")
        << badChecksum << "" << QStringList{"PIN-CRC in VTK invalid!", "Protection activated"} << true;
    QTest::newRow("writes refused on the bus")
        << good << "nack:100" << QStringList{"Error during transfer!"} << false;
    QTest::newRow("writes never acknowledged")
        << good << "noack:100" << QStringList{"Error during transfer!"} << false;
  }
  void changePin() {
    QFETCH(QByteArray, stored);
    QFETCH(QString, fault);
    QFETCH(QStringList, messages);
    QFETCH(bool, changed);
    const int newPin = 7351;
    const QByteArray newCell = encodePinCell(newPin);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WorkDir = dir.path();
    SetProgramDir(dir.path());
    const std::shared_ptr<TBusDevice> device = EnterDevice(dir.path());
    QVERIFY(device);
    const quint16 cellAt = device->ConstList.Find(QStringLiteral("EEA_Password"));
    QVERIFY(cellAt != 0);

    SimEBusOptions options;
    options.SlaveAddress = DeviceSlave;
    TeBusRig rig(ConnectAdapter, options);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    // Short enough for the unacknowledged writes to fail within the dialog's
    // wait, long enough for the device's acknowledgement (100 ms) to win.
    TeBusProtocol::SetAckTimeoutForTest(1000);
    rig.Memory().SetBytes(SimRadi2Memory::Eeprom, cellAt, stored);

    TSComTerminal terminal;
    terminal.AttachProtocol(rig.Prot);
    terminal.Lines().DisplayMode = TTerminalLines::dmHex;
    QVERIFY(terminal.IsLogging());

    // The fault strikes the writes only: the reads before them go through.
    TStatusCapture status;
    bool injected = fault.isEmpty();
    status.OnText = [&](const QString& text) {
      if (!injected && text.startsWith(QLatin1String("SendMasterToMaster"))) {
        injected = true;
        QVERIFY(rig.Sim().InjectFault(fault));
      }
    };

    ScriptedPrompts prompts;
    for (const QString& m : messages) prompts.ExpectMessage(m);
    TMainStandIn main;
    MainWindowHandle = &main;
    main.Road.SetDeviceEntry([] {
      const TDeviceEntry* first = DeviceTable().Entry(1);
      return first ? TAccessDeviceEntry{first->FormName, first->TypeName} : TAccessDeviceEntry{};
    });
    QObject deviceWindow;
    CComWindowHandle = &deviceWindow;
    bool ran = false;
    bool ok = false;
    bool closed = false;
    main.Road.SetPinRunner([&](PinChangeSession* s, TPinDialogKind kind) {
      QCOMPARE(kind, TPinDialogKind::VTKPassword);
      QVERIFY(!VTKPasswordSession::ShowsOkCC());  // btnOK: the EEPROM path
      s->SetNewPin(QString::number(newPin));
      s->SetConfirmPin(QString::number(newPin));
      ok = static_cast<VTKPasswordSession*>(s)->ClickOk();
      closed = s->Closed();
      ran = true;
    });
    main.Road.ChangePinMenu();
    status.OnText = nullptr;

    QVERIFY(ran);
    QVERIFY(injected);
    QCOMPARE(ok, changed);
    QCOMPARE(closed, changed);
    QVERIFY2(prompts.AllAnswered(), qPrintable(prompts.Shown().join(QLatin1String(" | "))));
    QCOMPARE(CComWindowHandle.data(), &deviceWindow);
    rig.Sim().ClearFaults();
    if (changed) QCOMPARE(CellOf(rig, cellAt).toHex(' '), newCell.toHex(' '));
    if (fault.startsWith(QLatin1String("nack"))) QCOMPARE(CellOf(rig, cellAt).toHex(' '), stored.toHex(' '));

    // Reads went to the device's slave address, writes to its master address.
    QVERIFY(!rig.FromPc(0x50, 0x00).isEmpty());
    for (const SimEBusTelegram& t : rig.FromPc(0x50, 0x00)) QCOMPARE(t.Target(), DeviceSlave);
    const QList<SimEBusTelegram> writes = rig.FromPc(0x50, 0x01);
    QVERIFY(!writes.isEmpty());
    for (const SimEBusTelegram& t : writes) QCOMPARE(t.Target(), DeviceMaster);
    if (changed) {
      // The new cell did go over the bus.
      QByteArray written;
      for (const SimEBusTelegram& t : writes) written += t.Data();
      for (char c : newCell) QVERIFY(written.contains(c));
    }

    // A device window's queued read of the cell: the terminal is listening
    // (it shows the answer's length, 6 values and the status) but shows no
    // byte of the cell.
    TXChgBytes read(&rig.Wnd);
    read.Wnd = &rig.Wnd;
    for (int i = 0; i < 6; ++i) read.Add(xcReadEeprom, quint16(cellAt + i), 0, device->BusAddr);
    QVERIFY(rig.Run(&read));
    QCOMPARE(rig.Wnd.Names(&read), QStringList{QStringLiteral("DONE")});
    const QString text = TerminalText(terminal);
    const QSet<int> shown = ShownBytes(text);
    QVERIFY(shown.contains(7));
    const QByteArray held = CellOf(rig, cellAt);
    const QSet<int> secret = BytesOf(newCell) + BytesOf(stored) + BytesOf(held);
    QVERIFY2(!secret.contains(7), "the fixture's cells must differ from the length byte the terminal shows");
    QVERIFY2(!shown.intersects(secret), qPrintable(text));
    for (const QByteArray& cell : {newCell, stored, held})
      QVERIFY2(!ShowsPinBytes(text, cell), qPrintable(text));
  }

  // The dialog itself on eBUS: btnOK, not BtnOKCC; typed PINs, a click, the
  // device holds the new cell and the dialog is done.
  void dialogOnEBus() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WorkDir = dir.path();
    SetProgramDir(dir.path());
    const std::shared_ptr<TBusDevice> device = EnterDevice(dir.path());
    QVERIFY(device);
    const quint16 cellAt = device->ConstList.Find(QStringLiteral("EEA_Password"));
    SimEBusOptions options;
    options.SlaveAddress = DeviceSlave;
    TeBusRig rig(ConnectPassive, options);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    ScriptedPrompts prompts;
    prompts.ExpectMessage(QStringLiteral("Protection activated"));

    TfrmVTKPassword dialog;
    QVERIFY(!dialog.btnOK->isHidden());
    QVERIFY(dialog.BtnOKCC->isHidden());
    QTest::keyClicks(dialog.EdtPWNew, QStringLiteral("0x4a2"));  // only digits are taken
    QTest::keyClicks(dialog.EdtPWNew2, QStringLiteral("042"));
    QCOMPARE(dialog.EdtPWNew->text(), QStringLiteral("042"));
    dialog.btnOK->click();
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.Session()->Closed());
    QCOMPARE(CellOf(rig, cellAt).toHex(' '), encodePinCell(42).toHex(' '));
  }
};

QTEST_MAIN(TestPinDlgEBus)
#include "tst_pindlg_ebus.moc"
