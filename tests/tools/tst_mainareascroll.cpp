// The main window's area scrolls to every part of every child window: the
// EEPROM editor, larger than a 1024 x 700 main window, is reached to its far
// corner and to every button of its logger page by the area's own bars; a
// large child moved partly outside, maximised, minimised, cascaded or closed
// leaves bars that reach exactly what stands outside the area.
#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include "core/busdevice.h"
#include "sim/symbolfixtures.h"
#include "shell/windowregistry.h"
#include "tests/tools/editorfixtures.h"
#include "tests/tools/toolwindowrig.h"
#include "tools/editor/eepromdyn.h"
#include "tools/toolwindows.h"

using namespace Qt::StringLiterals;

namespace {

const QString EditorForm = u"frmEEpromDyn"_s;

QString Text(const QRect& r) { return u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

// Where every child window stands, in the area's viewport.
QRect ChildrenRect(const QMdiArea& area) {
  QRect all;
  for (const QMdiSubWindow* child : area.subWindowList())
    if (child->isVisible()) all |= child->geometry();
  return all;
}

// Scrolls the area so that rect (in the viewport, at the bars' present
// values) comes into view where it fits, top-left first; false when a bar
// cannot go that far.
bool ScrollTo(QMdiArea& area, const QRect& rect) {
  const QRect view = area.viewport()->rect();
  auto move = [](QScrollBar* bar, int from, int to, int size) {
    int delta = 0;
    if (from < 0) delta = from;
    else if (to > size - 1) delta = std::min(from, to - (size - 1));
    const int wanted = bar->value() + delta;
    bar->setValue(wanted);
    return bar->value() == wanted;
  };
  const bool h = move(area.horizontalScrollBar(), rect.left(), rect.right(), view.width());
  const bool v = move(area.verticalScrollBar(), rect.top(), rect.bottom(), view.height());
  QCoreApplication::processEvents();
  return h && v;
}

// What lies outside the viewport is what the bars reach: a bar is shown
// exactly when the children extend past the area that way, and its two ends
// bring the children's two edges into view.
void BarsReachTheChildren(QMdiArea& area) {
  QCoreApplication::processEvents();
  QScrollBar* h = area.horizontalScrollBar();
  QScrollBar* v = area.verticalScrollBar();
  h->setValue(h->minimum());
  v->setValue(v->minimum());
  QCoreApplication::processEvents();
  const QRect view = area.viewport()->rect();
  const QRect first = ChildrenRect(area);
  const bool wide = first.isValid() && (first.left() < 0 || first.right() > view.right());
  const bool tall = first.isValid() && (first.top() < 0 || first.bottom() > view.bottom());
  QVERIFY2(h->isVisible() == wide, qPrintable(u"horizontal bar %1 for children at %2 in %3"_s.arg(h->isVisible())
                                                  .arg(Text(first), Text(view))));
  QVERIFY2(v->isVisible() == tall, qPrintable(u"vertical bar %1 for children at %2 in %3"_s.arg(v->isVisible())
                                                .arg(Text(first), Text(view))));
  if (!first.isValid()) return;
  if (wide) QVERIFY2(first.left() >= 0, qPrintable(u"left edge out of reach: "_s + Text(first)));
  if (tall) QVERIFY2(first.top() >= 0, qPrintable(u"top edge out of reach: "_s + Text(first)));
  h->setValue(h->maximum());
  v->setValue(v->maximum());
  QCoreApplication::processEvents();
  const QRect last = ChildrenRect(area);
  if (wide) QVERIFY2(last.right() <= view.right(), qPrintable(u"right edge out of reach: "_s + Text(last)));
  if (tall) QVERIFY2(last.bottom() <= view.bottom(), qPrintable(u"bottom edge out of reach: "_s + Text(last)));
}

// A window whose pages ask for wanted.
class TProbe : public QWidget {
 public:
  explicit TProbe(QSize wanted) : m_wanted(wanted) { setMinimumSize(100, 100); }
  QSize sizeHint() const override { return m_wanted; }

 private:
  QSize m_wanted;
};

}  // namespace

class TstMainAreaScroll : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { RegisterToolWindows(TWindowRegistry::Instance()); }
  void init() { ResetBusDevices(); }
  void cleanup() { ResetBusDevices(); }

  // Development > EEPROM in the main window at its own size: the editor
  // opens at its size, larger than the area, and the area's bars reach its far
  // corner and every button of its logger page.
  void editorReachedByTheBars() {
    TToolWindowRig rig;
    QVERIFY(rig.Start());
    const QString syc = WriteSymbolFixtureFile(rig.Rig.Dir(), EditorLabTable(), SimSymbolFormat::Syc);
    QVERIFY(!syc.isEmpty());
    rig.Prompts.ExpectOpenFile(syc).ExpectMessage(u"NFS-Paras: Symbole fehlen"_s);
    rig.Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.Form));
    auto* window = rig.Open<TfrmEEpromDyn>(EditorForm);
    QVERIFY(window);
    QVERIFY(rig.Prompts.AllAnswered());
    QCOMPARE(rig.Form->size(), QSize(1024, 700));
    QMdiArea& area = *rig.Form->MdiArea;
    QMdiSubWindow* frame = ToolFrames(*rig.Form, EditorForm).first();
    const QRect view = area.viewport()->rect();
    QVERIFY2(frame->width() > view.width() && frame->height() > view.height(),
             qPrintable(u"editor %1 in %2"_s.arg(Text(frame->geometry()), Text(view))));

    BarsReachTheChildren(area);
    if (QTest::currentTestFailed()) return;
    // The far corner in view at the bars' ends.
    QVERIFY2(view.contains(frame->geometry().bottomRight()), qPrintable(Text(frame->geometry())));

    int logger = -1;
    for (int i = 0; i < window->PgCtrlDyn->count(); ++i)
      if (window->PgCtrlDyn->tabText(i) == u"Logger"_s) logger = i;
    QVERIFY(logger >= 0);
    window->PgCtrlDyn->setCurrentIndex(logger);
    QCoreApplication::processEvents();
    const QList<QAbstractButton*> buttons = window->PgCtrlDyn->widget(logger)->findChildren<QAbstractButton*>();
    QVERIFY(!buttons.isEmpty());
    for (QAbstractButton* button : buttons) {
      if (!button->isVisible()) continue;
      const QRect at(button->mapTo(area.viewport(), QPoint(0, 0)), button->size());
      QVERIFY2(ScrollTo(area, at), qPrintable(button->objectName() + u" at "_s + Text(at)));
      const QRect now(button->mapTo(area.viewport(), QPoint(0, 0)), button->size());
      QVERIFY2(area.viewport()->rect().contains(now), qPrintable(button->objectName() + u" at "_s + Text(now)));
    }
  }

  // A child larger than the area, then what the user does with it.
  void barsFollowTheChildren_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("bars");  // whether the large window still extends past the area
    QTest::newRow("opened") << u"none"_s << true;
    QTest::newRow("moved partly out, up and left") << u"up-left"_s << true;
    QTest::newRow("moved partly out, down and right") << u"down-right"_s << true;
    QTest::newRow("maximised") << u"maximise"_s << false;
    QTest::newRow("maximised and restored") << u"restore"_s << true;
    QTest::newRow("minimised") << u"minimise"_s << false;
    QTest::newRow("cascaded") << u"cascade"_s << false;  // cascading fits the windows into the area
    QTest::newRow("closed") << u"close"_s << false;
  }
  void barsFollowTheChildren() {
    QFETCH(QString, step);
    QFETCH(bool, bars);
    TToolWindowRig rig;
    QVERIFY(rig.Start());
    rig.Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.Form));
    QMdiArea& area = *rig.Form->MdiArea;
    // A small window beside the large one, so that closing the large one leaves a child in the area.
    auto* small = new QWidget;
    small->resize(120, 80);
    area.addSubWindow(small)->show();
    QPointer<QMdiSubWindow> frame = area.addSubWindow(new QWidget);
    frame->show();
    frame->resize(1400, 1000);
    QCoreApplication::processEvents();

    if (step == u"up-left") frame->move(-300, -200);
    if (step == u"down-right") frame->move(500, 400);
    if (step == u"maximise" || step == u"restore") frame->showMaximized();
    if (step == u"restore") frame->showNormal();
    if (step == u"minimise") frame->showMinimized();
    if (step == u"cascade") area.cascadeSubWindows();
    if (step == u"close") {
      frame->close();
      QTRY_VERIFY(!frame);  // the area lets go of a closed window once the event loop deletes it
    }
    QCoreApplication::processEvents();

    BarsReachTheChildren(area);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(area.horizontalScrollBar()->isVisible(), bars);
    QCOMPARE(area.verticalScrollBar()->isVisible(), bars);
  }

  // A window opened while another one extends past the area (below it, or
  // right of it) opens whole in the part in view, beside the bars that the
  // other one raises; a window larger than that part gets all of it.
  void opensInTheVisiblePart_data() {
    QTest::addColumn<QPoint>("other");
    QTest::addColumn<QSize>("wanted");
    QTest::newRow("below, fits") << QPoint(0, 900) << QSize(808, 528);
    QTest::newRow("right, fits") << QPoint(1300, 0) << QSize(808, 528);
    QTest::newRow("below, larger than the area") << QPoint(0, 900) << QSize(1500, 1200);
  }
  void opensInTheVisiblePart() {
    QFETCH(QPoint, other);
    QFETCH(QSize, wanted);
    TToolWindowRig rig;
    QVERIFY(rig.Start());
    rig.Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.Form));
    QMdiArea& area = *rig.Form->MdiArea;
    QMdiSubWindow* away = area.addSubWindow(new QWidget);
    away->show();
    away->resize(300, 100);
    away->move(other);

    TWindowRegistry registry;
    registry.Register(u"frmProbe"_s, [wanted](const TWindowContext&) { return new TProbe(wanted); });
    QMdiSubWindow* opened = registry.Create(&area, TWindowContext::ForTool(u"frmProbe"_s, u"Probe"_s, {}));
    QVERIFY(opened);
    QCoreApplication::processEvents();
    const QRect view = area.viewport()->rect();
    QVERIFY2(view.contains(opened->geometry()),
             qPrintable(u"opened at %1 in %2"_s.arg(Text(opened->geometry()), Text(view))));
    BarsReachTheChildren(area);
  }
};

QTEST_MAIN(TstMainAreaScroll)
#include "tst_mainareascroll.moc"
