// The VTK 570 and HLD 500 windows end to end: the real scan against the simulated device opens the window
// through the registry, the opening HW read fixes caption and identity, the pages are released, the process
// page polls; the HW read button runs the identity chain first. Failure rows aim the simulator's faults at
// one telegram; each ends with its message, no job pending, the cursor given back and nothing queued.
// Offline windows open from the offline menu items and send nothing.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QSignalSpy>
#include <QTest>

#include "bus/busprot.h"
#include "bus/chipcomcrc.h"
#include "bus/chipcomservices.h"
#include "core/langtexts.h"
#include "core/widgets/checkgroup.h"
#include "devices/infonumber/core/blockpass.h"
#include "devices/infonumber/vtk570hld500/infomodels.h"
#include "devices/infonumber/vtk570hld500/infowindows.h"
#include "shell/dispatch.h"
#include "tests/devices/infonumber/openedwindowrig.h"
#include "tests/shell/accessrig.h"
#include "tests/support/devicewindowrig.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitMs = 20000;

QByteArray Crc(QByteArray t) {
  ChipComAppendCrc(nullptr, t);
  return t;
}

// A window opened through the real scan and dispatch.
struct TOpened : TOpenedInfoWindow {
  using TOpenedInfoWindow::TOpenedInfoWindow;
  // The opening HW read has ended (the pages are released).
  bool Opened() {
    return QTest::qWaitFor(
        [this] { return !Form || (Form->Pages()->isEnabled() && !Form->Core().Running(infojob::HW)); }, WaitMs);
  }
  bool NothingQueued() const {
    for (int i = 0; Form && i < Form->Core().Config().Roles.size(); ++i)
      if (TXChgBytes* b = Form->Core().Buffer(i); b && b->State != xsIdle) return false;
    return true;
  }
};

}  // namespace

class TestInfoWindows : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpInfoWindowTests(); }

  void vtkOpensReadsAndPolls() {
    TOpened w(u"vtk570"_s, 2, {{3826, 3}, {3827, 1}, {3828, 1}, {3176, 2}, {3957, 1}});
    QVERIFY(w.Open());
    QVERIFY(w.Opened());
    TInfoNumberForm& f = *w.Form;
    const QList<TInfoStartRecord> hw = w.Starts(w.Role(inforole::HW));
    QVERIFY(!hw.isEmpty());
    QCOMPARE(hw.first().DelayMs, 20);
    QCOMPARE(hw.first().Telegram, Crc(QByteArray::fromHex("06520C5E0EF3")));
    QCOMPARE(w.Starts(w.Role(inforole::WarningBlock)).value(0).DelayMs, 10);
    QCOMPARE(f.windowTitle(), u"VTK 570 W C1 F1 Fw02"_s);
    QCOMPARE(f.Core().VariantIdentity.toHex(' '), QByteArray("00 00 02 3a 00 03 00 01 00 01 00 02"));
    QCOMPARE(f.DeviceTypeName, u"VTK 570"_s);
    QVERIFY(!f.Control(u"CbbxP41"_s)->isEnabled());
    auto* p40 = qobject_cast<QComboBox*>(f.Control(u"CbbxP40"_s));
    QCOMPARE(p40->itemText(3), u"--"_s);
    QCOMPARE(p40->itemText(4), u"--"_s);
    QVERIFY(f.Pages()->isEnabled());
    auto* paras = qobject_cast<QTabWidget*>(f.Control(u"PgCtrlParas"_s));
    QVERIFY(paras->isTabVisible(paras->indexOf(f.Control(u"TbShtBusmodul"_s))));
    // The process page polls 150 ms after each reply.
    QTRY_VERIFY_WITH_TIMEOUT(w.Starts(w.Role(inforole::Process)).size() >= 3, WaitMs);
    const QList<TInfoStartRecord> polls = w.Starts(w.Role(inforole::Process));
    QCOMPARE(polls.at(1).DelayMs, 150);
    QCOMPARE(polls.at(2).DelayMs, 150);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QCOMPARE(f.Core().BusyCount(), 0);
    // Japanese, which the tables lack, loads the German lists; Spanish the English ones; the variant's
    // "--" items stay.
    f.LanguageChanged(LangJapanese);
    QCOMPARE(p40->itemText(0), u"0 Aus"_s);
    QCOMPARE(p40->itemText(3), u"--"_s);
    f.LanguageChanged(LangSpanish);
    QCOMPARE(p40->itemText(0), u"0 Off"_s);
    QCOMPARE(p40->itemText(4), u"--"_s);
    QCOMPARE(f.windowTitle(), u"VTK 570 W C1 F1 Fw02"_s);
  }

  void hldTypeName() {
    TOpened w(u"hld500"_s, 3, {{3167, 505}});
    QVERIFY(w.Open());
    QVERIFY(w.Opened());
    QVERIFY2(w.Form->windowTitle().startsWith(u"HLD 505 "_s), qPrintable(w.Form->windowTitle()));
    QVERIFY(w.Form->windowTitle().endsWith(u" Fw03"_s));
    QCOMPARE(w.Form->DeviceTypeName, u"HLD 500"_s);
    QCOMPARE(w.Form->Core().VariantIdentity.size(), 14);
    QCOMPARE(w.Form->FirmwareGen, 3);
  }

  void customerVtkIsRefused() {
    TOpened w(u"vtk570"_s, 2, {{3166, 1}});
    w.Rig->Prompts.ExpectMessage(u"Customer specific device detected!"_s);
    QVERIFY(w.Open());
    QTRY_VERIFY_WITH_TIMEOUT(w.Form.isNull(), WaitMs);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QTRY_COMPARE_WITH_TIMEOUT(QueueLength(), 0, WaitMs);
  }

  // The HW read button: three identity telegrams 100 ms apart, then the HW list; a device whose 3827
  // changed meanwhile is another device: no HW telegram.
  void hwReadGoesThroughTheGate() {
    TOpened w(u"vtk570"_s, 2, {{3826, 3}, {3827, 1}, {3828, 1}, {3176, 2}});
    QVERIFY(w.Open());
    QVERIFY(w.Opened());
    const int before = w.Starts(w.Role(inforole::HW)).size();
    w.Form->BtnHWReadClick();
    QTRY_VERIFY_WITH_TIMEOUT(w.Starts(w.Role(inforole::HW)).size() > before, WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Form->Core().Running(infojob::HW), WaitMs);
    const QList<TInfoStartRecord> gate = w.Starts(w.Role(inforole::Identity));
    QCOMPARE(gate.size(), 3);
    for (const TInfoStartRecord& s : gate) QCOMPARE(s.DelayMs, 100);
    QCOMPARE(gate.at(2).Telegram, Crc(QByteArray::fromHex("06520EF40C68")));

    w.Rig->Sim()->SetInfoValue(3827, 0);
    const int hwBefore = w.Starts(w.Role(inforole::HW)).size();
    w.Rig->Prompts.ExpectMessage(u"Different device"_s);
    w.Form->BtnHWReadClick();
    QTRY_VERIFY_WITH_TIMEOUT(!w.Form->Core().Running(infojob::HW), WaitMs);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QCOMPARE(w.Starts(w.Role(inforole::HW)).size(), hwBefore);
    QCOMPARE(w.Form->Core().BusyCount(), 0);
    QVERIFY(w.Form->Pages()->isEnabled());
  }

  // Faults aimed at the opening HW read (or the process request).
  // A changed market on the HW page goes through the window's write: the device holds the new value, its
  // block is confirmed, programming mode is off and the caption is built again.
  void hwWriteChangesTheDevice() {
    TOpened w(u"vtk570"_s, 2, {{3826, 3}, {3827, 1}, {3828, 1}, {3176, 2}});
    QVERIFY(w.Open());
    QVERIFY(w.Opened());
    w.Rig->Sim()->SetAccessLevel(40);
    auto* market = qobject_cast<QComboBox*>(w.Form->Control(u"CbBxMarkt"_s));
    QVERIFY(market);
    QCOMPARE(market->currentIndex(), 2);
    QVERIFY(w.WriteMarket(3, WaitMs));
    QCOMPARE(w.Rig->Sim()->InfoValue(3176), quint16(3));
    const QList<SimCheckCellWrite> cells = w.Rig->Sim()->CheckCellWrites();
    QCOMPARE(cells.size(), 1);
    QVERIFY(cells.first().Matches);
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    QCOMPARE(w.Form->Core().BusyCount(), 0);
    QVERIFY(w.Rig->Prompts.AllAnswered());
  }

  // The K8 group in the window: its captions and output boxes, a single read into EdtResultINr, and the
  // group disabled while a write holds the access road.
  void serviceGroupInTheWindow() {
    TOpened w(u"vtk570"_s, 2, {{3826, 3}, {3827, 1}, {3828, 1}, {3176, 2}, {3958, 0x00A5}});
    QVERIFY(w.Open());
    QVERIFY(w.Opened());
    auto* cold = qobject_cast<QPushButton*>(w.Form->Control(u"BtnKaltstart"_s));
    QVERIFY(cold);
    QCOMPARE(cold->text(), u"Kaltstart"_s);
    auto* outputs = qobject_cast<TCheckGroup*>(w.Form->Control(u"ChkGrpPruefOutputs"_s));
    QVERIFY(outputs);
    QCOMPARE(outputs->BoxCount(), 16);
    qobject_cast<QLineEdit*>(w.Form->Control(u"EdtINr"_s))->setText(u"3958"_s);
    QSignalSpy done(&w.Form->Service(), &TServiceCommands::Finished);
    qobject_cast<QPushButton*>(w.Form->Control(u"BtnReadINr"_s))->click();
    QVERIFY(done.wait(WaitMs) || done.size() == 1);
    QCOMPARE(qobject_cast<QLineEdit*>(w.Form->Control(u"EdtResultINr"_s))->text(), u"165"_s);

    w.Rig->Sim()->SetAccessLevel(40);
    qobject_cast<QComboBox*>(w.Form->Control(u"CbBxMarkt"_s))->setCurrentIndex(3);
    qobject_cast<QCheckBox*>(w.Form->Control(u"chkbxDefaultparas"_s))->setChecked(false);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    QWidget* group = w.Form->Control(u"GrpBxK8"_s);
    w.Form->WriteClick(infojob::HW);
    QVERIFY(!group->isEnabled());
    QVERIFY(!w.Form->Service().ColdStart());
    QVERIFY(finished.wait(WaitMs) || finished.size() == 1);
    QVERIFY(group->isEnabled());
    QCOMPARE(w.Rig->Sim()->ServiceCommands().ColdStarts, 0);
    QVERIFY(w.Rig->Prompts.AllAnswered());
  }

  // Init All from the window's K8 group after the real scan: the block services by model, generation and
  // chkBxCopy2KLS (HLD 500 only), every check cell the device's own value, programming mode off at the end.
  void initAllInTheWindow_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("fw");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("trace");
    QTest::addRow("VTK 570") << u"vtk570"_s << 2 << false
                             << u"8003:1 8003:3 8003:5 8003:7 8003:9 8003:12 8003:14 8003:11"_s;
    QTest::addRow("HLD 500 generation 4 Copy2KLS")
        << u"hld500"_s << 4 << true
        << u"8003:1 8006:1 8003:3 8006:3 8003:5 8003:7 8003:9 8003:12 8006:12 8003:14 8006:14 8003:15 8006:15 "
           u"8003:11 8006:11"_s;
    QTest::addRow("HLD 500 generation 2") << u"hld500"_s << 2 << false
                                          << u"8003:1 8003:3 8003:5 8003:7 8003:9 8003:11"_s;
  }
  void initAllInTheWindow() {
    QFETCH(QString, device);
    QFETCH(int, fw);
    QFETCH(bool, copy);
    QFETCH(QString, trace);
    const int sendDelay = TServiceCommands::SendDelayMs, startDelay = TBlockPass::StartDelayMs,
              poll = TBlockPass::PollMs;
    TServiceCommands::SendDelayMs = TBlockPass::StartDelayMs = TBlockPass::PollMs = 10;
    TOpened w(device, fw, {{3826, 3}, {3827, 1}, {3828, 1}, {3176, 2}});
    QVERIFY(w.Open());
    QVERIFY(w.Opened());
    w.Rig->Sim()->SetAccessLevel(100);
    // Only the HLD 500 has the box, enabled from generation 3.
    auto* copyBox = qobject_cast<QCheckBox*>(w.Form->Control(u"chkBxCopy2KLS"_s));
    QCOMPARE(copyBox && copyBox->isEnabled(), device == u"hld500"_s && fw >= 3);
    if (copyBox) copyBox->setChecked(copy);
    QSignalSpy done(&w.Form->Service(), &TServiceCommands::Finished);
    qobject_cast<QPushButton*>(w.Form->Control(u"BtnInitAll"_s))->click();
    QVERIFY(done.wait(WaitMs) || done.size() == 1);
    TServiceCommands::SendDelayMs = sendDelay;
    TBlockPass::StartDelayMs = startDelay;
    TBlockPass::PollMs = poll;
    QCOMPARE(done.first().at(1).toBool(), true);
    QStringList steps;
    for (const SimBlockService& b : w.Rig->Sim()->BlockServices())
      if (b.Flag == 0) steps << QString::number(b.Code, 16) + u':' + QString::number(b.Block);
    QCOMPARE(steps.join(u' '), trace);
    const QList<SimCheckCellWrite> cells = w.Rig->Sim()->CheckCellWrites();
    QCOMPARE(cells.size(), trace.count(u"8003:"_s) - 1);  // every block with a cell; block 11 has none
    for (const SimCheckCellWrite& c : cells) QVERIFY2(c.Matches, qPrintable(QString::number(c.Number)));
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    QCOMPARE(w.Rig->Sim()->Requests().count(Crc(QByteArray::fromHex("031000"))), 1);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QTRY_COMPARE_WITH_TIMEOUT(w.Form->Core().BusyCount(), 0, WaitMs);
  }

  // The HW write at level 10: the mode query finds the level too low, the access dialog grants 40 through
  // the real challenge, the write starts again from its button and runs to the end: the device holds the
  // value and a matching cell and is out of programming mode; the variant caption is built again.
  void hwWriteThroughTheAccessRoad() {
    TOpened w(u"vtk570"_s, 2, {{3826, 3}, {3827, 1}, {3828, 1}, {3176, 2}});
    QVERIFY(w.Open());
    QVERIFY(w.Opened());
    w.Rig->Sim()->SetAccessLevel(10);
    TAccessSeen seen;
    w.Rig->Access.SetAccessRunner(ScriptedAccessUser({4, QString(), 0, false}, seen));
    w.Rig->Prompts.ExpectMessage(u"OK"_s);
    qobject_cast<QComboBox*>(w.Form->Control(u"CbBxMarkt"_s))->setCurrentIndex(3);
    qobject_cast<QCheckBox*>(w.Form->Control(u"chkbxDefaultparas"_s))->setChecked(false);
    w.Form->setWindowTitle(u"-"_s);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    w.Rig->Sim()->ClearRequests();
    w.Form->WriteClick(infojob::HW);
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 2, WaitMs);
    QCOMPARE(finished.at(0).first().toBool(), false);  // the access road
    QCOMPARE(finished.at(1).first().toBool(), true);
    QCOMPARE(seen.Dialogs, 1);
    QCOMPARE(w.Rig->Sim()->AccessLevel(), 40);
    QCOMPARE(w.Rig->Sim()->InfoValue(3176), quint16(3));
    const QList<SimCheckCellWrite> cells = w.Rig->Sim()->CheckCellWrites();
    QCOMPARE(cells.size(), 1);
    QVERIFY(cells.first().Matches);
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    QVERIFY(w.Form->windowTitle() != u"-"_s);
    // The trace: twice the identity chain and the mode query (the dialog asks the level once more), once on,
    // the write, off.
    const QList<QByteArray> all = w.Rig->Sim()->Requests();
    const QByteArray getMode = CComGetMode();
    QCOMPARE(all.count(getMode), 3);
    QCOMPARE(all.count(Crc(QByteArray::fromHex("06520C5E0C5F"))), 2);
    const qsizetype on = all.indexOf(Crc(QByteArray::fromHex("0310FF")));
    QVERIFY(on > all.lastIndexOf(getMode));
    QVERIFY(all.indexOf(Crc(QByteArray::fromHex("06610C680003"))) > on);
    QCOMPARE(all.count(Crc(QByteArray::fromHex("031000"))), 1);
    // Off ends the sequence; the process image polls run on beside it and may follow.
    QList<QByteArray> sequence = all;
    sequence.removeIf([](const QByteArray& t) { return t.startsWith(QByteArray::fromHex("0441")); });
    QCOMPARE(sequence.last(), Crc(QByteArray::fromHex("031000")));
    QVERIFY(w.Rig->Prompts.AllAnswered());
  }

  void failureRows_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("closes");
    QTest::addRow("silent") << u"vtk570"_s << u"silence:10@0652"_s << u"Error during data transfer!"_s << false;
    QTest::addRow("refused") << u"vtk570"_s << u"nak@0652"_s << u"Error Infonumber: 3166"_s << false;
    QTest::addRow("inverted crc") << u"vtk570"_s << u"invcrc:6@0652"_s
                                  << u"Inverse CRC! Service not supported by device."_s << false;
    QTest::addRow("busy") << u"vtk570"_s << u"busy:3@0652"_s << QString() << false;
    QTest::addRow("other protocol") << u"vtk570"_s << u"other@0652"_s << u"Different protocol! Please scan."_s
                                    << false;
    QTest::addRow("vtk version") << u"vtk570"_s << u"version@0441"_s
                                 << u"Wrong telegram version! Service not supported by device."_s << false;
    QTest::addRow("hld version") << u"hld500"_s << u"version@0441"_s
                                 << u"Wrong telegram version! Service not supported by device."_s << true;
  }
  void failureRows() {
    QFETCH(QString, device);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(bool, closes);
    TOpened w(device, 3, {});
    if (!message.isEmpty()) w.Rig->Prompts.ExpectMessage(message);
    QString error;
    QVERIFY(w.Rig->Start(&error));
    QVERIFY(w.Rig->Scan());
    QVERIFY(w.Rig->Sim()->InjectFault(fault));
    w.Sub = w.Rig->OpenDeviceWindow();
    w.Form = qobject_cast<TInfoNumberForm*>(w.Sub->widget());
    QVERIFY(w.Form);
    if (closes) {
      QTRY_VERIFY_WITH_TIMEOUT(w.Form.isNull(), WaitMs);
    } else {
      QVERIFY(w.Opened());
      QTRY_VERIFY_WITH_TIMEOUT(w.Rig->Prompts.AllAnswered(), WaitMs);
      QTest::qWait(100);
      QVERIFY(w.Form->Pages()->isEnabled());
      QVERIFY(!w.Form->Core().AnyJobActive());
      QCOMPARE(w.Form->Core().BusyCount(), 0);
      if (fault.endsWith(u"@0441"_s)) {
        // The process poll stays stopped.
        TXChgBytes* process = w.Form->Core().Buffer(w.Role(inforole::Process));
        QTRY_VERIFY_WITH_TIMEOUT(process->State == xsIdle, WaitMs);
        QTest::qWait(400);
        QCOMPARE(process->State, xsIdle);
        QVERIFY(!w.Form->Core().Watchdog().isActive());
      }
    }
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QCOMPARE(w.Rig->AccessDialogs, 0);
  }

  // Closing while a telegram is queued: nothing stays in the queue and a late reply changes nothing.
  void closeWhileQueued() {
    TOpened w(u"vtk570"_s, 2, {});
    QVERIFY(w.Open());
    QVERIFY(w.Form->Core().Running(infojob::HW));
    w.Sub->close();
    QTRY_VERIFY_WITH_TIMEOUT(w.Form.isNull(), WaitMs);
    QCOMPARE(QueueLength(), 0);
    QTest::qWait(200);
    QVERIFY(w.Rig->Prompts.AllAnswered());
  }

  // A closed protocol: the window shows the offline buttons and sends nothing.
  void closedProtocolSendsNothing() {
    TOpened w(u"vtk570"_s, 2, {});
    QString error;
    QVERIFY(w.Rig->Start(&error));
    QVERIFY(w.Rig->Scan());
    ActiveProtocol->Close();
    w.Rig->Sim()->ClearRequests();
    w.Sub = w.Rig->OpenDeviceWindow();
    w.Form = qobject_cast<TInfoNumberForm*>(w.Sub->widget());
    QVERIFY(w.Form);
    QVERIFY(w.Form->Core().StartLog().isEmpty());
    QVERIFY(!w.Form->Control(u"BtnHWRead"_s)->isEnabled());
    w.Form->Pages()->setCurrentIndex(3);
    QVERIFY(w.Form->Core().StartLog().isEmpty());
    QCOMPARE(w.Rig->Sim()->RequestCount(), 0);
  }

  // Offline from the model menu: the HLD 500 asks for its firmware ("abc" gives 01) and hardware.
  void offlineWindows_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QString>("hardware");
    QTest::addColumn<QString>("entryName");
    QTest::addColumn<QString>("caption");
    QTest::addRow("HLD abc") << u"mnuHLD"_s << u"abc"_s << u"C1 F1 H1"_s << u"HLD 500 -Fw01"_s
                             << u"HLD 500 W C1 F1 H1 Fw01"_s;
    QTest::addRow("VTK C0 F2") << u"mnuVTK570"_s << QString() << u"C0 F2"_s << u"VTK 570 -Fw01"_s
                               << u"VTK 570 W C0 F2 Fw01"_s;
  }
  void offlineWindows() {
    QFETCH(QString, item);
    QFETCH(QString, firmware);
    QFETCH(QString, hardware);
    QFETCH(QString, entryName);
    QFETCH(QString, caption);
    TOpened w(u"vtk570"_s, 2, {});
    QString error;
    QVERIFY(w.Rig->Start(&error));
    w.Rig->Prompts.ExpectMessage(u"No communication to device!"_s);
    if (!firmware.isEmpty()) w.Rig->Prompts.ExpectInput(u"Choose Fw:"_s, firmware);
    w.Rig->Prompts.ExpectInput(u"Insert Type:"_s, hardware);
    w.Rig->Area().show();
    QVERIFY(TDeviceDispatch(&w.Rig->Area(), w.Rig->Registry, w.Rig->Services()).OpenOfflineItem(item));
    QVERIFY(w.Rig->Prompts.AllAnswered());
    auto* f = qobject_cast<TInfoNumberForm*>(w.Rig->Area().subWindowList().value(0)->widget());
    QVERIFY(f);
    QCOMPARE(DeviceTable().Entry(1)->Name, entryName);
    QCOMPARE(f->windowTitle(), caption);
    QVERIFY(f->Core().StartLog().isEmpty());
    QVERIFY(!f->Control(u"BtnParasRead"_s)->isEnabled());
    if (hardware.contains(u"C0"_s)) {
      QVERIFY(!f->Control(u"CbbxP51"_s)->isEnabled());
      auto* p40 = qobject_cast<QComboBox*>(f->Control(u"CbbxP40"_s));
      QCOMPARE(p40->itemText(1), u"--"_s);
      QCOMPARE(p40->itemText(2), u"--"_s);
    }
    QTest::qWait(200);
    QCOMPARE(w.Rig->Sim()->RequestCount(), 0);
  }
};

QTEST_MAIN(TestInfoWindows)
#include "tst_infowindows.moc"
