// Every registered window laid out for reading, on a 1024 x 700 screen, in
// German and in English: each page and sub-page passes the layout check
// (tests/support/layoutcheck.h), opened as dispatch opens it (a device window
// offline from the entry the offline menu would make; a tool window as its
// menu item opens it). The windows of every family are checked online on
// their simulated devices by the other layout tests (tests/windows/
// layoutrig.h), a program each so that every one ends in its time. The
// forms come from the registry, so a window added later is checked without an
// edit here. A PNG of each page goes to "layouts" beside the test for a human
// look. The check itself fails on a fixture page that breaks each of its rules
// once ("whole" twice: a lone field and a row of a group).
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/widgets/editgroup.h"
#include "core/widgets/leddigit.h"
#include "tests/windows/layoutrig.h"

using namespace Qt::StringLiterals;
using namespace layouttest;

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
    (new QLineEdit(page))->setGeometry(500, 10, 60, 20);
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
    // A value cut by its field.
    (new QLineEdit(u"1200,00 mbar"_s, page))->setGeometry(60, 58, 30, 24);
    // A button without text.
    (new QPushButton(page))->setGeometry(300, 120, 40, 24);
    // A signal's caption without its lamp.
    auto* orphan = new QLabel(u"Relais RO1"_s, page);
    orphan->setObjectName(u"LEDRelay_1Label"_s);
    orphan->setGeometry(300, 95, 80, 20);
    // A read-only text shown in part, its whole text only as tool tip, with room right of it.
    auto* fault = new QLineEdit(u"Flammenausfall im Betrieb"_s, page);
    fault->setReadOnly(true);
    fault->setToolTip(fault->text());
    fault->setGeometry(120, 230, 60, 24);
    // The same for a row of a group of rows: the group's frame is just as wide as its rows, yet it could widen
    // them, and the page has room beside it.
    auto* rows = new TEditGroup(page);
    rows->setObjectName(u"EGrpFixture"_s);
    rows->SetWidthLabel(20);
    rows->SetWidthEdit(40);
    rows->SetWidthUnit(0);
    rows->SetItems({u"F1"_s});
    rows->SetpReadOnly(true);
    rows->SetEditText(0, u"Störung 11"_s);
    rows->move(10, 188);
    rows->resize(rows->sizeHint());
    // The two digits of a display stacked.
    for (int i = 0; i < 2; ++i) {
      auto* digit = new LedDigit(page);
      digit->setObjectName(u"LEDFixture"_s + QString::number(i));
      digit->setGeometry(330, 160 + 35 * i, 20, 30);
    }
    // A text table the window keeps hidden, shown.
    auto* table = new QComboBox(page);
    table->setObjectName(u"CbBxFixtureCodes"_s);
    table->setGeometry(120, 200, 60, 24);
    // A button over the tabs.
    (new QPushButton(u"Alles"_s, &window))->setGeometry(2, 2, 40, 16);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QStringList faults =
        layoutcheck::CheckPage(page, &window, u"fixture"_s) + layoutcheck::CheckTabBars(&window, u"fixture"_s) +
        layoutcheck::CheckHidden(page, {u"CbBxFixtureCodes"_s}, u"fixture"_s);
    for (const QString& f : faults) qInfo("%s", qPrintable(f));
    QStringList rules;
    for (const QString& f : faults) rules << f.section(u':', 0, 0);
    rules.sort();
    QCOMPARE(rules, (QStringList{u"blank"_s, u"caption"_s, u"digits"_s, u"fits"_s, u"hidden"_s, u"inside"_s,
                                  u"orphan"_s, u"overlap"_s, u"tabbar"_s, u"title"_s, u"value"_s, u"whole"_s,
                                  u"whole"_s}));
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
      sub = OpenDeviceOffline(rig, form, ident);
    }
    QVERIFY2(sub && sub->widget(), qPrintable(form));
    const QString where = form + u" "_s + QString::number(language);
    const QString png = PngFolder() + u"/"_s + form + u"_"_s + QString::number(language);
    VerifyFaults(CheckWindow(sub, where, png));
  }
};

QTEST_MAIN(TstWindowLayouts)
#include "tst_windowlayouts.moc"
