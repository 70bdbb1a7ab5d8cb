// TfrmVTK300's files: the fail-safe file (*.EPB) and the statistics file
// (*.STA) written from what the device answered and read back; a file of
// another device or with a malformed line is refused whole, with file:line
// and why, and nothing changes.

#include <QFile>
#include <QTemporaryDir>

#include "core/func.h"
#include "tests/devices/eeprom/vtk300/vtk300rig.h"

using namespace vtk300test;

namespace {

QStringList ReadLines(const QString& name) {
  QFile f(name);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  return QString::fromLatin1(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

bool WriteLines(const QString& name, const QStringList& lines) {
  QFile f(name);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
  f.write((lines.join(u'\n') + u'\n').toLatin1());
  return true;
}

const QString FsGroup = u"GrpBxFSFile"_s;
const QString StatGroup = u"GrpBxStatFile"_s;

}  // namespace

class TestVtk300Files : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpTestCase(); }
  void init() { SetUpTest(); }

  // The fail-safe file: header, option boxes, rows, status and mode; read back as written.
  void failSafeFileRoundTrip() {
    auto rig = StartedRig(u"vtk300-fw04"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Vtk300::FailSafePage);
    QVERIFY(window);
    QTemporaryDir dir;
    const QString name = dir.filePath(u"VTK300.EPB"_s);
    QVERIFY(window->SavePageFile(FsGroup, name));
    const QStringList lines = ReadLines(name);
    QCOMPARE(lines.value(0), u"Failsafe Parameters VTK 300 -Fw04"_s);
    QVERIFY2(lines.filter(u"Pre-purge time"_s).value(0).endsWith(u"= 30 s"_s), qPrintable(lines.join(u'\n')));
    QVERIFY(lines.filter(u"Restart"_s).value(0).endsWith(u"= 1"_s));
    QVERIFY(lines.last().contains(u"= Auto"_s));
    window->Form().SetText(u"EGrpFs/0"_s, u"99"_s);
    window->Form().SetIndex(u"RGrpMode"_s, 2, TChangeSource::User);
    QVERIFY(window->LoadPageFile(FsGroup, name));
    QCOMPARE(TextOf(*window, u"EGrpFs/0"_s), u"30"_s);
    QCOMPARE(window->Form().Control(u"RGrpMode"_s)->Index, 0);
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // A file of another device, or with a line no row takes: refused whole, the form unchanged.
  void failSafeFileRefused_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("other device") << 0 << u"Failsafe Parameters VTK 300 Oil -Fw4"_s
                                  << u"Different device! Scan,please"_s;
    QTest::newRow("wrong format") << 0 << u"Statistic Data VTK 300 -Fw04"_s << u"Wrong format of file"_s;
    QTest::newRow("malformed line") << 5 << u"no value here"_s << u"VTK300.EPB:6:"_s;
  }
  void failSafeFileRefused() {
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(QString, message);
    auto rig = StartedRig(u"vtk300-fw04"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Vtk300::FailSafePage);
    QVERIFY(window);
    QTemporaryDir dir;
    const QString name = dir.filePath(u"VTK300.EPB"_s);
    window->Form().SetText(u"EGrpFs/0"_s, u"40"_s);
    QVERIFY(window->SavePageFile(FsGroup, name));
    QStringList lines = ReadLines(name);
    lines[line] = text;
    QVERIFY(WriteLines(name, lines));
    window->Form().SetText(u"EGrpFs/0"_s, u"50"_s);
    rig->Prompts.ExpectMessage(message);
    QVERIFY(!window->LoadPageFile(FsGroup, name));
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(TextOf(*window, u"EGrpFs/0"_s), u"50"_s);
  }

  // A statistics line: the value filled to eight characters, " x ", the label; both ways.
  void statisticsLine() {
    auto rig = StartedRig(u"vtk300-fw04"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Vtk300::StatisticsPage);
    QVERIFY(window);
    QTemporaryDir dir;
    const QString name = dir.filePath(u"VTK300.STA"_s);
    QVERIFY(window->SavePageFile(StatGroup, name));
    QStringList lines = ReadLines(name);
    QVERIFY(lines.value(0).startsWith(u"Statistic Data VTK 300 -Fw04 "_s));
    QCOMPARE(lines.value(1), u"12       x 01: Overtemperature (STB)"_s);
    QCOMPARE(lines.size(), 21);
    lines[1] = u"7        x Own label"_s;
    QVERIFY(WriteLines(name, lines));
    QVERIFY(window->LoadPageFile(StatGroup, name));
    QCOMPARE(TextOf(*window, u"EGrpStatistic/0"_s).trimmed(), u"7"_s);
    QCOMPARE(window->Form().Control(u"EGrpStatistic/0"_s)->CaptionText, u"Own label"_s);
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }
};

QTEST_MAIN(TestVtk300Files)
#include "tst_vtk300files.moc"
