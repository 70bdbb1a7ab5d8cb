// The PIN dialogs end to end: the real ChipCom and RAdi2 protocols over
// pseudo-terminals against the simulated devices, the sessions driven as the
// dialogs drive them, every message box scripted; and the pure parts.

#include <QLoggingCategory>
#include <QPushButton>
#include <QTest>

#include "core/accesskeys.h"
#include "core/busdevice.h"
#include "core/func.h"
#include "core/workdir.h"
#include "sim/radi2memory.h"
#include "sim/symbolfixtures.h"
#include "tests/bus/scomrig.h"
#include "tests/shell/accessrig.h"
#include "tests/support/scriptedprompts.h"

namespace {

QByteArray B(std::initializer_list<int> bytes) {
  QByteArray t;
  for (int b : bytes) t.append(char(b));
  return t;
}

// Scripted prompts that also act when a message shows: the moment between
// the dialog's reads and its writes.
class TPromptHook final : public IPromptService {
 public:
  TPromptHook(ScriptedPrompts& inner, QString part, std::function<void()> hook)
      : m_inner(inner), m_part(std::move(part)), m_hook(std::move(hook)) {
    m_previous = SetPromptService(this);
  }
  ~TPromptHook() override { SetPromptService(m_previous); }
  int MessageBox(PromptIcon icon, const QString& title, const QString& text, int buttons) override {
    if (m_hook && text.contains(m_part)) m_hook();
    return m_inner.MessageBox(icon, title, text, buttons);
  }
  bool InputText(const QString& t, const QString& l, QString& v) override {
    return m_inner.InputText(t, l, v);
  }
  QString OpenFileName(const FileDialogRequest& r) override { return m_inner.OpenFileName(r); }
  QString SaveFileName(const FileDialogRequest& r) override { return m_inner.SaveFileName(r); }
  bool PrintDialog(QPrinter* p) override { return m_inner.PrintDialog(p); }

 private:
  ScriptedPrompts& m_inner;
  QString m_part;
  std::function<void()> m_hook;
  IPromptService* m_previous = nullptr;
};

// Runs session until it closes (or stays open after its sequence).
bool RunUntilClosed(PinChangeSession& s, int ms = 30000) {
  return QTest::qWaitFor([&] { return s.Closed(); }, ms);
}

}  // namespace

class TestPinDlg : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QLoggingCategory::setFilterRules(QStringLiteral("varnik.bus.warning=false"));
    TAccessKeys::Instance().SetFilePath(m_dir.filePath(QStringLiteral("none.ini")));
  }
  void init() { TPortMap::Clear(); }
  void cleanup() {
    MainWindowHandle = nullptr;
    CComWindowHandle = nullptr;
    ActiveProtocol = nullptr;
    ResetBusDevices();
    SetProgramDir(QString());
    TPortMap::Clear();
  }

  void pinCell_data() {
    QTest::addColumn<int>("pin");
    QTest::addColumn<QByteArray>("cell");
    QTest::newRow("0") << 0 << B({0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF});
    QTest::newRow("99") << 99 << B({0x99, 0x00, 0xEC, 0x99, 0x00, 0xEC});
    QTest::newRow("100") << 100 << B({0x00, 0x01, 0xFE, 0x00, 0x01, 0xFE});
    QTest::newRow("9999") << 9999 << B({0x99, 0x99, 0x75, 0x99, 0x99, 0x75});
  }
  void pinCell() {
    QFETCH(int, pin);
    QFETCH(QByteArray, cell);
    QCOMPARE(encodePinCell(pin).toHex(' '), cell.toHex(' '));
  }

  // PIN entry: the result changes only when an entry is accepted.
  void pinEntry_data() {
    QTest::addColumn<QStringList>("actions");  // "ok:<text>", "cancel", "escape"
    QTest::addColumn<QList<bool>>("accepted");
    QTest::addColumn<QString>("result");
    QTest::newRow("short") << QStringList{"ok:123", "escape"} << QList<bool>{false} << "****";
    QTest::newRow("letter") << QStringList{"ok:12a4", "escape"} << QList<bool>{false} << "****";
    QTest::newRow("four digits") << QStringList{"ok:0815"} << QList<bool>{true} << "0815";
    QTest::newRow("cancel") << QStringList{"cancel"} << QList<bool>{} << "****";
    QTest::newRow("escape after a rejection keeps the accepted entry")
        << QStringList{"ok:5678", "ok:12a4", "escape"} << QList<bool>{true, false} << "5678";
  }
  void pinEntry() {
    QFETCH(QStringList, actions);
    QFETCH(QList<bool>, accepted);
    QFETCH(QString, result);
    PinEntrySession s;
    s.SetPinEntryMode();
    QList<bool> got;
    for (const QString& a : actions) {
      if (a.startsWith(QLatin1String("ok:")))
        got.append(s.Confirm(a.mid(3)));
      else if (a == QLatin1String("cancel"))
        s.Cancel();
    }
    QCOMPARE(got, accepted);
    QCOMPARE(s.PinText(), result);
  }

  void pinDialogChoice_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("kind");
    QTest::newRow("VTK 300M") << "VTK 300M" << int(TPinDialogKind::VTKPassword);
    QTest::newRow("MRQ7xx") << "MRQ7xx" << int(TPinDialogKind::VTKPassword);
    QTest::newRow("MRZ") << "MRZ" << int(TPinDialogKind::VTKPassword);
    QTest::newRow("HLD") << "HLD" << int(TPinDialogKind::PinQuvell);
    QTest::newRow("VTK570") << "VTK570" << int(TPinDialogKind::PinQuvell);
    QTest::newRow("HLD_FW3") << "HLD_FW3" << int(TPinDialogKind::PinQuvell);
    QTest::newRow("VTK 460") << "VTK 460" << int(TPinDialogKind::None);
    QTest::newRow("case matters") << "hld" << int(TPinDialogKind::None);
    QTest::newRow("empty table") << "" << int(TPinDialogKind::None);
  }
  void pinDialogChoice() {
    QFETCH(QString, type);
    QFETCH(int, kind);
    QCOMPARE(int(PinDialogFor(type)), kind);
  }

  // TfrmPinQuvell on the device: the level decides whether access is asked
  // for first; the PIN ends up in the device, the block confirmed, programming
  // mode off, "Protection activated".
  void pinQuvell_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("programming");
    QTest::addColumn<bool>("accessAsked");
    QTest::addColumn<bool>("modeSwitched");
    QTest::newRow("level 5, programming mode off") << 5 << false << true << true;
    QTest::newRow("level 10, programming mode off") << 10 << false << false << true;
    QTest::newRow("level 10, in programming mode") << 10 << true << false << false;
  }
  void pinQuvell() {
    QFETCH(int, level);
    QFETCH(bool, programming);
    QFETCH(bool, accessAsked);
    QFETCH(bool, modeSwitched);
    TChipComRig rig({});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Sim().SetAccessLevel(level);
    rig.Sim().SetProgrammingMode(programming);
    rig.Sim().SetBlockBusyPolls(1);
    TLogCapture log;
    ScriptedPrompts prompts;
    prompts.ExpectMessage(QStringLiteral("Protection activated"));
    TMainStandIn main;
    MainWindowHandle = &main;
    main.Road.SetDeviceEntry([] {
      return TAccessDeviceEntry{QStringLiteral("FRMHLD500"), QStringLiteral("HLD")};
    });
    TAccessSeen seen;
    main.Road.SetAccessRunner(ScriptedAccessUser({2, QStringLiteral("1234"), 0, false}, seen));
    QObject deviceWindow;
    CComWindowHandle = &deviceWindow;
    bool ran = false;
    main.Road.SetPinRunner([&](PinChangeSession* s, TPinDialogKind kind) {
      QCOMPARE(kind, TPinDialogKind::PinQuvell);
      QCOMPARE(CComWindowHandle.data(), s);
      s->SetNewPin(QStringLiteral("7351"));
      s->SetConfirmPin(QStringLiteral("7351"));
      s->ClickOkCC();
      ran = RunUntilClosed(*s);
    });
    main.Road.ChangePinMenu();
    QVERIFY(ran);
    QCOMPARE(CComWindowHandle.data(), &deviceWindow);
    QCOMPARE(seen.Dialogs, accessAsked ? 1 : 0);
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(rig.Sim().Pin(), quint16(7351));
    QVERIFY(!rig.Sim().ProgrammingMode());
    const QList<SimCheckCellWrite> cells = rig.Sim().CheckCellWrites();
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells[0].Number, quint16(3153));
    QVERIFY(cells[0].Matches);
    QCOMPARE(cells[0].Value, quint16(0xFF - rig.Sim().BlockChecksumOf(3)));  // 8-bit reply: 8-bit complement
    const QStringList sent = RequestsHex(rig.Sim());
    // With an access request: the PIN dialog's query, the access dialog's own,
    // and the PIN dialog's query again after the grant.
    QCOMPARE(sent.count(QStringLiteral("02 11")), accessAsked ? 3 : 1);
    QCOMPARE(sent.count(QStringLiteral("03 10 FF")), modeSwitched ? 1 : 0);
    // The block checksum was polled while the device computed it.
    QVERIFY(sent.contains(QStringLiteral("06 84 80 04 03 01")));
    QVERIFY(sent.contains(QStringLiteral("06 84 80 06 03 00")));
    QCOMPARE(sent.last(), QStringLiteral("03 10 00"));
    // Neither the new nor the old PIN is in the log.
    const QString all = log.Lines.join(QLatin1Char('\n')).toUpper();
    QVERIFY2(!all.contains(QStringLiteral("1C B7")) && !all.contains(QStringLiteral("04 D2")),
             qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("06 61 0C 52 ** **")), qPrintable(all));
  }

  // Failures in the sequence: the error, and the device is not left in
  // programming mode; never the success text.
  void pinQuvellFailures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("closed");
    QTest::newRow("refused PIN write") << "write" << QStringList{"Error during data transfer!"} << true;
    QTest::newRow("refused block checksum") << "block" << QStringList{"Error during data transfer!"} << true;
    QTest::newRow("short block checksum reply")
        << "shortblock" << QStringList{"Ungültige Slaveantwort auf Request 06 84 80 04 03 01"} << true;
    QTest::newRow("different PINs") << "differ" << QStringList{"Different PINs!"} << false;
    QTest::newRow("empty PIN") << "empty" << QStringList{"Current PIN not valid!"} << false;
  }
  void pinQuvellFailures() {
    QFETCH(QString, fault);
    QFETCH(QStringList, messages);
    QFETCH(bool, closed);
    TChipComRig rig({});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Sim().SetAccessLevel(10);
    rig.Sim().SetBlockBusyPolls(1);
    if (fault == QLatin1String("write"))
      rig.Sim().RegisterService(0x61, [](SimServiceContext&) { return SimReply::Nak(); });
    if (fault == QLatin1String("block"))
      rig.Sim().RegisterServiceCode(0x84, 0x8004, [](SimServiceContext&) { return SimReply::Nak(); });
    if (fault == QLatin1String("shortblock"))
      rig.Sim().RegisterServiceCode(0x84, 0x8004,
                                    [](SimServiceContext&) { return SimReply::Of(QByteArray()); });
    ScriptedPrompts prompts;
    for (const QString& m : messages) prompts.ExpectMessage(m);
    PinQuvellSession s;
    s.Open();
    s.SetNewPin(QStringLiteral("4321"));
    s.SetConfirmPin(fault == QLatin1String("differ")  ? QStringLiteral("4322")
                    : fault == QLatin1String("empty") ? QString()
                                                      : QStringLiteral("4321"));
    s.ClickOkCC();
    QCOMPARE(RunUntilClosed(s, closed ? 30000 : 300), closed);
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(rig.Sim().Pin(), quint16(fault == QLatin1String("write") || !closed ? 1234 : 4321));
    QVERIFY(!rig.Sim().ProgrammingMode());
    if (!closed) QCOMPARE(rig.Sim().RequestCount(), 0);
  }

  // The dialog closed while the device still computes the block checksum:
  // the polls stop, programming mode goes off, nothing is sent after it.
  void pinQuvellClosedMidSequence() {
    TChipComRig rig({});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Sim().SetAccessLevel(10);
    rig.Sim().SetBlockBusyPolls(1000);
    ScriptedPrompts prompts;
    PinQuvellSession s;
    s.Open();
    s.SetNewPin(QStringLiteral("4321"));
    s.SetConfirmPin(QStringLiteral("4321"));
    s.ClickOkCC();
    QVERIFY(QTest::qWaitFor([&] { return RequestsHex(rig.Sim()).contains(QStringLiteral("06 84 80 04 03 01")); },
                            20000));
    QVERIFY(rig.Sim().ProgrammingMode());
    s.Close();
    QVERIFY(QTest::qWaitFor(
        [&] { return !rig.Sim().ProgrammingMode() && XChgQueue == nullptr && !rig.Prot->actService; }, 10000));
    QVERIFY(!s.Chain()->Running());
    const QStringList sent = RequestsHex(rig.Sim());
    QCOMPARE(sent.count(QStringLiteral("03 10 00")), 1);
    QCOMPARE(sent.last(), QStringLiteral("03 10 00"));
    QVERIFY(prompts.AllAnswered());
  }

  // TfrmVTKPassword over ChipCom (an MRQ 7xx): the PIN written, the block
  // checksum asked for and confirmed; a refused checksum request gives the
  // error, programming mode off and the close.
  void vtkPasswordChipCom_data() {
    QTest::addColumn<bool>("refuse");
    QTest::newRow("confirmed") << false;
    QTest::newRow("checksum refused") << true;
  }
  void vtkPasswordChipCom() {
    QFETCH(bool, refuse);
    TChipComRig rig({});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Sim().SetAccessLevel(10);
    rig.Sim().RegisterServiceCode(0x82, 0x3622, [refuse](SimServiceContext& ctx) {
      if (refuse) return SimReply::Nak();
      const quint16 crc = static_cast<SimChipComState*>(ctx.Device)->BlockChecksumOf(3);
      return SimReply::Of(B({crc >> 8, crc & 0xFF}));
    });
    ScriptedPrompts prompts;
    prompts.ExpectMessage(refuse ? QStringLiteral("Error during transfer!")
                                 : QStringLiteral("Protection activated"));
    VTKPasswordSession s;
    s.Open();
    s.SetNewPin(QStringLiteral("2468"));
    s.SetConfirmPin(QStringLiteral("2468"));
    s.ClickOkCC();
    QVERIFY(RunUntilClosed(s));
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(rig.Sim().Pin(), quint16(2468));
    QVERIFY(!rig.Sim().ProgrammingMode());
    const QList<SimCheckCellWrite> cells = rig.Sim().CheckCellWrites();
    QCOMPARE(cells.size(), refuse ? 0 : 1);
    if (!refuse) {
      QVERIFY(cells[0].Matches);
      // Two reply bytes, a value that fits 8 bits: the complement within 8 bits.
      QCOMPARE(cells[0].Value, quint16(0xFF - rig.Sim().BlockChecksumOf(3)));
    }
  }

  // The check value written into the cell follows the width of the reported
  // CRC: by the length byte for PinQuvell, by the value for the MRQ 7xx.
  void checkValueFollowsTheCrcWidth_data() {
    QTest::addColumn<bool>("quvell");
    QTest::addColumn<QByteArray>("reply");  // the data of the block CRC reply
    QTest::addColumn<int>("cell");
    QTest::newRow("PinQuvell, length 3: 8 bits") << true << B({0x00, 0x5A}) << 0x00A5;
    QTest::newRow("PinQuvell, length 4, small value: 16 bits") << true << B({0x00, 0x00, 0x5A}) << 0xFFA5;
    QTest::newRow("PinQuvell, length 4") << true << B({0x00, 0x12, 0x34}) << 0xEDCB;
    QTest::newRow("MRQ 7xx, value fits 8 bits") << false << B({0x00, 0x5A}) << 0x00A5;
    QTest::newRow("MRQ 7xx, value 0x100") << false << B({0x01, 0x00}) << 0xFEFF;
  }
  void checkValueFollowsTheCrcWidth() {
    QFETCH(bool, quvell);
    QFETCH(QByteArray, reply);
    QFETCH(int, cell);
    TChipComRig rig({});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Sim().SetAccessLevel(10);
    const quint16 code = quvell ? 0x8004 : 0x3622;
    rig.Sim().RegisterServiceCode(quvell ? 0x84 : 0x82, code,
                                  [reply](SimServiceContext&) { return SimReply::Of(reply); });
    ScriptedPrompts prompts;
    prompts.ExpectMessage(QStringLiteral("Protection activated"));
    std::unique_ptr<PinChangeSession> s;
    if (quvell)
      s = std::make_unique<PinQuvellSession>();
    else
      s = std::make_unique<VTKPasswordSession>();
    s->Open();
    s->SetNewPin(QStringLiteral("2468"));
    s->SetConfirmPin(QStringLiteral("2468"));
    s->ClickOkCC();
    QVERIFY(RunUntilClosed(*s));
    QVERIFY(prompts.AllAnswered());
    const QList<SimCheckCellWrite> cells = rig.Sim().CheckCellWrites();
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells[0].Number, quint16(3153));
    QCOMPARE(cells[0].Value, quint16(cell));
    QVERIFY(!rig.Sim().ProgrammingMode());
  }

  // The EEPROM path over RAdi2: the device's cell holds encodePinCell; a
  // stored cell with a bad checksum is reported and the change goes on; a
  // lost link is an error, never the success text.
  void vtkPasswordEeprom_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("messages");
    const QByteArray good = encodePinCell(1234);
    QTest::newRow("written") << good << "" << QStringList{"Protection activated"};
    QTest::newRow("bad stored checksum") << B({0x34, 0x12, 0x00, 0x34, 0x12, 0x00}) << ""
                                         << QStringList{"PIN-CRC in VTK invalid!", "Protection activated"};
    // The stored cell is bad, so a message shows between the reads and the
    // writes: the writes are lost from then on.
    QTest::newRow("lost writes") << B({0x34, 0x12, 0x00, 0x34, 0x12, 0x00}) << "other:1"
                                 << QStringList{"PIN-CRC in VTK invalid!", "Error during transfer!"};
  }
  void vtkPasswordEeprom() {
    QFETCH(QByteArray, stored);
    QFETCH(QString, fault);
    QFETCH(QStringList, messages);
    QTemporaryDir dir;
    WorkDir = dir.path();
    SetProgramDir(dir.path());
    const SimSymbolTable table = StandardSymbolTable();
    QVERIFY(!WriteSymbolFixtureFile(dir.path(), table, SimSymbolFormat::Syc).isEmpty());
    CurrentBusDevice =
        TBusDevice::Create(QStringLiteral("radi2"), SymbolFixtureFileName(table, SimSymbolFormat::Syc));
    QVERIFY(CurrentBusDevice->Found);
    const quint16 cellAt = CurrentBusDevice->ConstList.Find(QStringLiteral("EEA_Password"));
    QVERIFY(cellAt != 0);
    TSComRig rig({});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Memory().SetBytes(SimRadi2Memory::Eeprom, cellAt, stored);
    ScriptedPrompts prompts;
    for (const QString& m : messages) prompts.ExpectMessage(m);
    bool injected = fault.isEmpty();
    TPromptHook hook(prompts, QStringLiteral("PIN-CRC"), [&] {
      if (!fault.isEmpty()) injected = rig.Sim().InjectFault(fault);
    });
    VTKPasswordSession s;
    s.Open();
    QVERIFY(!VTKPasswordSession::ShowsOkCC());
    s.SetNewPin(QStringLiteral("0099"));
    s.SetConfirmPin(QStringLiteral("0099"));
    const bool ok = s.ClickOk();
    QVERIFY(injected);
    QCOMPARE(ok, fault.isEmpty());
    QCOMPARE(s.Closed(), fault.isEmpty());
    QVERIFY(prompts.AllAnswered());
    if (fault.isEmpty()) {
      QByteArray cell;
      for (int i = 0; i < 6; ++i) cell.append(char(rig.Memory().Read('R', quint16(cellAt + i))));
      QCOMPARE(cell.toHex(' '), encodePinCell(99).toHex(' '));
    }
    rig.Sim().ClearFaults();
  }

  // EEPROM path without what it needs: a message, nothing sent.
  void vtkPasswordEepromRefusals_data() {
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("message");
    QTest::newRow("no device description") << "device"
                                           << "No device selected!";
    QTest::newRow("no PIN cell") << "cell"
                                 << "Device has no PIN!";
    QTest::newRow("no protocol") << "protocol"
                                 << "No communication to device!";
  }
  void vtkPasswordEepromRefusals() {
    QFETCH(QString, missing);
    QFETCH(QString, message);
    ScriptedPrompts prompts;
    prompts.ExpectMessage(message);
    CurrentBusDevice = nullptr;
    if (missing != QLatin1String("device")) {
      CurrentBusDevice = TBusDevice::Create(QStringLiteral("builtin"), QString());
      if (missing == QLatin1String("protocol"))
        CurrentBusDevice->ConstList.Add(QStringLiteral("EEA_Password"), 0x20);
    }
    ActiveProtocol = nullptr;
    VTKPasswordSession s;
    s.Open();
    s.SetNewPin(QStringLiteral("1111"));
    s.SetConfirmPin(QStringLiteral("1111"));
    QVERIFY(!s.ClickOk());
    QVERIFY(!s.Closed());
  }

  // The dialog wiring: buttons by protocol, the session holds the window
  // handle while open and gives it back at the close.
  void dialogWiring() {
    ScriptedPrompts prompts;
    QObject deviceWindow;
    CComWindowHandle = &deviceWindow;
    {
      TfrmVTKPassword dialog;
      QVERIFY(dialog.BtnOKCC->isHidden());
      QVERIFY(!dialog.btnOK->isHidden());
      QCOMPARE(CComWindowHandle.data(), dialog.Session());
      dialog.btnCancel->click();
      QVERIFY(dialog.Session()->Closed());
      QCOMPARE(CComWindowHandle.data(), &deviceWindow);
    }
    TfrmPinQuvell quvell;
    QCOMPARE(quvell.windowTitle(), QStringLiteral("PIN"));
    QCOMPARE(CComWindowHandle.data(), quvell.Session());
  }

 private:
  QTemporaryDir m_dir;
};

QTEST_MAIN(TestPinDlg)
#include "tst_pindlg.moc"
