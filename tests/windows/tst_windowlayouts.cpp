// Every registered window laid out for reading, on a 1024 x 700 screen, in
// German and in English: each page and sub-page passes the layout check
// (tests/support/layoutcheck.h), opened as dispatch opens it (a device window
// offline from the entry the offline menu would make, the info-number windows
// also online on their simulated device; a tool window as its menu item
// opens it). The forms come from the registry, so a window added later is
// checked without an edit here. A PNG of each page goes to "layouts" beside
// the test for a human look. The check itself fails on a fixture page that
// breaks each of its rules once.
#include <QDir>
#include <functional>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include "core/langtexts.h"
#include "devices/eeprom/ui/eepromwindows.h"
#include "devices/infonumber/infonumberwindows.h"
#include "devices/infonumber/vtk570hld500/infowindows.h"
#include "logger/loggerwindows.h"
#include "shell/identify.h"
#include "tests/support/devicewindowrig.h"
#include "tests/support/layoutcheck.h"
#include "tests/windows/offlinewindows.h"
#include "tools/toolwindows.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QSize Screen(1024, 700);
// How long an online window may take to read its hardware list.
constexpr int OpenWaitMs = 20000;

void RegisterAll(TWindowRegistry& registry) {
  RegisterInfoNumberWindows(registry);
  RegisterEepromWindows(registry);
  RegisterLoggerWindows(registry);
  RegisterToolWindows(registry);
}


// Waits until a shown page's own reads are answered, so that its rows have settled before they are
// measured (an online page reads on its first showing and grows its groups with the answer).
using TSettle = std::function<void()>;

// Shows each visible tab of tabs in turn and checks its page, then the sub-pages inside it.
void VisitPages(QTabWidget* tabs, const QWidget* window, const QString& where, const QString& png,
                QStringList* faults, const TSettle& settle) {
  for (int i = 0; i < tabs->count(); ++i) {
    if (!tabs->isTabVisible(i) || !tabs->widget(i)) continue;
    tabs->setCurrentIndex(i);
    QCoreApplication::processEvents();
    if (settle) settle();
    QWidget* page = tabs->widget(i);
    const QString here = where + u" / "_s + tabs->tabText(i);
    *faults << layoutcheck::CheckPage(page, window, here);
    const QString file = png + u"_"_s + page->objectName() + u".png"_s;
    page->grab().save(file);
    for (QTabWidget* sub : page->findChildren<QTabWidget*>())
      if (sub->isVisible()) VisitPages(sub, window, here, png + u"_"_s + page->objectName(), faults, settle);
  }
}

QStringList CheckWindow(QMdiSubWindow* sub, const QString& where, const QString& png, const TSettle& settle = {}) {
  QStringList faults;
  sub->showMaximized();
  QCoreApplication::processEvents();
  QWidget* form = sub->widget();
  // The window's own tabs: those not inside another tab's page.
  QList<QTabWidget*> top;
  for (QTabWidget* t : form->findChildren<QTabWidget*>()) {
    bool inner = false;
    for (QWidget* p = t->parentWidget(); p && p != form; p = p->parentWidget())
      inner = inner || qobject_cast<QTabWidget*>(p);
    if (!inner) top << t;
  }
  if (top.isEmpty()) {
    faults << layoutcheck::CheckPage(form, form, where);
    form->grab().save(png + u".png"_s);
  }
  for (QTabWidget* t : top) VisitPages(t, form, where, png, &faults, settle);
  return faults;
}

QString PngFolder() {
  const QString dir = QCoreApplication::applicationDirPath() + u"/layouts"_s;
  QDir().mkpath(dir);
  return dir;
}

}  // namespace

class TstWindowLayouts : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TInfoNumberForm::HWReadDelayMs = 0;
  }

  void fixturePageBreaksEachRule() {
    QWidget window;
    window.setObjectName(u"frmFixture"_s);
    window.resize(400, 300);
    auto* tabs = new QTabWidget(&window);
    tabs->setGeometry(0, 0, 400, 300);
    auto* page = new QWidget;
    page->setObjectName(u"TbShtFixture"_s);
    tabs->addTab(page, u"Seite"_s);
    // Outside the page.
    auto* far = new QLabel(u"Fern"_s, page);
    far->setGeometry(500, 10, 60, 20);
    // Two buttons on top of each other.
    (new QPushButton(u"A"_s, page))->setGeometry(10, 10, 100, 30);
    (new QPushButton(u"B"_s, page))->setGeometry(60, 20, 100, 30);
    // A caption cut short.
    auto* cut = new QLabel(u"Brennerapplikation und Zündbrenner"_s, page);
    cut->setGeometry(10, 60, 40, 20);
    // A group titled with its object name.
    auto* box = new QGroupBox(u"GrpBxFixture"_s, page);
    box->setObjectName(u"GrpBxFixture"_s);
    box->setGeometry(10, 90, 200, 50);
    // A caption far from its field.
    auto* caption = new QLabel(u"P1"_s, page);
    caption->setGeometry(250, 200, 30, 20);
    auto* field = new QLineEdit(page);
    field->setGeometry(10, 160, 60, 24);
    caption->setBuddy(field);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QStringList faults = layoutcheck::CheckPage(page, &window, u"fixture"_s);
    for (const QString& f : faults) qInfo("%s", qPrintable(f));
    QStringList rules;
    for (const QString& f : faults) rules << f.section(u':', 0, 0);
    rules.sort();
    QCOMPARE(rules, (QStringList{u"caption"_s, u"fits"_s, u"inside"_s, u"overlap"_s, u"title"_s}));
  }

  void offline_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("ident");
    QTest::addColumn<int>("language");
    TWindowRegistry registry;
    RegisterAll(registry);
    for (const QString& form : registry.FormNames())
      for (const auto& [language, name] : {std::pair{int(LangGerman), "de"}, std::pair{int(LangEnglish), "en"}})
        QTest::addRow("%s %s", qPrintable(form), name) << form << IdentFor(form) << language;
  }

  void offline() {
    QFETCH(QString, form);
    QFETCH(QString, ident);
    QFETCH(int, language);
    TLangTexts::Instance().SetLanguage(language);
    DeviceWindowRig rig;
    TLenientPrompts prompts;
    RegisterAll(rig.Registry);
    rig.Area().resize(Screen);
    QMdiSubWindow* sub = nullptr;
    if (ident == u"-"_s) {
      sub = rig.OpenToolWindow(form, form.mid(3));
    } else {
      rig.EnterDevice(form.mid(3) + u" -Fw01"_s, form, form.mid(3), ident);
      sub = rig.OpenDeviceWindow();
    }
    QVERIFY2(sub && sub->widget(), qPrintable(form));
    const QString where = form + u" "_s + QString::number(language);
    const QString png = PngFolder() + u"/"_s + form + u"_"_s + QString::number(language);
    const QStringList faults = CheckWindow(sub, where, png);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
  }

  void online_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("language");
    for (const char* profile : {"vtk570", "hld500"})
      for (const auto& [language, name] : {std::pair{int(LangGerman), "de"}, std::pair{int(LangEnglish), "en"}})
        QTest::addRow("%s %s", profile, name) << QString::fromLatin1(profile) << language;
  }

  void online() {
    QFETCH(QString, profile);
    QFETCH(int, language);
    TLangTexts::Instance().SetLanguage(language);
    DeviceWindowRig rig(ChipComDevice(profile, -1, {}));
    TLenientPrompts prompts;
    RegisterAll(rig.Registry);
    rig.Area().resize(Screen);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    QVERIFY(rig.Scan());
    QMdiSubWindow* sub = rig.OpenDeviceWindow();
    QVERIFY(sub);
    auto* form = qobject_cast<TInfoNumberForm*>(sub->widget());
    QVERIFY(form);
    // The pages open once the hardware list is read.
    QTRY_VERIFY_WITH_TIMEOUT(form->Pages()->isEnabled() && form->Core().BusyCount() == 0, OpenWaitMs);
    const QString png = PngFolder() + u"/"_s + profile + u"_online_"_s + QString::number(language);
    const auto settle = [form] {
      // A page still reading after the wait is measured as it stands: the check names what it saw.
      const auto idle = [form] { return form->Core().BusyCount() == 0 && form->Statistics().BusyCount() == 0; };
      (void)QTest::qWaitFor(idle, OpenWaitMs);
      QCoreApplication::processEvents();
    };
    const QStringList faults = CheckWindow(sub, profile + u" online "_s + QString::number(language), png, settle);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
  }
};

QTEST_MAIN(TstWindowLayouts)
#include "tst_windowlayouts.moc"
