// The hardware-option activation in the real main window: a VTK 460 or 465,
// an MRQ 798 or a VTK 370 scanned over RAdi2 on a pseudo-terminal, Service
// functions > "&Activate hardware"; the constants block read behind the
// identity items, the option bytes written whole and sealed behind the
// identity guard, the closing item by the restart box; the L1 option by
// firmware; the mode byte written as read ((1) and (4) on a VTK 4xx, 0 for a
// byte above the items); another device, a broken block, a missing option
// symbol, a write that cannot start, and a silent device, another protocol
// and a lost port in reads and writes.

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "bus/busprot.h"
#include "bus/portmap.h"
#include "core/func.h"
#include "core/langtexts.h"
#include "core/widgets/checkgroup.h"
#include "core/widgets/radiogroup.h"
#include "devices/eeprom/core/eepromjobs.h"
#include "shell/devicetable.h"
#include "shell/windowregistry.h"
#include "tests/tools/testbench/testbenchrig.h"
#include "tools/activatehw/activatehw.h"
#include "tools/activatehw/activatehwcore.h"
#include "tools/toolwindows.h"

using namespace Qt::StringLiterals;

namespace {

const QString FormName = u"frmActivateHW"_s;
constexpr int JobWaitMs = 30000;
// The VTK 4xx/MRQ 7xx profiles' constants block and its P33 mode byte.
constexpr int A = 0x40, Ac = 0x4C, M = 0x49;

struct THwWindow {
  TScannedToolRig Tool;
  TfrmActivateHW* W = nullptr;

  bool Start(const QString& profile) {
    if (!Tool.Start(profile)) return false;
    W = Tool.Open<TfrmActivateHW>(FormName);
    return W != nullptr;
  }
  bool Run(QPushButton* button) {
    QSignalSpy finished(&W->Core(), &TActivateHwCore::Finished);
    button->click();
    return WaitUntil([&] { return finished.size() > 0; }, JobWaitMs);
  }
  // The VTK 4xx block as the device holds it, its checksum byte left out.
  QByteArray Block() { return Tool.EeBytes(A, Ac - A); }
  // The device holds block, sealed by its checksum byte.
  bool Holds(const QByteArray& block) { return Block() == block && Tool.Ee(Ac) == BlockBytesChecksum(block); }
};

}  // namespace

class TstActivateHw : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    RegisterToolWindows(TWindowRegistry::Instance());
    TEepromJobEngine::ReadDelayMs = 0;
  }

  void writeP33_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("restart");
    QTest::newRow("VTK 460 with restart") << u"vtk460-fw13"_s << 2 << true;
    QTest::newRow("VTK 460 without restart") << u"vtk460-fw13"_s << 2 << false;
    // The MRQ 7xx takes every mode, (4) included.
    QTest::newRow("MRQ 798") << u"mrq798-fw13"_s << 4 << true;
  }
  // Read, a P33 item written, bit 7 and the other bytes as read, the block sealed; the closing item by the box.
  void writeP33() {
    QFETCH(QString, profile);
    QFETCH(int, item);
    QFETCH(bool, restart);
    THwWindow t;
    QVERIFY(t.Start(profile));
    const bool vtk4 = profile.startsWith(u"vtk"_s);
    QCOMPARE(t.W->Core().Family(), vtk4 ? THwFamily::Vtk4 : THwFamily::Mrq7);
    QVERIFY(t.W->GrpBxVTK4->isVisibleTo(t.W) && !t.W->GrpBxVTK370->isVisibleTo(t.W));
    QVERIFY(!t.W->btnWriteVTK4->isEnabled());
    QCOMPARE(t.W->RGrpP33->Button(1)->isEnabled(), !vtk4);
    QCOMPARE(t.W->RGrpP33->Button(4)->isEnabled(), !vtk4);
    QVERIFY(!t.W->ChkBxOptE1->isVisibleTo(t.W));  // firmware 13
    QCOMPARE(t.W->ChkBx460L->isVisibleTo(t.W), vtk4);  // "460" in the caption
    t.Tool.Rig.Sim->ClearRadi2Items();
    QVERIFY(t.Run(t.W->BtnReadVTK4));
    QStringList reads;
    for (int a = 239; a <= 248; ++a) reads << u"C%1"_s.arg(a);
    for (int a = A; a <= Ac; ++a) reads << u"R%1"_s.arg(a);
    QCOMPARE(t.Tool.WireOf(int(reads.size())), reads);
    QCOMPARE(t.W->RGrpP33->ItemIndex(), 1);
    QVERIFY(t.W->btnWriteVTK4->isEnabled());
    QVERIFY(!t.W->ChkBxOptE1->isVisibleTo(t.W));
    const QByteArray before = t.Block();

    t.W->RGrpP33->SetItemIndex(item);
    t.W->ChkBxRestart->setChecked(restart);
    t.Tool.Rig.Sim->ClearRadi2Items();
    QVERIFY(t.Run(t.W->btnWriteVTK4));
    QVERIFY(!t.W->btnWriteVTK4->isEnabled());  // until the next read
    QByteArray expected = before;
    expected[M - A] = char(item);
    QVERIFY(t.Holds(expected));
    const QStringList wire = t.Tool.WireOf(10 + Ac - A + 1 + (restart ? 1 : 0));
    QCOMPARE(wire.mid(0, 10), reads.mid(0, 10));  // the identity first
    QCOMPARE(WireItems(wire, u'W').size(), Ac - A + 1);
    QCOMPARE(wire.contains(u"S0=0"_s), restart);
    if (restart) QCOMPARE(wire.constLast(), u"S0=0"_s);
    QVERIFY(t.Run(t.W->BtnReadVTK4));
    QCOMPARE(t.W->RGrpP33->ItemIndex(), item);
    QVERIFY(t.W->btnWriteVTK4->isEnabled());
    QVERIFY(t.Tool.Prompts.Shown().isEmpty());
  }

  void l1Rule_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("shown");
    QTest::newRow("VTK 465 firmware 03") << u"vtk465-fw03"_s << false;
    QTest::newRow("VTK 465 firmware 04") << u"vtk465-fw04"_s << true;
    QTest::newRow("VTK 460 firmware 15") << u"vtk460-fw15"_s << false;
    QTest::newRow("VTK 460 firmware 16") << u"vtk460-fw16"_s << true;
  }
  // "Energie über Phase L1" by the firmware the ident names, at opening and
  // after the read; it shows bit 7 of the block's first byte and cannot be
  // changed: a write leaves that bit as the device holds it, shown or not.
  void l1Rule() {
    QFETCH(QString, profile);
    QFETCH(bool, shown);
    THwWindow t;
    QVERIFY(t.Start(profile));
    QCOMPARE(t.W->ChkBxOptE1->isVisibleTo(t.W), shown);
    QVERIFY(!t.W->ChkBxOptE1->isEnabled());
    QCOMPARE(t.W->ChkBx460L->isVisibleTo(t.W), profile.startsWith(u"vtk460"_s));
    QVERIFY(t.Run(t.W->BtnReadVTK4));
    QCOMPARE(t.W->ChkBxOptE1->isVisibleTo(t.W), shown);
    QVERIFY(!t.W->ChkBxOptE1->isEnabled());
    const bool l1 = t.Tool.Ee(A) & 0x80;
    QCOMPARE(l1, profile != u"vtk465-fw03"_s);  // the profiles' own byte
    QCOMPARE(t.W->ChkBxOptE1->isChecked(), shown && l1);
    QCOMPARE(t.W->RGrpP33->ItemIndex(), 1);
    const QByteArray before = t.Block();

    t.W->RGrpP33->SetItemIndex(3);
    QVERIFY(t.Run(t.W->btnWriteVTK4));
    QByteArray expected = before;
    expected[M - A] = char(3);
    QVERIFY(t.Holds(expected));
    QVERIFY(t.Run(t.W->BtnReadVTK4));
    QCOMPARE(t.W->RGrpP33->ItemIndex(), 3);
    QCOMPARE(t.W->ChkBxOptE1->isChecked(), shown && l1);
    QVERIFY(t.Tool.Prompts.Shown().isEmpty());
  }

  // VTK 370: KTV and Pb give 0x06 in the hardware-option byte, sealed.
  void vtk370Options() {
    THwWindow t;
    QVERIFY(t.Start(u"vtk370-fw03"_s));
    QVERIFY(!t.W->GrpBxVTK4->isVisibleTo(t.W) && t.W->GrpBxVTK370->isVisibleTo(t.W));
    constexpr int A370 = 0x40, Ac370 = 0x5B, H = 0x56;
    QVERIFY(t.Run(t.W->btnReadVTK370));
    QVERIFY(t.W->btnWriteVTK370->isEnabled());
    t.W->ChkGrpVarVTK->SetMask(0x06);
    QVERIFY(t.Run(t.W->btnWriteVTK370));
    QCOMPARE(t.Tool.Ee(H), quint8(0x06));
    QCOMPARE(t.Tool.Ee(Ac370), BlockBytesChecksum(t.Tool.EeBytes(A370, Ac370 - A370)));
    QVERIFY(t.Run(t.W->btnReadVTK370));
    QCOMPARE(t.W->ChkGrpVarVTK->GetMask(), quint32(0x06));
  }

  // Another device behind the read: no 'W' on the wire, both idents shown.
  void otherDevice() {
    THwWindow t;
    QVERIFY(t.Start(u"vtk460-fw13"_s));
    QVERIFY(t.Run(t.W->BtnReadVTK4));
    QVERIFY(t.Tool.Rig.Sim->InjectFault(u"otherident"_s));
    t.W->RGrpP33->SetItemIndex(3);
    t.Tool.Rig.Sim->ClearRadi2Items();
    t.Tool.Prompts.ExpectMessage(u"<>"_s + DeviceTable().LastIdent);
    QVERIFY(t.Run(t.W->btnWriteVTK4));
    QVERIFY2(t.Tool.Prompts.AllAnswered(), qPrintable(t.Tool.Prompts.Shown().join(u'\n')));
    QCOMPARE(t.Tool.Count(u'W'), 0);
    QVERIFY(t.W->BtnReadVTK4->isEnabled());
    // The read stops at the first character that differs (the ninth): no byte of the block is read.
    t.Tool.Rig.Sim->ClearRadi2Items();
    t.Tool.Prompts.ExpectMessage(u"0013AA461<>"_s + DeviceTable().LastIdent + u"\r\nDifferent device"_s);
    QVERIFY(t.Run(t.W->BtnReadVTK4));
    QVERIFY2(t.Tool.Prompts.AllAnswered(), qPrintable(t.Tool.Prompts.Shown().join(u'\n')));
    QVERIFY(!t.W->btnWriteVTK4->isEnabled());
    QCOMPARE(t.Tool.Count(u'R'), 0);
  }

  // A block whose checksum is wrong: the message, writing stays off.
  void badBlock() {
    THwWindow t;
    QVERIFY(t.Start(u"vtk460-fw13"_s));
    QVERIFY(t.Tool.Rig.Sim->InjectFault(u"badblock=EEA_CONST_ANF"_s));
    t.Tool.Prompts.ExpectMessage(u"CRC-Error!"_s);
    QVERIFY(t.Run(t.W->BtnReadVTK4));
    QVERIFY2(t.Tool.Prompts.AllAnswered(), qPrintable(t.Tool.Prompts.Shown().join(u'\n')));
    QVERIFY(!t.W->btnWriteVTK4->isEnabled());
  }

  void failedExchange_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("write");
    QTest::addColumn<QStringList>("more");  // messages after the failure text
    const QStringList otherProtocol{u"Different protocol"_s, u"Different device! Scan,please"_s};
    QTest::newRow("silence in the read") << u"silence:20"_s << false << QStringList();
    QTest::newRow("silence at the write's identity") << u"silence:20"_s << true << QStringList();
    QTest::newRow("silence at the write items") << u"silence:100000@57"_s << true << QStringList();
    QTest::newRow("other protocol in the read") << u"other"_s << false << otherProtocol;
    QTest::newRow("other protocol in the write") << u"other@57"_s << true << otherProtocol;
    QTest::newRow("port lost in the read") << u"disconnect=2000"_s << false << QStringList();
    QTest::newRow("port lost in the write") << u"disconnect=2000@57"_s << true << QStringList();
  }
  // A failed exchange: the message, the read buttons live, writing off until
  // the next good read, not one byte of the block written; then a read and
  // a write go through.
  void failedExchange() {
    QFETCH(QString, fault);
    QFETCH(bool, write);
    QFETCH(QStringList, more);
    THwWindow t;
    QVERIFY(t.Start(u"vtk460-fw13"_s));
    QVERIFY(t.Run(t.W->BtnReadVTK4));
    const QByteArray before = t.Tool.EeBytes(A, Ac - A + 1);
    QVERIFY(t.Tool.Rig.Sim->InjectFault(fault));
    t.Tool.Prompts.ExpectMessage(u"Error occurred. Please read again!"_s);
    for (const QString& m : more) t.Tool.Prompts.ExpectMessage(m);
    t.W->RGrpP33->SetItemIndex(3);
    t.Tool.Rig.Sim->ClearRadi2Items();
    QVERIFY(t.Run(write ? t.W->btnWriteVTK4 : t.W->BtnReadVTK4));
    QVERIFY(WaitUntil([&] { return t.Tool.Prompts.AllAnswered(); }, JobWaitMs));
    QVERIFY2(t.Tool.Prompts.Shown().size() == 1 + more.size(), qPrintable(t.Tool.Prompts.Shown().join(u'\n')));
    QVERIFY(t.W->BtnReadVTK4->isEnabled());
    QVERIFY(!t.W->btnWriteVTK4->isEnabled());
    QCOMPARE(t.Tool.Count(u'W'), 0);
    QVERIFY(!t.Tool.Wire().contains(u"S0=0"_s));
    QCOMPARE(t.Tool.EeBytes(A, Ac - A + 1), before);

    // The line back: a read allows the write again, and the write goes through.
    t.Tool.Rig.Sim->ClearFaults();
    QVERIFY(WaitUntil([&] { return t.Tool.Rig.Sim->IsConnected() && t.Tool.Rig.Sim->Radi2LineQuiet(); }, JobWaitMs));
    if (!ActiveProtocol->IsOpen()) {
      InvalidatePortPresence();
      QVERIFY(ActiveProtocol->Open());
    }
    QVERIFY(t.Run(t.W->BtnReadVTK4));
    QVERIFY(t.W->btnWriteVTK4->isEnabled());
    t.W->RGrpP33->SetItemIndex(3);
    QVERIFY(t.Run(t.W->btnWriteVTK4));
    QCOMPARE(t.Tool.Ee(M), quint8(3));
    QVERIFY(t.Holds(t.Block()));
  }

  // Closed while the block is written: nothing more goes out.
  void closedMidWrite() {
    THwWindow t;
    QVERIFY(t.Start(u"vtk460-fw13"_s));
    QVERIFY(t.Run(t.W->BtnReadVTK4));
    t.W->RGrpP33->SetItemIndex(2);
    t.Tool.Rig.Sim->ClearRadi2Items();
    QVERIFY(t.Tool.Rig.Sim->InjectFault(u"late=30:30"_s));
    t.W->btnWriteVTK4->click();
    QVERIFY(WaitUntil([&] { return t.Tool.Count(u'W') >= 3; }, JobWaitMs));
    t.Tool.Close(FormName);
    const int sent = int(t.Tool.Wire().size());
    QTest::qWait(500);
    QVERIFY(t.Tool.Wire().size() <= sent + 1);
    QVERIFY(!t.Tool.Wire().contains(u"S0=0"_s));
    QVERIFY(ToolFrames(*t.Tool.Form, FormName).isEmpty());
  }

  void writeModeAsRead_data() {
    QTest::addColumn<int>("held");     // the P33 byte the device holds
    QTest::addColumn<int>("shown");    // the item the read shows (-1: none)
    QTest::addColumn<int>("written");  // the P33 byte after the write
    // Items (1) and (4) cannot be chosen on a VTK 4xx, but a device that holds one is written with it.
    QTest::newRow("(1) held") << 1 << 1 << 1;
    QTest::newRow("(4) held") << 4 << 4 << 4;
    // A byte above the items: none shown, written as 0.
    QTest::newRow("7 held") << 7 << -1 << 0;
  }
  // The user changes only "VTK460 L" and writes: the mode byte goes out as
  // the read showed it, the option bit taken in, the block sealed.
  void writeModeAsRead() {
    QFETCH(int, held);
    QFETCH(int, shown);
    QFETCH(int, written);
    THwWindow t;
    const QString profile = QDir(t.Tool.Rig.Dir()).filePath(u"mode.txt"_s);
    QVERIFY(WriteText(profile, "include vtk460-fw13\nset EEA_CONST_ANF+9 " + QByteArray::number(held) + "\n"));
    QVERIFY(t.Start(profile));
    constexpr int Bit460L = 4;
    QVERIFY(t.Run(t.W->BtnReadVTK4));
    QCOMPARE(t.Tool.Ee(M), quint8(held));
    QCOMPARE(t.W->RGrpP33->ItemIndex(), shown);
    if (shown >= 0) QCOMPARE(t.W->RGrpP33->Button(shown)->isEnabled(), shown != 1 && shown != 4);
    QVERIFY(t.W->ChkBx460L->isVisibleTo(t.W) && !t.W->ChkBx460L->isChecked());
    QVERIFY(t.W->btnWriteVTK4->isEnabled());
    QByteArray expected = t.Block();
    t.W->ChkBx460L->setChecked(true);
    QSignalSpy finished(&t.W->Core(), &TActivateHwCore::Finished);
    t.W->btnWriteVTK4->click();
    QVERIFY2(t.W->Core().Running(), qPrintable(u"the write did not start; shown: "_s + t.Tool.Prompts.Shown().join(u'|')));
    QVERIFY(WaitUntil([&] { return finished.size() > 0; }, JobWaitMs));
    expected[0] = char(quint8(expected[0]) | 1 << Bit460L);
    expected[M - A] = char(written);
    QCOMPARE(t.Tool.Ee(M), quint8(written));
    QVERIFY(t.Holds(expected));
    QVERIFY(t.Run(t.W->BtnReadVTK4));
    QVERIFY(t.W->ChkBx460L->isChecked());
    QCOMPARE(t.W->RGrpP33->ItemIndex(), written);
    QVERIFY(t.Tool.Prompts.Shown().isEmpty());
  }

  void refusedWrite_data() {
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("message");
    QTest::newRow("port closed") << u"closed"_s << u"Offline-Mode"_s;
    QTest::newRow("an item the VTK 4xx lacks") << u"item"_s << u"P33-Modus"_s;
  }
  // A write that cannot start says why; nothing is sent and reading still works.
  void refusedWrite() {
    QFETCH(QString, why);
    QFETCH(QString, message);
    THwWindow t;
    QVERIFY(t.Start(u"vtk460-fw13"_s));
    QVERIFY(t.Run(t.W->BtnReadVTK4));
    QCOMPARE(t.W->RGrpP33->ItemIndex(), 1);
    const QByteArray before = t.Tool.EeBytes(A, Ac - A + 1);
    t.Tool.Rig.Sim->ClearRadi2Items();
    t.Tool.Prompts.ExpectMessage(message);
    if (why == u"closed"_s) {
      ActiveProtocol->Close();
      t.W->btnWriteVTK4->click();
    } else {
      // Not offered on the window; the core refuses it when the device did not hold it.
      QVERIFY(!t.W->Core().WriteVtk4(4, false, false, true));
    }
    QVERIFY2(t.Tool.Prompts.AllAnswered(), qPrintable(t.Tool.Prompts.Shown().join(u'\n')));
    QVERIFY(!t.W->Core().Running());
    QVERIFY(t.W->BtnReadVTK4->isEnabled());
    QCOMPARE(t.Tool.Count(u'W'), 0);
    QCOMPARE(t.Tool.EeBytes(A, Ac - A + 1), before);
    if (why == u"closed"_s) {
      InvalidatePortPresence();
      QVERIFY(ActiveProtocol->Open());
    }
    QVERIFY(t.Run(t.W->BtnReadVTK4));
    QVERIFY(t.W->btnWriteVTK4->isEnabled());
  }

  // A description without the P33 mode's symbol: the group disabled with the symbol named.
  void missingOptionSymbol() {
    THwWindow t;
    const QString profile = QDir(t.Tool.Rig.Dir()).filePath(u"nomode.txt"_s);
    QVERIFY(WriteText(profile, "include vtk460-fw13\ndrop epSK2Mode\n"));
    t.Tool.Prompts.ExpectMessage(u"epSk2Mode"_s);
    QVERIFY(t.Start(profile));
    QVERIFY2(t.Tool.Prompts.AllAnswered(), qPrintable(t.Tool.Prompts.Shown().join(u'\n')));
    QVERIFY(!t.W->RGrpP33->isEnabled());
    QVERIFY(t.Run(t.W->BtnReadVTK4));
    QVERIFY(!t.W->btnWriteVTK4->isEnabled());
  }

  // The window follows the program's language: German as the device's
  // own, English from the window's table; the choice and the boxes stay.
  void language() {
    THwWindow t;
    QVERIFY(t.Start(u"vtk460-fw13"_s));
    QVERIFY(t.Run(t.W->BtnReadVTK4));
    QCOMPARE(t.W->BtnReadVTK4->text(), u"&Auslesen"_s);
    QCOMPARE(t.W->RGrpP33->Button(3)->text(), u"(3) D3 Brenner läuft weiter nach Rückkehr aus HT-Betrieb"_s);
    QCOMPARE(t.W->ChkBxRestart->text(), u"Gerät führt Neustart aus!"_s);
    TLangTexts::Instance().SetLanguage(LangEnglish);
    const auto german = qScopeGuard([] { TLangTexts::Instance().SetLanguage(LangGerman); });
    QCOMPARE(t.W->BtnReadVTK4->text(), u"&Read"_s);
    QCOMPARE(t.W->btnWriteVTK4->text(), u"&Write"_s);
    QCOMPARE(t.W->GrpBxVarVTK->title(), u"Hardware options"_s);
    QCOMPARE(t.W->RGrpP33->Button(3)->text(), u"(3) D3 burner keeps running after return from HT mode"_s);
    QCOMPARE(t.W->ChkBxRestart->text(), u"Device restarts!"_s);
    QCOMPARE(t.W->RGrpP33->ItemIndex(), 1);
    QVERIFY(!t.W->RGrpP33->Button(1)->isEnabled() && !t.W->RGrpP33->Button(4)->isEnabled());
    QVERIFY(t.W->btnWriteVTK4->isEnabled());
  }

  // A device of another family: the message, the window closes.
  void otherFamily() {
    TScannedToolRig rig;
    QVERIFY(rig.Start(u"rq20"_s));
    rig.Prompts.ExpectMessage(u"Activating of hardware impossible!"_s);
    rig.Form->Item(u"mnuTool_"_s + FormName)->trigger();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(rig.Prompts.AllAnswered());
    QVERIFY(ToolFrames(*rig.Form, FormName).isEmpty());
  }
};

QTEST_MAIN(TstActivateHw)
#include "tst_activatehw.moc"
