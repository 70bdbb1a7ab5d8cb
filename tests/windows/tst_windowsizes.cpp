// Every registered device window opened as dispatch opens it (offline, from the entry the offline menu
// would make) in a main window's client area too small for most of them and in one large enough for
// most: it lies inside the area, shows a scroll bar on no page unless it already takes the whole area,
// and maximises to the whole area. The compact windows of the older actuators, flame units and valve
// controls and the generic VTK 5xx window keep their fixed frame, just around the form, at the area's corner,
// without a maximise button. The forms come from the registry, so a window added later is checked without an
// edit here.
#include <QAbstractScrollArea>
#include <QHash>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include "core/widgets/checkgroup.h"
#include "core/widgets/editgroup.h"
#include "tests/windows/layoutrig.h"

using namespace Qt::StringLiterals;
using namespace layouttest;

namespace {

// The client area of a 1024 x 700 main window.
constexpr QSize ClientArea(1000, 540);

// The windows whose frame stays as the device's form fixes it, by their client size: neither resized nor
// maximised, at the top left corner of the area.
const QHash<QString, QSize> FixedFrames{{u"frmRQ20"_s, QSize(692, 470)},   {u"frmOvrex"_s, QSize(692, 470)},
                                        {u"frmUKN110"_s, QSize(692, 470)}, {u"frmUKP45x"_s, QSize(692, 470)},
                                        {u"frmVTKxxx"_s, QSize(866, 648)}};

// The scroll bars a page of the window shows, as "page: area" (the row groups scroll inside on their own).
QStringList ScrollingPages(QWidget* form) {
  QStringList found;
  const auto look = [&](const QString& page) {
    QCoreApplication::processEvents();
    for (QAbstractScrollArea* area : form->findChildren<QAbstractScrollArea*>()) {
      if (!area->isVisible() || qobject_cast<TEditGroup*>(area) || qobject_cast<TCheckGroup*>(area)) continue;
      if (area->horizontalScrollBar()->isVisible() || area->verticalScrollBar()->isVisible())
        found << page + u": "_s + area->objectName();
    }
  };
  QList<QTabWidget*> tabs = form->findChildren<QTabWidget*>();
  if (tabs.isEmpty()) look(form->objectName());
  for (QTabWidget* t : tabs)
    for (int i = 0; i < t->count(); ++i) {
      if (!t->isTabVisible(i) || !t->isVisible()) continue;
      t->setCurrentIndex(i);
      look(t->widget(i)->objectName());
    }
  return found;
}

}  // namespace

class TstWindowSizes : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TInfoNumberForm::HWReadDelayMs = 0; }

  // The windows whose page buttons stood at the window's edge, as they open in a 1024 x 700 main window's client
  // area in each language: every page passes the layout check without maximising.
  void openedWhole_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("language");
    for (const char* form : {"frmJNP121", "frmRQ40_neu", "frmRQX"})
      for (const auto& [language, name] : {std::pair{int(LangGerman), "de"}, std::pair{int(LangEnglish), "en"}})
        QTest::addRow("%s %s", form, name) << QString::fromLatin1(form) << language;
  }
  void openedWhole() {
    QFETCH(QString, form);
    QFETCH(int, language);
    TLangTexts::Instance().SetLanguage(language);
    DeviceWindowRig rig;
    TLenientPrompts prompts;
    RegisterAll(rig.Registry);
    rig.Area().resize(ClientArea);
    rig.Area().show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.Area()));
    QMdiSubWindow* sub = OpenDeviceOffline(rig, form, IdentFor(form));
    QVERIFY2(sub && sub->widget(), qPrintable(form));
    QCoreApplication::processEvents();
    const QString where = form + u" opened "_s + QString::number(language);
    VerifyFaults(CheckWindow(sub, where, PngFolder() + u"/"_s + form + u"_opened_"_s + QString::number(language),
                             {}, /*maximise=*/false));
  }

  // The same windows on their simulated devices, through the real scan and dispatch: the pages grow and shrink
  // with the device's answers (rows shown or hidden, histories read), and every page still passes the check
  // without maximising, in German and after a switch to English while the window stays open.
  void openedWholeOnline_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("radi2");
    QTest::newRow("jnp121") << u"jnp121"_s << false;
    QTest::newRow("rq40-fw02") << u"rq40-fw02"_s << true;
    QTest::newRow("rqxa-fw01") << u"rqxa-fw01"_s << true;
  }
  void openedWholeOnline() {
    QFETCH(QString, profile);
    QFETCH(bool, radi2);
    CheckOnline(profile, radi2, LangGerman, TOnlineView{ClientArea, /*Maximise=*/false, /*Reopen=*/false});
  }

  void opening_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QSize>("areaSize");
    TWindowRegistry registry;
    RegisterAll(registry);
    for (const QString& form : registry.FormNames()) {
      const QString ident = IdentFor(form);
      if (ident == u"-"_s) continue;  // a tool window
      // A 1024 x 700 main window's client area, and one of a large screen.
      for (const QSize area : {ClientArea, QSize(1900, 1000)})
        QTest::addRow("%s %dx%d", qPrintable(form), area.width(), area.height()) << form << ident << area;
    }
  }

  void opening() {
    QFETCH(QString, form);
    QFETCH(QString, ident);
    QFETCH(QSize, areaSize);
    DeviceWindowRig rig;
    TLenientPrompts prompts;
    RegisterAll(rig.Registry);
    rig.Area().resize(areaSize);
    rig.Area().show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.Area()));
    const QRect room(QPoint(), rig.Area().viewport()->size());
    QMdiSubWindow* sub = OpenDeviceOffline(rig, form, ident);
    QVERIFY2(sub && sub->widget(), qPrintable(form));
    QCoreApplication::processEvents();
    const QSize opened = sub->size();
    if (FixedFrames.contains(form)) {
      QCOMPARE(sub->widget()->minimumSize(), sub->widget()->maximumSize());
      QCOMPARE(sub->widget()->size(), FixedFrames.value(form));
      QCOMPARE(opened, sub->minimumSizeHint());  // the frame around the form, nothing more
      QCOMPARE(sub->pos(), QPoint(0, 0));
      QVERIFY(!(sub->windowFlags() & Qt::WindowMaximizeButtonHint));
      return;
    }
    QVERIFY2(room.contains(sub->geometry()),
             qPrintable(u"%1 at %2,%3 %4x%5"_s.arg(form).arg(sub->x()).arg(sub->y()).arg(opened.width()).arg(opened.height())));
    if (opened != room.size()) {
      const QStringList scrolling = ScrollingPages(sub->widget());
      QVERIFY2(scrolling.isEmpty(), qPrintable(u"%1x%2: "_s.arg(opened.width()).arg(opened.height()) +
                                               scrolling.join(u", "_s)));
    }
    QVERIFY(sub->windowFlags() & Qt::WindowMaximizeButtonHint);
    sub->showMaximized();
    QCoreApplication::processEvents();
    QVERIFY(sub->isMaximized());
    QCOMPARE(sub->size(), room.size());
  }
};

QTEST_MAIN(TstWindowSizes)
#include "tst_windowsizes.moc"
