// The flame monitor in the running program: the real main window with the
// ChipCom protocol open on the simulator's pseudo-terminal opens and closes
// it through its messages, and a plain object sends it flame values as the
// data logger and the device windows do. The menu is used through the
// window's popup; the time-out is the timer's own slot, called directly.
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "core/langtexts.h"
#include "core/messages.h"
#include "core/widgets/sevensegment.h"
#include "core/windowhandles.h"
#include "logger/flamemonitor.h"
#include "logger/loggerwindows.h"
#include "logger/minitrend.h"
#include "shell/langtables.h"
#include "shell/windowregistry.h"
#include "tests/shell/mainformrig.h"
#include "tests/support/scriptedprompts.h"
#include "tests/tools/toolwindowrig.h"

using namespace Qt::StringLiterals;

namespace {

const QString FormName = u"frmFlameMonitor"_s;

QList<QMdiSubWindow*> Monitors(const TMainForm& form) { return ToolFrames(form, FormName); }

QString Shown(const TSevenSegmentDisplay* whole, const TSevenSegmentDisplay* tenths) {
  return whole->Shown().trimmed() + u'.' + tenths->Shown();
}
QString Pilot(const TfrmFlameMonitor* m) { return Shown(m->LEDZBZehnerEiner, m->LEDZBFrac); }
QString Main(const TfrmFlameMonitor* m) { return Shown(m->LEDHBZehnerEiner, m->LEDHBFrac); }
QString Small(const TfrmFlameMonitor::TSmallLeds& leds) { return Shown(leds.Whole, leds.Tenths); }

// A sender as the data logger is one: it knows only the handle.
class TSender : public QObject {
 public:
  qintptr Pilot(qintptr whole, qintptr tenths) {
    return SendMessage(FlameMonitorHandle, WM_FLAME_PILOT, whole, tenths);
  }
  qintptr Main(qintptr whole, qintptr tenths) {
    return SendMessage(FlameMonitorHandle, WM_FLAME_MAIN, whole, tenths);
  }
};

// The user opens the popup over a big digit and picks an item.
void Pick(TfrmFlameMonitor* monitor, QAction* item) {
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                          monitor->LEDZBZehnerEiner->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(monitor->LEDZBZehnerEiner, &click);
  QVERIFY(monitor->PopupMenu1->isVisible());
  QVERIFY(monitor->PopupMenu1->actions().contains(item));
  item->trigger();
  monitor->PopupMenu1->hide();
}

}  // namespace

class TestFlameMonitor : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { RegisterLoggerWindows(TWindowRegistry::Instance()); }
  void init() { TLangTexts::Instance().SetLanguage(LangGerman); }

  // Opened twice, one window; values, menu, time-out, language; closed by
  // message, the handle is null and later values go nowhere.
  void wholeRoad() {
    TMainFormRig rig;
    QVERIFY(rig.StartSim());
    rig.WriteIni("Protocol=CCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n", QByteArray(), 1);
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    form.resize(1600, 1200);
    form.show();
    QVERIFY(ActiveProtocol && ActiveProtocol->IsOpen());
    QCOMPARE(MainWindowHandle.data(), static_cast<QObject*>(&form));
    TSender sender;
    QCOMPARE(sender.Pilot(12, 3), qintptr(0));  // no monitor yet: nowhere

    SendMessage(MainWindowHandle, WM_OPEN_FLAME_MONITOR, 1, qintptr(0));
    SendMessage(MainWindowHandle, WM_OPEN_FLAME_MONITOR, 1, qintptr(0));
    QCOMPARE(Monitors(form).size(), 1);
    QMdiSubWindow* frame = Monitors(form).constFirst();
    auto* monitor = qobject_cast<TfrmFlameMonitor*>(frame->widget());
    QVERIFY(monitor);
    QCOMPARE(FlameMonitorHandle.data(), static_cast<QObject*>(monitor));
    QCOMPARE(frame->windowTitle(), u"Monitor Flammensignal"_s);
    QCOMPARE(monitor->mnuZB->text(), u"Brenner/Zündbrenner"_s);
    QVERIFY(monitor->mnuZB->isChecked());
    QVERIFY(!monitor->mnuHB->isChecked());
    QVERIFY(monitor->LEDZBZehnerEiner->isVisible());
    QVERIFY(!monitor->LEDHBZehnerEiner->isVisible());
    QVERIFY(!monitor->PanelMinMax->isVisible());
    QVERIFY(!monitor->TimeoutTimer->isActive());

    // A pilot value: shown, the time-out armed; a main value while the main
    // burner is off: nothing.
    sender.Pilot(12, 3);
    QCOMPARE(Pilot(monitor), u"12.3"_s);
    QVERIFY(monitor->TimeoutTimer->isActive());
    QCOMPARE(monitor->TimeoutTimer->interval(), 3000);
    QVERIFY(monitor->TimeoutTimer->isSingleShot());
    monitor->TimeoutTimer->stop();
    sender.Main(7, 5);
    QCOMPARE(Main(monitor), u"0.0"_s);
    QVERIFY(!monitor->TimeoutTimer->isActive());

    // Hauptbrenner: both displays, the main one below the pilot's tenths.
    const int pilotStep = monitor->Scale().Step;
    Pick(monitor, monitor->mnuHB);
    QVERIFY(monitor->mnuHB->isChecked());
    QVERIFY(monitor->LEDHBZehnerEiner->isVisible());
    QVERIFY(monitor->lblHBDot->isVisible());
    QCOMPARE(monitor->LEDHBZehnerEiner->y(), monitor->LEDZBFrac->geometry().bottom() + 1 + 10);
    QCOMPARE(monitor->LEDZBZehnerEiner->Horizontal(), 10 * int(std::lround(monitor->Scale().Step / 2.0)));
    QVERIFY(monitor->Scale().Step <= pilotStep);
    sender.Main(7, 5);
    QCOMPARE(Main(monitor), u"7.5"_s);
    sender.Main(-1, -5);
    QCOMPARE(Main(monitor), u"-1.5"_s);
    sender.Main(123, 4);
    QCOMPARE(Main(monitor), u"--.-"_s);
    sender.Main(7, 5);

    // Min/Max: the panel comes, the window grows by it, four small displays.
    const int widthBefore = frame->width();
    Pick(monitor, monitor->mnuMinMax);
    QVERIFY(monitor->PanelMinMax->isVisible());
    QCOMPARE(frame->width(), widthBefore + monitor->PanelMinMax->width());
    QCOMPARE(monitor->PanelMinMax->geometry().right(), monitor->width() - 1);
    for (const TfrmFlameMonitor::TSmallLeds* leds :
         {&monitor->PanelZBMin, &monitor->PanelZBMax, &monitor->PanelHBMin, &monitor->PanelHBMax})
      QVERIFY(leds->Panel->isVisible());
    const int h = monitor->PanelZBMin.Panel->height();
    QCOMPARE(monitor->PanelHBMin.Panel->y(), monitor->PanelZBMin.Panel->y() + 2 * h + 10);
    for (auto [whole, tenths] : {std::pair{12, 3}, {8, 0}, {15, 1}}) sender.Pilot(whole, tenths);
    QCOMPARE(Small(monitor->PanelZBMin), u"8.0"_s);
    QCOMPARE(Small(monitor->PanelZBMax), u"15.1"_s);
    QCOMPARE(Small(monitor->PanelHBMin), u"0.0"_s);

    // Trend below the four panels, fed by both burners.
    QVERIFY(!monitor->MiniTrend->isVisible());
    Pick(monitor, monitor->mnuTrend);
    QVERIFY(monitor->MiniTrend->isVisible());
    QCOMPARE(monitor->MiniTrend->y(), 4 * h + 20);
    sender.Pilot(12, 3);
    sender.Main(4, 1);
    QCOMPARE(float(monitor->MiniTrend->Value(1)), 12.3f);
    QCOMPARE(float(monitor->MiniTrend->Value(2)), 4.1f);
    QCOMPARE(monitor->MiniTrend->Legend(2), u"HB 4 µA"_s);
    QCOMPARE(monitor->MiniTrend->Samples(1).size(), TMiniTrend::SampleCount);
    QCOMPARE(float(monitor->MiniTrend->Samples(1).last()), 12.3f);

    // The time-out: big digits 0 and 0, the trend 0; min/max stay.
    QVERIFY(monitor->TimeoutTimer->isActive());
    monitor->TimeoutTimerTimer();
    QCOMPARE(Pilot(monitor), u"0.0"_s);
    QCOMPARE(Main(monitor), u"0.0"_s);
    QCOMPARE(monitor->MiniTrend->Value(1), 0.0);
    QCOMPARE(monitor->MiniTrend->Value(2), 0.0);
    QCOMPARE(Small(monitor->PanelZBMax), u"15.1"_s);

    // Min/Max off: the small displays cleared, the panel stays for the trend.
    Pick(monitor, monitor->mnuMinMax);
    QCOMPARE(Small(monitor->PanelZBMax), u"0.0"_s);
    QVERIFY(!monitor->PanelZBMin.Panel->isVisible());
    QVERIFY(monitor->PanelMinMax->isVisible());
    QCOMPARE(monitor->MiniTrend->y(), 5);

    // English: caption and items.
    TLangTexts::Instance().SetLanguage(LangEnglish);
    QCOMPARE(frame->windowTitle(), u"Flame signal monitor"_s);
    QCOMPARE(monitor->mnuZB->text(), u"Burner/Pilot burner"_s);
    QCOMPARE(monitor->mnuHB->text(), u"Main burner"_s);
    QCOMPARE(monitor->mnuTrend->text(), u"Trend"_s);

    // Closed by message: gone, the handle null, values go nowhere.
    const QPointer<QMdiSubWindow> guard(frame);
    SendMessage(MainWindowHandle, WM_CLOSE_FLAME_MONITOR, 1, qintptr(0));
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 5000);
    QVERIFY(Monitors(form).isEmpty());
    QVERIFY(FlameMonitorHandle.isNull());
    QCOMPARE(sender.Pilot(12, 3), qintptr(0));
    QVERIFY(prompts.AllAnswered());
  }

  // Any size the user drags the window to: a step in 1..20, bars that exist.
  void anySize_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("both");
    QTest::newRow("tiny") << QSize(1, 1) << false;
    QTest::newRow("tiny, both") << QSize(3, 3) << true;
    QTest::newRow("design") << QSize(965, 738) << false;
    QTest::newRow("huge") << QSize(6000, 5000) << true;
    QTest::newRow("flat") << QSize(3000, 40) << false;
  }
  void anySize() {
    QFETCH(QSize, size);
    QFETCH(bool, both);
    TMainFormRig rig;
    QVERIFY(rig.StartSim());
    rig.WriteIni("Protocol=CCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n", QByteArray(), 1);
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    form.show();
    SendMessage(MainWindowHandle, WM_OPEN_FLAME_MONITOR, 1, qintptr(0));
    QCOMPARE(Monitors(form).size(), 1);
    auto* monitor = qobject_cast<TfrmFlameMonitor*>(Monitors(form).constFirst()->widget());
    QVERIFY(monitor);
    if (both) monitor->mnuHB->trigger();
    Pick(monitor, monitor->mnuTrend);
    monitor->resize(size);
    QCOMPARE(monitor->size(), size.expandedTo(monitor->minimumSize()));
    const TFlameMonitorScale& s = monitor->Scale();
    QVERIFY(s.Step >= 1 && s.Step <= 20);
    QCOMPARE(s, FlameMonitorSizeStep(monitor->State(), monitor->size(), monitor->PanelMinMax->size()));
    for (const TSevenSegmentDisplay* d :
         {monitor->LEDZBZehnerEiner, monitor->LEDZBFrac, monitor->LEDHBZehnerEiner, monitor->LEDHBFrac}) {
      QVERIFY(d->Thickness() >= 1);
      QVERIFY(d->Horizontal() >= 10);
      QCOMPARE(d->Vertical(), d->Horizontal());
    }
    QVERIFY(monitor->lblZBDot->width() >= 1 && monitor->lblZBDot->height() >= 1);
  }

  // The main window closing with the monitor open leaves the handle null.
  void mainWindowCloses() {
    TMainFormRig rig;
    QVERIFY(rig.StartSim());
    rig.WriteIni("Protocol=CCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n", QByteArray(), 1);
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    SendMessage(MainWindowHandle, WM_OPEN_FLAME_MONITOR, 1, qintptr(0));
    QVERIFY(!FlameMonitorHandle.isNull());
    SendMessage(FlameMonitorHandle, WM_FLAME_PILOT, 5, qintptr(5));
    form.close();
    QVERIFY(FlameMonitorHandle.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(Monitors(form).isEmpty(), 5000);
    QCOMPARE(SendMessage(FlameMonitorHandle, WM_FLAME_MAIN, 1, qintptr(2)), qintptr(0));
    QVERIFY(prompts.AllAnswered());
  }

  // The monitor's texts: German everywhere, the translations written, and
  // Japanese left to German as in the program's other tables.
  void textTable() {
    const QStringList files = LoggerLangTableFiles();
    QCOMPARE(files, (QStringList{u":/lang/logger/datalogger.txt"_s, u":/lang/logger/dataselect.txt"_s,
                                 u":/lang/logger/flamemonitor.txt"_s}));
    TLangTable table;
    QVERIFY(ReadLangTable(u":/lang/logger/flamemonitor.txt"_s, table));
    QVERIFY2(table.Errors.isEmpty(), qPrintable(table.Errors.join(u'\n')));
    QCOMPARE(table.Keys(), (QStringList{u"frmFlameMonitor.Caption"_s, u"frmFlameMonitor.mnuZB"_s,
                                        u"frmFlameMonitor.mnuHB"_s, u"frmFlameMonitor.mnuMinMax"_s,
                                        u"frmFlameMonitor.mnuTrend"_s}));
    for (const TLangRow& row : table.Rows) {
      for (int language = LangGerman; language < LangJapanese; ++language)
        QVERIFY2(!row.Texts[language].isEmpty(), qPrintable(row.Key));
      QCOMPARE(row.Texts[LangUsEnglish], row.Texts[LangEnglish]);
      QVERIFY(row.Texts[LangJapanese].isEmpty());
    }
    QCOMPARE(table.Find(u"frmFlameMonitor.mnuHB"_s)->Texts[LangGerman], u"Hauptbrenner"_s);
  }
};

QTEST_MAIN(TestFlameMonitor)
#include "tst_flamemonitor.moc"
