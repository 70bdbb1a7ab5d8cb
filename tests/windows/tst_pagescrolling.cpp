// A page's scroll bar tells where its content stands, on the X11 platform the program runs on at a user's
// desk. The real main window (1024 x 700) on a virtual screen of the test's own scans the simulated actuator
// and opens its window; the user clicks through every page, switches to German and back through the Language
// menu, and then on every scrolling page drags the bar's thumb and turns the wheel: the content's top stands
// at minus the bar's value each time, the bar on the screen shows that value with a thumb that stands out from
// its groove (not a rest of the groove that looks like a thumb at the other end), and at the bar's end the
// page's end is in view with its Read and Write buttons.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cstdlib>

#include "core/langtexts.h"
#include "core/messages.h"
#include "core/windowhandles.h"
#include "devices/eeprom/ui/eepromwindow.h"
#include "devices/eeprom/ui/eepromwindows.h"
#include "shell/windowregistry.h"
#include "tests/shell/mainformrig.h"
#include "tests/support/virtualscreen.h"
#include "tests/windows/offlinewindows.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitMs = 30000;

// No page of the window reads or writes.
bool Idle(TEepromWindow* window) {
  for (const QString& page : window->Form().Pages())
    if (window->PageBusy(page)) return false;
  return true;
}

// A click of the user's at the middle of rect in w.
void ClickAt(QWidget* w, const QRect& rect) {
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, rect.center());
  QCoreApplication::processEvents();
}

// Shows page, and the pages holding it, as a user clicks their tabs; then waits for the page's reads.
void ClickTabsOf(QWidget* page, TEepromWindow* window) {
  QList<std::pair<QTabWidget*, QWidget*>> path;
  for (QWidget* p = page; p && p != window; p = p->parentWidget())
    if (auto* tabs =
            qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr);
        tabs && tabs->indexOf(p) >= 0)
      path.prepend({tabs, p});
  for (const auto& [tabs, shown] : path) {
    ClickAt(tabs->tabBar(), tabs->tabBar()->tabRect(tabs->indexOf(shown)));
    QVERIFY2(WaitUntil([tabs, shown] { return tabs->currentWidget() == shown; }, WaitMs),
             qPrintable(shown->objectName()));
  }
  QVERIFY2(WaitUntil([window] { return Idle(window); }, WaitMs), qPrintable(page->objectName()));
}

// The pages of the window's tabs and of the tabs inside them, in the order a user meets them.
QWidgetList PagesOf(QTabWidget* tabs) {
  QWidgetList pages;
  for (int i = 0; i < tabs->count(); ++i) {
    if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i) || !tabs->widget(i)) continue;
    pages << tabs->widget(i);
    for (QTabWidget* sub : tabs->widget(i)->findChildren<QTabWidget*>(Qt::FindDirectChildrenOnly))
      pages << PagesOf(sub);
  }
  return pages;
}

// The Language menu's item of language (a TLanguage) clicked as the user does: the menu bar's menu, its
// Language menu, the item; then the window's reads after the switch.
void SwitchByMenu(TMainForm* main, int language, TEepromWindow* window) {
  QMenu* languages = main->Menu(u"mnuLanguage"_s);
  QAction* item = main->LanguageItem(language + 1);
  QVERIFY(languages && item);
  // The menus from the menu bar down to the Language menu.
  QMenuBar* bar = main->menuBar();
  QList<QMenu*> menus{languages};
  while (!bar->actions().contains(menus.first()->menuAction())) {
    QMenu* holder = nullptr;
    for (QObject* o : menus.first()->menuAction()->associatedObjects())
      if (auto* up = qobject_cast<QMenu*>(o); up && up->actions().contains(menus.first()->menuAction()))
        holder = up;
    QVERIFY2(holder, qPrintable(menus.first()->objectName()));
    menus.prepend(holder);
  }
  ClickAt(bar, bar->actionGeometry(menus.first()->menuAction()));
  for (int i = 0; i < menus.size(); ++i) {
    QMenu* menu = menus[i];
    QVERIFY2(WaitUntil([menu] { return menu->isVisible(); }, WaitMs), qPrintable(menu->objectName()));
    QAction* next = i + 1 < menus.size() ? menus[i + 1]->menuAction() : item;
    QVERIFY2(next->isVisible() && next->isEnabled(), qPrintable(next->objectName()));
    ClickAt(menu, menu->actionGeometry(next));
  }
  QVERIFY(WaitUntil(
      [&] { return !menus.first()->isVisible() && TLangTexts::Instance().Language() == language; }, WaitMs));
  QVERIFY(WaitUntil([window] { return Idle(window); }, WaitMs));
}

// Where the content of area stands against its bars, "" when it stands where they say.
QString Disagreement(const QScrollArea* area) {
  const QPoint at = area->widget()->pos();
  const QPoint want(-area->horizontalScrollBar()->value(), -area->verticalScrollBar()->value());
  if (at == want) return {};
  return u"content at %1,%2, the bars at %3,%4 (of %5,%6)"_s.arg(at.x())
      .arg(at.y())
      .arg(-want.x())
      .arg(-want.y())
      .arg(area->horizontalScrollBar()->maximum())
      .arg(area->verticalScrollBar()->maximum());
}

// The buttons of the page's own button row that stand outside the area's view.
QStringList ButtonsOutOfView(const QScrollArea* area, TEepromWindow* window, const QString& page) {
  QStringList out;
  for (const TPageBinding& pb : window->Bindings().Pages()) {
    if (pb.Page != page) continue;
    for (const QString& name : {pb.ReadButton, pb.WriteButton}) {
      QPushButton* button = name.isEmpty() ? nullptr : window->Button(name);
      if (!button || !button->isVisibleTo(area->widget())) continue;
      const QRect r(button->mapTo(area->viewport(), QPoint(0, 0)), button->size());
      if (!area->viewport()->rect().contains(r))
        out << u"%1 at %2,%3 in a view of %4 x %5"_s.arg(name)
                   .arg(r.x())
                   .arg(r.y())
                   .arg(area->viewport()->width())
                   .arg(area->viewport()->height());
    }
  }
  return out;
}

// Two pictures of the same size that differ nowhere by more than a shade (the screen and a widget's own
// picture may round a gradient apart; a picture moved by a line of text differs by far more).
bool SamePicture(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return false;
  for (int y = 0; y < a.height(); ++y) {
    const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      if (std::abs(qRed(p[x]) - qRed(q[x])) > 24 || std::abs(qGreen(p[x]) - qGreen(q[x])) > 24 ||
          std::abs(qBlue(p[x]) - qBlue(q[x])) > 24)
        return false;
  }
  return true;
}

// What the screen shows where w stands is what w draws now (the screen is given the wait to follow).
bool ScreenShows(QWidget* w) {
  const QImage want = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QPoint at = w->mapToGlobal(QPoint(0, 0));
  return WaitUntil(
      [&] {
        const QPixmap shown = w->screen()->grabWindow(0, at.x(), at.y(), w->width(), w->height());
        return SamePicture(shown.toImage().convertToFormat(QImage::Format_RGB32), want);
      },
      WaitMs);
}

// Where the bar draws its thumb, in the bar.
QRect Thumb(const QScrollBar* bar) {
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.subControls = QStyle::SC_All;
  option.orientation = bar->orientation();
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.singleStep = bar->singleStep();
  option.pageStep = bar->pageStep();
  option.upsideDown = bar->invertedAppearance();
  if (bar->orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
}

// Where the screen shows the thumb of bar, "" when a user sees it where the bar's value puts it: the thumb
// stands out darker from the rest of its groove, so that the groove's rest is not taken for the thumb.
QString ThumbUnseen(QScrollBar* bar) {
  const QPoint at = bar->mapToGlobal(QPoint(0, 0));
  const QImage shown =
      bar->screen()->grabWindow(0, at.x(), at.y(), bar->width(), bar->height()).toImage().convertToFormat(
          QImage::Format_RGB32);
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.orientation = bar->orientation();
  if (bar->orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
  const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);
  const QRect thumb = Thumb(bar);
  // Mean grey of the thumb's inside and of the groove outside the thumb, away from their edges.
  double inThumb = 0, inGroove = 0;
  int nThumb = 0, nGroove = 0;
  const QRect inner = groove.adjusted(2, 2, -2, -2);
  for (int y = inner.top(); y <= inner.bottom(); ++y)
    for (int x = inner.left(); x <= inner.right(); ++x) {
      const int grey = qGray(shown.pixel(x, y));
      if (thumb.adjusted(3, 3, -3, -3).contains(x, y)) {
        inThumb += grey;
        ++nThumb;
      } else if (!thumb.adjusted(-2, -2, 2, 2).contains(x, y)) {
        inGroove += grey;
        ++nGroove;
      }
    }
  if (nThumb == 0 || nGroove == 0) return {};
  inThumb /= nThumb;
  inGroove /= nGroove;
  if (inThumb + 32 <= inGroove) return {};
  return u"the thumb at %1 (grey %2) does not stand out from the rest of its groove (grey %3)"_s
      .arg(bar->value())
      .arg(qRound(inThumb))
      .arg(qRound(inGroove));
}

// The thumb taken with the mouse and dragged to the bar's top (up) or end, as the window system hands the
// mouse's steps to the program.
void DragThumb(QScrollBar* bar, bool up) {
  QWindow* window = bar->window()->windowHandle();
  const auto inWindow = [bar](QPoint p) { return bar->mapTo(bar->window(), p); };
  const QPoint from = Thumb(bar).center();
  const QPoint to(from.x(), up ? 0 : bar->height() - 1);
  QTest::mouseMove(window, inWindow(from));
  QCoreApplication::processEvents();
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inWindow(from));
  QCoreApplication::processEvents();
  for (QPoint at = from; at != to;) {
    at.setY(up ? std::max(to.y(), at.y() - 9) : std::min(to.y(), at.y() + 9));
    QTest::mouseMove(window, inWindow(at));
    QCoreApplication::processEvents();
  }
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow(to));
  QCoreApplication::processEvents();
}

// The wheel turned over the page, notch by notch, until the bar stops (up: towards the page's top).
void Wheel(QScrollArea* area, bool up) {
  QScrollBar* bar = area->verticalScrollBar();
  const QPointF at = QRectF(area->viewport()->rect()).center();
  for (int notch = 0; notch < 1000; ++notch) {
    const int before = bar->value();
    QWheelEvent wheel(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, up ? 120 : -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &wheel);
    QCoreApplication::processEvents();
    if (bar->value() == before) break;
  }
}

}  // namespace

class TstPageScrolling : public QObject {
  Q_OBJECT

 public:
  explicit TstPageScrolling(const TVirtualScreen& screen) : m_screen(screen) {}

 private slots:
  void initTestCase() {
    if (!m_screen.Running()) QSKIP(qPrintable(u"no virtual X11 screen: "_s + m_screen.Error()));
    QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
    RegisterEepromWindows(TWindowRegistry::Instance());
  }
  void cleanupTestCase() {
    TWindowRegistry::Instance().Clear();
    TLangTexts::Instance().SetLanguage(LangEnglish);
  }

  void barAgreesWithContent_data() {
    QTest::addColumn<QString>("profile");
    QTest::newRow("RQ 40") << u"rq40-fw02"_s;
    QTest::newRow("RQX") << u"rqx-fw01"_s;
  }
  void barAgreesWithContent() {
    QFETCH(QString, profile);
    TMainFormRig rig;
    rig.LanguageMenu = true;
    TLenientPrompts prompts;
    QString error;
    TMainForm* main = rig.StartScanned(profile, true, &error, WaitMs);
    QVERIFY2(main, qPrintable(error));
    QVERIFY(QTest::qWaitForWindowExposed(main));
    // The start-up and status timer runs on as in the program (the clock, the terminal, the link's status).
    main->Timer1->start();
    // The start-up picture has gone, as it goes before a user starts to work.
    QVERIFY(WaitUntil(
        [] {
          const QWidgetList tops = QApplication::topLevelWidgets();
          return std::none_of(tops.cbegin(), tops.cend(), [](const QWidget* w) {
            return w->isVisible() && w->objectName() == u"frmSplashWin"_s;
          });
        },
        WaitMs));
    SendMessage(MainWindowHandle, WM_OPEN_DEVICE_WINDOW, 0, qintptr(0));
    TEepromWindow* window = nullptr;
    for (QMdiSubWindow* sub : main->MdiArea->subWindowList())
      if (auto* w = qobject_cast<TEepromWindow*>(sub->widget())) window = w;
    QVERIFY(window);
    QVERIFY(WaitUntil([window] { return Idle(window); }, WaitMs));
    const QWidgetList pages = PagesOf(window->Pages());
    for (QWidget* page : pages) {
      ClickTabsOf(page, window);
      if (QTest::currentTestFailed()) return;
    }
    for (int language : {int(LangGerman), int(LangEnglish)}) {
      SwitchByMenu(main, language, window);
      if (QTest::currentTestFailed()) return;
    }

    QStringList faults;
    int scrolling = 0;
    for (QWidget* page : pages) {
      auto* area =
          page->findChild<QScrollArea*>(page->objectName() + u"Scroll"_s, Qt::FindDirectChildrenOnly);
      if (!area || !area->widget()) continue;
      ClickTabsOf(page, window);
      if (QTest::currentTestFailed()) return;
      QVERIFY2(area->isVisible(), qPrintable(page->objectName()));
      QScrollBar* bar = area->verticalScrollBar();
      const QString name = page->objectName();
      // A polled page's values change while they are looked at: its picture is not compared.
      const QList<TPollSpec>& polls = window->Bindings().Polls();
      const bool polled =
          std::any_of(polls.cbegin(), polls.cend(), [&](const TPollSpec& poll) { return poll.Page == name; });
      const auto look = [&](const QString& when) {
        const QString here = name + u" "_s + when + u": "_s;
        if (const QString d = Disagreement(area); !d.isEmpty()) faults << here + d;
        if (bar->isVisible() && !ScreenShows(bar)) faults << here + u"the screen shows another bar"_s;
        if (bar->isVisible() && bar->maximum() > 0)
          if (const QString t = ThumbUnseen(bar); !t.isEmpty()) faults << here + t;
        if (!polled && !ScreenShows(area->viewport()))
          faults << here + u"the screen shows another part of the page"_s;
      };
      look(u"as shown"_s);
      if (!bar->isVisible() || bar->maximum() == 0) continue;
      ++scrolling;
      DragThumb(bar, false);
      look(u"with the thumb dragged to the end"_s);
      if (bar->value() != bar->maximum())
        faults << u"%1: the thumb dragged to the end stops at %2 of %3"_s.arg(name)
                      .arg(bar->value())
                      .arg(bar->maximum());
      const int end = area->widget()->geometry().bottom();
      if (end != area->viewport()->height() - 1)
        faults << u"%1 at the bar's end: the content ends at %2 in a view of %3"_s.arg(name).arg(end).arg(
            area->viewport()->height());
      for (const QString& b : ButtonsOutOfView(area, window, name))
        faults << name + u" at the bar's end: "_s + b;
      Wheel(area, true);
      look(u"wheeled up"_s);
      if (bar->value() != 0) faults << u"%1: wheeled up, the bar stops at %2"_s.arg(name).arg(bar->value());
      Wheel(area, false);
      look(u"wheeled down"_s);
      if (bar->value() != bar->maximum())
        faults << u"%1: wheeled down, the bar stops at %2 of %3"_s.arg(name)
                      .arg(bar->value())
                      .arg(bar->maximum());
      DragThumb(bar, true);
      look(u"with the thumb dragged to the top"_s);
      if (bar->value() != 0)
        faults << u"%1: the thumb dragged to the top stops at %2"_s.arg(name).arg(bar->value());
    }
    for (const QString& f : std::as_const(faults)) qInfo("%s", qPrintable(f));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    // Some pages are longer than the window shows: the check saw bars that scroll.
    QVERIFY(scrolling > 0);
  }

 private:
  const TVirtualScreen& m_screen;
};

int main(int argc, char** argv) {
  // The server and the platform come before the application object, which connects to them.
  const TVirtualScreen screen(QSize(1280, 800));
  QApplication app(argc, argv);
  TstPageScrolling test(screen);
  return QTest::qExec(&test, argc, argv);
}

#include "tst_pagescrolling.moc"
