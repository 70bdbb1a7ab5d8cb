// The RQ 40 window's complete parameter file and service report as the
// program runs them: the real scan opens the window over a simulated RQ 40.
// A file saved, changed and loaded back reaches the device through the mode
// page's write; files of the other language and of the other variant; a file
// refused whole; the report handed to the report road.

#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include "core/langtexts.h"
#include "devices/eeprom/core/processpoller.h"
#include "devices/eeprom/core/syncreader.h"
#include "devices/eeprom/rq40/rq40.h"
#include "devices/eeprom/rq40/rq40files.h"
#include "sim/radi2memory.h"
#include "tests/devices/eeprom/windowrighelpers.h"
#include "tests/support/rqwindowrig.h"

using namespace Qt::StringLiterals;

namespace {

using eepromwindowtest::JobWaitMs;
using eepromwindowtest::WindowOf;
constexpr int ParamsFirst = 0x60;
constexpr int RelayOne = 0x0E;         // RQ_DefA1 in the parameter block
constexpr int RelayTwoMinimum = 0x14;  // MinPosA2 in the parameter block, high byte first
constexpr int FileLineCount = 67;

TEepromWindow* OpenAndRead(DeviceWindowRig& rig) {
  if (!rig.Scan()) return nullptr;
  TEepromWindow* window = WindowOf(rig.OpenDeviceWindow());
  if (!window) return nullptr;
  for (const QString& page : {u"TbShtMode"_s, u"TbShtFailSafe"_s, u"TbShtStatistik"_s, u"TbShtStatKunde"_s}) {
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(page));
    if (!QTest::qWaitFor([&] { return window->PageReadOnce(page) && !window->PageBusy(page); }, JobWaitMs))
      return nullptr;
  }
  return window;
}

QString Text(TEepromWindow* w, const QString& control) {
  const TFormControl* c = w->Form().Control(control);
  return c ? c->Text : u"<none>"_s;
}

QStringList ReadLines(const QString& name) {
  QFile f(name);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  QStringList lines = QString::fromUtf8(f.readAll()).remove(u'\r').split(u'\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// A line's value replaced.
void SetValue(QStringList& lines, int index, const QString& value) {
  const int at = int(lines[index].indexOf(u" = "_s));
  lines[index] = lines[index].left(at + 3) + value;
}

}  // namespace

class TestRq40Files : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TLangTexts::Instance().SetLanguage(LangEnglish);
    TEepromJobEngine::ReadDelayMs = 0;
    Rq40::TTimings::PageDelayMs = 0;
    TSyncReader::Retries = 0;
    TProcessPoller::PeriodMs = 50;
  }

  // Saved, changed in the file, loaded, written: the device holds the file's value.
  void saveLoadWrite() {
    auto rig = rqwindowtest::StartedRig(u"rq40a-fw02"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig);
    QVERIFY(window);
    QTemporaryDir dir;
    const QString name = dir.filePath(u"a.EPC"_s);
    QVERIFY(window->SaveParameters(name));
    QStringList lines = ReadLines(name);
    QCOMPARE(lines.size(), FileLineCount);
    QCOMPARE(lines.at(0), u"RQ40 4-20mA -Fw02"_s);
    QCOMPARE(lines.at(2), u"Operating behaviour"_s);
    QCOMPARE(lines.at(28), u"Inputs/outputs"_s);
    QCOMPARE(lines.at(48), u"Factory parameters"_s);
    // " = " in one column, starred lines included; the second curve is starred in the analog window.
    const int w = Rq40::FileWidth(*window);
    for (const QString& line : lines)
      if (line.contains(u" = "_s)) QCOMPARE(line.indexOf(u" = "_s), w + 1);
    for (int i = 22; i < 27; ++i) QVERIFY2(lines.at(i).startsWith(u'*'), qPrintable(lines.at(i)));
    QVERIFY(!lines.at(5).startsWith(u'*'));

    SetValue(lines, 5, u"60.00  "_s);  // EGrpNFS/0, the open position
    const QString changed = dir.filePath(u"b.EPC"_s);
    {
      QFile f(changed);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(lines.join(u"\r\n"_s).toUtf8());
    }
    QVERIFY(window->LoadParameters(changed));
    QCOMPARE(Text(window, u"EGrpNFS/0"_s), u"60.00"_s);
    QCOMPARE(window->WritePage(u"TbShtMode"_s), TWriteStart::Started);
    QTRY_COMPARE_WITH_TIMEOUT(rig->Memory().Read('R', ParamsFirst + 1), 0x17, JobWaitMs);
    QCOMPARE(rig->Memory().Read('R', ParamsFirst + 2), 0x70);
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(u"TbShtMode"_s) && !window->PageBusy(u"TbShtIOs"_s), JobWaitMs);
    QCOMPARE(Text(window, u"EGrpNFS/0"_s), u"60.00"_s);

    // A file that changes an input/output row only, written by that page.
    int ro2 = 0;
    while (ro2 < lines.size() && !lines.at(ro2).startsWith(u"Function relay RO2"_s)) ++ro2;
    QVERIFY(ro2 + 2 < lines.size() && lines.at(ro2 + 2).startsWith(u"[%] Minimum"_s));
    SetValue(lines, ro2 + 2, u"33.00  "_s);  // EGrpMinMaxA2/0
    {
      QFile f(changed);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(lines.join(u"\r\n"_s).toUtf8());
    }
    QVERIFY(window->LoadParameters(changed));
    QCOMPARE(window->WritePage(u"TbShtIOs"_s), TWriteStart::Started);
    QTRY_COMPARE_WITH_TIMEOUT(rig->Memory().Read('R', ParamsFirst + RelayTwoMinimum + 1), 0xE4, JobWaitMs);
    QCOMPARE(rig->Memory().Read('R', ParamsFirst + RelayTwoMinimum), 0x0C);
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(u"TbShtMode"_s) && !window->PageBusy(u"TbShtIOs"_s), JobWaitMs);
    QCOMPARE(Text(window, u"EGrpMinMaxA2/0"_s), u"33.00"_s);
    QCOMPARE(Text(window, u"EGrpNFS/0"_s), u"60.00"_s);
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // Language and variant: a German file reads in the English window; the
  // analog window refuses a plain file; a section in no language refuses the
  // whole file and changes nothing.
  void languagesAndRefusals() {
    auto rig = rqwindowtest::StartedRig(u"rq40a-fw02"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig);
    QVERIFY(window);
    TEepromForm& form = window->Form();
    TLangTexts::Instance().SetLanguage(LangGerman);
    const QStringList german = Rq40::CompleteFileLines(*window);
    TLangTexts::Instance().SetLanguage(LangEnglish);
    QCOMPARE(german.at(2), u"Betriebsverhalten"_s);
    const int a2 = form.Control(u"CbBxA2out"_s)->Index;
    form.SetIndex(u"CbBxA2out"_s, a2 == 1 ? 2 : 1, TChangeSource::User);
    form.SetText(u"EGrpFs/1"_s, u"99"_s);
    QCOMPARE(Rq40::LoadCompleteFile(*window, german, u"g.EPC"_s).value_or(QString()), QString());
    QCOMPARE(form.Control(u"CbBxA2out"_s)->Index, a2);
    QCOMPARE(Text(window, u"EGrpFs/1"_s), u"10"_s);

    QStringList plain = german;
    plain[0] = u"RQ40 -Fw02"_s;
    QCOMPARE(Rq40::LoadCompleteFile(*window, plain, u"p.EPC"_s).value_or(QString()),
             u"Different device! Scan,please"_s);

    QStringList broken = Rq40::CompleteFileLines(*window);
    broken[28] = u"Something else"_s;
    form.SetText(u"EGrpNFS/1"_s, u"33"_s);
    QCOMPARE(Rq40::LoadCompleteFile(*window, broken, u"x.EPC"_s).value_or(QString()),
             u"x.EPC:29: Wrong format of file"_s);
    QCOMPARE(Text(window, u"EGrpNFS/1"_s), u"33"_s);

    // And the reverse: an English file into the German window.
    const QStringList english = Rq40::CompleteFileLines(*window);
    form.SetText(u"EGrpFs/1"_s, u"99"_s);
    TLangTexts::Instance().SetLanguage(LangGerman);
    const std::optional<QString> intoGerman = Rq40::LoadCompleteFile(*window, english, u"e.EPC"_s);
    TLangTexts::Instance().SetLanguage(LangEnglish);
    QCOMPARE(intoGerman.value_or(QString()), QString());
    QCOMPARE(Text(window, u"EGrpFs/1"_s), u"10"_s);
  }

  // The report: its button once the parameter block, the factory page and
  // the statistics were read; the road gets the window, the width and the
  // lines (the body as the golden file holds it).
  void report() {
    auto rig = rqwindowtest::StartedRig(u"rq40a-fw02"_s);
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    QPushButton* button = window->Button(u"btnSaveAll"_s);
    QVERIFY(button);
    QVERIFY(!button->isEnabled());
    for (const QString& page : {u"TbShtIOs"_s, u"TbShtFailSafe"_s, u"TbShtStatistik"_s}) {
      QVERIFY(!button->isEnabled());
      window->Pages()->setCurrentWidget(window->findChild<QWidget*>(page));
      QTRY_VERIFY_WITH_TIMEOUT(window->PageReadOnce(page) && !window->PageBusy(page), JobWaitMs);
    }
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(rig->Reports.Saved.size(), 1);
    const auto& report = rig->Reports.Saved.first();
    QCOMPARE(report.Caption, window->windowTitle());
    QCOMPARE(report.CaptionWidth, 44);
    const QStringList golden = ReadLines(QStringLiteral(VARNIK_RQ40_FIXTURES "/report-rq40a-fw02.txt"));
    QCOMPARE(report.Lines.size(), golden.size());
    for (int i = 0; i < golden.size(); ++i) QCOMPARE(report.Lines.at(i), golden.at(i));
    for (const QString& line : report.Lines)
      if (line.contains(u" = "_s)) QCOMPARE(line.indexOf(u" = "_s), report.CaptionWidth + 1);
  }

  // The older single-page files: an own mode file in German, the other window's analog and fail-safe
  // files (its adjustable file below, as its own writer makes it).
  void olderFiles() {
    auto rig = rqwindowtest::StartedRig(u"rq40a-fw02"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig);
    QVERIFY(window);
    TLangTexts::Instance().SetLanguage(LangGerman);
    const QStringList german = Rq40::CompleteFileLines(*window);
    TLangTexts::Instance().SetLanguage(LangEnglish);
    QStringList mode{u"Betriebsverhalten RQ40 -Fw02"_s};
    mode << german.mid(3, 24);
    SetValue(mode, 3, u"55.00  "_s);  // EGrpNFS/0
    QCOMPARE(Rq40::LoadOlderFile(*window, mode, u"m.EPK"_s).value_or(QString()), QString());
    QCOMPARE(Text(window, u"EGrpNFS/0"_s), u"55.00"_s);
    // The firmware after "-Fw" must be this one's.
    mode[0] = u"Betriebsverhalten RQ40 -Fw12"_s;
    QCOMPARE(Rq40::LoadOlderFile(*window, mode, u"m.EPK"_s).value_or(QString()), u"Different device! Scan,please"_s);

    const QString row = u"Row                  = "_s;
    QStringList analog{u"Analog Parameters RQ40"_s, QString(), u"Filter = 0.3"_s, u"Hysteresis = 0.06"_s,
                       u"Priority = Analog input 4-20 mA"_s};
    for (int r = 0; r < 12; ++r) analog << row + u"%1.00 "_s.arg(r * 5);
    rig->Prompts.ExpectMessage(u"Operating behaviour: Parameters are changed too!"_s);
    QCOMPARE(Rq40::LoadOlderFile(*window, analog, u"a.EPA"_s).value_or(QString()), QString());
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(Text(window, u"EdtFilt/0"_s), u"0.3"_s);

    QStringList failsafe{u"Failsafe Parameters RQ40"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s};
    for (int r = 0; r < 11; ++r) failsafe << row + u"%1 "_s.arg(100 + r);
    QCOMPARE(Rq40::LoadOlderFile(*window, failsafe, u"f.EPB"_s).value_or(QString()), QString());
    QCOMPARE(Text(window, u"EGrpFs/1"_s), u"101"_s);
    QCOMPARE(Text(window, u"EGrpFsAnalog/2"_s), u"110"_s);
  }

  // The other window's adjustable file as its own writer makes it, in each of
  // this window's languages: saved by the RQX window over a simulated RQX with
  // output A1 on "fault message" (and its internal-temperature box), A2's
  // minimum and the open position changed; loaded here through the mode
  // page's load button, the outputs told changed too, "fault message" taken
  // as "fault and warnings", the last three fault boxes of both outputs as
  // warning boxes 0, 1 and 3; then written to the simulated RQ 40. A line
  // that holds what neither window writes refuses the file whole, naming its
  // line, and nothing of it applies.
  void rqxServiceFile() {
    QTemporaryDir dir;
    const QList<std::pair<TLanguage, QString>> languages{
        {LangGerman, u"Ein/Ausgänge: Parameter werden auch geändert!"_s},
        {LangEnglish, u"Inputs/outputs: Parameters are changed too!"_s}};
    QList<bool> warnings(4, false);  // the RQX's fault boxes 2..4 of both outputs, as warning boxes 0, 1, 3
    {
      auto rqx = rqwindowtest::StartedRig(u"rqx-fw01"_s);
      QVERIFY(rqx);
      TEepromWindow* window = rqwindowtest::OpenAndRead(*rqx, {u"TbShtService"_s});
      QVERIFY(window);
      TEepromForm& form = window->Form();
      form.SetIndex(u"CbBxA1out"_s, 6, TChangeSource::User);  // "Störmeldung "
      form.SetChecked(u"ChkGrpErrorA1_2"_s, true, TChangeSource::User);
      rqwindowtest::SetRow(window, u"EGrpNFS"_s, 0, u"60.00"_s);
      rqwindowtest::SetRow(window, u"EGrpMinMaxA2"_s, 0, u"33.00"_s);
      window->Binder().ShowAll();
      for (int b = 2; b < 5; ++b)
        for (const char* out : {"ChkGrpErrorA1_", "ChkGrpErrorA2_"})
          if (form.Control(QLatin1String(out) + QString::number(b))->Checked) warnings[b == 4 ? 3 : b - 2] = true;
      for (const auto& [language, changedToo] : languages) {
        TLangTexts::Instance().SetLanguage(language);
        rqx->Prompts.ExpectSaveFile(dir.filePath(u"rqx%1.EPK"_s.arg(int(language))));
        rqwindowtest::Click(window, u"BtnServiceSave"_s);
        QVERIFY(rqx->Prompts.AllAnswered());
      }
      TLangTexts::Instance().SetLanguage(LangEnglish);
    }
    QVERIFY(warnings.at(0) && warnings.at(3));

    auto rig = rqwindowtest::StartedRig(u"rq40-fw02"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig);
    QVERIFY(window);
    TEepromForm& form = window->Form();
    for (const auto& [language, changedToo] : languages) {
      TLangTexts::Instance().SetLanguage(language);
      const QString file = dir.filePath(u"rqx%1.EPK"_s.arg(int(language)));
      QVERIFY(ReadLines(file).value(0).startsWith(u"Service Parameters RQ40"_s));
      form.SetText(u"EGrpNFS/0"_s, u"11.00"_s);
      form.SetIndex(u"CbBxA1out"_s, 0, TChangeSource::User);
      rig->Prompts.ExpectOpenFile(file).ExpectMessage(changedToo);
      rqwindowtest::Click(window, u"BtnModeLoad"_s);
      QVERIFY(rig->Prompts.AllAnswered());
      QCOMPARE(Text(window, u"EGrpNFS/0"_s), u"60.00"_s);
      QCOMPARE(form.Control(u"CbBxA1out"_s)->Index, 6);  // fault and warnings
      QCOMPARE(form.Control(u"CbBxA2out"_s)->Index, 5);  // the free switching position
      QCOMPARE(Text(window, u"EGrpMinMaxA2/0"_s), u"33.00"_s);
      for (int box : {0, 1, 3})
        QCOMPARE(form.Control(u"ChkGrpAnzeige_%1"_s.arg(box))->Checked, warnings.at(box == 3 ? 3 : box));
    }
    TLangTexts::Instance().SetLanguage(LangEnglish);

    // Each page's write is followed by a read of the block, which shows the
    // device on both pages: the outputs are written first, then the file is
    // loaded again for the mode page's write.
    const QString english = dir.filePath(u"rqx%1.EPK"_s.arg(int(LangEnglish)));
    for (const QString& page : {u"TbShtIOs"_s, u"TbShtMode"_s}) {
      if (page == u"TbShtMode"_s) {
        rig->Prompts.ExpectOpenFile(english).ExpectMessage(languages.at(1).second);
        rqwindowtest::Click(window, u"BtnModeLoad"_s);
        QVERIFY(rig->Prompts.AllAnswered());
      }
      const qsizetype told = rig->Prompts.Shown().size();
      QCOMPARE(window->WritePage(page), TWriteStart::Started);
      QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(u"TbShtMode"_s) && !window->PageBusy(u"TbShtIOs"_s), JobWaitMs);
      QCOMPARE(rig->Prompts.Shown().size(), told);
    }
    // Refused whole: line (0-based; -1: the last line left out), what stands there instead.
    const QStringList written = ReadLines(dir.filePath(u"rqx%1.EPK"_s.arg(int(LangEnglish))));
    QCOMPARE(written.size(), 3 + 9 + 2 * 9);
    const QList<std::pair<int, QString>> refusals{
        {12, u"Schaltpunkt = Nothing like it"_s},          // an output function neither window has
        {13, u"Digital input DI1 inverted = 0"_s},         // this window's input-logic line for a comparison
        {21, u"Inputs/outputs"_s},                         // this window's section caption for A2's function
        {-1, QString()}};                                  // the file ends early
    form.SetText(u"EGrpNFS/0"_s, u"44"_s);
    const int relay = form.Control(u"CbBxA2out"_s)->Index;
    form.SetIndex(u"CbBxA2out"_s, relay == 1 ? 2 : 1, TChangeSource::User);
    for (const auto& [line, replacement] : refusals) {
      QStringList lines = written;
      if (line < 0)
        lines.removeLast();
      else
        lines[line] = replacement;
      const int shown = line < 0 ? int(lines.size()) - 1 : line;
      QCOMPARE(Rq40::LoadOlderFile(*window, lines, u"s.EPK"_s).value_or(QString()),
               u"s.EPK:%1: %2"_s.arg(shown + 1).arg(line < 0 ? u"the file ends early"_s : u"Wrong format of file"_s));
      QCOMPARE(Text(window, u"EGrpNFS/0"_s), u"44"_s);
      QCOMPARE(form.Control(u"CbBxA2out"_s)->Index, relay == 1 ? 2 : 1);
    }
  }

  // The plain window takes the analog window's file.
  void plainTakesAnalog() {
    auto rig = rqwindowtest::StartedRig(u"rq40-fw02"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig);
    QVERIFY(window);
    QStringList lines = Rq40::CompleteFileLines(*window);
    lines[0] = u"RQ40 4-20mA -Fw02"_s;
    QCOMPARE(Rq40::LoadCompleteFile(*window, lines, u"a.EPC"_s).value_or(QString()), QString());
  }
};

QTEST_MAIN(TestRq40Files)
#include "tst_rq40files.moc"
