// A language switch reaches every open info-number window at once. The real main window scans the simulated
// device of each family and opens its window through the dispatch; every page is shown once. Then the
// Language menu switches while the window stays open: what the window shows (caption, tab texts, group
// titles, labels, buttons, combo items, row labels and units) becomes what a window opened in that language
// shows, both ways; a chosen combo item and a typed value stay as they were.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <algorithm>

#include "core/langtexts.h"
#include "core/windowhandles.h"
#include "core/messages.h"
#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/infonumberwindows.h"
#include "shell/devicetable.h"
#include "shell/windowregistry.h"
#include "sim/namefiles.h"
#include "tests/shell/mainformrig.h"
#include "tests/support/windowtexts.h"
#include "tests/windows/offlinewindows.h"

using namespace Qt::StringLiterals;
using windowtexts::Differences;
using windowtexts::Texts;

namespace {

constexpr int WaitMs = 20000;
// How long a shown page is given for the first answer of its poll.
constexpr int PollSettleMs = 50;

bool Idle(TInfoNumberForm* form) {
  return form && form->Pages()->isEnabled() && form->Core().BusyCount() == 0 &&
         form->Statistics().BusyCount() == 0;
}

// Every page and sub-page shown once, each given its reads.
void VisitPages(QTabWidget* tabs, TInfoNumberForm* form) {
  for (int i = 0; i < tabs->count(); ++i) {
    if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i) || !tabs->widget(i)) continue;
    tabs->setCurrentIndex(i);
    QTest::qWait(PollSettleMs);
    (void)WaitUntil([form] { return Idle(form); }, WaitMs);
    for (QTabWidget* sub : tabs->widget(i)->findChildren<QTabWidget*>())
      if (sub->isVisible()) VisitPages(sub, form);
  }
  tabs->setCurrentIndex(0);
}

// Back on the process page: the poll's next answer handled (the window asks again after each one), so that two
// windows compare what the device gave both and not how far each poll had come on a loaded machine.
void AwaitProcessAnswer(TInfoNumberForm* form) {
  const int process = form->Core().Config().Poll.ProcessRole;
  const TXChgBytes* buffer = process >= 0 ? form->Core().Buffer(process) : nullptr;
  if (!buffer || buffer->State == xsIdle) return;
  QSignalSpy started(&form->Core(), &TInfoWindowCore::Started);
  (void)WaitUntil([&] {
    return std::any_of(started.cbegin(), started.cend(), [process](const QList<QVariant>& s) { return s.at(0).toInt() == process; });
  }, WaitMs);
}

// The main window on the family's simulated device, scanned.
struct TLanguageRig {
  TMainFormRig Rig;
  TLenientPrompts Prompts;
  TMainForm* Main = nullptr;

  bool Start(const QString& profile, QString* error) {
    Main = Rig.StartScanned(profile, false, error, WaitMs);
    return Main != nullptr;
  }

  // The device's window as the bus-structure window's double click opens it, every page shown once.
  TInfoNumberForm* Open() {
    SendMessage(MainWindowHandle, WM_OPEN_DEVICE_WINDOW, 0, qintptr(0));
    TInfoNumberForm* form = nullptr;
    for (QMdiSubWindow* sub : Main->MdiArea->subWindowList())
      if (auto* f = qobject_cast<TInfoNumberForm*>(sub->widget())) form = f;
    if (!form || !WaitUntil([form] { return Idle(form); }, WaitMs)) return nullptr;
    VisitPages(form->Pages(), form);
    AwaitProcessAnswer(form);
    return form;
  }

  void Close(TInfoNumberForm* form) {
    QPointer<TInfoNumberForm> gone = form;
    qobject_cast<QMdiSubWindow*>(form->parentWidget())->close();
    QVERIFY(WaitUntil([&] { return gone.isNull(); }, WaitMs));
  }

  // The Language menu's item of language (a TLanguage; the menu counts from 1).
  void Switch(int language) {
    Main->LanguageItem(language + 1)->trigger();
    QCoreApplication::processEvents();
  }
};

// A combo of the window the user may choose in (shown, enabled, more than one item).
QComboBox* ChoosableCombo(TInfoNumberForm* form) {
  for (QComboBox* c : form->findChildren<QComboBox*>())
    if (c->isEnabled() && c->count() > 2 && !c->objectName().isEmpty()) return c;
  return nullptr;
}

// An edit of the window the user may type into.
QLineEdit* TypableEdit(TInfoNumberForm* form) {
  for (QLineEdit* e : form->findChildren<QLineEdit*>())
    if (e->isEnabled() && !e->isReadOnly() && !qobject_cast<QComboBox*>(e->parentWidget())) return e;
  return nullptr;
}

}  // namespace

class TstLanguageSwitch : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TInfoNumberForm::HWReadDelayMs = 0;
    RegisterInfoNumberWindows(TWindowRegistry::Instance());
  }
  void cleanupTestCase() {
    TWindowRegistry::Instance().Clear();
    TLangTexts::Instance().SetLanguage(LangEnglish);
  }

  void openWindowFollowsTheMenu_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("bilingual");
    QTest::newRow("VTK 570") << u"vtk570"_s << true;
    QTest::newRow("HLD 500") << u"hld500"_s << true;
    QTest::newRow("VTK 5xx") << u"vtk560"_s << true;
    QTest::newRow("MRQ 7xx") << u"mrq760"_s << true;
    QTest::newRow("MRZ") << u"mrz710"_s << true;
    // Its texts are German in every language: a switch changes none of them.
    QTest::newRow("UKN 2xx") << u"ukp244"_s << false;
    QTest::newRow("JNP 121") << u"jnp121"_s << true;
  }
  void openWindowFollowsTheMenu() {
    QFETCH(QString, profile);
    QFETCH(bool, bilingual);
    TLanguageRig rig;
    QString error;
    QVERIFY2(rig.Start(profile, &error), qPrintable(error));

    TInfoNumberForm* english = rig.Open();
    QVERIFY(english);
    const QMap<QString, QString> openedEnglish = Texts(english);
    rig.Switch(LangGerman);
    const QMap<QString, QString> switchedGerman = Texts(english);
    rig.Close(english);

    TInfoNumberForm* german = rig.Open();
    QVERIFY(german);
    const QMap<QString, QString> openedGerman = Texts(german);
    // The languages differ where it matters: otherwise the comparisons below would prove nothing.
    if (bilingual) QVERIFY(Differences(openedGerman, openedEnglish).size() > 10);
    const QStringList toGerman = Differences(switchedGerman, openedGerman);
    QVERIFY2(toGerman.isEmpty(), qPrintable(toGerman.join(u'\n')));
    rig.Switch(LangEnglish);
    const QStringList toEnglish = Differences(Texts(german), openedEnglish);
    QVERIFY2(toEnglish.isEmpty(), qPrintable(toEnglish.join(u'\n')));

    // What the user chose and typed stays through a switch.
    QComboBox* combo = ChoosableCombo(german);
    QVERIFY(combo);
    const int chosen = combo->currentIndex() == 1 ? 2 : 1;
    combo->setCurrentIndex(chosen);
    QLineEdit* edit = TypableEdit(german);
    QVERIFY(edit);
    edit->setText(u"17"_s);
    rig.Switch(LangGerman);
    QCOMPARE(combo->currentIndex(), chosen);
    QCOMPARE(edit->text(), u"17"_s);
    rig.Switch(LangEnglish);
    QCOMPARE(combo->currentIndex(), chosen);
    QCOMPARE(edit->text(), u"17"_s);
  }
};

QTEST_MAIN(TstLanguageSwitch)
#include "tst_languageswitch.moc"
