// A parameter file saved in one of a window's languages loads in the other: each window that saves the
// choices of its combo boxes and radio groups as item texts, opened as dispatch opens it (offline, from the
// entry the offline menu would make), has its choices set as a user sets them, saves under English, and a
// second window of its kind opened under German loads that file with every choice as it was saved; then the
// same from German back to English. A file whose item text is in none of the window's languages is refused
// whole with its file and line, and the window keeps what it showed.
#include <QAbstractButton>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/textfile.h"
#include "core/widgets/radiogroup.h"
#include "devices/eeprom/ui/eepromwindows.h"
#include "devices/infonumber/infonumberwindows.h"
#include "shell/identify.h"
#include "tests/support/devicewindowrig.h"
#include "tests/support/filebytes.h"
#include "tests/windows/offlinewindows.h"

using namespace Qt::StringLiterals;

namespace {

// The file dialogs answered with Path, every box as a user who wants nothing changed.
using TFilePrompts = TLenientPrompts;

// One window of the kind opened under language, through the registry as dispatch opens it.
struct TOfflineWindow {
  TOfflineWindow(const QString& form, int language) {
    TLangTexts::Instance().SetLanguage(language);
    RegisterInfoNumberWindows(Rig.Registry);
    RegisterEepromWindows(Rig.Registry);
    Rig.EnterDevice(form.mid(3) + u" -Fw01"_s, form, form.mid(3), IdentFor(form));
    Sub = Rig.OpenDeviceWindow();
    Window = Sub ? Sub->widget() : nullptr;
  }
  ~TOfflineWindow() {
    if (Sub) Sub->close();
    QCoreApplication::processEvents();
  }
  bool Click(const QString& button) {
    auto* b = Window ? Window->findChild<QAbstractButton*>(button) : nullptr;
    if (!b || !b->isEnabled()) return false;
    b->click();
    QCoreApplication::processEvents();
    return true;
  }
  // The choice of a combo box or radio group; -1 when the window lacks it.
  int Choice(const QString& control) const {
    if (auto* combo = Window->findChild<QComboBox*>(control)) return combo->currentIndex();
    if (auto* radio = Window->findChild<RadioGroup*>(control)) return radio->ItemIndex();
    return -1;
  }
  // Chooses item as a user does (a click on the radio button, a pick from the combo's list).
  bool Choose(const QString& control, int item) {
    if (auto* combo = Window->findChild<QComboBox*>(control); combo && combo->isEnabled() && item < combo->count()) {
      combo->setCurrentIndex(item);
      emit combo->activated(item);
      return combo->currentIndex() == item;
    }
    if (auto* radio = Window->findChild<RadioGroup*>(control); radio && radio->isEnabled() && item < radio->Count()) {
      radio->Button(item)->click();
      return radio->ItemIndex() == item;
    }
    return false;
  }

  DeviceWindowRig Rig;
  TFilePrompts Prompts;  // after the rig's scripted prompts: answers in their place while the window lives
  QMdiSubWindow* Sub = nullptr;
  QWidget* Window = nullptr;
};

}  // namespace

class TestFileLanguages : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { TLangTexts::Instance().SetLanguage(LangEnglish); }

  // A window, its file buttons and the choices set before the save (control:item), each an item whose texts
  // differ between the languages. (The MRQ 7xx, VTK 570/HLD 500 and RQ 40 files name their language in a
  // caption line and are read in it; their own tests load them across languages.)
  void savedUnderOneLoadsUnderTheOther_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("load");
    QTest::addColumn<QStringList>("choices");
    QTest::addRow("JNP 121 expert parameters")
        << u"frmJNP121"_s << u"BtnParaSave"_s << u"BtnParaLoad"_s
        << QStringList{u"CbBxNFSMeldeMFA:1"_s, u"CbBxNFSGeblaeseMFA:2"_s};
    QTest::addRow("RQX service parameters") << u"frmRQX"_s << u"BtnServiceSave"_s << u"BtnServiceLoad"_s
                                            << QStringList{u"CbBxOpMode:3"_s, u"CbBxA1out:2"_s, u"CbBxA1Comp:1"_s};
  }
  void savedUnderOneLoadsUnderTheOther() {
    QFETCH(QString, form);
    QFETCH(QString, save);
    QFETCH(QString, load);
    QFETCH(QStringList, choices);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::pair<int, int> ways[] = {{LangEnglish, LangGerman}, {LangGerman, LangEnglish}};
    for (const auto& [from, to] : ways) {
      const QString path = dir.filePath(u"saved_%1.txt"_s.arg(from));
      QHash<QString, int> chosen;
      {
        TOfflineWindow w(form, from);
        QVERIFY2(w.Window, qPrintable(form));
        w.Prompts.Shown.clear();  // what opening offline says (no symbol file, no picture) is not the file's
        for (const QString& c : choices) {
          const QString control = c.section(u':', 0, 0);
          QVERIFY2(w.Choose(control, c.section(u':', 1).toInt()), qPrintable(control));
        }
        for (const QString& c : choices) chosen.insert(c.section(u':', 0, 0), w.Choice(c.section(u':', 0, 0)));
        w.Prompts.Shown.clear();  // nor is what a choice shows (the RQX's operating-mode picture)
        w.Prompts.Path = path;
        QVERIFY(w.Click(save));
        QVERIFY2(w.Prompts.Shown.isEmpty(), qPrintable(w.Prompts.Shown.join(u'\n')));
        QVERIFY(QFileInfo::exists(path));
      }
      TOfflineWindow w(form, to);
      QVERIFY(w.Window);
      w.Prompts.Shown.clear();
      w.Prompts.Path = path;
      QVERIFY(w.Click(load));
      if (!w.Prompts.Shown.isEmpty()) qInfo("%s", qPrintable(ReadTextLines(path).join(u'\n')));
      QVERIFY2(w.Prompts.Shown.isEmpty(), qPrintable(w.Prompts.Shown.join(u'\n')));
      for (auto it = chosen.cbegin(); it != chosen.cend(); ++it)
        QVERIFY2(w.Choice(it.key()) == it.value(),
                 qPrintable(u"%1: %2, saved %3"_s.arg(it.key()).arg(w.Choice(it.key())).arg(it.value())));
    }
  }

  // An item text in none of the window's languages and with no number an item carries: the whole file is
  // refused with its name and line, and every choice stays as the window showed it.
  void unknownItemRefusesTheFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"expert.EPK"_s);
    QString saved;
    {
      TOfflineWindow w(u"frmJNP121"_s, LangEnglish);
      QVERIFY(w.Window);
      QVERIFY(w.Choose(u"CbBxNFSGeblaeseMFA"_s, 2));
      saved = w.Window->findChild<QComboBox*>(u"CbBxNFSGeblaeseMFA"_s)->currentText();
      w.Prompts.Path = path;
      QVERIFY(w.Click(u"BtnParaSave"_s));
    }
    QStringList lines = ReadTextLines(path);
    int at = -1;
    for (int i = 0; i < lines.size() && at < 0; ++i)
      if (lines[i].endsWith(u" = "_s + saved)) at = i;
    QVERIFY(at >= 0);
    lines[at] = lines[at].section(u" = "_s, 0, 0) + u" = Signal unknown"_s;
    QVERIFY(WriteTextLines(path, lines));

    TOfflineWindow w(u"frmJNP121"_s, LangGerman);
    QVERIFY(w.Window);
    w.Prompts.Shown.clear();
    const int before = w.Choice(u"CbBxNFSGeblaeseMFA"_s);
    w.Prompts.Path = path;
    QVERIFY(w.Click(u"BtnParaLoad"_s));
    QCOMPARE(w.Prompts.Shown.size(), 1);
    QVERIFY2(w.Prompts.Shown.first().contains(u"expert.EPK:%1:"_s.arg(at + 1)), qPrintable(w.Prompts.Shown.first()));
    QCOMPARE(w.Choice(u"CbBxNFSGeblaeseMFA"_s), before);
  }
};

QTEST_MAIN(TestFileLanguages)
#include "tst_filelanguages.moc"
