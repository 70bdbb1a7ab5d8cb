// The VTK 370's files over the pseudo-terminal: the air-control file is read
// by parameter key (any order; a hidden P24 item put back; the TC period
// split again), refused whole for a line no control takes; the service
// report of five sections once pages 1 to 5 were read; the additional fault
// history's text file.

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

#include "core/paramlines.h"

#include "devices/eeprom/vtk370/vtk370.h"
#include "devices/eeprom/vtk370/vtk370files.h"
#include "tests/devices/eeprom/vtk370/vtk370rig.h"

using namespace vtk370test;

namespace {

QStringList ReadLines(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  return QString::fromLatin1(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The files are Latin-1 text; an empty line is kept on writing, dropped on reading.
void WriteLines(const QString& file, const QStringList& lines) {
  QFile f(file);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
  f.write((lines.join(u'\n') + u'\n').toLatin1());
}

int IndexOf(TEepromWindow& w, const QString& control) {
  const TFormControl* c = w.Form().Control(control);
  return c ? c->Index : -2;
}

}  // namespace

class TestVtk370Files : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpVtk370Tests(); }
  void init() { SetUpTest(); }

  // The air-control file: rows after the header, in any order, by key. A
  // changed line shows where the file goes; a P24 of a hidden item is put
  // back; P26 splits into the TC times.
  void airFileByKey_data() {
    QTest::addColumn<QString>("key");       // the line changed (empty: none)
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("control");   // what shows it
    QTest::addColumn<QString>("expected");  // text, or item index
    QTest::newRow("reordered, P18 back") << QString() << QString() << u"EGRpVSP/0"_s << u"30"_s;
    QTest::newRow("P24 hidden POC put back") << u"P24"_s << u"(2) POC"_s << u"RGrpP24"_s << u"3"_s;
    QTest::newRow("P24 pre-purge") << u"P24"_s << u"(1) Pre-purge"_s << u"RGrpP24"_s << u"1"_s;
    QTest::newRow("P26 60 s split") << u"P26"_s << u"60 s"_s << u"EGrpTC/0"_s << u"28"_s;
    QTest::newRow("P26 250 s split") << u"P26"_s << u"250 s"_s << u"EGrpTC/1"_s << u"123"_s;
  }
  void airFileByKey() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, control);
    QFETCH(QString, expected);
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Vtk370::AirPage);
    QVERIFY(window);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"air.EPK"_s);
    QVERIFY(window->SavePageFile(u"GrpBxAirFile"_s, file));
    QStringList lines = ReadLines(file);
    QVERIFY2(lines.size() > 10, qPrintable(lines.join(u'|')));
    QVERIFY(lines.at(0).startsWith(u"Monitoring/air control "_s));
    QVERIFY(lines.last().startsWith(u"Modification date"_s));  // the date row, passed over on loading
    // The rows reversed; the header and its empty line kept.
    QStringList rows = lines.mid(1);
    std::reverse(rows.begin(), rows.end());
    lines = QStringList{lines.at(0), QString()} + rows;
    if (!key.isEmpty()) {
      const int at = int(lines.indexOf(QRegularExpression(u".*"_s + key + u".*"_s)));
      QVERIFY(at > 1);
      lines[at] = lines.at(at).section(u" = "_s, 0, 0) + u" = "_s + value;
    }
    WriteLines(file, lines);
    window->Form().SetText(u"EGRpVSP/0"_s, u"99"_s);
    window->Form().SetText(u"EGrpTC/0"_s, u"0"_s);
    window->Form().SetText(u"EGrpTC/1"_s, u"0"_s);
    QVERIFY(window->LoadPageFile(u"GrpBxAirFile"_s, file));
    QVERIFY(rig->Prompts.Shown().isEmpty());
    const TFormControl* c = window->Form().Control(control);
    QVERIFY(c);
    QCOMPARE(c->Kind == TFormKind::Radio ? QString::number(c->Index) : c->Text, expected);
    QCOMPARE(TextOf(*window, u"EGRpVSP/0"_s), u"30"_s);
    QCOMPARE(TextOf(*window, u"EGrpTC/2"_s), u"3"_s);  // the split ran whatever P26 was
  }

  // A line no control can take refuses the whole file: where and why, nothing changed.
  void airFileRefusedWhole_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("no number") << u"P18"_s << u"abc s"_s;
    QTest::newRow("unknown item") << u"P04"_s << u"(7) Sometimes"_s;
  }
  void airFileRefusedWhole() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Vtk370::AirPage);
    QVERIFY(window);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"air.EPK"_s);
    window->Form().SetText(u"EGRpNSP/0"_s, u"40"_s);  // written before the bad line
    QVERIFY(window->SavePageFile(u"GrpBxAirFile"_s, file));
    QStringList lines = ReadLines(file);
    lines.insert(1, QString());
    const int at = int(lines.indexOf(QRegularExpression(u".*"_s + key + u".*"_s)));
    QVERIFY(at > 1);
    lines[at] = lines.at(at).section(u" = "_s, 0, 0) + u" = "_s + value;
    WriteLines(file, lines);
    window->Form().SetText(u"EGRpNSP/0"_s, u"30"_s);
    rig->Prompts.ExpectMessage(u"air.EPK:%1:"_s.arg(at + 1));
    QVERIFY(!window->LoadPageFile(u"GrpBxAirFile"_s, file));
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(TextOf(*window, u"EGRpNSP/0"_s), u"30"_s);
    QCOMPARE(IndexOf(*window, u"RGrpP4"_s), 1);
  }

  // The burner file is read by position: the same rows in another order do not load.
  void burnerFileByPosition() {
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Vtk370::BurnerPage);
    QVERIFY(window);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"fs.EPB"_s);
    QVERIFY(window->SavePageFile(u"GrpBxFSFile"_s, file));
    QStringList lines = ReadLines(file);
    QVERIFY(lines.at(0).startsWith(u"Burner "_s));
    QVERIFY(lines.last().startsWith(u"Modification date"_s));
    lines.insert(1, QString());
    window->Form().SetText(u"EGrpP11/0"_s, u"99"_s);
    WriteLines(file, lines);
    QVERIFY(window->LoadPageFile(u"GrpBxFSFile"_s, file));
    QCOMPARE(TextOf(*window, u"EGrpP11/0"_s), u"10"_s);
    std::swap(lines[2], lines[lines.size() - 2]);  // P11 and P16 exchanged
    WriteLines(file, lines);
    rig->Prompts.ExpectMessage(u"fs.EPB:3:"_s);
    QVERIFY(!window->LoadPageFile(u"GrpBxFSFile"_s, file));
    QVERIFY(rig->Prompts.AllAnswered());
  }

  // The report: its button waits for pages 1 to 5; five sections, the
  // history with its fault texts and hours on one line.
  void serviceReport() {
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Vtk370::AirPage);
    QVERIFY(window);
    auto* button = window->findChild<QPushButton*>(u"BtnStatisticSave"_s);
    QVERIFY(button);
    QVERIFY(!button->isEnabled());
    for (const QString& page : {Vtk370::StatisticsPage, Vtk370::OperatorPage, Vtk370::HistoryPage}) {
      window->Pages()->setCurrentWidget(window->findChild<QWidget*>(page));
      QTRY_VERIFY_WITH_TIMEOUT(window->PageReadOnce(page) && !window->PageBusy(page), JobWaitMs);
    }
    QVERIFY(button->isEnabled());
    window->SaveReport();
    QCOMPARE(rig->Reports.Saved.size(), 1);
    const QStringList lines = rig->Reports.Saved.at(0).Lines;
    const int width = rig->Reports.Saved.at(0).CaptionWidth;
    const QStringList sections{u"Burner"_s, u"Monitoring/air control"_s, u"Statistics"_s, u"User statistics "_s,
                               u"Error history"_s};
    int last = -1;
    for (const QString& s : sections) {
      const int at = int(lines.indexOf(s));
      QVERIFY2(at > last, qPrintable(s));
      QCOMPARE(lines.at(at - 1), QString());
      last = at;
    }
    QVERIFY(lines.filter(u"Modification date"_s).isEmpty());
    QCOMPARE(lines.filter(u"P26: TC test period"_s).size(), 1);
    QVERIFY(lines.contains(LabelValueLine(u"s P11: Minimum pause time"_s, width, u"10 s"_s)));
    // Without Pb the bus warnings stay out, with it they are in; the TC rows likewise.
    QVERIFY(!lines.filter(u"Pb: "_s).isEmpty());
    const QStringList history = lines.mid(last + 1);
    QCOMPARE(history.size(), 11);
    QVERIFY(history.at(0).startsWith(u"Current"_s));
    QCOMPARE(history.at(1), LabelValueLine(u"1:"_s, 20, u"30: CRC- Festeingestellte Parameter "_s) +
                                LabelValueLine(u"h"_s, 5, u"5 "_s));
  }

  // The additional history's file: caption, window caption and time; the rows; the counters.
  void pelmHistoryFile() {
    auto rig = StartedRig(u"vtk370-fw99"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndReadByButton(*rig, Vtk370::PelmHistoryPage, u"BtnReadPelmHist"_s);
    QVERIFY(window);
    QVERIFY(window->findChild<QPushButton*>(u"BtnSavePelmHist"_s));
    QTemporaryDir dir;
    const QString file = dir.filePath(u"log.TXT"_s);
    rig->Prompts.ExpectSaveFile(file);
    QTest::mouseClick(window->findChild<QPushButton*>(u"BtnSavePelmHist"_s), Qt::LeftButton);
    QVERIFY(rig->Prompts.AllAnswered());
    const QStringList lines = ReadLines(file);
    QCOMPARE(lines.size(), 1 + 1 + 10 + 3);  // the empty line is skipped by ReadLines
    QVERIFY2(lines.at(0).startsWith(u"Zusatzfehlerhistorie "_s + window->Caption()), qPrintable(lines.at(0)));
    QVERIFY(lines.at(1).startsWith(u"Current"_s));
    QCOMPARE(lines.at(2), LabelValueLine(u"1:"_s, 20, u"58 "_s) + LabelValueLine(u"h"_s, 5, u"7 "_s));
    QVERIFY(lines.at(12).startsWith(u"EEA_N_PB_RST"_s));
  }
};

QTEST_MAIN(TestVtk370Files)
#include "tst_vtk370files.moc"
