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

using namespace Qt::StringLiterals;

namespace {

using eepromwindowtest::JobWaitMs;
using eepromwindowtest::WindowOf;
constexpr int ParamsFirst = 0x60;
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
    auto rig = eepromwindowtest::StartedEepromRig(u"rq40a-fw02"_s);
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
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // Language and variant: a German file reads in the English window; the
  // analog window refuses a plain file; a section in no language refuses the
  // whole file and changes nothing.
  void languagesAndRefusals() {
    auto rig = eepromwindowtest::StartedEepromRig(u"rq40a-fw02"_s);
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

    // The report: header rows and the body at one width.
    window->SaveReport();
    QCOMPARE(rig->Reports.Saved.size(), 1);
    const auto& report = rig->Reports.Saved.first();
    QCOMPARE(report.Lines.value(0), QString());
    QCOMPARE(report.Lines.value(1), u"Operating behaviour"_s);
    QVERIFY(report.Lines.contains(u"Statistics"_s));
    QVERIFY(report.Lines.contains(u"Customer statistics"_s));
    QCOMPARE(report.Lines.size(), 1 + 24 + 19 + 19 + 21 + 25);
    for (const QString& line : report.Lines)
      if (line.contains(u" = "_s)) QCOMPARE(line.indexOf(u" = "_s), report.CaptionWidth + 1);
  }

  // The plain window takes the analog window's file.
  void plainTakesAnalog() {
    auto rig = eepromwindowtest::StartedEepromRig(u"rq40-fw02"_s);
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
