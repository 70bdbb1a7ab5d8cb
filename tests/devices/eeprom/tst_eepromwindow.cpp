// The EEPROM-image window as the program opens it: the real scan finds the
// simulated VTK 460 of firmware 13 over a pseudo-terminal, the dispatch opens
// its window through the registry, showing the burner page reads it, and a
// changed value is written and checked in the simulator's memory.

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "core/langtexts.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/led.h"
#include "devices/eeprom/core/processpoller.h"
#include "core/widgets/radiogroup.h"
#include "devices/eeprom/ui/eepromwindows.h"
#include "sim/eepromdevice.h"
#include "tests/devices/eeprom/windowrighelpers.h"
#include "tests/support/devicewindowrig.h"
#include "tests/support/radi2wire.h"

using namespace Qt::StringLiterals;

using namespace eepromwindowtest;

class TestEepromWindow : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    TProcessPoller::PeriodMs = 500;
    TProcessPoller::BlankMs = 3000;
  }
  void initTestCase() { SetUpEepromWindowTests(); }

  // Scan, dispatch, read on showing the page, write of one changed value.
  void scanOpenReadWrite() {
    auto rig = StartedRig();
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    const TDeviceEntry& entry = *DeviceTable().Entry(1);
    QCOMPARE(entry.FormName, u"frmVTKFW12"_s);
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    QCOMPARE(window->parentWidget()->windowTitle(), entry.Name);
    QCOMPARE(window->Variant().Firmware, 13);
    QCOMPARE(window->Level(), TEepromWindow::LevelOnline);
    QVERIFY(rig->Prompts.Shown().isEmpty());

    // Showing the burner page reads it once; the air-valve and main-burner
    // pages share its span and count as read.
    Simulator& sim = *rig->Sim();
    sim.ClearRadi2Items();
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(u"TbShtZB"_s));
    QTRY_VERIFY_WITH_TIMEOUT(window->PageReadOnce(u"TbShtZB"_s) && !window->PageBusy(u"TbShtZB"_s), JobWaitMs);
    QVERIFY(window->PageReadOnce(u"TbShtLV"_s));
    auto* p22 = window->findChild<RadioGroup*>(u"RGrpP22ZB"_s);
    QVERIFY(p22);
    QCOMPARE(p22->ItemIndex(), 1);  // 50: 5 s
    QCOMPARE(p22->Items().value(1), u"5 s"_s);
    QLineEdit* p04 = window->findChild<TEditGroup*>(u"EGrpFlParasZB"_s)->GetEdit(0);
    QCOMPARE(p04->text(), u"5.0"_s);

    // The user sets P04 to 6.0 and writes.
    sim.ClearRadi2Items();
    p04->setText(u"6.0"_s);
    auto* write = window->findChild<QPushButton*>(u"BtnZBCopy"_s);
    QVERIFY(write && write->isEnabled());
    QTest::mouseClick(write, Qt::LeftButton);
    SimEepromDevice& dev = *rig->Eeprom();
    const int first = dev.EepromAddress(u"EEA_CONST_ANF"_s), crc = dev.EepromAddress(u"EEAEPVCRC"_s);
    const int p04Address = dev.EepromAddress(u"EEAEPVANF"_s) + 2;
    // the copy re-read of the span, identity, two bytes, closing item,
    // verification, the span read again
    const int span = crc - first + 1;
    const int expectedItems = span + 10 + 2 + 1 + 1 + span;
    QTRY_VERIFY_WITH_TIMEOUT(sim.Radi2Items().size() >= expectedItems && !window->PageBusy(u"TbShtZB"_s), JobWaitMs);

    const int sealed = dev.ComputedChecksum(1);
    QStringList expected;
    for (int a = first; a <= crc; ++a) expected << u"R%1"_s.arg(a);
    for (int a = 239; a <= 248; ++a) expected << u"C%1"_s.arg(a);
    expected << u"W%1=60"_s.arg(p04Address) << u"W%1=%2"_s.arg(crc).arg(sealed) << u"S0=0"_s << u"D97"_s
             << u"R%1"_s.arg(first);
    const QStringList wire = Wire(sim);
    QCOMPARE(wire.mid(0, expected.size()), expected);
    QCOMPARE(wire.size(), expectedItems);
    QCOMPARE(rig->Memory().Read('R', p04Address), 60);
    QCOMPARE(dev.StoredChecksum(1), sealed);
    QCOMPARE(dev.RamChecksum(1), sealed);
    QCOMPARE(dev.StoredChecksum(0), dev.ComputedChecksum(0));
    QCOMPARE(p04->text(), u"6.0"_s);
    QVERIFY(write->isEnabled());
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // A job the device fails: its message, the page free again, its blocks
  // unknown - so the next write reads the device's bytes first and seals
  // what the device holds, not zeros.
  void failedJobs_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("duringWrite");
    QTest::addColumn<QStringList>("messages");
    const QString failed = u"Error during data transfer!"_s;
    QTest::newRow("silence mid-read") << u"silence:100000"_s << false << QStringList{failed};
    QTest::newRow("refused letter") << u"refuse:100000"_s << false << QStringList{failed};
    QTest::newRow("silence mid-write") << u"silence:100000"_s << true << QStringList{failed};
    QTest::newRow("other protocol")
        << u"other:100000"_s << false
        << QStringList{failed, u"Different protocol"_s, u"Different device! Scan,please"_s};
  }
  void failedJobs() {
    QFETCH(QString, fault);
    QFETCH(bool, duringWrite);
    QFETCH(QStringList, messages);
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
    for (const QString& m : messages) rig->Prompts.ExpectMessage(m);
    QVERIFY(sim.InjectFault(fault));
    if (duringWrite) {
      p04->setText(u"7.0"_s);
      QCOMPARE(window->WritePage(page), TWriteStart::Started);
    } else {
      QVERIFY(window->ReadPage(page));
    }
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(page), JobWaitMs);
    QVERIFY(!window->Images().IsBlockValid(0));
    QVERIFY(window->findChild<QPushButton*>(u"BtnZBCopy"_s)->isEnabled());

    // The device answers again. A failed read emptied the page: it is read
    // again. After a failed write the next write reads the span first, as
    // every copy write does.
    sim.ClearFaults();
    QTRY_VERIFY_WITH_TIMEOUT(sim.Radi2LineQuiet(), JobWaitMs);
    sim.ClearRadi2Items();
    if (!duringWrite) {
      QVERIFY(window->ReadPage(page));
      QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(page), JobWaitMs);
      QCOMPARE(p04->text(), u"5.0"_s);
      QVERIFY(window->Images().IsBlockValid(0));
      QVERIFY(rig->Prompts.AllAnswered());
      return;
    }
    p04->setText(u"6.0"_s);
    QCOMPARE(window->WritePage(page), TWriteStart::Started);
    SimEepromDevice& dev = *rig->Eeprom();
    const int p04Address = dev.EepromAddress(u"EEAEPVANF"_s) + 2;
    QTRY_VERIFY_WITH_TIMEOUT(rig->Memory().Read('R', p04Address) == 60 && !window->PageBusy(page), JobWaitMs);
    const QStringList wire = Wire(sim);
    QCOMPARE(wire.value(0), u"R%1"_s.arg(dev.EepromAddress(u"EEA_CONST_ANF"_s)));
    QVERIFY(wire.contains(u"C239"_s));
    QCOMPARE(dev.StoredChecksum(0), dev.ComputedChecksum(0));
    QCOMPARE(dev.StoredChecksum(1), dev.ComputedChecksum(1));
    QVERIFY(rig->Prompts.AllAnswered());
  }

  // The process page left and shown again ten times while its poll is on the
  // wire of a slow device: the device never gets a byte while it answers,
  // ends no item with a NAK and is left in none; the values keep coming.
  void processPageShownAgainMidPoll() {
    TProcessPoller::PeriodMs = 20;
    auto rig = StartedRig(TRigDevice::Radi2, QString(), /*turnaroundMs=*/40);
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window && window->Poller());
    TProcessPoller& poll = *window->Poller();
    QWidget* process = window->Pages()->currentWidget();
    QCOMPARE(process->objectName(), u"TbShtBurner"_s);
    QWidget* other = window->findChild<QWidget*>(u"TbShtStatistik"_s);
    QVERIFY(other);
    QSignalSpy refreshed(&poll, &TProcessPoller::Refreshed);
    Simulator& sim = *rig->Sim();
    sim.ClearRadi2Trouble();
    for (int i = 0; i < 10; ++i) {
      const qsizetype cycles = refreshed.size();
      QVERIFY(QTest::qWaitFor([&] { return refreshed.size() > cycles && poll.Buffer().State == xsBusy; }, JobWaitMs));
      window->Pages()->setCurrentWidget(other);
      window->Pages()->setCurrentWidget(process);
    }
    const qsizetype shown = refreshed.size();
    QTRY_VERIFY_WITH_TIMEOUT(refreshed.size() >= shown + 2, JobWaitMs);
    const QString trouble = Radi2TroubleText(sim.Radi2Trouble());
    QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // The process page is polled while it is shown: its values come, another
  // page withdraws the poll, and a silent device blanks the page.
  void processPagePoll() {
    TProcessPoller::PeriodMs = 20;
    TProcessPoller::BlankMs = 200;
    auto rig = StartedRig();
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window && window->Poller());
    QCOMPARE(window->Pages()->currentWidget()->objectName(), u"TbShtBurner"_s);
    QLineEdit* ion = window->findChild<TEditGroup*>(u"EGrpSetpoints"_s)->GetEdit(0);
    auto* flame = window->findChild<Led*>(u"LEDFlameZB"_s);
    QVERIFY(ion && flame);
    QTRY_VERIFY_WITH_TIMEOUT(ion->text() == u"5.5"_s && flame->IsLit(), JobWaitMs);

    // Another page: no poll any more.
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(u"TbShtStatistik"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(u"TbShtStatistik"_s) && window->PageReadOnce(u"TbShtStatistik"_s),
                             JobWaitMs);
    QVERIFY(!window->Poller()->Queued());
    QTRY_VERIFY_WITH_TIMEOUT(rig->Sim()->Radi2LineQuiet(), JobWaitMs);
    rig->Sim()->ClearRadi2Items();
    QTest::qWait(10 * TProcessPoller::PeriodMs);
    QVERIFY(rig->Sim()->Radi2Items().isEmpty());

    // Back, then the device falls silent: blank after the blank time.
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(u"TbShtBurner"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!rig->Sim()->Radi2Items().isEmpty(), JobWaitMs);
    QVERIFY(rig->Sim()->InjectFault(u"silence:100000"_s));
    QTRY_VERIFY_WITH_TIMEOUT(ion->text().isEmpty() && !flame->IsLit(), JobWaitMs);
    QVERIFY(rig->Prompts.Shown().isEmpty());
    rig->Sim()->ClearFaults();
  }

  // The statistics page: the counters and the decoded ident; the clear, after
  // the question and the identity, zeroes the fault counters only. A device
  // that answers another identity keeps its counters.
  void statisticsReadAndClear_data() {
    QTest::addColumn<bool>("otherIdent");
    QTest::newRow("the device of the window") << false;
    QTest::newRow("another device answers") << true;
  }
  void statisticsReadAndClear() {
    QFETCH(bool, otherIdent);
    auto rig = StartedRig();
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    const QString page = u"TbShtStatistik"_s;
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(page));
    QTRY_VERIFY_WITH_TIMEOUT(window->PageReadOnce(page) && !window->PageBusy(page), JobWaitMs);
    auto row = [&](const char* group, int i) { return window->findChild<TEditGroup*>(QLatin1String(group))->GetEdit(i); };
    QCOMPARE(row("EGrpStatZB", 0)->text(), u"3"_s);
    QCOMPARE(row("EGrpStatZB", 1)->text(), u"1"_s);
    QCOMPARE(row("EGrpStatistic", 0)->text(), u"1000"_s);
    QCOMPARE(row("EGrpIDNr", 0)->text(), u"84600052"_s);
    QCOMPARE(row("EGrpIDNr", 1)->text(), u"00042"_s);

    SimEepromDevice& dev = *rig->Eeprom();
    const int from = dev.EepromAddress(u"EEA_FCODE_NOT"_s) + 2, to = dev.EepromAddress(u"EEA_FC_01"_s) + 1;
    const QByteArray before = rig->Memory().Bytes(SimRadi2Memory::Eeprom, 0, 512);
    if (otherIdent) {
      QVERIFY(rig->Sim()->InjectFault(u"otherident"_s));
      rig->Prompts.ExpectMessage(u"Reset statistics?"_s, PbYes);
      rig->Prompts.ExpectMessage(u"Different device! Scan,please"_s);
    } else {
      rig->Prompts.ExpectMessage(u"Reset statistics?"_s, PbYes);
    }
    rig->Sim()->ClearRadi2Items();
    QCOMPARE(window->WritePage(page), TWriteStart::Started);
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(page), JobWaitMs);
    QVERIFY(rig->Prompts.AllAnswered());
    const QStringList wire = Wire(*rig->Sim());
    for (int i = 0; i < qMin<int>(wire.size(), 10); ++i) QCOMPARE(wire.at(i), u"C%1"_s.arg(239 + i));
    if (otherIdent) {
      for (const QString& item : wire) QVERIFY2(item.startsWith(QLatin1Char('C')), qPrintable(item));
      QCOMPARE(rig->Memory().Bytes(SimRadi2Memory::Eeprom, 0, 512), before);
      QCOMPARE(row("EGrpStatistic", 0)->text(), u"1000"_s);
      return;
    }
    QCOMPARE(wire.size(), 10 + to - from + 1);
    QCOMPARE(wire.at(10), u"W%1=0"_s.arg(from));
    QCOMPARE(wire.last(), u"W%1=0"_s.arg(to));
    for (int a = from; a <= to; ++a) QCOMPARE(rig->Memory().Read('R', a), 0);
    QCOMPARE(rig->Memory().Read('R', dev.EepromAddress(u"EEA_N_PON"_s)), 0xE8);
    QCOMPARE(row("EGrpStatZB", 0)->text(), u"0"_s);
    QCOMPARE(row("EGrpStatZB", 1)->text(), u"0"_s);
    QCOMPARE(row("EGrpStatistic", 0)->text(), u"1000"_s);  // kept
  }

  // The complete parameter file: written as the controls stand, read back
  // whole; a malformed row refuses the file with its line and changes
  // nothing. The report carries every page and the counters.
  void parameterFileAndReport() {
    auto rig = StartedRig();
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(u"TbShtZB"_s));
    QTRY_VERIFY_WITH_TIMEOUT(window->PageReadOnce(u"TbShtZB"_s) && !window->PageBusy(u"TbShtZB"_s), JobWaitMs);
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(u"TbShtStatistik"_s));
    QTRY_VERIFY_WITH_TIMEOUT(window->PageReadOnce(u"TbShtStatistik"_s) && !window->PageBusy(u"TbShtStatistik"_s),
                             JobWaitMs);

    const QString file = QDir(rig->WorkDirectory()).filePath(u"burner.EPC"_s);
    QVERIFY(window->SaveParameters(file));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(f.readAll()).split(u"\r\n"_s);
    f.close();
    QCOMPARE(lines.value(0), window->Caption());
    QCOMPARE(lines.value(1), QString());
    QCOMPARE(lines.value(2), u"Burner"_s);
    const QString p22 = lines.filter(u"(P22)"_s).value(0);
    QVERIFY2(p22.endsWith(u" = 5 s"_s), qPrintable(p22));
    QVERIFY(lines.filter(u"(P04)"_s).value(0).endsWith(u" = 5.0 µA"_s));

    // Read back into changed controls: the file's values return.
    TEepromForm& form = window->Form();
    form.SetIndex(u"RGrpP22ZB"_s, 2, TChangeSource::User);
    form.SetText(u"EGrpFlParasZB/0"_s, u"7.0"_s);
    QVERIFY(window->LoadParameters(file));
    QCOMPARE(form.Control(u"RGrpP22ZB"_s)->Index, 1);
    QCOMPARE(window->findChild<RadioGroup*>(u"RGrpP22ZB"_s)->ItemIndex(), 1);
    QCOMPARE(form.Control(u"EGrpFlParasZB/0"_s)->Text, u"5.0"_s);

    // A malformed row (no " = "): refused with its line, nothing changed.
    QStringList broken = lines;
    const int row = int(broken.indexOf(p22));
    broken[row] = p22.left(p22.indexOf(u" = "_s)) + u" 5 s"_s;
    const QString brokenFile = QDir(rig->WorkDirectory()).filePath(u"broken.EPC"_s);
    QFile b(brokenFile);
    QVERIFY(b.open(QIODevice::WriteOnly));
    b.write(broken.join(u"\r\n"_s).toLatin1());
    b.close();
    form.SetIndex(u"RGrpP22ZB"_s, 2, TChangeSource::User);
    form.SetText(u"EGrpFlParasZB/0"_s, u"7.0"_s);
    rig->Prompts.ExpectMessage(u"broken.EPC:%1:"_s.arg(row + 1));
    QVERIFY(!window->LoadParameters(brokenFile));
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(form.Control(u"RGrpP22ZB"_s)->Index, 2);
    QCOMPARE(form.Control(u"EGrpFlParasZB/0"_s)->Text, u"7.0"_s);

    // Another device's file.
    broken = lines;
    broken[0] = u"VTK 480 -Fw13"_s;
    QVERIFY(b.open(QIODevice::WriteOnly));
    b.write(broken.join(u"\r\n"_s).toLatin1());
    b.close();
    rig->Prompts.ExpectMessage(u"Different device! Scan,please"_s);
    QVERIFY(!window->LoadParameters(brokenFile));
    QVERIFY(rig->Prompts.AllAnswered());

    // The report: through the main window to the report road.
    window->SaveReport();
    QCOMPARE(rig->Reports.Saved.size(), 1);
    const auto& saved = rig->Reports.Saved.at(0);
    QCOMPARE(saved.Caption, window->Caption());
    QVERIFY(saved.CaptionWidth > 0);
    QVERIFY(saved.Lines.contains(u"Burner"_s));
    QVERIFY(saved.Lines.contains(u"Statistic"_s));
    QVERIFY(!saved.Lines.filter(u" = 84600052"_s).isEmpty());
    QVERIFY(rig->Main().Messages.contains(WM_SAVE_REPORT));
  }

#ifdef VARNIK_EBUS32_DIR
  // The same device as an eBUS slave: the page read and one value written.
  void ebusReadAndWrite() {
    TRigProfile profile;
    profile.Device = TRigDevice::EBus;
    profile.EepromDevice = QString::fromLatin1(Profile);
    profile.EBusDriverDir = QStringLiteral(VARNIK_EBUS32_DIR);
    DeviceWindowRig rig(profile);
    QString error;
    const std::optional<SimEepromProfile> p = SimEepromProfile::Named(profile.EepromDevice, &error);
    QVERIFY(p);
    QVERIFY(!WriteEepromSymbolFile(rig.WorkDirectory(), *p).isEmpty());
    QVERIFY2(rig.Start(&error), qPrintable(error));
    RegisterEepromWindows(rig.Registry);
    // The eBUS scan enters no device: the rig enters it, with the ident a scan keeps.
    rig.EnterDevice(u"VTK 460 -Fw13"_s, u"frmVTKFW12"_s, u"VTK"_s, u"0013460"_s, 0x03, 0x08);
    DeviceTable().LastIdent = p->Table.Ident;
    TEepromWindow* window = WindowOf(rig.OpenDeviceWindow());
    QVERIFY(window);
    QCOMPARE(window->Level(), TEepromWindow::LevelOnline);
    QSignalSpy ended(window->Engine(), &TEepromJobEngine::JobEnded);
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(u"TbShtZB"_s));
    QVERIFY(WaitInLoop([&] { return window->PageReadOnce(u"TbShtZB"_s) && !window->PageBusy(u"TbShtZB"_s); }));
    QCOMPARE(ended.size(), 1);
    QVERIFY(ended.at(0).at(2).toBool());
    QCOMPARE(window->findChild<RadioGroup*>(u"RGrpP22ZB"_s)->ItemIndex(), 1);
    QLineEdit* p04 = window->findChild<TEditGroup*>(u"EGrpFlParasZB"_s)->GetEdit(0);
    QCOMPARE(p04->text(), u"5.0"_s);

    p04->setText(u"6.0"_s);
    QCOMPARE(window->WritePage(u"TbShtZB"_s), TWriteStart::Started);
    // The write ends confirmed, then the page is read again.
    QVERIFY(WaitInLoop([&] { return ended.size() >= 3 && !window->PageBusy(u"TbShtZB"_s); }));
    QCOMPARE(ended.at(1).at(1).value<TEepromJob>(), TEepromJob::Verify);
    QVERIFY(ended.at(1).at(2).toBool());
    QCOMPARE(ended.at(2).at(1).value<TEepromJob>(), TEepromJob::Read);
    SimEepromDevice& dev = *rig.Eeprom();
    QCOMPARE(rig.Memory().Read('R', dev.EepromAddress(u"EEAEPVANF"_s) + 2), 60);
    QCOMPARE(dev.StoredChecksum(1), dev.ComputedChecksum(1));
    QCOMPARE(dev.RamChecksum(1), dev.ComputedChecksum(1));
    QCOMPARE(p04->text(), u"6.0"_s);
    QVERIFY(rig.Prompts.Shown().isEmpty());
  }
#endif

  // A symbol file that lacks a symbol the window cannot do without: the
  // message names it and the window stays offline, its buttons disabled.
  void missingSymbolKeepsTheWindowOffline() {
    auto rig = StartedRig();
    QVERIFY(rig);
    QString error;
    std::optional<SimEepromProfile> p = SimEepromProfile::Named(QString::fromLatin1(Profile), &error);
    QVERIFY(p);
    p->Table.Const.removeIf([](const SimSymbol& s) { return s.Name == u"EEA_IDNR"_s; });
    QVERIFY(!WriteEepromSymbolFile(rig->WorkDirectory(), *p).isEmpty());
    QVERIFY(rig->Scan());
    rig->Prompts.ExpectMessage(u"EEA_IDNR"_s);
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(window->MissingSymbols().size(), 1);
    QCOMPARE(window->Level(), TEepromWindow::LevelOffline);
    QVERIFY(!window->Engine());
    rig->Sim()->ClearRadi2Items();
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(u"TbShtZB"_s));
    QVERIFY(!window->findChild<QPushButton*>(u"BtnZBRead"_s)->isEnabled());
    QVERIFY(!window->ReadPage(u"TbShtZB"_s));
    // The parameters can still be set by hand.
    QVERIFY(window->findChild<RadioGroup*>(u"RGrpP22ZB"_s)->isEnabled());
    QTest::qWait(100);
    QVERIFY(rig->Sim()->Radi2Items().isEmpty());
  }
};

QTEST_MAIN(TestEepromWindow)
#include "tst_eepromwindow.moc"
