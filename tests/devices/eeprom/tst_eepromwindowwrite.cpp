// Writes of the EEPROM-image window as the program opens it, against the
// simulated VTK 460 of firmware 13 over a pseudo-terminal: a write that finds
// nothing changed, and the line lost in the middle of a write.

#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "bus/busprot.h"
#include "bus/portmap.h"
#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/widgets/editgroup.h"
#include "tests/devices/eeprom/windowrighelpers.h"

using namespace Qt::StringLiterals;
using namespace eepromwindowtest;

class TestEepromWindowWrite : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpEepromWindowTests(); }

  // A write that finds nothing changed: "No data changed." - or, on a page
  // that asks, "Transfer all data?" and on Yes every byte of the span.
  void unchangedWrite_data() {
    QTest::addColumn<bool>("asks");
    QTest::addColumn<int>("answer");
    QTest::newRow("no question") << false << 0;
    QTest::newRow("transfer all: yes") << true << int(PbYes);
    QTest::newRow("transfer all: no") << true << int(PbNo);
  }
  void unchangedWrite() {
    QFETCH(bool, asks);
    QFETCH(int, answer);
    auto rig = StartedRig();
    QVERIFY(rig);
    const QString page = u"TbShtZB"_s;
    if (asks) {
      TEepromWindowKind kind = EepromWindowKind(u"frmVTKFW12"_s);
      kind.TransferAllPages = QStringList{page};
      rig->Registry.Register(kind.FormName,
                             [kind](const TWindowContext& context) { return new TEepromWindow(context, kind); });
    }
    QVERIFY(rig->Scan());
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(page));
    QTRY_VERIFY_WITH_TIMEOUT(window->PageReadOnce(page) && !window->PageBusy(page), JobWaitMs);
    Simulator& sim = *rig->Sim();
    SimEepromDevice& dev = *rig->Eeprom();
    const int first = dev.EepromAddress(u"EEA_CONST_ANF"_s), crc = dev.EepromAddress(u"EEAEPVCRC"_s);
    const int span = crc - first + 1;
    QByteArray before;
    for (int a = first; a <= crc; ++a) before += char(rig->Memory().Read('R', a));
    QSignalSpy ended(window->Engine(), &TEepromJobEngine::JobEnded);
    sim.ClearRadi2Items();
    if (asks)
      rig->Prompts.ExpectMessage(u"Transfer all data?"_s, answer);
    else
      rig->Prompts.ExpectMessage(u"No data changed."_s);
    QCOMPARE(window->WritePage(page), TWriteStart::Started);  // the device's bytes are read first
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered(), JobWaitMs);
    const bool all = asks && answer == PbYes;
    // the copy re-read; then identity, every byte, closing item, verification, the span read again
    const int expectedItems = all ? span + 10 + span + 1 + 2 + span : span;
    QTRY_VERIFY_WITH_TIMEOUT(sim.Radi2Items().size() >= expectedItems && !window->PageBusy(page), JobWaitMs);
    QVERIFY(sim.Radi2LineQuiet());
    const QStringList wire = Wire(sim);
    QCOMPARE(wire.size(), expectedItems);
    if (all) {
      QStringList expected;
      for (int a = 239; a <= 248; ++a) expected << u"C%1"_s.arg(a);
      for (int a = first; a <= crc; ++a) expected << u"W%1=%2"_s.arg(a).arg(quint8(before.at(a - first)));
      expected << u"S0=0"_s;
      QCOMPARE(wire.mid(span, expected.size()), expected);
      QCOMPARE(ended.last().at(1).value<TEepromJob>(), TEepromJob::Read);
    } else {
      for (const QString& item : wire) QVERIFY2(item.startsWith(QLatin1Char('R')), qPrintable(item));
      QCOMPARE(ended.size(), 1);
      QCOMPARE(ended.at(0).at(1).value<TEepromJob>(), TEepromJob::Copy);
    }
    for (int a = first; a <= crc; ++a) QCOMPARE(rig->Memory().Read('R', a), int(quint8(before.at(a - first))));
    QCOMPARE(dev.StoredChecksum(0), dev.ComputedChecksum(0));
    QCOMPARE(dev.StoredChecksum(1), dev.ComputedChecksum(1));
  }

  // The line goes in the middle of a write, after the first changed byte:
  // the failure text, the page free, nothing left queued, its blocks
  // unknown. Once the line is back the next write reads the device's bytes
  // first and seals what the device holds.
  void disconnectMidWrite() {
    auto rig = StartedRig();
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    const QString page = u"TbShtZB"_s;
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(page));
    QTRY_VERIFY_WITH_TIMEOUT(window->PageReadOnce(page) && !window->PageBusy(page), JobWaitMs);
    QLineEdit* p04 = window->findChild<TEditGroup*>(u"EGrpFlParasZB"_s)->GetEdit(0);
    Simulator& sim = *rig->Sim();
    SimEepromDevice& dev = *rig->Eeprom();
    const int first = dev.EepromAddress(u"EEA_CONST_ANF"_s), crc = dev.EepromAddress(u"EEAEPVCRC"_s);
    const int p04Address = dev.EepromAddress(u"EEAEPVANF"_s) + 2;
    // The copy re-read, the identity and the first changed byte go through; the port vanishes at the next.
    QVERIFY(sim.InjectFault(u"late=0:%1"_s.arg(crc - first + 1 + 10 + 1)));
    QVERIFY(sim.InjectFault(u"disconnect=200"_s));
    sim.ClearRadi2Items();
    rig->Prompts.ExpectMessage(u"Error during data transfer!"_s);
    p04->setText(u"7.0"_s);
    QCOMPARE(window->WritePage(page), TWriteStart::Started);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(page), JobWaitMs);
    for (int i = 0; i < window->Engine()->PageCount(); ++i) {
      QCOMPARE(window->Engine()->Job(i), TEepromJob::None);
      QCOMPARE(window->Engine()->Buffer(i)->State, xsIdle);
    }
    QVERIFY(!window->Images().IsBlockValid(0));
    QVERIFY(!window->Images().IsBlockValid(1));
    QVERIFY(!Wire(sim).contains(u"S0=0"_s));
    QCOMPARE(Wire(sim).filter(QRegularExpression(u"^W"_s)), QStringList{u"W%1=70"_s.arg(p04Address)});

    // The line comes back and the protocol opens again.
    QTRY_VERIFY_WITH_TIMEOUT(!ActiveProtocol->IsOpen(), JobWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(sim.IsConnected(), JobWaitMs);
    InvalidatePortPresence();
    QVERIFY(ActiveProtocol && ActiveProtocol->Open());
    window->ApplyLevel();
    QCOMPARE(window->Level(), TEepromWindow::LevelOnline);
    sim.ClearRadi2Items();
    p04->setText(u"6.0"_s);
    QCOMPARE(window->WritePage(page), TWriteStart::Started);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Memory().Read('R', p04Address) == 60 && !window->PageBusy(page), JobWaitMs);
    QCOMPARE(Wire(sim).value(0), u"R%1"_s.arg(first));
    QCOMPARE(dev.StoredChecksum(0), dev.ComputedChecksum(0));
    QCOMPARE(dev.StoredChecksum(1), dev.ComputedChecksum(1));
    QCOMPARE(dev.RamChecksum(1), dev.ComputedChecksum(1));
    QVERIFY(window->Images().IsBlockValid(1));
    QCOMPARE(rig->Prompts.Shown().size(), 1);
  }
};

QTEST_MAIN(TestEepromWindowWrite)
#include "tst_eepromwindowwrite.moc"
