// A language switch changes what a window says, nothing else. For every family of device window the real main
// window scans the simulated device and opens its window through the dispatch; every page is shown and read, a
// choice that greys or hides rows is made where a page has such rules, and the state of every control is taken
// (tests/support/windowstate.h). Then the Language menu switches to German and back to English while the window
// stays open: after the first switch only texts may differ, after the second nothing at all. Each state is taken
// once no read or write of the window runs, on the page of the choices (the last page read where none is made).
// The service tools with a language of their own are switched the same way, opened from their menu items.
#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "core/langtexts.h"
#include "core/messages.h"
#include "core/widgets/radiogroup.h"
#include "core/windowhandles.h"
#include "devices/eeprom/ui/compactwindow.h"
#include "devices/eeprom/ui/eepromwindow.h"
#include "devices/eeprom/ui/eepromwindows.h"
#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/infonumberwindows.h"
#include "shell/devicetable.h"
#include "shell/windowregistry.h"
#include "sim/eepromdevice.h"
#include "sim/namefiles.h"
#include "tools/toolwindows.h"
#include "tests/shell/mainformrig.h"
#include "tests/support/windowstate.h"
#include "tests/windows/offlinewindows.h"

using namespace Qt::StringLiterals;
using windowstate::StateDifferences;
using windowstate::TShown;
using windowstate::TTexts;
using windowstate::WindowState;

namespace {

constexpr int WaitMs = 30000;

// A choice a user makes on a page read from the device: item Item of the combo box or radio group Control.
struct TChoice {
  QString Control;
  int Item = 0;
};
using TChoices = QList<TChoice>;

// No read or write of the window under way.
bool Idle(QWidget* window) {
  if (auto* info = qobject_cast<TInfoNumberForm*>(window))
    return info->Pages()->isEnabled() && info->Core().BusyCount() == 0 && info->Statistics().BusyCount() == 0;
  if (auto* eeprom = qobject_cast<TEepromWindow*>(window)) {
    for (const QString& page : eeprom->Form().Pages())
      if (eeprom->PageBusy(page)) return false;
    return true;
  }
  if (auto* compact = qobject_cast<TCompactWindow*>(window)) return !compact->Core().Busy();
  return true;
}

// The window's own tabs and the tabs inside their pages, each page shown in turn and given its reads.
void ReadEveryPage(QTabWidget* tabs, QWidget* window) {
  for (int i = 0; i < tabs->count(); ++i) {
    if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i) || !tabs->widget(i)) continue;
    tabs->setCurrentIndex(i);
    QCoreApplication::processEvents();
    QVERIFY2(WaitUntil([window] { return Idle(window); }, WaitMs), qPrintable(tabs->tabText(i)));
    for (QTabWidget* sub : tabs->widget(i)->findChildren<QTabWidget*>(Qt::FindDirectChildrenOnly))
      ReadEveryPage(sub, window);
  }
}

// The tab widgets from the window down to w, each with the page that holds w.
QList<std::pair<QTabWidget*, QWidget*>> PagesHolding(QWidget* w, QWidget* window) {
  QList<std::pair<QTabWidget*, QWidget*>> path;
  for (QWidget* p = w; p && p != window; p = p->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr);
        tabs && tabs->indexOf(p) >= 0)
      path.prepend({tabs, p});
  return path;
}

// Brings the page holding w to the front, as a user does before clicking in it.
void ShowPageOf(QWidget* w, QWidget* window) {
  for (const auto& [tabs, page] : PagesHolding(w, window)) tabs->setCurrentWidget(page);
  QCoreApplication::processEvents();
}

// A choice made as the user makes it: a combo box's item chosen, a radio group's button clicked.
void Choose(QWidget* window, const TChoice& choice) {
  auto* control = window->findChild<QWidget*>(choice.Control);
  QVERIFY2(control, qPrintable(choice.Control));
  ShowPageOf(control, window);
  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    QVERIFY2(combo->isEnabled() && choice.Item < combo->count(), qPrintable(choice.Control));
    combo->setCurrentIndex(choice.Item);
  } else if (auto* radio = qobject_cast<RadioGroup*>(control)) {
    QRadioButton* button = radio->Button(choice.Item);
    QVERIFY2(button && button->isEnabled(), qPrintable(choice.Control));
    button->click();
  } else {
    QFAIL(qPrintable(choice.Control + u" is no choice"_s));
  }
  QCoreApplication::processEvents();
  QVERIFY2(WaitUntil([window] { return Idle(window); }, WaitMs), qPrintable(choice.Control));
}

// The main window on a family's simulated device, scanned, in English.
struct TStateRig {
  TMainFormRig Rig;
  TLenientPrompts Prompts;
  TMainForm* Main = nullptr;

  // profile: a ChipCom device profile, or an EEPROM device's (radi2).
  bool Start(const QString& profile, bool radi2, QString* error) {
    Main = Rig.StartScanned(profile, radi2, error, WaitMs);
    return Main != nullptr;
  }

  // The device's window as the bus-structure window's double click opens it, once it has opened.
  QWidget* Open() {
    SendMessage(MainWindowHandle, WM_OPEN_DEVICE_WINDOW, 0, qintptr(0));
    QWidget* window = nullptr;
    for (QMdiSubWindow* sub : Main->MdiArea->subWindowList())
      if (sub->widget() && sub->widget()->objectName().startsWith(u"frm"_s)) window = sub->widget();
    if (!window || !WaitUntil([window] { return Idle(window); }, WaitMs)) return nullptr;
    return window;
  }

  // The Language menu's item of language (a TLanguage; the menu counts from 1), then the window settled.
  void Switch(int language, QWidget* window) {
    QAction* item = Main->LanguageItem(language + 1);
    QVERIFY(item);
    item->trigger();
    QCoreApplication::processEvents();
    QVERIFY(WaitUntil([window] { return Idle(window); }, WaitMs));
  }
};

}  // namespace

Q_DECLARE_METATYPE(TChoices)

class TstLanguageState : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TInfoNumberForm::HWReadDelayMs = 0;
    RegisterInfoNumberWindows(TWindowRegistry::Instance());
    RegisterEepromWindows(TWindowRegistry::Instance());
    RegisterToolWindows(TWindowRegistry::Instance());
  }
  void cleanupTestCase() {
    TWindowRegistry::Instance().Clear();
    TLangTexts::Instance().SetLanguage(LangEnglish);
  }

  // profile: the simulated device; radi2: an EEPROM device over RAdi2 (else ChipCom); choices: what the user picks
  // on the pages read; named: the controls whose state the window's own language change sets.
  void switchChangesTextsOnly_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("radi2");
    QTest::addColumn<TChoices>("choices");
    QTest::addColumn<QStringList>("named");
    const auto info = [](const char* name, const char* profile) {
      QTest::newRow(name) << QString::fromLatin1(profile) << false << TChoices{}
                          << QStringList{};
    };
    // The windows whose language change marks every page unread (each is read again when shown next): the
    // buttons that need pages read wait for those reads.
    const QStringList unread{u"btnSaveAll"_s, u"btnCalib"_s};
    info("VTK 570", "vtk570");
    info("HLD 500", "hld500");
    info("VTK 5xx", "vtk560");
    info("MRQ 7xx", "mrq760");
    info("MRZ", "mrz710");
    info("UKP 244", "ukp244");
    info("JNP 121", "jnp121");
    // Mode 1 greys the intermediate position and t3..t6; the first output compares a position, the second has
    // no function.
    const TChoices rq{{u"CbBxOpMode"_s, 0}, {u"CbBxA1out"_s, 1}, {u"CbBxA2out"_s, 0}};
    QTest::newRow("RQ 40") << u"rq40-fw02"_s << true << rq << QStringList{};
    // The analog variant's modes 23 and up hide the priority and run times.
    QTest::newRow("RQ 40 analog") << u"rq40a-fw02"_s << true
                                  << TChoices{{u"CbBxOpMode"_s, 12}, {u"CbBxA1out"_s, 5}, {u"CbBxA2out"_s, 1}} << QStringList{};
    // The first output compares a position, the second is a free switching position.
    QTest::newRow("RQX") << u"rqx-fw01"_s << true
                         << TChoices{{u"CbBxOpMode"_s, 0}, {u"CbBxA1out"_s, 1}, {u"CbBxA2out"_s, 5}} << unread;
    QTest::newRow("RQX analog") << u"rqxa-fw01"_s << true
                                << TChoices{{u"CbBxOpMode"_s, 8}, {u"CbBxA1out"_s, 6}, {u"CbBxA2out"_s, 0}} << unread;
    QTest::newRow("RQ 20") << u"rq20"_s << true << TChoices{} << QStringList{};
    QTest::newRow("Ovrex") << u"ovrex"_s << true << TChoices{} << QStringList{};
    QTest::newRow("UKN 110") << u"ukn110"_s << true << TChoices{} << QStringList{};
    QTest::newRow("UKP 45x") << u"ukp45x"_s << true << TChoices{} << QStringList{};
    // Without pilot supervision the main burner's restart follows the pilot's and is greyed.
    QTest::newRow("VTK 460 older") << u"vtk460-fw11"_s << true << TChoices{{u"RGrpP16"_s, 0}} << unread;
    QTest::newRow("VTK 460") << u"vtk460-fw13"_s << true << TChoices{{u"RGrpP16HB"_s, 0}} << unread;
    QTest::newRow("VTK 465") << u"vtk465-fw01"_s << true << TChoices{} << unread;
    // Neither pre-run supervision chosen: the pre-run time is greyed.
    QTest::newRow("VTK 465 Fw03") << u"vtk465-fw03"_s << true
                                  << TChoices{{u"RGrpP40"_s, 0}, {u"RGrpP41"_s, 0}} << unread;
    QTest::newRow("VTK 300") << u"vtk300-fw01"_s << true << TChoices{} << QStringList{};
    QTest::newRow("VTK 2460") << u"vtk2460"_s << true << TChoices{} << QStringList{};
    QTest::newRow("VTK 370") << u"vtk370-fw03"_s << true << TChoices{} << QStringList{};
  }
  void switchChangesTextsOnly() {
    QFETCH(QString, profile);
    QFETCH(bool, radi2);
    QFETCH(TChoices, choices);
    QFETCH(QStringList, named);
    TStateRig rig;
    QString error;
    QVERIFY2(rig.Start(profile, radi2, &error), qPrintable(error));
    QWidget* window = rig.Open();
    QVERIFY(window);
    auto* tabs = window->findChild<QTabWidget*>();
    if (tabs) ReadEveryPage(tabs, window);
    if (QTest::currentTestFailed()) return;
    for (const TChoice& choice : choices) {
      Choose(window, choice);
      if (QTest::currentTestFailed()) return;
    }
    // The states are taken on the page of the first choice (the last page read when none was made).
    if (!choices.isEmpty()) ShowPageOf(window->findChild<QWidget*>(choices.first().Control), window);
    QVERIFY(WaitUntil([window] { return Idle(window); }, WaitMs));

    // The state but for the controls the window's language change itself names.
    const auto state = [window, &named](TTexts texts) {
      QStringList lines = WindowState(window, texts, TShown::OnItsPage);
      lines.removeIf([&named](const QString& line) {
        const QString key = line.section(u": "_s, 0, 0);
        return named.contains(key.section(u'/', -1));
      });
      return lines;
    };
    const QStringList whole = state(TTexts::Whole);
    const QStringList values = state(TTexts::ValuesOnly);
    rig.Switch(LangGerman, window);
    const QString toGerman = StateDifferences(values, state(TTexts::ValuesOnly));
    rig.Switch(LangEnglish, window);
    const QString back = StateDifferences(whole, state(TTexts::Whole));
    QVERIFY2(toGerman.isEmpty(), qPrintable(u"switched to German:\n"_s + toGerman));
    QVERIFY2(back.isEmpty(), qPrintable(u"switched back to English:\n"_s + back));
  }

  // The service tools with a language of their own, opened from their menu items on the main window linked to a
  // simulated device: the same two switches.
  void toolSwitchChangesTextsOnly_data() {
    QTest::addColumn<QString>("form");
    for (const char* form : {"frmRWInfonummer", "frmMacAdr", "frmNetwork", "frmK15Test", "frmK9Test", "frmFSoE"})
      QTest::newRow(form) << QString::fromLatin1(form);
  }
  void toolSwitchChangesTextsOnly() {
    QFETCH(QString, form);
    TStateRig rig;
    QString error;
    QVERIFY2(rig.Start(u"vtk570"_s, false, &error), qPrintable(error));
    QAction* item = rig.Main->Item(u"mnuTool_"_s + form);
    QVERIFY(item);
    item->trigger();
    QWidget* window = nullptr;
    QVERIFY(WaitUntil(
        [&] {
          for (QMdiSubWindow* sub : rig.Main->MdiArea->subWindowList())
            if (sub->widget() && sub->widget()->objectName() == form) window = sub->widget();
          return window != nullptr;
        },
        WaitMs));
    const QStringList whole = WindowState(window, TTexts::Whole, TShown::OnItsPage);
    const QStringList values = WindowState(window, TTexts::ValuesOnly, TShown::OnItsPage);
    rig.Switch(LangGerman, window);
    // The switch reached the tool: it speaks German now.
    QVERIFY(WindowState(window, TTexts::Whole, TShown::OnItsPage) != whole);
    const QString toGerman = StateDifferences(values, WindowState(window, TTexts::ValuesOnly, TShown::OnItsPage));
    rig.Switch(LangEnglish, window);
    const QString back = StateDifferences(whole, WindowState(window, TTexts::Whole, TShown::OnItsPage));
    QVERIFY2(toGerman.isEmpty(), qPrintable(u"switched to German:\n"_s + toGerman));
    QVERIFY2(back.isEmpty(), qPrintable(u"switched back to English:\n"_s + back));
  }
};

QTEST_MAIN(TstLanguageState)
#include "tst_languagestate.moc"
