// The EEPROM-image window over eBUS when the bus fails it: the simulated
// VTK 460 of firmware 13 as an eBUS slave, the program's own eBUS driver.
// Each failed job ends with the window's failure text, its page free, no
// buffer left queued and its blocks unknown; once the bus serves again the
// next job works and a write leaves both blocks sealed.

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include "bus/busprot.h"
#include "core/langtexts.h"
#include "core/widgets/editgroup.h"
#include "tests/devices/eeprom/windowrighelpers.h"

using namespace Qt::StringLiterals;
using namespace eepromwindowtest;

// Runs a real device window against a simulated eBUS slave and breaks the bus during a page read
// or write. A row opens the window, waits for the page's first read, injects the fault, waits for
// the message and an idle page, then clears the fault and runs the same kind of job again. The
// fault rows are built only where VARNIK_EBUS32_DIR is defined.
class TestEepromEBus : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpEepromWindowTests(); }

#ifdef VARNIK_EBUS32_DIR
  void failedJobs_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("duringWrite");
    QTest::newRow("refused mid-read") << u"nack:100000"_s << false;
    QTest::newRow("refused during the write") << u"nack:100000"_s << true;
    QTest::newRow("written byte unacknowledged") << u"noack:100000"_s << true;
    QTest::newRow("port vanishes during the write") << u"disconnect"_s << true;
  }
  void failedJobs() {
    QFETCH(QString, fault);
    QFETCH(bool, duringWrite);
    auto started = StartedRig(TRigDevice::EBus, QStringLiteral(VARNIK_EBUS32_DIR));
    QVERIFY(started);
    DeviceWindowRig& rig = *started;
    QString error;
    const std::optional<SimEepromProfile> p = SimEepromProfile::Named(QString::fromLatin1(Profile), &error);
    QVERIFY(p);
    rig.EnterDevice(u"VTK 460 -Fw13"_s, u"frmVTKFW12"_s, u"VTK"_s, u"0013460"_s, 0x03, 0x08);
    DeviceTable().LastIdent = p->Table.Ident;
    TEepromWindow* window = WindowOf(rig.OpenDeviceWindow());
    QVERIFY(window);
    const QString page = u"TbShtZB"_s;
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(page));
    // The page has to be idle as well as read once, so that the fault hits the job started below
    // and not the first read.
    QVERIFY(WaitInLoop([&] { return window->PageReadOnce(page) && !window->PageBusy(page); }));
    QLineEdit* p04 = window->findChild<TEditGroup*>(u"EGrpFlParasZB"_s)->GetEdit(0);
    QCOMPARE(p04->text(), u"5.0"_s);
    SimEepromDevice& dev = *rig.Eeprom();
    const int p04Address = dev.EepromAddress(u"EEAEPVANF"_s) + 2;

    // The expected message is registered before the job starts, because it appears while
    // WaitInLoop is running.
    rig.Prompts.ExpectMessage(u"Error during data transfer!"_s);
    QVERIFY(rig.EBus()->InjectFault(fault));
    if (duringWrite) {
      p04->setText(u"7.0"_s);
      QCOMPARE(window->WritePage(page), TWriteStart::Started);
    } else {
      QVERIFY(window->ReadPage(page));
    }
    QVERIFY(WaitInLoop([&] { return rig.Prompts.AllAnswered() && !window->PageBusy(page); }));
    for (int i = 0; i < window->Engine()->PageCount(); ++i) {
      QCOMPARE(window->Engine()->Job(i), TEepromJob::None);
      QCOMPARE(window->Engine()->Buffer(i)->State, xsIdle);
    }
    // A block counts as known only after a complete transfer, so even a failed read takes away
    // what the first read had found.
    QVERIFY(!window->Images().IsBlockValid(0));
    QVERIFY(!window->Images().IsBlockValid(1));

    // The bus serves again.
    rig.EBus()->ClearFaults();
    if (fault.startsWith(u"disconnect"_s)) {
      // The order matters: the driver lets go of the vanished port, the simulator brings it back,
      // the driver opens it again, and only then does the window work out its level.
      QVERIFY(ActiveProtocol->Close());
      QVERIFY2(rig.EBus()->Reopen(&error), qPrintable(error));
      QVERIFY(ActiveProtocol->Open());
      window->ApplyLevel();
    }
    QCOMPARE(window->Level(), TEepromWindow::LevelOnline);
    if (!duringWrite) {
      QVERIFY(window->ReadPage(page));
      QVERIFY(WaitInLoop([&] { return !window->PageBusy(page); }));
      QCOMPARE(p04->text(), u"5.0"_s);
      QVERIFY(window->Images().IsBlockValid(0));
    } else {
      p04->setText(u"6.0"_s);
      QCOMPARE(window->WritePage(page), TWriteStart::Started);
      // 6.0 is stored as 60. The data byte goes out before the checksum, so the wait is also for
      // the page to be free; otherwise the checksums below could be compared too early.
      QVERIFY(WaitInLoop(
          [&] { return rig.Memory().Read('R', p04Address) == 60 && !window->PageBusy(page); }));
      QCOMPARE(dev.StoredChecksum(0), dev.ComputedChecksum(0));
      QCOMPARE(dev.StoredChecksum(1), dev.ComputedChecksum(1));
      QCOMPARE(dev.RamChecksum(1), dev.ComputedChecksum(1));
    }
    // One message for the whole row: the job after the recovery reported nothing.
    QCOMPARE(rig.Prompts.Shown().size(), 1);
  }
#endif
};

QTEST_MAIN(TestEepromEBus)
#include "tst_eepromebus.moc"
