// TfrmVTK465's files, report, order-type page and line recorder as the
// program opens the window: each page's file through its buttons (a file of
// the other variant or kind refused with its name and line, nothing changed),
// the statistics file's header alone without a symbol file, the report on the
// report road, the order-type page of a 465T and the flame current recorded
// with its threshold.

#include <QFile>
#include <QLineEdit>

#include "core/textfile.h"
#include "devices/eeprom/recorder/recorderpage.h"
#include "tests/devices/eeprom/vtk465/vtk465rig.h"

using namespace vtk465test;

namespace {

QString SavedFile(DeviceWindowRig& rig, TEepromWindow& window, const QString& button, const QString& name) {
  const QString file = QDir(rig.WorkDirectory()).filePath(name);
  rig.Prompts.ExpectSaveFile(file);
  Click(window, button);
  return file;
}

QStringList LinesOf(const QString& file) {
  QStringList lines;
  if (!OpenTextFileRead(file)) return lines;
  for (QString line; SharedTextFile().ReadLine(line);) lines << line;
  CloseTextFile();
  return lines;
}

void WriteLines(const QString& file, const QStringList& lines) {
  QFile f(file);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write((lines.join(u"\r\n"_s) + u"\r\n"_s).toLatin1());
}

}  // namespace

class TestVtk465Pages : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpTestCase(); }
  void init() { SetUpTest(); }

  // The service file saved after a read and loaded back over a changed
  // choice; a changed copy refused as the other variant's, as another kind,
  // or for a line the control has no item for: its name and line, nothing changed.
  void serviceFile_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("own") << -1 << QString() << QString();
    QTest::newRow("465T header") << 0 << u"Service Parameters VTK 465T -Fw01"_s
                                 << u"service.EPK:1: Different device! Scan,please"_s;
    QTest::newRow("fail-safe header") << 0 << u"Failsafe Parameters VTK 465 -Fw01"_s
                                      << u"service.EPK:1: Wrong format of file"_s;
    QTest::newRow("unknown item") << 3 << u"Behaviour during flame failure (P12) = Maybe (2)"_s
                                  << u"service.EPK:4:"_s;
  }
  void serviceFile() {
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(QString, message);
    auto rig = StartedRig(Plain);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Service);
    QVERIFY(window);
    const QString file = SavedFile(*rig, *window, u"BtnServiceSave"_s, u"service.EPK"_s);
    QVERIFY(rig->Prompts.AllAnswered());
    QStringList lines = LinesOf(file);
    QCOMPARE(lines.value(0), u"Service Parameters VTK 465 -Fw01"_s);
    QCOMPARE(lines.value(1), QString());
    QCOMPARE(lines.size(), 2 + 6 + 6);
    QVERIFY(lines.value(3).startsWith(u"Behaviour during flame failure (P12)"_s));
    QVERIFY(lines.value(3).endsWith(u" = Restart (1)"_s));
    if (line >= 0) {
      lines[line] = text;
      WriteLines(file, lines);
    }
    auto* p12 = Radio(*window, u"RGrpOptRestart"_s);
    p12->SetItemIndex(0);
    rig->Prompts.ExpectOpenFile(file);
    if (!message.isEmpty()) rig->Prompts.ExpectMessage(message);
    Click(*window, u"BtnServiceLoad"_s);
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(p12->ItemIndex(), message.isEmpty() ? 1 : 0);
  }

  // The fail-safe file holds the rows the variant shows; the HT mode by its item.
  void failsafeFile_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("rows");
    QTest::newRow("465") << Plain << 15;
    QTest::newRow("465T") << T << 8;
  }
  void failsafeFile() {
    QFETCH(QString, profile);
    QFETCH(int, rows);
    auto rig = StartedRig(profile);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Failsafe);
    QVERIFY(window);
    const QString file = SavedFile(*rig, *window, u"BtnFSSave"_s, u"fixed.EPB"_s);
    const QStringList lines = LinesOf(file);
    QCOMPARE(lines.value(0), u"Failsafe Parameters "_s + window->Caption());
    QCOMPARE(lines.size(), 2 + rows);
    QCOMPARE(lines.filter(u"(P33)"_s).size(), 1);
    QVERIFY(lines.filter(u"(P33)"_s).first().endsWith(u" = D2 Restart after return from HT operation (2)"_s));
    auto* ht = Radio(*window, u"RGrpHTbetrieb"_s);
    ht->SetItemIndex(0);
    rig->Prompts.ExpectOpenFile(file);
    Click(*window, u"BtnFSLoad"_s);
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(ht->ItemIndex(), 1);
  }

  // The statistics file: its header, an empty line and 19 rows; without a
  // symbol file (offline, firmware unknown) the header and the empty line alone.
  void statisticsFile_data() {
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("lines");
    QTest::newRow("read") << true << 2 + 19;
    QTest::newRow("no symbol file") << false << 2;
  }
  void statisticsFile() {
    QFETCH(bool, online);
    QFETCH(int, lines);
    auto rig = StartedRig(Plain);
    QVERIFY(rig);
    TEepromWindow* window = nullptr;
    if (online) {
      window = OpenAndRead(*rig, Statistics);
    } else {
      // the device's symbol file taken away: the window knows no firmware
      for (const QString& name : QDir(rig->WorkDirectory()).entryList({u"*.syc"_s, u"*.SYC"_s}))
        QVERIFY(QDir(rig->WorkDirectory()).remove(name));
      rig->EnterDevice(u"VTK 465 -Fw01"_s, u"frmVTK465"_s, u"VTK465"_s, u"0001461"_s);
      rig->Prompts.ExpectMessage(u"No Syc-files found!"_s);
      window = WindowOf(rig->OpenDeviceWindow());
      window->Pages()->setCurrentWidget(window->findChild<QWidget*>(Statistics));
    }
    QVERIFY(window);
    // the HT mode is the device's to change only
    QCOMPARE(window->Form().Control(u"RGrpHTbetrieb"_s)->Enabled, online);
    const QString file = SavedFile(*rig, *window, u"BtnStatisticSave"_s, u"counters.STA"_s);
    const QStringList got = LinesOf(file);
    QCOMPARE(got.size(), lines);
    QVERIFY(got.value(0).startsWith(u"Statistic Data VTK 465 -Fw01 "_s));
    QCOMPARE(got.value(1), QString());
    if (online) QCOMPARE(got.value(2), u"3        x 01/A1: Flame simulation"_s);
  }

  // The report: the three pages in their order, one column for all, on the report road.
  void report() {
    auto rig = StartedRig(Plain);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Service);
    QVERIFY(window);
    auto* report = window->findChild<QPushButton*>(u"btnSaveAll"_s);
    QVERIFY(!report->isEnabled());
    for (const QString& page : {Failsafe, Statistics}) {
      window->Pages()->setCurrentWidget(window->findChild<QWidget*>(page));
      QVERIFY(PageDone(*window, page));
    }
    QVERIFY(report->isEnabled());
    Click(*window, u"btnSaveAll"_s);
    QCOMPARE(rig->Reports.Saved.size(), 1);
    const QStringList lines = rig->Reports.Saved.at(0).Lines;
    const int width = rig->Reports.Saved.at(0).CaptionWidth;
    QCOMPARE(lines.mid(0, 2), (QStringList{QString(), u"Adjustable parameters"_s}));
    QCOMPARE(lines.indexOf(u"Fixed parameters"_s), 2 + 12 + 1);
    QVERIFY(lines.indexOf(u"Statistic"_s) > lines.indexOf(u"Fixed parameters"_s));
    for (const QString& line : lines)
      if (line.contains(u" = "_s)) QCOMPARE(line.indexOf(u" = "_s), width + 1);
    // the width: the longest caption of the three pages plus one
    QCOMPARE(width, int(u"dP/dA: Air pressure fault during purge/post-ventilation"_s.size()) + 1);
    QVERIFY(lines.contains(u"Safety time on start-up (P22) "_s.leftJustified(width + 1) + u" = 5 s"_s));
    QVERIFY(lines.contains(u"56: Start attempt during Minimum OFF time"_s.leftJustified(width + 1) + u" = 7"_s));
  }

  // The order-type page of a 465T: its type chosen, the hidden rows without a value.
  void orderTypePageOfT() {
    auto rig = StartedRig(T);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Failsafe);
    QVERIFY(window);
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(Vtk465::OrderPage));
    QCOMPARE(window->findChild<QComboBox*>(u"CBxVTKTyp"_s)->currentText(), u"VTK 465T"_s);
    QStringList rows;
    for (int r = 0; r < 11; ++r) rows << Text(*window, u"EGrpFSParas/%1"_s.arg(r));
    QCOMPARE(rows, (QStringList{u"--"_s, u"--"_s, u"1"_s, u"--"_s, u"1"_s, u"5 s"_s, u"1"_s, u"0"_s, u"0"_s,
                                u"--"_s, u"--"_s}));
    QVERIFY(!window->Form().Control(u"EGrpFSParas/0"_s)->Enabled);
    QVERIFY(window->Form().Control(u"EGrpFSParas/2"_s)->Enabled);
  }

  // The recorder records the flame current with its threshold ("Abschaltschwelle") and a digital trace.
  void recorderFlameCurrent() {
    auto rig = StartedRig(Plain);
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(u"TbShtGraphic"_s));
    TRecorderPage* page = RecorderOf(*window);
    QVERIFY(page);
    for (const QString& box : {u"ChkGrpData_5"_s, u"ChkGrpData_0"_s}) {
      auto* b = window->findChild<QCheckBox*>(box);
      QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2));
    }
    auto* edit = qobject_cast<QLineEdit*>(window->Binder().Widget(u"EGrpSampleRate/0"_s));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, u"0,5"_s);
    Click(*window, u"BtnGraphicStartStop"_s);
    QVERIFY(page->Recorder().Recording());
    QCOMPARE(window->findChild<QPushButton*>(u"BtnGraphicStartStop"_s)->text(), u"S&top"_s);
    // time base, flame current, its threshold, the interlock's trace and baseline
    const TLineModel& model = page->Recorder().Model();
    QCOMPARE(model.Count(), 5);
    QCOMPARE(model.Line(2).Title, u"Abschaltschwelle"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!model.Line(2).Points.empty() && !model.Line(3).Points.empty(), JobWaitMs);
    QCOMPARE(model.Line(1).Points.back().Value, 5.5);
    QCOMPARE(model.Line(2).Points.back().Value, 5.0);
    QCOMPARE(model.Line(3).Points.back().Value, -1.0);
    rig->Prompts.ExpectMessage(u"Save data now?"_s, PbNo);
    Click(*window, u"BtnGraphicStartStop"_s);
    QVERIFY(rig->Prompts.AllAnswered());
    QVERIFY(!page->Recorder().Recording());
  }
};

QTEST_MAIN(TestVtk465Pages)
#include "tst_vtk465pages.moc"
