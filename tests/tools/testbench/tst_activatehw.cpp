// The hardware-option activation in the real main window: a VTK 460, an MRQ
// 798 or a VTK 370 scanned over RAdi2 on a pseudo-terminal, Service
// functions > "&Activate hardware"; the constants block read behind the
// identity items, the option bytes written whole and sealed behind the
// identity guard, the closing item by the restart box; another device,
// a broken block, a missing option symbol and a silent device.

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/func.h"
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
    QTest::addColumn<bool>("restart");
    QTest::newRow("with restart") << true;
    QTest::newRow("without restart") << false;
  }
  // VTK 460: read, P33 item 2 written, bit 7 as read, the block sealed; the closing item by the box.
  void writeP33() {
    QFETCH(bool, restart);
    THwWindow t;
    QVERIFY(t.Start(u"vtk460-fw13"_s));
    constexpr int A = 0x40, Ac = 0x4C, M = 0x49;
    QVERIFY(t.W->GrpBxVTK4->isVisibleTo(t.W) && !t.W->GrpBxVTK370->isVisibleTo(t.W));
    QVERIFY(!t.W->btnWriteVTK4->isEnabled());
    QVERIFY(!t.W->RGrpP33->Button(1)->isEnabled() && !t.W->RGrpP33->Button(4)->isEnabled());
    QVERIFY(!t.W->ChkBxOptE1->isVisibleTo(t.W));  // firmware 13 of a VTK 460
    QVERIFY(t.W->ChkBx460L->isVisibleTo(t.W));
    t.Tool.Rig.Sim->ClearRadi2Items();
    QVERIFY(t.Run(t.W->BtnReadVTK4));
    QStringList reads;
    for (int a = 239; a <= 248; ++a) reads << u"C%1"_s.arg(a);
    for (int a = A; a <= Ac; ++a) reads << u"R%1"_s.arg(a);
    QCOMPARE(t.Tool.WireOf(int(reads.size())), reads);
    QCOMPARE(t.W->RGrpP33->ItemIndex(), 1);
    QVERIFY(t.W->btnWriteVTK4->isEnabled());
    const QByteArray before = t.Tool.EeBytes(A, Ac - A);

    t.W->RGrpP33->SetItemIndex(2);
    t.W->ChkBxRestart->setChecked(restart);
    t.Tool.Rig.Sim->ClearRadi2Items();
    QVERIFY(t.Run(t.W->btnWriteVTK4));
    QVERIFY(!t.W->btnWriteVTK4->isEnabled());  // until the next read
    QByteArray expected = before;
    expected[M - A] = char(2);
    QCOMPARE(t.Tool.EeBytes(A, Ac - A), expected);
    QCOMPARE(t.Tool.Ee(Ac), BlockBytesChecksum(expected));
    const QStringList wire = t.Tool.WireOf(10 + Ac - A + 1 + (restart ? 1 : 0));
    QCOMPARE(wire.mid(0, 10), reads.mid(0, 10));  // the identity first
    QCOMPARE(WireItems(wire, u'W').size(), Ac - A + 1);
    QCOMPARE(wire.contains(u"S0=0"_s), restart);
    if (restart) QCOMPARE(wire.constLast(), u"S0=0"_s);
    QVERIFY(t.Run(t.W->BtnReadVTK4));
    QCOMPARE(t.W->RGrpP33->ItemIndex(), 2);
    QVERIFY(t.Tool.Prompts.Shown().isEmpty());
  }

  // VTK 370: KTV and Pb give 0x06 in the hardware-option byte, sealed.
  void vtk370Options() {
    THwWindow t;
    QVERIFY(t.Start(u"vtk370-fw03"_s));
    QVERIFY(!t.W->GrpBxVTK4->isVisibleTo(t.W) && t.W->GrpBxVTK370->isVisibleTo(t.W));
    constexpr int A = 0x40, Ac = 0x5B, H = 0x56;
    QVERIFY(t.Run(t.W->btnReadVTK370));
    QVERIFY(t.W->btnWriteVTK370->isEnabled());
    t.W->ChkGrpVarVTK->SetMask(0x06);
    QVERIFY(t.Run(t.W->btnWriteVTK370));
    QCOMPARE(t.Tool.Ee(H), quint8(0x06));
    QCOMPARE(t.Tool.Ee(Ac), BlockBytesChecksum(t.Tool.EeBytes(A, Ac - A)));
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
    // The read stops at the first character that differs.
    t.Tool.Rig.Sim->ClearRadi2Items();
    t.Tool.Prompts.ExpectMessage(u"Different device"_s);
    QVERIFY(t.Run(t.W->BtnReadVTK4));
    QVERIFY2(t.Tool.Prompts.AllAnswered(), qPrintable(t.Tool.Prompts.Shown().join(u'\n')));
    QVERIFY(!t.W->btnWriteVTK4->isEnabled());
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

  void silentDevice_data() {
    QTest::addColumn<bool>("write");
    QTest::newRow("read") << false;
    QTest::newRow("write") << true;
  }
  // A silent device: the message, the read buttons live, writing off, nothing written.
  void silentDevice() {
    QFETCH(bool, write);
    THwWindow t;
    QVERIFY(t.Start(u"vtk460-fw13"_s));
    QVERIFY(t.Run(t.W->BtnReadVTK4));
    const QByteArray before = t.Tool.EeBytes(0x40, 13);
    QVERIFY(t.Tool.Rig.Sim->InjectFault(u"silence:20"_s));
    t.Tool.Prompts.ExpectMessage(u"Error occurred. Please read again!"_s);
    t.W->RGrpP33->SetItemIndex(3);
    t.Tool.Rig.Sim->ClearRadi2Items();
    QVERIFY(t.Run(write ? t.W->btnWriteVTK4 : t.W->BtnReadVTK4));
    QVERIFY2(t.Tool.Prompts.AllAnswered(), qPrintable(t.Tool.Prompts.Shown().join(u'\n')));
    QVERIFY(t.W->BtnReadVTK4->isEnabled());
    QVERIFY(!t.W->btnWriteVTK4->isEnabled());
    QCOMPARE(t.Tool.Count(u'W'), 0);
    QCOMPARE(t.Tool.EeBytes(0x40, 13), before);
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
