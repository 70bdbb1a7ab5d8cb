// The RQX window's files as the program runs them: the real scan opens the
// window over a simulated RQX. Each page's file saved through its button,
// changed and loaded back; files refused whole (another firmware, no header
// word, a line the window cannot take) leave the window as it was; the
// output rows a hidden group skips; the input logic's warning; the save-all
// file and its sections.

#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "core/textfile.h"
#include "devices/eeprom/core/processpoller.h"
#include "devices/eeprom/core/syncreader.h"
#include "devices/eeprom/rqx/rqx.h"
#include "sim/radi2memory.h"
#include "tests/devices/eeprom/windowrighelpers.h"
#include "tests/support/rqwindowrig.h"

using namespace Qt::StringLiterals;

namespace {

using eepromwindowtest::JobWaitMs;
using eepromwindowtest::WindowOf;
const QString ServicePage = u"TbShtService"_s;
const QString AnalogPage = u"TbShtAnalog"_s;
const QString FactoryPage = u"TbShtFailSafe"_s;
const QString StatisticsPage = u"TbShtStatistik"_s;
// Lines of the files (from 0): the header and an empty line, then the page's lines.
constexpr int ServiceLines = 30, AnalogLines = 17, FactoryLines = 18, StatisticsLines = 24;

using rqwindowtest::OpenAndRead;
using rqwindowtest::Text;

QStringList Lines(const QString& name) {
  QStringList lines;
  ReadTextFileLines(name, lines);
  return lines;
}

bool WriteLines(const QString& name, const QStringList& lines) {
  QFile f(name);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  f.write((lines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8());
  return true;
}

// A line's value replaced (a "label = value" line), or the whole line (no " = ").
void SetLine(QStringList& lines, int index, const QString& value) {
  const int at = int(lines[index].indexOf(u" = "_s));
  lines[index] = at < 0 ? value : lines[index].left(at + 3) + value;
}

using rqwindowtest::Click;

}  // namespace

class TestRqxFiles : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    eepromwindowtest::SetUpEepromWindowTests();
    Rqx::TTimings::PageDelayMs = 0;
    TSyncReader::Retries = 0;
    TProcessPoller::PeriodMs = 50;
  }

  // Saved through the page's button, one line changed, loaded back: the
  // control holds the file's value (and a row its label).
  void roundTrip_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("prefix");  // of the buttons
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("label");  // the row's label afterwards; empty: not checked
    QTest::newRow("adjustable") << u"rqx-fw01"_s << ServicePage << u"BtnService"_s << u"Service Parameters"_s
                                << ServiceLines << 3 << u"90.00"_s << u"EGrpNFS/0"_s << u"90.00"_s << QString();
    // The second curve's group is hidden (mode 1), its rows still take the file's values.
    QTest::newRow("analog, hidden second curve")
        << u"rqxa-fw01"_s << AnalogPage << u"BtnAnalog"_s << u"Analog Parameters"_s << AnalogLines << 14
        << u"45.50"_s << u"EGrpAnalog2/2"_s << u"45.50"_s << QString();
    QTest::newRow("analog, filter") << u"rqxa-fw01"_s << AnalogPage << u"BtnAnalog"_s << u"Analog Parameters"_s
                                    << AnalogLines << 2 << u"0,8"_s << u"EdtFilt/0"_s << u"0.8"_s << QString();
    QTest::newRow("factory") << u"rqx-fw01"_s << FactoryPage << u"BtnFS"_s << u"Failsafe Parameters"_s
                             << FactoryLines << 6 << u"1200"_s << u"EGrpFs/0"_s << u"1200"_s << QString();
    QTest::newRow("statistics") << u"rqx-fw01"_s << StatisticsPage << u"BtnStatistic"_s << u"Statistic Data"_s
                                << StatisticsLines << 8 << u"12       x Anzahl Netz Ein"_s << u"EGrpCounter/0"_s
                                << u"12      "_s << u"Anzahl Netz Ein"_s;
  }
  void roundTrip() {
    QFETCH(QString, profile);
    QFETCH(QString, page);
    QFETCH(QString, prefix);
    QFETCH(QString, word);
    QFETCH(int, lineCount);
    QFETCH(int, line);
    QFETCH(QString, value);
    QFETCH(QString, control);
    QFETCH(QString, shown);
    QFETCH(QString, label);
    auto rig = rqwindowtest::StartedRig(profile);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, {page});
    QVERIFY(window);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"page.file"_s);
    rig->Prompts.ExpectSaveFile(file);
    Click(window, prefix + u"Save"_s);
    QVERIFY(rig->Prompts.AllAnswered());
    QStringList lines = Lines(file);
    QCOMPARE(lines.size(), lineCount);
    QVERIFY2(lines.first().startsWith(word + u" "_s + window->Caption()), qPrintable(lines.first()));
    QVERIFY(lines.at(1).isEmpty());
    SetLine(lines, line, value);
    QVERIFY(WriteLines(file, lines));
    rig->Prompts.ExpectOpenFile(file);
    Click(window, prefix + u"Load"_s);
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(Text(window, control), shown);
    if (!label.isEmpty()) QCOMPARE(window->Form().Control(control)->CaptionText, label);
    QVERIFY2(rig->Prompts.Shown().size() == 2, qPrintable(rig->Prompts.Shown().join(u" | "_s)));
  }

  // A file the window does not take is refused whole: nothing changes.
  void refused_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("line");  // -1: the file cut after two lines
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    const QString device = u"Different device! Scan,please"_s;
    QTest::newRow("firmware 02") << ServicePage << u"BtnService"_s << 0 << u"Service Parameters RQ40 -Fw02"_s
                                 << device;
    QTest::newRow("statistics of firmware 02") << StatisticsPage << u"BtnStatistic"_s << 0
                                               << u"Statistic Data RQ40 -Fw02 01.01.2026 10:00"_s << device;
    QTest::newRow("another model") << FactoryPage << u"BtnFS"_s << 0 << u"Failsafe Parameters RQ20 -Fw01"_s
                                   << device;
    QTest::newRow("no header word") << ServicePage << u"BtnService"_s << 0 << u"Failsafe Parameters RQ40 -Fw01"_s
                                    << u"Wrong format of file"_s;
    QTest::newRow("a mode the plain window lacks")
        << ServicePage << u"BtnService"_s << 2 << u"Betriebsart 21"_s << u"page.file:3: \"Betriebsart 21\" is no item"_s;
    QTest::newRow("no number") << ServicePage << u"BtnService"_s << 4 << u"abc"_s << u"page.file:5: \"abc\" is no number"_s;
    QTest::newRow("box neither 0 nor 1") << ServicePage << u"BtnService"_s << 16 << u"2"_s << u"page.file:17:"_s;
    QTest::newRow("line without =") << FactoryPage << u"BtnFS"_s << 7 << u"Bremsweg 10"_s << u"page.file:8:"_s;
    QTest::newRow("statistics line without x") << StatisticsPage << u"BtnStatistic"_s << 9 << u"12 Zyklen"_s
                                               << u"page.file:10:"_s;
    QTest::newRow("cut short") << ServicePage << u"BtnService"_s << -1 << QString() << u"the file ends"_s;
  }
  void refused() {
    QFETCH(QString, page);
    QFETCH(QString, prefix);
    QFETCH(int, line);
    QFETCH(QString, value);
    QFETCH(QString, message);
    auto rig = rqwindowtest::StartedRig(u"rqx-fw01"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, {page});
    QVERIFY(window);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"page.file"_s);
    rig->Prompts.ExpectSaveFile(file);
    Click(window, prefix + u"Save"_s);
    QStringList lines = Lines(file);
    // The number rows before the line under test changed: they would show if anything applied.
    for (int i = 2; i < line; ++i) {
      const int at = int(lines.at(i).indexOf(u" = "_s));
      const QString v = at < 0 ? QString() : lines.at(i).mid(at + 3).trimmed();
      if (v.size() > 1 && v.at(0).isDigit()) SetLine(lines, i, u"7"_s);
    }
    if (line < 0)
      lines = lines.mid(0, 4);
    else
      SetLine(lines, line, value);
    QVERIFY(WriteLines(file, lines));
    QStringList before;
    for (const TFormControl& c : window->Form().Controls()) before << c.Name + u"="_s + c.Text + u"/"_s +
                                                                          QString::number(c.Index) + c.CaptionText;
    rig->Prompts.ExpectOpenFile(file).ExpectMessage(message);
    Click(window, prefix + u"Load"_s);
    QVERIFY(rig->Prompts.AllAnswered());
    QStringList after;
    for (const TFormControl& c : window->Form().Controls()) after << c.Name + u"="_s + c.Text + u"/"_s +
                                                                         QString::number(c.Index) + c.CaptionText;
    QCOMPARE(after, before);
  }

  // Output A2's minimum and maximum: taken while its function is the free
  // position, skipped when the file's function hides them.
  void hiddenOutputRows_data() {
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("shown");
    QTest::newRow("free position") << u"Free switching position "_s << u"33.00"_s;
    QTest::newRow("no function") << u"No function "_s << u"20.00"_s;
  }
  void hiddenOutputRows() {
    QFETCH(QString, function);
    QFETCH(QString, shown);
    auto rig = rqwindowtest::StartedRig(u"rqx-fw01"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, {ServicePage});
    QVERIFY(window);
    QCOMPARE(Text(window, u"EGrpMinMaxA2/0"_s), u"20.00"_s);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"a2.EPK"_s);
    rig->Prompts.ExpectSaveFile(file);
    Click(window, u"BtnServiceSave"_s);
    QStringList lines = Lines(file);
    QVERIFY2(lines.at(21).contains(u"Free switching position"_s), qPrintable(lines.at(21)));
    SetLine(lines, 21, function);
    SetLine(lines, 23, u"33.00"_s);
    QVERIFY(WriteLines(file, lines));
    rig->Prompts.ExpectOpenFile(file);
    Click(window, u"BtnServiceLoad"_s);
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(Text(window, u"EGrpMinMaxA2/0"_s), shown);
    // the file still carries both rows when the function hides them
    const QString again = dir.filePath(u"again.EPK"_s);
    rig->Prompts.ExpectSaveFile(again);
    Click(window, u"BtnServiceSave"_s);
    QCOMPARE(Lines(again).size(), ServiceLines);
  }

  // The device runs with a negative input logic: saving and loading the
  // adjustable file say so first; a clear logic says nothing.
  void negativeLogic_data() {
    QTest::addColumn<int>("logic");
    QTest::newRow("bit 0") << 0x01;
    QTest::newRow("bit 1") << 0x02;
    QTest::newRow("other bits only") << 0xFC;
  }
  void negativeLogic() {
    QFETCH(int, logic);
    auto rig = rqwindowtest::StartedRig(u"rqx-fw01"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, {ServicePage});
    QVERIFY(window);
    QVERIFY(rig->Memory().SetSymbol(u"RQ_LogicE"_s, QByteArray(1, char(logic))));
    const bool warned = (logic & 0x03) != 0;
    for (const QString& button : {u"BtnServiceSave"_s, u"BtnServiceLoad"_s}) {
      if (warned) rig->Prompts.ExpectMessage(u"Negative logic active!"_s);
      if (button.endsWith(u"Save"_s))
        rig->Prompts.ExpectSaveFile(QString());
      else
        rig->Prompts.ExpectOpenFile(QString());
      Click(window, button);
      QVERIFY(rig->Prompts.AllAnswered());
    }
  }

  // A bad value ends the save before the dialog; the input logic is still told.
  void badValueNotSaved() {
    auto rig = rqwindowtest::StartedRig(u"rqx-fw01"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, {ServicePage});
    QVERIFY(window);
    QVERIFY(rig->Memory().SetSymbol(u"RQ_LogicE"_s, QByteArray(1, char(1))));
    window->Form().SetText(u"EGrpNFS/0"_s, u"150"_s);
    window->Binder().ShowAll();
    rig->Prompts.ExpectMessage(u"Value out of limits!"_s).ExpectMessage(u"Negative logic active!"_s);
    Click(window, u"BtnServiceSave"_s);
    QVERIFY(rig->Prompts.AllAnswered());
    for (const QString& shown : rig->Prompts.Shown()) QVERIFY2(!shown.startsWith(u"SaveFile"_s), qPrintable(shown));
  }

  // Save-all: enabled once the adjustable page and the statistics were read;
  // the header line, the sections (the analog one only with the analog
  // mark), each but the last followed by an empty line.
  void saveAll_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QStringList>("headers");
    QTest::newRow("plain") << u"rqx-fw01"_s
                           << QStringList{u"Service Parameters RQ40 -Fw01"_s, u"Failsafe Parameters RQ40 -Fw01"_s,
                                          u"Statistic Data RQ40 -Fw01 "_s};
    QTest::newRow("4-20 mA") << u"rqxa-fw01"_s
                             << QStringList{u"Service Parameters RQ40 4-20mA -Fw01"_s,
                                            u"Analog Parameters RQ40 4-20mA -Fw01"_s,
                                            u"Failsafe Parameters RQ40 4-20mA -Fw01"_s,
                                            u"Statistic Data RQ40 4-20mA -Fw01 "_s};
  }
  void saveAll() {
    QFETCH(QString, profile);
    QFETCH(QStringList, headers);
    auto rig = rqwindowtest::StartedRig(profile);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, {ServicePage});
    QVERIFY(window);
    QPushButton* all = window->findChild<QPushButton*>(u"btnSaveAll"_s);
    QVERIFY(all);
    QVERIFY(!all->isEnabled());
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(StatisticsPage));
    QTRY_VERIFY_WITH_TIMEOUT(all->isEnabled() && !window->PageBusy(StatisticsPage), JobWaitMs);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"all.TXT"_s);
    rig->Prompts.ExpectMessage(u"read completely"_s, PbNo);
    all->click();
    QVERIFY(rig->Prompts.AllAnswered());
    QVERIFY(!QFile::exists(file));
    rig->Prompts.ExpectMessage(u"read completely"_s, PbYes).ExpectSaveFile(file);
    all->click();
    QVERIFY(rig->Prompts.AllAnswered());
    const QStringList lines = Lines(file);
    QCOMPARE(lines.value(0), u"Parameter file "_s + window->Caption());
    QStringList found;
    for (int i = 1; i < lines.size(); ++i) {
      for (const QString& h : headers)
        if (lines.at(i).startsWith(h)) {
          found << h;
          // a section's header follows the empty line that ends the one before
          if (i > 1) QVERIFY2(lines.at(i - 1).isEmpty(), qPrintable(lines.at(i)));
          QVERIFY(lines.value(i + 1).isEmpty());
        }
    }
    QCOMPARE(found, headers);
    QVERIFY(!lines.last().isEmpty());
    QCOMPARE(lines.size(), 1 + ServiceLines + FactoryLines + StatisticsLines + 2 +
                               (headers.size() == 4 ? AnalogLines + 1 : 0));
  }
};

QTEST_MAIN(TestRqxFiles)
#include "tst_rqxfiles.moc"
