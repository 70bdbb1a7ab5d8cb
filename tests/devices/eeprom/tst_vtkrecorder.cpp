// TfrmVTK's line recorder as the program opens it: the real scan finds a
// simulated VTK 480 KTV, the dispatch opens the window, the recorder page
// polls the chosen signals at the sample time, steps follow the simulator's
// bits, the data is exported and the chart saved; the chart, grabbed with
// the whole window around it, draws each line at its value and time; a
// silent device, a lost port, another protocol and an unwritable backup.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QLineEdit>
#include <QSignalSpy>

#include "devices/eeprom/recorder/recorderpage.h"
#include "shell/linechart.h"
#include "tests/devices/eeprom/vtkrig.h"
#include "tests/support/chartprobe.h"

using namespace vtktest;

namespace {

const QString Recorder = u"TbShtGraphic"_s;
const QString StartStop = u"BtnGraphicStartStop"_s;

void Click(TEepromWindow& window, const QString& button) {
  QTest::mouseClick(window.findChild<QPushButton*>(button), Qt::LeftButton);
}

// The window on its recorder page, the data choice shown.
TEepromWindow* OpenRecorder(DeviceWindowRig& rig) {
  if (!rig.Scan()) return nullptr;
  TEepromWindow* window = WindowOf(rig.OpenDeviceWindow());
  if (!window) return nullptr;
  window->Pages()->setCurrentWidget(window->findChild<QWidget*>(Recorder));
  return window;
}

TRecorderPage* PageOf(TEepromWindow& window) { return window.findChild<TRecorderPage*>(); }

void Tick(TEepromWindow& window, const QString& box) {
  auto* b = window.findChild<QCheckBox*>(box);
  if (b && !b->isChecked()) QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2));
}

void TypeSampleTime(TEepromWindow& window, const QString& text) {
  auto* edit = qobject_cast<QLineEdit*>(window.Binder().Widget(u"EGrpSampleRate/0"_s));
  QVERIFY(edit);
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// Flame ZB, safety interlock and fault at 500 ms, recording.
bool StartRecording(DeviceWindowRig& rig, TEepromWindow& window, bool backup = false) {
  for (const QString& box : {u"ChkGrpData_5"_s, u"ChkGrpData_0"_s, u"ChkGrpData_2"_s}) Tick(window, box);
  if (backup) Tick(window, u"ChkBxTempFile"_s);
  TypeSampleTime(window, u"0,5"_s);
  Click(window, StartStop);
  Q_UNUSED(rig);
  return PageOf(window)->Recorder().Recording();
}

int Points(TEepromWindow& window, int line) {
  const TLineModel& m = PageOf(window)->Recorder().Model();
  return line < m.Count() ? int(m.Line(line).Points.size()) : 0;
}

}  // namespace

class TestVtkRecorder : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpTestCase(); }
  void init() {
    SetUpTest();
    TLineRecorder::FailureDelayMs = 1000;
    TLineRecorder::BatchLines = 50;
  }

  // Recording: the chosen variables polled at the sample time, a bit's step in the model,
  // the export after the stop matching the model, the picture as BMP under a lower-case name.
  void recordExportPicture() {
    auto rig = StartedRig(u"vtk480-ktv-fw12"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenRecorder(*rig);
    QVERIFY(qobject_cast<Vtk::TfrmVTK*>(window));
    TRecorderPage* page = PageOf(*window);
    QVERIFY(page);
    // the data choice at the first showing
    QVERIFY(window->findChild<QWidget*>(u"GrpBxData"_s)->isVisible());
    QVERIFY(!window->findChild<QPushButton*>(u"BtnDataSave"_s)->isEnabled());
    QVERIFY(rig->Memory().SetSymbol(u"Z_Ion_dmueA"_s, QByteArray(1, char(123))));
    QVERIFY(rig->Memory().SetSymbolBit(u"SK1"_s, false));
    QVERIFY(StartRecording(*rig, *window));
    QCOMPARE(window->findChild<QPushButton*>(StartStop)->text(), u"S&top"_s);
    QCOMPARE(page->Recorder().Period(), 500);
    QVERIFY(page->Chart()->isVisible());
    // lines: time base, ZB current, ZB threshold, SK1 trace and baseline, fault trace and baseline
    QCOMPARE(page->Recorder().Model().Count(), 7);
    QTRY_VERIFY_WITH_TIMEOUT(Points(*window, 3) >= 2, JobWaitMs);
    QCOMPARE(page->Recorder().Model().Line(1).Points.back().Value, 12.3);
    QCOMPARE(page->Recorder().Model().Line(3).Points.back().Value, -2.0);
    // the simulator sees the current, the threshold and the two bits' bytes read, sample after sample
    for (const QString& item : {u"D106"_s, u"D81"_s, u"D44"_s, u"D45"_s})
      QTRY_VERIFY2_WITH_TIMEOUT(Wire(*rig->Sim()).count(item) >= 2, qPrintable(item), JobWaitMs);
    const int before = Points(*window, 3);
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(Points(*window, 3) >= before + 4, JobWaitMs);
    // four samples of 500 ms take at least 1.5 s
    QVERIFY2(clock.elapsed() >= 1400, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(rig->Memory().SetSymbolBit(u"SK1"_s, true));
    QTRY_COMPARE_WITH_TIMEOUT(page->Recorder().Model().Line(3).Points.back().Value, -1.0, JobWaitMs);
    QVERIFY(rig->Prompts.Shown().isEmpty());

    // the stop asks to save; Yes exports
    const QString txt = QDir(rig->WorkDirectory()).filePath(u"record.TXT"_s);
    rig->Prompts.ExpectMessage(u"Save data now?"_s, PbYes).ExpectSaveFile(txt);
    Click(*window, StartStop);
    QVERIFY(rig->Prompts.AllAnswered());
    QVERIFY(!page->Recorder().Recording());
    QCOMPARE(window->findChild<QPushButton*>(StartStop)->text(), u"S&tart"_s);
    QVERIFY(window->findChild<QPushButton*>(u"BtnDataSave"_s)->isEnabled());
    QFile f(txt);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(f.readAll()).split(u"\r\n"_s);
    QCOMPARE(lines.mid(0, lines.size() - 1), page->Recorder().ExportLines(page->Chart()->chart()->title()));
    QCOMPARE(lines.at(1), u"Time\tFlame signal PB\tSwitch-off threshold PB\tSafety interlock\tFault\t"_s);
    QCOMPARE(lines.at(2).section(u'\t', 1, 3), u"12.3\t5.0\t0"_s);

    // the picture: a bitmap by a lower-case name, asked before it is overwritten
    const QString bmp = QDir(rig->WorkDirectory()).filePath(u"chart.bmp"_s);
    rig->Prompts.ExpectSaveFile(bmp);
    Click(*window, u"BtnGraphicSave"_s);
    QFile picture(bmp);
    QVERIFY(picture.open(QIODevice::ReadOnly));
    QCOMPARE(picture.read(2), QByteArray("BM"));
    picture.close();
    rig->Prompts.ExpectSaveFile(bmp).ExpectMessage(u"already exists!"_s, PbNo);
    QVERIFY(!page->SavePicture());
    QVERIFY(rig->Prompts.AllAnswered());
    // no metafile here: the dialog offers what is written, a PNG beside the name, and the message names it
    const QString png = QDir(rig->WorkDirectory()).filePath(u"chart.png"_s);
    rig->Prompts.ExpectSaveFile(QDir(rig->WorkDirectory()).filePath(u"chart.WMF"_s)).ExpectMessage(u"Saved as "_s + png);
    QVERIFY(page->SavePicture());
    QVERIFY(rig->Prompts.AllAnswered());
    const QString filter = rig->Prompts.LastFileRequest().Filter;
    QVERIFY2(filter.contains(u"*.BMP"_s) && filter.contains(u"*.PNG"_s) && !filter.contains(u"WMF"_s), qPrintable(filter));
    QFile pngFile(png);
    QVERIFY(pngFile.open(QIODevice::ReadOnly));
    QCOMPARE(pngFile.read(4), QByteArray("\x89PNG"));
  }

  // Recorded and stopped, the MDI area that holds the window grabbed whole
  // (the chart sits deep inside the sub-window): the flame current stands at
  // 12.3 from its first sample on, and every other line and step at its value.
  void chartShowsTheValues() {
    auto rig = StartedRig(u"vtk480-ktv-fw12"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenRecorder(*rig);
    QVERIFY(window);
    TRecorderPage* page = PageOf(*window);
    QVERIFY(rig->Memory().SetSymbol(u"Z_Ion_dmueA"_s, QByteArray(1, char(123))));
    QVERIFY(StartRecording(*rig, *window));
    QTRY_VERIFY_WITH_TIMEOUT(Points(*window, 3) >= 3, JobWaitMs);
    rig->Prompts.ExpectMessage(u"Save data now?"_s, PbNo);
    Click(*window, StartStop);
    QVERIFY(rig->Prompts.AllAnswered());
    TLineChart& chart = *page->Chart();
    chart.Redraw();
    QCOMPARE(chart.Points(1).first().y(), 12.3);
    QVERIFY(chart.viewport()->mapTo(chart.window(), QPoint(0, 0)) != QPoint(0, 0));
    const QImage picture = chart.window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QTransform toPicture = chartprobe::InWindow(chart);
    const QString fault = chartprobe::ShowsValue(picture, chart, toPicture, 1, 12.3);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
  }

  // A silent device: the sample comes again after the failure delay, without a message, and goes on.
  void silence() {
    auto rig = StartedRig(u"vtk480-ktv-fw12"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenRecorder(*rig);
    QVERIFY(window);
    QVERIFY(StartRecording(*rig, *window));
    QTRY_VERIFY_WITH_TIMEOUT(Points(*window, 1) >= 1, JobWaitMs);
    QSignalSpy failed(PageOf(*window)->Recorder().Poller(), &TProcessPoller::Failed);
    QVERIFY(rig->Sim()->InjectFault(u"silence:100000"_s));
    QElapsedTimer clock;
    QTRY_VERIFY_WITH_TIMEOUT(failed.size() >= 1, JobWaitMs);
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(failed.size() >= 3, JobWaitMs);
    // each retry waits the failure delay before it goes out
    QVERIFY2(clock.elapsed() >= 2 * TLineRecorder::FailureDelayMs, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(PageOf(*window)->Recorder().Recording());
    rig->Sim()->ClearFaults();
    const int before = Points(*window, 1);
    QTRY_VERIFY_WITH_TIMEOUT(Points(*window, 1) >= before + 2, JobWaitMs);
    QVERIFY(PageOf(*window)->Recorder().Recording());
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // A lost port and another protocol's answer stop the recording visibly, with the window's messages.
  void busFaults_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("disconnect") << u"disconnect"_s << QStringList{u"Error during data transfer!"_s};
    QTest::newRow("other") << u"other"_s
                           << QStringList{u"Different protocol"_s, u"Different device! Scan,please"_s};
  }
  void busFaults() {
    QFETCH(QString, fault);
    QFETCH(QStringList, messages);
    auto rig = StartedRig(u"vtk480-ktv-fw12"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenRecorder(*rig);
    QVERIFY(window);
    QVERIFY(StartRecording(*rig, *window));
    QTRY_VERIFY_WITH_TIMEOUT(Points(*window, 1) >= 1, JobWaitMs);
    const int points = Points(*window, 1);
    for (const QString& message : messages) rig->Prompts.ExpectMessage(message);
    QVERIFY(rig->Sim()->InjectFault(fault));
    QTRY_VERIFY_WITH_TIMEOUT(!PageOf(*window)->Recorder().Recording(), JobWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered(), JobWaitMs);
    QCOMPARE(window->findChild<QPushButton*>(StartStop)->text(), u"S&tart"_s);
    QVERIFY(Points(*window, 1) >= points);  // the chart keeps its points
  }

  // The backup in WorkDir: written in batches and at the stop; one that can no longer be appended stops
  // the recording visibly with the file's name, one that cannot be made refuses the start.
  void backup() {
    TLineRecorder::BatchLines = 2;
    auto rig = StartedRig(u"vtk480-ktv-fw12"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenRecorder(*rig);
    QVERIFY(window);
    const QString backup = QDir(WorkDir).filePath(u"Protocol.tmp"_s);
    QVERIFY(StartRecording(*rig, *window, true));
    QTRY_VERIFY_WITH_TIMEOUT(Points(*window, 1) >= 3, JobWaitMs);
    rig->Prompts.ExpectMessage(u"Save data now?"_s, PbNo);
    Click(*window, StartStop);
    QVERIFY(rig->Prompts.AllAnswered());
    // the header and every sample, the last ones written at the stop
    QFile f(backup);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(int(f.readAll().count("\r\n")), 1 + Points(*window, 4));  // a line per complete sample
    f.close();
    // no longer a file it can append to: the message names it, the recording stops, the points stay
    Click(*window, StartStop);
    QVERIFY(PageOf(*window)->Recorder().Recording());
    QVERIFY(QFile::remove(backup));
    QVERIFY(QDir(WorkDir).mkdir(u"Protocol.tmp"_s));
    rig->Prompts.ExpectMessage(u"Protocol.tmp"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!PageOf(*window)->Recorder().Recording(), JobWaitMs);
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(window->findChild<QPushButton*>(StartStop)->text(), u"S&tart"_s);
    QVERIFY(Points(*window, 1) >= 1);
    // and one that cannot be made refuses the start
    rig->Prompts.ExpectMessage(u"Protocol.tmp"_s);
    Click(*window, StartStop);
    QVERIFY(rig->Prompts.AllAnswered());
    QVERIFY(!PageOf(*window)->Recorder().Recording());
    QCOMPARE(window->findChild<QPushButton*>(StartStop)->text(), u"S&tart"_s);
  }

  // The backup belongs to one recording: while another (another window, another instance of the
  // program) holds it, a start with the backup is refused naming the file, and that recording's
  // samples stay as they are; once it lets go, the start takes the file.
  void backupInUse() {
    auto rig = StartedRig(u"vtk480-ktv-fw12"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenRecorder(*rig);
    QVERIFY(window);
    const QString backup = QDir(WorkDir).filePath(u"Protocol.tmp"_s);
    QLockFile other(backup + u".lock"_s);
    other.setStaleLockTime(0);
    QVERIFY(other.tryLock(0));
    const QByteArray theirs = "Time Flame signal\r\n12:00:00  1.5\r\n";
    {
      QFile f(backup);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(theirs);
    }
    rig->Prompts.ExpectMessage(u"Protocol.tmp\r\nThe file is in use by another recording."_s);
    QVERIFY(!StartRecording(*rig, *window, true));
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(window->findChild<QPushButton*>(StartStop)->text(), u"S&tart"_s);
    QFile f(backup);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), theirs);
    f.close();
    other.unlock();
    Click(*window, StartStop);
    QVERIFY(PageOf(*window)->Recorder().Recording());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().startsWith("Time "));
    f.close();
    // the recording holds the file now
    QLockFile later(backup + u".lock"_s);
    later.setStaleLockTime(0);
    QVERIFY(!later.tryLock(0));
    rig->Prompts.ExpectMessage(u"Save data now?"_s, PbNo);
    Click(*window, StartStop);
    QVERIFY(later.tryLock(0));
    QVERIFY(rig->Prompts.AllAnswered());
  }

  // A sample time that is no number: the range warning and the focus, no start; nothing ticked: no start.
  void refusedStarts() {
    auto rig = StartedRig(u"vtk480-ktv-fw12"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenRecorder(*rig);
    QVERIFY(window);
    TypeSampleTime(*window, u"1,2,"_s);  // the row takes no letters
    Tick(*window, u"ChkGrpData_0"_s);
    rig->Prompts.ExpectMessage(u"Value out of limits!"_s);
    Click(*window, StartStop);
    QVERIFY(rig->Prompts.AllAnswered());
    QVERIFY(!PageOf(*window)->Recorder().Recording());
    QCOMPARE(window->window()->focusWidget(), window->Binder().Widget(u"EGrpSampleRate/0"_s));
    // all signals ticked and unticked again: nothing to record
    auto* all = window->findChild<QCheckBox*>(u"ChckBxSelectAll"_s);
    QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(5, all->height() / 2));
    QVERIFY(window->findChild<QCheckBox*>(u"ChkGrpData_13"_s)->isChecked());
    QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(5, all->height() / 2));
    QVERIFY(!window->findChild<QCheckBox*>(u"ChkGrpData_0"_s)->isChecked());
    TypeSampleTime(*window, u"1"_s);
    Click(*window, StartStop);
    QVERIFY(!PageOf(*window)->Recorder().Recording());
    QCOMPARE(window->findChild<QPushButton*>(StartStop)->text(), u"S&tart"_s);
    QVERIFY(rig->Prompts.Shown().size() == 1);
  }
};

QTEST_MAIN(TestVtkRecorder)
#include "tst_vtkrecorder.moc"
