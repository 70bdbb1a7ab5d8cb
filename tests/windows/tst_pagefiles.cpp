// Every page file of every device window loads back what the window saved:
// each window opened offline as the offline menu opens it, in German and in
// English, its page saved with every edit blank (nothing read, no symbol
// file) and with values typed, the file loaded into a fresh window of the
// same form without a word, and that window's own save the same file again
// (a row saved blank may come back with what a rule gives it).
// A writer and its reader that disagree about a line fail here, whichever
// window they belong to. The forms come from the registry, so a window added
// later is covered without an edit here.
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "tests/windows/pagefilerig.h"
#include "tests/support/testshard.h"

using namespace pagefiles;

namespace {

// What a window's own rules do to a file it loads, beyond taking its lines:
// the note its plausibility check shows, and the rows (lines, from 1) a
// choice later in the file sets, whatever the file said for them.
struct TLoadRules {
  QString Note;
  QList<int> RuleLines;
};
TLoadRules LoadRulesOf(const QString& form, const QString& loadButton) {
  // The post-purge air-flow monitoring follows P15 and P35 (with both off it may not stay "on"). The windows
  // hold their standard parameters by the time they save, which keep it consistent: no correction is said.
  if (form == u"frmHLD500"_s && loadButton == u"BtnParasLoad"_s) return {{}, {27}};
  // The ignition time follows P22, the switching cycle the transformer.
  if (form == u"frmVTK465_FW2"_s && loadButton == u"BtnFSLoad"_s) return {{}, {9, 12}};
  // The ignition and the extended reaction or waiting times follow the device type chosen below them.
  if (form == u"frmUKN110"_s && loadButton == u"BtnFSLoad"_s) return {{}, {5, 6}};
  if (form == u"frmUKP45x"_s && loadButton == u"BtnFSLoad"_s) return {{}, {5, 7}};
  return {};
}

// The pictures of the operating modes an RQ window shows when a mode is chosen.
void PutModePictures() {
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::gray);
  for (int code = 1; code <= 27; ++code) picture.save(QDir(WorkDir).filePath(u"OpMode%1.jpg"_s.arg(code)), "JPG");
}

}  // namespace

class TstPageFiles : public QObject {
  Q_OBJECT

 private slots:
  void savedFileLoadsBack_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("values");
    QTest::addColumn<int>("language");
    for (const QString& form : DeviceForms())
      for (const bool values : {false, true})
        for (const auto& [language, name] : {std::pair{int(LangGerman), "de"}, std::pair{int(LangEnglish), "en"}})
          QTest::addRow("%s %s %s", qPrintable(form), values ? "values" : "blank", name) << form << values << language;
  }

  void savedFileLoadsBack() {
    VARNIK_SHARD_ROW();
    QFETCH(QString, form);
    QFETCH(bool, values);
    QFETCH(int, language);
    TLangTexts::Instance().SetLanguage(language);
    DeviceWindowRig rig;
    RegisterDeviceWindows(rig.Registry);
    QTemporaryDir dir;
    PutModePictures();
    QWidget* first = OpenOffline(rig, form);
    QVERIFY2(first, qPrintable(form));
    const QList<TFilePair> pairs = FilePairs(first);
    CloseWindow(first);
    if (pairs.isEmpty()) QSKIP("the window saves no page file");
    for (const TFilePair& pair : pairs) {
      // Named without an extension: the save dialog adds the file kind's, as for a user.
      const QString writtenBase = dir.filePath(pair.Save), againBase = dir.filePath(pair.Save + u"-again"_s);
      QWidget* writer = OpenOffline(rig, form);
      QVERIFY(writer);
      if (values) FillPage(writer, pair.Save);
      rig.Prompts.ExpectSaveFile(writtenBase);
      QVERIFY2(Click(writer, pair.Save), qPrintable(pair.Save));
      const QString written = SavedAs(writtenBase);
      QVERIFY2(rig.Prompts.AllAnswered() && !written.isEmpty(), qPrintable(pair.Save));
      CloseWindow(writer);

      QWidget* reader = OpenOffline(rig, form);
      QVERIFY(reader);
      rig.Prompts.ExpectOpenFile(written);
      const TLoadRules rules = LoadRulesOf(form, pair.Load);
      if (!rules.Note.isEmpty()) rig.Prompts.ExpectMessage(rules.Note);
      QVERIFY(Click(reader, pair.Load));
      // A refusal would have been a prompt no one expected: the test has failed on it already.
      QVERIFY2(rig.Prompts.AllAnswered(), qPrintable(pair.Load));
      rig.Prompts.ExpectSaveFile(againBase);
      QVERIFY(Click(reader, pair.Save));
      const QString again = SavedAs(againBase);
      QVERIFY(rig.Prompts.AllAnswered() && !again.isEmpty());
      CloseWindow(reader);
      const QStringList before = Comparable(written), after = Comparable(again);
      QVERIFY2(before.size() > 1, qPrintable(pair.Save));
      const QString differences = Differences(before, after, rules.RuleLines);
      QVERIFY2(differences.isEmpty(), qPrintable(pair.Save + u": "_s + differences));
    }
  }
};

QTEST_MAIN(TstPageFiles)
#include "tst_pagefiles.moc"
