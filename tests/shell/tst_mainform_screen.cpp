// The main window on a screen larger than the window (the test runs on a
// 1280 x 800 screen, like the run command's virtual one): the terminal the
// connection opens lies inside the client area, and every status-bar panel,
// the clock included, inside the bar, the clock's time whole; a window of the screen's size keeps
// the terminal at 95 % of the screen's width and a sixth of its height.
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

#include "tests/shell/mainformrig.h"
#include "tests/support/scriptedprompts.h"

using namespace Qt::StringLiterals;

namespace {
const QSize Screen(1280, 800);
}  // namespace

class TestMainFormScreen : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY2(QGuiApplication::primaryScreen()->geometry().size() == Screen,
             "runs on the 1280 x 800 offscreen screen its CTest environment sets up");
  }

  // An invalid size: the window's own default size.
  void terminalAndStatusBarInside_data() {
    QTest::addColumn<QSize>("window");
    QTest::newRow("default size") << QSize();
    QTest::newRow("smaller") << QSize(800, 560);
    QTest::newRow("the screen's size") << Screen;
  }
  void terminalAndStatusBarInside() {
    QFETCH(QSize, window);
    TMainFormRig rig;
    QVERIFY(rig.StartSim());
    rig.WriteIni("Protocol=CCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n");
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    if (window.isValid()) form.resize(window);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    rig.TicksToStatus();
    QVERIFY(rig.Terminal());
    auto* frame = qobject_cast<QMdiSubWindow*>(rig.Terminal()->parentWidget());
    QVERIFY(frame);

    const QRect client = form.MdiArea->viewport()->rect();
    QVERIFY2(client.contains(frame->geometry()),
             qPrintable(u"terminal %1,%2 %3x%4 in %5x%6"_s.arg(frame->x())
                            .arg(frame->y())
                            .arg(frame->width())
                            .arg(frame->height())
                            .arg(client.width())
                            .arg(client.height())));
    QCOMPARE(frame->width(), qMin(Screen.width() / 100 * 95, client.width()));
    QCOMPARE(frame->height(), qMin(Screen.height() / 6, client.height()));
    QCOMPARE(frame->geometry().bottom(), client.bottom() - 5);  // along the bottom

    QStatusBar* bar = form.statusBar();
    QVERIFY(form.rect().contains(bar->geometry()));
    for (int i = 0; i < 5; ++i) {
      auto* panel = bar->findChild<QLabel*>(u"Panel%1"_s.arg(i));
      QVERIFY(panel);
      QVERIFY2(bar->rect().contains(panel->geometry()), qPrintable(panel->objectName()));
    }
    // The clock's time fits its panel.
    auto* clock = bar->findChild<QLabel*>(u"Panel4"_s);
    QVERIFY(clock->contentsRect().width() >= clock->fontMetrics().horizontalAdvance(clock->text()));
    QVERIFY(prompts.AllAnswered());
  }
};

QTEST_MAIN(TestMainFormScreen)
#include "tst_mainform_screen.moc"
