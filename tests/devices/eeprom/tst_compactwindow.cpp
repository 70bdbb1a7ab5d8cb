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

namespace {

constexpr int JobWaitMs = 30000;
constexpr int ParamFirst = 0x40, ParamLast = 0x54, FailsafeCrc = 0x46, IgnitionAddress = 0x42;
constexpr int StatsFirst = 0x102, StatsLast = 0x10B, ClearLast = 0x105;
const QString Failure = u"Error during translation!"_s;
const QString NothingChanged = u"Keine Daten geändert.Sollen alle Daten eingetragen werden?"_s;

QLineEdit* Row(TCompactWindow* w, const char* group, int row) {
  auto* g = w->findChild<TEditGroup*>(QLatin1String(group));
  return g ? g->GetEdit(row) : nullptr;
}

QPushButton* Button(TCompactWindow* w, const QString& name) { return w->findChild<QPushButton*>(name); }

// The wire without the poll's RAM reads.
QStringList Jobs(const Simulator& sim) {
  QStringList out;
  for (const QString& s : Wire(sim))
    if (!s.startsWith(QLatin1Char('D'))) out << s;
  return out;
}

QStringList Range(char letter, int first, int last) {
  QStringList out;
  for (int a = first; a <= last; ++a) out << u"%1%2"_s.arg(QChar::fromLatin1(letter)).arg(a);
  return out;
}

QStringList Identity() { return Range('C', 239, 248); }

// The window open on the scanned device, its parameter page read.
struct TOpened {
  std::unique_ptr<DeviceWindowRig> Rig;
  TCompactWindow* Window = nullptr;
};

TOpened OpenWindow(bool readParameters = true, bool withSymbols = true) {
  TOpened o;
  o.Rig = StartedRig(Kind(), withSymbols);
  if (!o.Rig || !o.Rig->Scan()) return {};
  o.Window = WindowOf(o.Rig->OpenDeviceWindow());
  if (!o.Window || !readParameters) return o;
  o.Window->Pages()->setCurrentIndex(1);
  if (!QTest::qWaitFor([&] { return o.Window->Core().PageReadOnce(1) && !o.Window->Core().ParamBusy(); }, JobWaitMs))
    return {};
  QCoreApplication::sendPostedEvents();
  return o;
}

// The device's line is quiet and its record empty.
bool Quiet(Simulator& sim) {
  const bool ok = QTest::qWaitFor([&] { return sim.Radi2LineQuiet(); }, JobWaitMs);
  sim.ClearRadi2Items();
  return ok;
}

bool Idle(TCompactWindow* w) {
  const bool ok = QTest::qWaitFor([&] { return !w->Core().Busy(); }, JobWaitMs);
  QCoreApplication::sendPostedEvents();
  return ok;
}

bool NothingQueued(TCompactWindowCore& core) {
  for (int page = 0; page < core.Engine()->PageCount(); ++page)
    if (core.Engine()->Buffer(page)->State != xsIdle) return false;
  return true;
}

}  // namespace

class TestCompactWindow : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The compact windows keep their German texts whatever the language.
    TLangTexts::Instance().SetLanguage(LangEnglish);
  }
  void init() { TProcessPoller::PeriodMs = 500; }

  // The spec's rules: malformed rows are refused with their line.
  void specRows_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");
    const QByteArray base = "device X\npage P params 0\nparams r b l\n";
    QTest::newRow("complete") << base << QString();
    QTest::newRow("unknown entry") << base + "colour red\n" << u"t:4: unknown entry \"colour\""_s;
    QTest::newRow("pages out of order") << QByteArray("device X\npage P params 1\n") << u"t:2: pages come in index order from 0"_s;
    QTest::newRow("poll on a parameter page") << base + "poll V l P 500 0\n" << u"t:0: poll V: \"P\" is no process page"_s;
    QTest::newRow("fixed beyond a byte") << base + "fixed s 256\n" << u"t:4: fixed needs a byte value"_s;
    QTest::newRow("no parameter page") << QByteArray("device X\n") << u"t:0: no parameter page with its range and lists"_s;
    QTest::newRow("other symbol file") << base + "symbols sym\n" << u"t:4: symbols is syc or slw"_s;
  }
  void specRows() {
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    QString why;
    const std::optional<TCompactSpec> spec = TCompactSpec::Parse(text, u"t"_s, &why);
    QCOMPARE(why, error);
    QCOMPARE(spec.has_value(), error.isEmpty());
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

  // A failed job: the window's text, the job idle, the cursor normal, the
  // buttons by the online rule, nothing queued, the images holding only
  // what was answered.
  void failedRead_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("silence at item 5") << u"silence:100000"_s;
    QTest::newRow("refused at item 5") << u"refuse:100000"_s;
  }
  void failedRead() {
    QFETCH(QString, fault);
    TOpened o = OpenWindow(false);
    QVERIFY(o.Window);
    Simulator& sim = *o.Rig->Sim();
    QVERIFY(Quiet(sim));
    o.Window->Pages()->setCurrentIndex(2);  // no poll in between
    QTRY_VERIFY_WITH_TIMEOUT(!o.Window->Core().StatisticsBusy(), JobWaitMs);
    QVERIFY(Quiet(sim));
    QVERIFY(sim.InjectFault(u"late:5=0"_s));
    QVERIFY(sim.InjectFault(fault));
    o.Rig->Prompts.ExpectMessage(Failure);
    QVERIFY(o.Window->Core().ReadParameters());
    QVERIFY(o.Window->testAttribute(Qt::WA_SetCursor));
    QTRY_VERIFY_WITH_TIMEOUT(o.Rig->Prompts.AllAnswered() && !o.Window->Core().Busy(), JobWaitMs);
    TCompactWindowCore& core = o.Window->Core();
    QVERIFY(!o.Window->testAttribute(Qt::WA_SetCursor));
    QVERIFY(Button(o.Window, CompactFSRead)->isEnabled() && Button(o.Window, CompactFSWrite)->isEnabled());
    QVERIFY(NothingQueued(core));
    QCOMPARE(core.Images().DeviceImage.At(ParamFirst + 1), std::optional<quint8>(30));
    QCOMPARE(core.Images().DeviceImage.At(0x50), std::optional<quint8>(0));  // never answered
    QVERIFY(!core.Images().IsBlockValid(0));
    sim.ClearFaults();
  }

  // A write the device falls silent in: the next write reads the range
  // first, then sends what still differs; the block is valid afterwards.
  void silenceInWrite() {
    TOpened o = OpenWindow();
    QVERIFY(o.Window);
    Simulator& sim = *o.Rig->Sim();
    TCompactWindowCore& core = o.Window->Core();
    QVERIFY(Quiet(sim));
    Row(o.Window, "EGrpPRestFS", 0)->setText(u"3.0"_s);
    QVERIFY(sim.InjectFault(u"late:11=0"_s));  // the identity and the changed byte
    QVERIFY(sim.InjectFault(u"silence:100000"_s));
    o.Rig->Prompts.ExpectMessage(Failure);
    QCOMPARE(core.WriteParameters(), TWriteStart::Started);
    QTRY_VERIFY_WITH_TIMEOUT(o.Rig->Prompts.AllAnswered() && !core.Busy(), JobWaitMs);
    QVERIFY(!core.Images().IsBlockValid(0));
    QVERIFY(NothingQueued(core));
    sim.ClearFaults();
    QVERIFY(Quiet(sim));
    QCOMPARE(o.Rig->Memory().Read('R', IgnitionAddress), 30);  // the byte went, its checksum not

    QCOMPARE(core.WriteParameters(), TWriteStart::Started);
    QVERIFY(Idle(o.Window));
    QTRY_VERIFY_WITH_TIMEOUT(Jobs(sim).size() >= 21 + 12, JobWaitMs);
    const int sealed = o.Rig->Eeprom()->ComputedChecksum(0);
    QCOMPARE(Jobs(sim), Range('R', ParamFirst, ParamLast)
                            << Identity() << u"W%1=%2"_s.arg(FailsafeCrc).arg(sealed) << u"S0=0"_s);
    QCOMPARE(o.Rig->Eeprom()->StoredChecksum(0), sealed);
    QVERIFY(core.Images().IsBlockValid(0));
  }

  // Another device answers the identity: "Different device", no 'W' sent.
  void otherIdent() {
    TOpened o = OpenWindow();
    QVERIFY(o.Window);
    Simulator& sim = *o.Rig->Sim();
    QVERIFY(Quiet(sim));
    QVERIFY(sim.InjectFault(u"otherident"_s));
    Row(o.Window, "EGrpPRestFS", 0)->setText(u"3.0"_s);
    o.Rig->Prompts.ExpectMessage(u"0003AA111<>"_s + DeviceTable().LastIdent + u"\nDifferent device"_s);
    QCOMPARE(o.Window->Core().WriteParameters(), TWriteStart::Started);
    QTRY_VERIFY_WITH_TIMEOUT(o.Rig->Prompts.AllAnswered() && !o.Window->Core().Busy(), JobWaitMs);
    for (const QString& item : Wire(sim)) QVERIFY2(!item.startsWith(QLatin1Char('W')), qPrintable(item));
    QCOMPARE(o.Rig->Memory().Read('R', IgnitionAddress), 20);
    QVERIFY(NothingQueued(o.Window->Core()));
  }

  // A block with a wrong checksum: "CRC-Error!" once, values shown, a write
  // still possible (and it seals the block).
  void badBlock() {
    TOpened o = OpenWindow(false);
    QVERIFY(o.Window);
    QVERIFY(o.Rig->Sim()->InjectFault(u"badblock=EEA_CONST_ANF"_s));
    o.Rig->Prompts.ExpectMessage(u"CRC-Error!"_s);
    o.Window->Pages()->setCurrentIndex(1);
    QTRY_VERIFY_WITH_TIMEOUT(o.Rig->Prompts.AllAnswered() && !o.Window->Core().Busy(), JobWaitMs);
    QCOMPARE(Row(o.Window, "EGrpPRestFS", 0)->text(), u"2.0"_s);
    QVERIFY(Button(o.Window, CompactFSWrite)->isEnabled());
    Row(o.Window, "EGrpPRestFS", 0)->setText(u"2.5"_s);
    QCOMPARE(o.Window->Core().WriteParameters(), TWriteStart::Started);
    QVERIFY(Idle(o.Window));
    SimEepromDevice& dev = *o.Rig->Eeprom();
    QTRY_COMPARE_WITH_TIMEOUT(dev.StoredChecksum(0), dev.ComputedChecksum(0), JobWaitMs);
    QCOMPARE(o.Rig->Prompts.Shown().size(), 1);
  }

  // A refused Send (the queue is full) ends the job at once with its text.
  void queueFull() {
    TOpened o = OpenWindow(false);
    QVERIFY(o.Window);
    QObject sink;
    std::vector<std::unique_ptr<TXChgBytes>> others;
    // Other windows' buffers, due at once, until the queue takes no more.
    for (bool taken = true; taken && others.size() <= size_t(2 * TBusProtocol::QueuePlaces);) {
      auto b = std::make_unique<TXChgBytes>(&sink);
      b->Wnd = &sink;
      b->Add('R', 0x40, 0, nullptr);
      taken = b->Schedule(0) && ActiveProtocol->Send(b.get());
      others.push_back(std::move(b));
    }
    QVERIFY(others.size() >= size_t(TBusProtocol::QueuePlaces));
    o.Rig->Prompts.ExpectMessage(Failure);
    QVERIFY(!o.Window->Core().ReadParameters());
    for (auto& b : others) {
      b->Cancel();
      ActiveProtocol->RemoveService(b.get());
    }
    QVERIFY(o.Rig->Prompts.AllAnswered());
    QVERIFY(!o.Window->Core().Busy());
    QVERIFY(!o.Window->testAttribute(Qt::WA_SetCursor));
    QVERIFY(Button(o.Window, CompactFSRead)->isEnabled());
    QVERIFY(NothingQueued(o.Window->Core()));
  }

  // The poll view: values shown, the next request due a period later,
  // withdrawn when the page is left, sent again after a failure while shown
  // and not once the page is gone.
  void polls() {
    TOpened o = OpenWindow(false);
    QVERIFY(o.Window);
    TProcessPoller* poller = o.Window->Core().Poller(u"Process"_s);
    QVERIFY(poller);
    QTRY_VERIFY_WITH_TIMEOUT(Row(o.Window, "EGrpValues", 0)->text() == u"4"_s &&
                                 o.Window->findChild<QCheckBox*>(u"ChkBxFLSignal"_s)->isChecked(),
                             JobWaitMs);
    QSignalSpy refreshed(poller, &TProcessPoller::Refreshed);
    const qint64 before = TickCount();
    QVERIFY(refreshed.wait(JobWaitMs));
    const qint64 after = TickCount();
    QVERIFY(poller->Queued());
    QVERIFY(poller->Buffer().DueTick >= before + 500 && poller->Buffer().DueTick <= after + 500);

    // Another page: withdrawn, nothing more.
    TProcessPoller::PeriodMs = 20;
    Simulator& sim = *o.Rig->Sim();
    o.Window->Pages()->setCurrentIndex(1);
    QVERIFY(!poller->Queued());
    QTRY_VERIFY_WITH_TIMEOUT(!o.Window->Core().Busy(), JobWaitMs);
    QVERIFY(Quiet(sim));
    QTest::qWait(10 * TProcessPoller::PeriodMs);
    QVERIFY(Wire(sim).isEmpty());

    // Back: a failure while shown is sent again at once.
    o.Window->Pages()->setCurrentIndex(0);
    QTRY_VERIFY_WITH_TIMEOUT(refreshed.size() >= 2, JobWaitMs);
    QSignalSpy failed(poller, &TProcessPoller::Failed);
    QVERIFY(sim.InjectFault(u"silence:100000"_s));
    QVERIFY(failed.wait(JobWaitMs));
    QVERIFY(poller->Queued());

    // The page goes while the device is silent: the failure that follows
    // queues nothing.
    o.Window->Pages()->setCurrentIndex(2);
    QVERIFY(!poller->Queued());
    QVERIFY(Quiet(sim));
    sim.ClearFaults();
    QTest::qWait(10 * TProcessPoller::PeriodMs);
    for (const QString& item : Wire(sim)) QVERIFY2(!item.startsWith(QLatin1Char('D')), qPrintable(item));
    QVERIFY(!poller->Queued());
  }

  // The line goes during a poll: once the page is hidden no poll goes out
  // any more, also after the line is back.
  void disconnectDuringPoll() {
    TProcessPoller::PeriodMs = 20;
    TOpened o = OpenWindow(false);
    QVERIFY(o.Window);
    TProcessPoller* poller = o.Window->Core().Poller(u"Process"_s);
    QTRY_VERIFY_WITH_TIMEOUT(Row(o.Window, "EGrpValues", 0)->text() == u"4"_s, JobWaitMs);
    Simulator& sim = *o.Rig->Sim();
    QSignalSpy failed(poller, &TProcessPoller::Failed);
    QVERIFY(sim.InjectFault(u"disconnect=300"_s));
    QVERIFY(failed.wait(JobWaitMs));
    o.Window->Pages()->setCurrentIndex(2);
    QVERIFY(!poller->Queued());
    QTRY_VERIFY_WITH_TIMEOUT(!o.Window->Core().Busy(), JobWaitMs);
    QVERIFY(Quiet(sim));
    QTest::qWait(10 * TProcessPoller::PeriodMs + 300);
    for (const QString& item : Wire(sim)) QVERIFY2(!item.startsWith(QLatin1Char('D')), qPrintable(item));
    QVERIFY(!poller->Queued());
  }

  // Closing with a job and a poll under way: every buffer withdrawn, the
  // answers still on their way dropped, nothing sent afterwards.
  void closeWhileBusy() {
    TOpened o = OpenWindow(false);
    QVERIFY(o.Window);
    TCompactWindowCore& core = o.Window->Core();
    QVERIFY(core.ReadStatistics());
    QVERIFY(core.ReadParameters());
    QVERIFY(o.Window->parentWidget()->close());
    QVERIFY(core.Closed());
    QVERIFY(NothingQueued(core));
    QVERIFY(!core.Poller(u"Process"_s)->Queued());
    Simulator& sim = *o.Rig->Sim();
    QVERIFY(Quiet(sim));
    QTest::qWait(100);
    QVERIFY(Wire(sim).isEmpty());
    QVERIFY(o.Rig->Prompts.Shown().isEmpty());
  }

  // Without its symbol file the window is offline: the hint, every job
  // button disabled, nothing polled.
  void offlineWithoutSymbols() {
    auto rig = StartedRig(Kind(), false);
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    rig->Prompts.ExpectMessage(u"No Syc-files found!"_s);
    TCompactWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    QVERIFY(rig->Prompts.AllAnswered());
    QVERIFY(!window->Core().Online());
    for (const QString& b : {CompactFSRead, CompactFSWrite, CompactStatisticRead, CompactStatisticClear})
      QVERIFY2(!Button(window, b)->isEnabled(), qPrintable(b));
    QVERIFY(!window->Core().Poller(u"Process"_s));
    QVERIFY(Quiet(*rig->Sim()));
    window->Pages()->setCurrentIndex(1);
    QTest::qWait(50);
    QVERIFY(Wire(*rig->Sim()).isEmpty());
  }
};

QTEST_MAIN(TestCompactWindow)
#include "tst_compactwindow.moc"
