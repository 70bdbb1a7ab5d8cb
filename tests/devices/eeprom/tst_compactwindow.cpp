// The compact EEPROM-image window template end to end: the real scan finds
// the template's own device over RAdi2 on a pseudo-terminal, the dispatch
// opens the compact window, and its jobs, files, polls and failures are
// checked against what the simulated device saw and holds.

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "bus/busprot.h"
#include "core/langtexts.h"
#include "core/textfile.h"
#include "core/ticks.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/radiogroup.h"
#include "devices/eeprom/core/processpoller.h"
#include "tests/devices/eeprom/compactrig.h"

using namespace Qt::StringLiterals;
using namespace compacttest;


class TestCompactWindow : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The compact windows keep their German texts whatever the language.
    TLangTexts::Instance().SetLanguage(LangEnglish);
  }
  void init() { TProcessPoller::PeriodMs = 500; }

  // The description's rules: malformed rows are refused with their line.
  void descriptionRows_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");
    const QByteArray base = "device X\npage P params 0\nparams r b l\n";
    QTest::newRow("complete") << base << QString();
    QTest::newRow("unknown entry") << base + "colour red\n" << u"t:4: unknown entry \"colour\""_s;
    QTest::newRow("pages out of order") << QByteArray("device X\npage P params 1\n") << u"t:2: pages come in index order from 0"_s;
    // A status view may stand on the parameter page; an unknown page is refused.
    QTest::newRow("poll on a parameter page") << base + "poll V l P 500 0\n" << QString();
    QTest::newRow("poll on an unknown page") << base + "poll V l Q 500 0\n" << u"t:0: poll V: no page \"Q\""_s;
    QTest::newRow("flag") << base + "flag RQ50 050\n" << QString();
    QTest::newRow("flag without its text") << base + "flag RQ50\n" << u"t:4: flag needs NAME TEXT"_s;
    QTest::newRow("fixed beyond a byte") << base + "fixed s 256\n" << u"t:4: fixed needs a byte value"_s;
    QTest::newRow("no parameter page") << QByteArray("device X\n") << u"t:0: no parameter page with its range and lists"_s;
    QTest::newRow("other symbol file") << base + "symbols sym\n" << u"t:4: symbols is syc or slw"_s;
  }
  void descriptionRows() {
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    QString why;
    const std::optional<TCompactDescription> description = TCompactDescription::Parse(text, u"t"_s, &why);
    QCOMPARE(why, error);
    QCOMPARE(description.has_value(), error.isEmpty());
  }

  // Pages by index: a hidden tab, the page shown first.
  void descriptionPages() {
    QString why;
    const std::optional<TCompactDescription> description = TCompactDescription::Parse(
        "device Ovrex\nsymbols slw\nidentity partial\npage A process 0 hidden\npage B params 1 first\n"
        "params r b l1,l2\ntext failure Error during transfer!\ntext chk Z\xc3\xa4hler  Reset\n",
        u"t"_s, &why);
    QVERIFY2(description, qPrintable(why));
    QCOMPARE(description->FirstPage, u"B"_s);
    QVERIFY(description->Pages.at(0).Hidden && !description->Pages.at(1).Hidden);
    QCOMPARE(description->SymbolSuffix, u".slw"_s);
    QVERIFY(description->SymbolsAsEntryDevice);
    QCOMPARE(description->Identity, TIdentityItems::Partial);
    QCOMPARE(description->SaveLists, (QStringList{u"l1"_s, u"l2"_s}));
    const TCompactTexts texts(description->Texts);
    QCOMPARE(texts.Text(u"failure"_s), u"Error during transfer!"_s);
    QCOMPARE(texts.Text(u"chk"_s), u"Zähler  Reset"_s);
    QCOMPARE(texts.Text(u"BtnStatisticClear"_s), u"Rüc&ksetzen"_s);
  }

  // Scan, window, first visit reads once, a changed value written; a write
  // without a change asks: No sends nothing, Yes the whole range.
  void scanOpenReadWrite() {
    auto rig = StartedRig();
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    const TDeviceEntry& entry = *DeviceTable().Entry(1);
    QCOMPARE(entry.Name, u"UKN 110IM -Fw03"_s);
    QCOMPARE(entry.FormName, u"frmUKN110"_s);

    // A core made for the entry: reading is possible at once, writing and
    // clearing after the first activation.
    {
      TCompactWindowCore core(Kind(), TCompactContext{entry.Name, entry.Ident, DeviceTable().LastIdent, 3, 8, nullptr});
      QVERIFY(core.Online());
      QCOMPARE(core.FirmwareNumber(), 3);
      QVERIFY(core.ButtonEnabled(CompactFSRead) && !core.ButtonEnabled(CompactFSWrite));
      QVERIFY(core.ButtonEnabled(CompactStatisticRead) && !core.ButtonEnabled(CompactStatisticClear));
      core.Activate();
      QVERIFY(core.ButtonEnabled(CompactFSWrite) && core.ButtonEnabled(CompactStatisticClear));
    }

    Simulator& sim = *rig->Sim();
    TCompactWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    QCOMPARE(window->size(), QSize(692, 470));
    QVERIFY(window->isVisible());
    const Qt::WindowFlags flags = window->parentWidget()->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint) && !flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(window->Pages()->objectName(), u"PgeCtrlZIR"_s);
    QCOMPARE(window->Pages()->tabText(1), u"Parameter"_s);
    QCOMPARE(Button(window, CompactFSRead)->text(), u"&Auslesen"_s);
    QCOMPARE(window->Pages()->currentIndex(), 0);

    QVERIFY(Quiet(sim));
    window->Pages()->setCurrentIndex(1);
    QTRY_VERIFY_WITH_TIMEOUT(window->Core().PageReadOnce(1) && !window->Core().ParamBusy(), JobWaitMs);
    QCOMPARE(Jobs(sim), Range('R', ParamFirst, ParamLast));
    QCOMPARE(Row(window, "EGrpPRestFS", 0)->text(), u"2.0"_s);
    QCOMPARE(Row(window, "EGrpPRestFS", 1)->text(), u"1.0"_s);
    QCOMPARE(Row(window, "EGrpFlParas", 0)->text(), u"5"_s);
    QCOMPARE(window->findChild<RadioGroup*>(u"RGrpOptRestart"_s)->ItemIndex(), 1);
    QVERIFY(window->Core().Images().IsBlockValid(0) && window->Core().Images().IsBlockValid(1));

    // The second visit sends nothing of the parameter range.
    window->Pages()->setCurrentIndex(2);
    QTRY_VERIFY_WITH_TIMEOUT(window->Core().PageReadOnce(2) && !window->Core().StatisticsBusy(), JobWaitMs);
    QVERIFY(Quiet(sim));
    window->Pages()->setCurrentIndex(1);
    QVERIFY(!window->Core().ParamBusy());
    QVERIFY(Jobs(sim).isEmpty());

    // A changed ignition time: the identity, the changed byte and the sealed
    // checksum ascending, the closing item; no verification, no re-read.
    SimEepromDevice& dev = *rig->Eeprom();
    Row(window, "EGrpPRestFS", 0)->setText(u"3.0"_s);
    QVERIFY(Button(window, CompactFSWrite)->isEnabled());
    QTest::mouseClick(Button(window, CompactFSWrite), Qt::LeftButton);
    QVERIFY(!Button(window, CompactFSRead)->isEnabled());
    QVERIFY(Idle(window));
    QCOMPARE(rig->Memory().Read('R', IgnitionAddress), 30);
    QCOMPARE(dev.StoredChecksum(0), dev.ComputedChecksum(0));
    QVERIFY(Button(window, CompactFSRead)->isEnabled());
    QVERIFY(rig->Prompts.Shown().isEmpty());

    // Nothing changed: No sends nothing, Yes the whole range and the closing item.
    sim.ClearRadi2Items();
    rig->Prompts.ExpectMessage(NothingChanged, PbNo);
    QCOMPARE(window->Core().WriteParameters(), TWriteStart::NothingChanged);
    QVERIFY(!window->Core().ParamBusy());
    QVERIFY(Quiet(sim));
    QVERIFY(Jobs(sim).isEmpty());
    rig->Prompts.ExpectMessage(NothingChanged, PbYes);
    QCOMPARE(window->Core().WriteParameters(), TWriteStart::Started);
    QVERIFY(Idle(window));
    QTRY_VERIFY_WITH_TIMEOUT(Jobs(sim).size() == 10 + (ParamLast - ParamFirst + 1) + 1, JobWaitMs);
    QStringList expected = Identity();
    for (int a = ParamFirst; a <= ParamLast; ++a)
      expected << u"W%1=%2"_s.arg(a).arg(rig->Memory().Read('R', a));
    expected << u"S0=0"_s;
    QCOMPARE(Jobs(sim), expected);
    QVERIFY(rig->Prompts.AllAnswered());
  }

  // The write's wire in order, checked on its own run.
  void writeWire() {
    TOpened o = OpenWindow();
    QVERIFY(o.Window);
    Simulator& sim = *o.Rig->Sim();
    QVERIFY(Quiet(sim));
    Row(o.Window, "EGrpPRestFS", 0)->setText(u"3.0"_s);
    QCOMPARE(o.Window->Core().WriteParameters(), TWriteStart::Started);
    QVERIFY(Idle(o.Window));
    QTRY_VERIFY_WITH_TIMEOUT(Jobs(sim).size() >= 13, JobWaitMs);
    const int sealed = o.Rig->Eeprom()->ComputedChecksum(0);
    QCOMPARE(Jobs(sim), Identity() << u"W%1=30"_s.arg(IgnitionAddress) << u"W%1=%2"_s.arg(FailsafeCrc).arg(sealed)
                                   << u"S0=0"_s);
    QCOMPARE(o.Window->Core().Images().DeviceImage.At(FailsafeCrc), std::optional<quint8>(quint8(sealed)));
  }

  // Statistics read and clear (no question; the fault rows only), and the statistics file.
  void statistics() {
    TOpened o = OpenWindow(false);
    QVERIFY(o.Window);
    Simulator& sim = *o.Rig->Sim();
    QVERIFY(Quiet(sim));
    o.Window->Pages()->setCurrentIndex(2);
    QTRY_VERIFY_WITH_TIMEOUT(o.Window->Core().PageReadOnce(2) && !o.Window->Core().StatisticsBusy(), JobWaitMs);
    QCOMPARE(Jobs(sim), Range('R', StatsFirst, StatsLast));
    QCOMPARE(Row(o.Window, "EGrpStatBrenner", 0)->text(), u"1"_s);
    QCOMPARE(Row(o.Window, "EGrpStatBrenner", 1)->text(), u"3"_s);
    QCOMPARE(Row(o.Window, "EGrpCounter", 0)->text(), u"1000"_s);
    QCOMPARE(Row(o.Window, "EGrpCounter", 1)->text(), u"12345"_s);

    QVERIFY(Quiet(sim));
    QTest::mouseClick(Button(o.Window, CompactStatisticClear), Qt::LeftButton);
    QVERIFY(!Button(o.Window, CompactStatisticRead)->isEnabled());
    QVERIFY(Idle(o.Window));
    QTRY_VERIFY_WITH_TIMEOUT(Jobs(sim).size() >= 14, JobWaitMs);
    QStringList expected = Identity();
    for (int a = StatsFirst; a <= ClearLast; ++a) expected << u"W%1=0"_s.arg(a);
    QCOMPARE(Jobs(sim), expected);
    for (int a = StatsFirst; a <= ClearLast; ++a) QCOMPARE(o.Rig->Memory().Read('R', a), 0);
    QCOMPARE(Row(o.Window, "EGrpStatBrenner", 0)->text(), u"0"_s);
    QCOMPARE(Row(o.Window, "EGrpCounter", 0)->text(), u"1000"_s);  // kept
    QVERIFY(Button(o.Window, CompactStatisticRead)->isEnabled());

    const QString file = o.Rig->WorkDirectory() + u"/stat.txt"_s;
    o.Rig->Prompts.ExpectSaveFile(file);
    QTest::mouseClick(Button(o.Window, u"BtnStatisticSave"_s), Qt::LeftButton);
    TextFile in;
    QVERIFY(in.OpenRead(file));
    QVERIFY(in.ReadLine().startsWith(u"Statistic Data UKN 110IM -Fw03 "_s));
    QCOMPARE(in.ReadLine(), QString());
    QCOMPARE(in.ReadLine(), u"Statistik"_s);
    QCOMPARE(in.ReadLine(), u"Flammensimulation"_s.leftJustified(19) + u" = 0 "_s);
    QVERIFY(o.Rig->Prompts.AllAnswered());
  }

  // A window whose clear may take the operating counters as well (its check
  // box ticked) and then sets two bytes to fixed values; its read takes two
  // single bytes after the counters.
  void widenedClearAndFixedValues() {
    TCompactKind kind = Kind();
    kind.Description += "statistics Statistic stats,maxtemp,mintemp clear wide chkbxCounter\n"
                 "fixed maxtemp 255\nfixed mintemp 1\n";
    TOpened o = OpenWindow(false, true, kind);
    QVERIFY(o.Window);
    Simulator& sim = *o.Rig->Sim();
    QVERIFY(Quiet(sim));
    TCompactWindowCore& core = o.Window->Core();
    QVERIFY(core.ReadStatistics());
    QVERIFY(Idle(o.Window));
    QCOMPARE(Jobs(sim), Range('R', StatsFirst, StatsLast) << u"R268"_s << u"R269"_s);
    QCOMPARE(o.Window->findChild<QCheckBox*>(u"chkbxCounter"_s)->text(), u"Zähler  Reset"_s);

    QVERIFY(Quiet(sim));
    o.Window->findChild<QCheckBox*>(u"chkbxCounter"_s)->setChecked(true);
    QVERIFY(core.ClearStatistics());
    QVERIFY(Idle(o.Window));
    QStringList expected = Identity();
    for (int a = StatsFirst; a <= StatsLast; ++a) expected << u"W%1=0"_s.arg(a);
    expected << u"W268=255"_s << u"W269=1"_s;
    QCOMPARE(Jobs(sim), expected);
    QCOMPARE(o.Rig->Memory().Read('R', 268), 255);
    QCOMPARE(o.Rig->Memory().Read('R', 269), 1);
    QCOMPARE(Row(o.Window, "EGrpCounter", 0)->text(), u"0"_s);
  }

  // The device's own rules run where the template calls them.
  void hooks() {
    TCompactKind kind = Kind();
    QStringList calls;
    kind.Hooks.AfterRead = [&](TCompactWindowCore&) { calls << u"read"_s; };
    kind.Hooks.PrepareWrite = [&](TCompactWindowCore& core) {
      calls << u"prepare"_s;
      core.Form().SetText(u"EGrpFlParas/0"_s, u"9"_s);  // a computed value goes with the write
      return true;
    };
    kind.Hooks.AfterWrite = [&](TCompactWindowCore&) { calls << u"written"_s; };
    kind.Hooks.AfterStatisticsRead = [&](TCompactWindowCore&) { calls << u"statistics"_s; };
    kind.Description += "button BtnCalib TbShtFailSafe\ntext BtnCalib &Kalibrieren\n";
    kind.Hooks.ButtonClicked = [&](TCompactWindowCore&, const QString& button) { calls << button; };
    int polls = 0;
    kind.Hooks.PollEvaluated = [&](TCompactWindowCore& core, const QString& poll) {
      ++polls;
      core.Form().SetText(u"EGrpValues/1"_s, poll);
    };
    TOpened o = OpenWindow(false, true, kind);
    QVERIFY(o.Window);
    QTRY_VERIFY_WITH_TIMEOUT(polls > 0, JobWaitMs);
    QCOMPARE(Row(o.Window, "EGrpValues", 1)->text(), u"Process"_s);
    TCompactWindowCore& core = o.Window->Core();
    o.Window->Pages()->setCurrentIndex(1);
    QTRY_VERIFY_WITH_TIMEOUT(core.PageReadOnce(1) && !core.Busy(), JobWaitMs);
    QCOMPARE(core.WriteParameters(), TWriteStart::Started);
    QVERIFY(Idle(o.Window));
    QVERIFY(core.ReadStatistics());
    QVERIFY(Idle(o.Window));
    QPushButton* calib = Button(o.Window, u"BtnCalib"_s);
    QVERIFY(calib && calib->isEnabled());
    QCOMPARE(calib->text(), u"&Kalibrieren"_s);
    QTest::mouseClick(calib, Qt::LeftButton);
    QCOMPARE(calls, (QStringList{u"read"_s, u"prepare"_s, u"written"_s, u"statistics"_s, u"BtnCalib"_s}));
    QCOMPARE(o.Rig->Memory().Read('R', 0x51), 9);
  }

  // The parameter file: saved, loaded into a fresh window (whose write then
  // reads the device first, its blocks never read), refused when another
  // device's or malformed.
  void parameterFile() {
    TOpened o = OpenWindow();
    QVERIFY(o.Window);
    const QString file = o.Rig->WorkDirectory() + u"/params.epb"_s;
    Row(o.Window, "EGrpPRestFS", 0)->setText(u"3.5"_s);
    o.Rig->Prompts.ExpectSaveFile(file);
    QTest::mouseClick(Button(o.Window, u"BtnFSSave"_s), Qt::LeftButton);
    QVERIFY(o.Rig->Prompts.AllAnswered());
    TextFile in;
    QVERIFY(in.OpenRead(file));
    QCOMPARE(in.ReadLine(), u"Parameter UKN 110IM -Fw03"_s);
    QCOMPARE(in.ReadLine(), QString());
    // Labels padded to two blanks beyond the longest ("Verlängerte Reaktionszeit").
    QCOMPARE(in.ReadLine(), u"Zündzeit"_s.leftJustified(27) + u" = 3.5   s"_s);
    QCOMPARE(in.ReadLine(), u"Verlängerte Reaktionszeit"_s.leftJustified(27) + u" = 1.0   s"_s);
    QCOMPARE(in.ReadLine(), u"Sicherheitszeit"_s.leftJustified(27) + u" = 30    "_s);
    QCOMPARE(in.ReadLine(), u"Wartezeit"_s.leftJustified(27) + u" = 5    s"_s);
    QCOMPARE(in.ReadLine(), u"Wiederanlauf"_s.leftJustified(27) + u" = (1) Ein"_s);
    QVERIFY(in.AtEnd());
    in.Close();

    // A fresh window loads it: nothing is sent.
    o.Window->parentWidget()->close();
    QCoreApplication::sendPostedEvents();
    Simulator& sim = *o.Rig->Sim();
    QVERIFY(Quiet(sim));
    TCompactWindow fresh(TWindowContext::ForDevice(DeviceTable(), 1, u"frmUKN110"_s, o.Rig->Services()), Kind());
    o.Rig->Prompts.ExpectOpenFile(file);
    QTest::mouseClick(Button(&fresh, u"BtnFSLoad"_s), Qt::LeftButton);
    QCOMPARE(Row(&fresh, "EGrpPRestFS", 0)->text(), u"3.5"_s);
    QCOMPARE(fresh.findChild<RadioGroup*>(u"RGrpOptRestart"_s)->ItemIndex(), 1);
    QVERIFY(Jobs(sim).isEmpty());

    // Its write reads the device's bytes first: it sends what differs from them.
    QCOMPARE(fresh.Core().WriteParameters(), TWriteStart::Started);
    QVERIFY(Idle(&fresh));
    QTRY_VERIFY_WITH_TIMEOUT(Jobs(sim).size() >= 21 + 13, JobWaitMs);
    const int sealed = o.Rig->Eeprom()->ComputedChecksum(0);
    QCOMPARE(Jobs(sim), Range('R', ParamFirst, ParamLast)
                            << Identity() << u"W%1=35"_s.arg(IgnitionAddress)
                            << u"W%1=%2"_s.arg(FailsafeCrc).arg(sealed) << u"S0=0"_s);
    QCOMPARE(o.Rig->Eeprom()->StoredChecksum(0), sealed);

    // Another device's file, and a malformed one: refused, nothing changed.
    auto rewrite = [&](int line, const QString& text) {
      TextFile r;
      QVERIFY(r.OpenRead(file));
      QStringList lines;
      while (!r.AtEnd()) lines << r.ReadLine();
      r.Close();
      lines[line] = text;
      TextFile w;
      QVERIFY(w.OpenWrite(file));
      for (const QString& l : lines) w.WriteLine(l);
      QVERIFY(w.Close());
    };
    Row(&fresh, "EGrpPRestFS", 0)->setText(u"9.9"_s);
    rewrite(0, u"Parameter UKP 45x -Fw03"_s);
    o.Rig->Prompts.ExpectOpenFile(file).ExpectMessage(u"params.epb:1: Different device"_s);
    fresh.Core().LoadParametersClick();
    QCOMPARE(Row(&fresh, "EGrpPRestFS", 0)->text(), u"9.9"_s);
    rewrite(0, u"Parameter UKN 110IM -Fw03"_s);
    rewrite(6, u"Wiederanlauf = (7) Nie"_s);
    o.Rig->Prompts.ExpectOpenFile(file).ExpectMessage(u"params.epb:7: Wrong format of file"_s);
    fresh.Core().LoadParametersClick();
    QCOMPARE(Row(&fresh, "EGrpPRestFS", 0)->text(), u"9.9"_s);
    QVERIFY(o.Rig->Prompts.AllAnswered());
  }

};

QTEST_MAIN(TestCompactWindow)
#include "tst_compactwindow.moc"
