// The image file tool on the ChipCom protocol: the real main window on the
// simulated ChipCom device, the window opened from its menu item on a symbol
// file chosen by dialog. Reads and writes go over the device's memory pages;
// the programming-mode buttons show, and a mode that is not acknowledged, a
// refused or an unsupported telegram each ask for access once.
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "bus/protchipcom.h"
#include "core/busdevice.h"
#include "core/func.h"
#include "shell/accessleveldlg.h"
#include "shell/accessroad.h"
#include "shell/windowregistry.h"
#include "sim/symbolfixtures.h"
#include "tests/tools/editorfixtures.h"
#include "tests/tools/epx/epxlabrig.h"
#include "tests/tools/toolwindowrig.h"
#include "tools/epx/epxcore.h"
#include "tools/epx/epxfile.h"
#include "tools/epx/epxrules.h"
#include "tools/toolwindows.h"

using namespace Qt::StringLiterals;

namespace {
// Upper bound in milliseconds for each wait on a transfer, a mode job or a closing window; the
// waits end as soon as their condition holds.
constexpr int WaitMs = 30000;

// The access runner set in Open captures this, so an object stays where it was made while its
// window is in use.
struct TCComEpx {
  TToolWindowRig Rig;
  TfrmEPXFile* W = nullptr;
  int Requests = 0;  // access requests the main window took

  // True only if exactly one tool window opened and the file dialog took its scripted answer; W
  // stays null otherwise. Tests check the result before they touch W.
  bool Open() {
    // Both delays are static, so the zeros stay in force for the tests that run later in this
    // process.
    TEpxCore::WriteDelayMs = 0;
    TEpxCore::ProgModeDelayMs = 0;
    if (!Rig.Start()) return false;
    const QString syc = WriteSymbolFixtureFile(Rig.Rig.Dir(), EditorLabTable(), SimSymbolFormat::Syc);
    // Queued before the menu item is triggered, because the dialog is asked for while the window
    // opens.
    Rig.Prompts.ExpectOpenFile(syc);
    Rig.Form->ShowLinkState(true);  // what the status tick shows of the open line
    Rig.Form->Item(u"mnuSonderzugriff"_s)->trigger();
    const QList<QMdiSubWindow*> frames = ToolFrames(*Rig.Form, u"frmEPXFile"_s);
    W = frames.size() == 1 ? qobject_cast<TfrmEPXFile*>(frames.first()->widget()) : nullptr;
    // Stands in for the user at the access dialog: each request is counted and its session closed
    // at once, so a test can go on and compare the count.
    Rig.Form->Access->SetAccessRunner([this](AccessLevelSession* s) {
      ++Requests;
      s->Close();
    });
    return W && Rig.Prompts.AllAnswered();
  }
  // Prompts the click will raise must be queued beforehand: the wait ends only when the core is
  // idle and the script is used up, and gives false after WaitMs.
  bool Run(QPushButton* button) {
    button->click();
    return QTest::qWaitFor([&] { return !W->Core().Busy() && Rig.Prompts.AllAnswered(); }, WaitMs);
  }
};
}  // namespace

class TstEpxCCom : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { RegisterToolWindows(TWindowRegistry::Instance()); }
  // QtTest runs init and cleanup around every test function and every data row, so the reset also
  // separates the rows of programmingMode.
  void init() { ResetBusDevices(); }
  void cleanup() { ResetBusDevices(); }

  // Uses the bare rig, since TCComEpx::Open needs a window that stays. The dialog yields no path,
  // the message follows, and the closing is waited for because the frame may outlast the trigger
  // call.
  void noSymbolFileCloses() {
    TToolWindowRig rig;
    QVERIFY(rig.Start());
    rig.Prompts.ExpectOpenFile(QString())
        .ExpectMessage(u"An den Busteilnehmer können keine Daten übertragen werden! "_s);
    rig.Form->ShowLinkState(true);
    rig.Form->Item(u"mnuSonderzugriff"_s)->trigger();
    QVERIFY2(rig.Prompts.AllAnswered(), qPrintable(rig.Prompts.Shown().join(u'\n')));
    QVERIFY(QTest::qWaitFor([&] { return ToolFrames(*rig.Form, u"frmEPXFile"_s).isEmpty(); }, WaitMs));
  }

  // A JNP device's window stays open without a symbol file; its reads carry no device link.
  void jnpStaysOpenWithoutSymbolFile() {
    TToolWindowRig rig;
    QVERIFY(rig.Start());
    // Set before the menu item is triggered, as the window takes its title and its behaviour
    // without a symbol file from the current device.
    DeviceTable().Current().Name = u"JNP 121"_s;
    rig.Prompts.ExpectOpenFile(QString());
    rig.Form->ShowLinkState(true);
    rig.Form->Item(u"mnuSonderzugriff"_s)->trigger();
    QVERIFY(rig.Prompts.AllAnswered());
    const QList<QMdiSubWindow*> frames = ToolFrames(*rig.Form, u"frmEPXFile"_s);
    QCOMPARE(frames.size(), 1);
    auto* w = qobject_cast<TfrmEPXFile*>(frames.first()->widget());
    QVERIFY(w && w->Usable());
    QCOMPARE(w->windowTitle(), u"JNP 121"_s);
    QCOMPARE(w->Core().RangeText(), u"0;1"_s);
    rig.Prompts.ExpectInput(u"Start;Ziel:"_s, u"0;1"_s);
    w->BtnEpxRead->click();
    QVERIFY(QTest::qWaitFor([&] { return !w->Core().Busy(); }, WaitMs));
    // With no symbol file there is no name for the first memo line, which then holds this
    // placeholder.
    QCOMPARE(w->memoEpxFile->toPlainText().split(u'\n').value(0), u"??.syc"_s);
  }

  // Reads four bytes, changes one line and writes only part of the range, so the comparison also
  // shows that bytes outside the written range keep their values.
  void readAndWriteOverMemoryPages() {
    TCComEpx t;
    QVERIFY(t.Open());
    QVERIFY(t.W->BtnProgModeON->isVisibleTo(t.W) && t.W->BtnProgModeOFF->isVisibleTo(t.W));
    const int page = ChipComPage('R', 0);
    QVERIFY(page >= 0);
    t.Rig.Sim().SetMemory(quint8(page), 0, QByteArray("\x05\x06\x07\x08", 4));
    t.Rig.Prompts.ExpectInput(u"Start;Ziel:"_s, u"0;3"_s);
    QVERIFY(t.Run(t.W->BtnEpxRead));
    QStringList memo = t.W->memoEpxFile->toPlainText().split(u'\n');
    // The symbol file line, four data lines and the status line; address a therefore stands on
    // line a + 1.
    QCOMPARE(memo.size(), 1 + 4 + 1);
    for (int a = 0; a < 4; ++a) QCOMPARE(EpxInteger(EpxLineValue(memo[a + 1])), 5 + a);

    memo[2] = EpxDataLine(1, 77, QString());
    t.W->memoEpxFile->setPlainText(memo.join(u'\n'));
    t.Rig.Prompts.ExpectInput(u"Start;Ziel:"_s, u"1;2"_s);
    QVERIFY(t.Run(t.W->BtnEpxWrite));
    QCOMPARE(t.Rig.Sim().Memory(quint8(page), 0, 4), QByteArray("\x05\x4D\x07\x08", 4));
    QVERIFY(t.W->memoEpxFile->toPlainText().contains(u"Daten wurden übertragen!"_s));
    QCOMPARE(t.Requests, 0);
  }

  // A KPX transfer with its checksum: the device's block read by queued reads, the file's byte and the new checksum written.
  void kpxTransferByQueuedReads() {
    TCComEpx t;
    QVERIFY(t.Open());
    const int page = ChipComPage('R', 0);
    quint8 block[EepromImageSize]{10, 20, 30, 0};
    // The block runs from 0 to 3 and its last cell holds the checksum, so the device starts with a
    // block that passes the check.
    block[3] = quint8(BlockChecksum(block, EepromImageSize, 0, 3, false));
    t.Rig.Sim().SetMemory(quint8(page), 0, QByteArray(reinterpret_cast<const char*>(block), 4));
    // The image carries only address 1. The new checksum also depends on the other bytes, which is
    // why the transfer has to read the block from the device first.
    QStringList image{u"x.syc"_s, EpxDataLine(1, 50, QString())};
    const TKpxBuild kpx = BuildKpx(image, u"0"_s, u"3"_s, u"1"_s, t.W->Core().Texts());
    const QString path = t.Rig.Rig.Dir() + u"/ccom.KPX"_s;
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write((EpxSaveLines(kpx.Lines, t.W->Core().Texts()).join(u"\r\n"_s) + u"\r\n"_s).toLatin1());
    // Closing flushes the text to disk before the load button reads it.
    f.close();
    t.Rig.Prompts.ExpectOpenFile(path);
    t.W->BtnEpxLoad->click();
    // Drops earlier telegrams so that the order checked below is that of this transfer alone. No
    // range prompt is queued: the KPX header supplies the range.
    t.Rig.Sim().ClearRequests();
    QVERIFY(t.Run(t.W->BtnEpxWrite));
    block[1] = 50;
    block[3] = quint8(BlockChecksum(block, EepromImageSize, 0, 3, false));
    QCOMPARE(t.Rig.Sim().Memory(quint8(page), 0, 4), QByteArray(reinterpret_cast<const char*>(block), 4));
    // Reads of the block first (page-read telegrams 0x2n), then the writes (0x3n).
    const QList<QByteArray> sent = t.Rig.Sim().Requests();
    // Index of the first telegram whose second byte has this high nibble, or -1 if there is none.
    auto firstOf = [&](quint8 service) {
      for (int i = 0; i < sent.size(); ++i)
        if (sent[i].size() > 1 && (quint8(sent[i].at(1)) & 0xF0) == service) return i;
      return -1;
    };
    // Also fails when no write was sent: firstOf(0x30) is then -1, which no valid read index is
    // below.
    QVERIFY(firstOf(0x20) >= 0 && firstOf(0x20) < firstOf(0x30));
    QCOMPARE(t.Requests, 0);
  }

  // A read the device refuses (inverted checksum) asks for access; going on starts it again from its first item.
  void refusedTelegramAsksForAccess() {
    TCComEpx t;
    QVERIFY(t.Open());
    // Made after Open, it takes over as prompt service and passes each box on to the rig's script.
    TPromptHook hook(t.Rig.Prompts);
    const int page = ChipComPage('R', 0);
    t.Rig.Sim().SetMemory(quint8(page), 0, QByteArray("\x21\x22", 2));
    QVERIFY(t.Rig.Sim().InjectFault(u"invcrc:1000"_s));
    // The fault is lifted just before the question is answered, so the first attempt fails and the
    // restarted read gets through.
    hook.Before(u"Mit Übertragung fortfahren?"_s, [&] { t.Rig.Sim().ClearFaults(); });
    t.Rig.Prompts.ExpectInput(u"Start;Ziel:"_s, u"0;1"_s)
        .ExpectMessage(u"Mit Übertragung fortfahren?"_s, PbYes)
        .ExpectMessage(u"Error during data transfer!"_s, PbRetry);
    QVERIFY(t.Run(t.W->BtnEpxRead));
    QVERIFY2(t.Rig.Prompts.AllAnswered(), qPrintable(t.Rig.Prompts.Shown().join(u'\n')));
    QCOMPARE(t.Requests, 1);
    const QStringList memo = t.W->memoEpxFile->toPlainText().split(u'\n');
    // Symbol line, two data lines and status line: the restart left no lines of the first attempt
    // behind.
    QCOMPARE(memo.size(), 4);
    QCOMPARE(EpxInteger(EpxLineValue(memo[1])), 0x21);
    QCOMPARE(EpxInteger(EpxLineValue(memo[2])), 0x22);
  }

  // Without a fault the access level decides: 255 needs no request, 5 leads to one. Either fault
  // leads to one even at level 255.
  void programmingMode_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("requests");
    QTest::newRow("acknowledged") << 255 << QString() << 0;
    QTest::newRow("not acknowledged") << 5 << QString() << 1;
    QTest::newRow("denied") << 255 << u"denied"_s << 1;
    QTest::newRow("unsupported") << 255 << u"invcrc:10"_s << 1;
  }
  void programmingMode() {
    QFETCH(int, level);
    QFETCH(QString, fault);
    QFETCH(int, requests);
    TCComEpx t;
    QVERIFY(t.Open());
    t.Rig.Sim().SetAccessLevel(level);
    if (!fault.isEmpty()) QVERIFY(t.Rig.Sim().InjectFault(fault));
    // Makes the first recorded telegram the one sent by the ON button.
    t.Rig.Sim().ClearRequests();
    t.W->BtnProgModeON->click();
    QVERIFY(QTest::qWaitFor([&] { return !t.W->Core().ProgModeJob()->Pending(); }, WaitMs));
    // The job may end before the access request is raised; the pause lets a late or surplus
    // request be counted.
    QTest::qWait(100);
    QCOMPARE(t.Requests, requests);
    QCOMPARE(t.Rig.Sim().Requests().value(0), Framed("03 10 FF"));
    t.Rig.Sim().ClearFaults();
    t.W->BtnProgModeOFF->click();
    QVERIFY(QTest::qWaitFor([&] { return !t.W->Core().ProgModeJob()->Pending(); }, WaitMs));
    // The list still holds the ON telegrams, so the last entry is compared; the two modes differ
    // in the final byte, FF for on and 00 for off.
    QCOMPARE(t.Rig.Sim().Requests().constLast(), Framed("03 10 00"));
  }
};

QTEST_MAIN(TstEpxCCom)
#include "tst_epxccom.moc"
