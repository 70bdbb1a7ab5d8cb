// TfrmVTK465_FW2's page files: the burner and the air-valve file saved after
// a read and loaded back through their buttons; a 465T burner file loads into
// a 465 window, not the reverse; a file in another language loads with the
// labels kept; a header of another firmware or in no language, a malformed
// line and an item the control lacks refuse the whole file, nothing changed.

#include <QDir>
#include <QTemporaryDir>

#include "core/textfile.h"
#include "tests/devices/eeprom/vtk465fw2/vtk465fw2rig.h"

using namespace vtk465fw2test;

namespace {

const QString BurnerGroup = u"GrpBxFSFile"_s;

QStringList FileLines(const QString& path) {
  QStringList lines;
  ReadTextFileLines(path, lines);
  return lines;
}

// A fixture's lines written over the file, as the program writes them.
bool WriteFileLines(const QString& path, const QStringList& lines) {
  TextFile file;
  bool ok = file.OpenWrite(path);
  for (const QString& line : lines) ok = ok && file.WriteLine(line);
  return file.Close() && ok;
}

int IndexOf(const TEepromWindow& w, const QString& control) { return w.Form().Control(control)->Index; }

void Choose(TEepromWindow& w, const QString& control, int index) {
  w.findChild<RadioGroup*>(control)->SetItemIndex(index);
}

}  // namespace

class TestVtk465fw2Files : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpTestCase(); }
  void cleanup() { TLangTexts::Instance().SetLanguage(LangEnglish); }

  // Each page's file through its buttons: the page caption and the window
  // caption in the header, saved after a read, loaded back over a changed choice.
  void roundTrip_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("load");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("header");
    QTest::newRow("burner") << BurnerPage << u"BtnFSSave"_s << u"BtnFSLoad"_s << u"RGrpP15"_s
                            << u"Burner VTK 465 -Fw03"_s;
    QTest::newRow("air valve") << AirValvePage << u"BtnServiceSave"_s << u"BtnServiceLoad"_s << u"RGrpP31"_s
                               << u"Air valve VTK 465 -Fw03"_s;
  }
  void roundTrip() {
    QFETCH(QString, page);
    QFETCH(QString, save);
    QFETCH(QString, load);
    QFETCH(QString, control);
    QFETCH(QString, header);
    auto rig = StartedRig(u"vtk465-fw03"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, page);
    QVERIFY(window);
    const int chosen = 1 - qMax(0, IndexOf(*window, control));
    Choose(*window, control, chosen);
    const QString file = QDir(rig->WorkDirectory()).filePath(u"page.EPB"_s);
    rig->Prompts.ExpectSaveFile(file);
    QTest::mouseClick(window->findChild<QPushButton*>(save), Qt::LeftButton);
    QVERIFY(rig->Prompts.AllAnswered());
    const QStringList lines = FileLines(file);
    QCOMPARE(lines.value(0), header);
    QCOMPARE(lines.value(1), QString());
    Choose(*window, control, 1 - chosen);
    rig->Prompts.ExpectOpenFile(file);
    QTest::mouseClick(window->findChild<QPushButton*>(load), Qt::LeftButton);
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(IndexOf(*window, control), chosen);
  }

  // A burner file of a VTK 465T loads into a VTK 465 window (its header
  // holds "VTK 465"): the rows both show are taken, P10 keeps its choice
  // where the T file carries P09. A VTK 465 file is refused by the 465T
  // window, which stays as it was.
  void acrossVariants() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString plainFile = dir.filePath(u"plain.EPB"_s), tFile = dir.filePath(u"t.EPB"_s);
    {
      auto rig = StartedRig(u"vtk465-fw03"_s);
      QVERIFY(rig);
      TEepromWindow* window = OpenAndRead(*rig, BurnerPage);
      QVERIFY(window);
      QVERIFY(window->SavePageFile(BurnerGroup, plainFile));
    }
    {
      auto rig = StartedRig(u"vtk465t-pb-fw05"_s);
      QVERIFY(rig);
      TEepromWindow* window = OpenAndRead(*rig, BurnerPage);
      QVERIFY(window);
      Choose(*window, u"RGrpP15"_s, 1);
      Choose(*window, u"RGrpP22"_s, 2);
      QVERIFY(window->SavePageFile(BurnerGroup, tFile));
      QCOMPARE(FileLines(tFile).value(0), u"Burner VTK 465T Pb -Fw05"_s);
      Choose(*window, u"RGrpP22"_s, 0);
      rig->Prompts.ExpectMessage(u"Different device! Scan,please"_s);
      QVERIFY(!window->LoadPageFile(BurnerGroup, plainFile));
      QVERIFY(rig->Prompts.AllAnswered());
      QCOMPARE(IndexOf(*window, u"RGrpP22"_s), 0);
    }
    auto rig = StartedRig(u"vtk465-fw03"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, BurnerPage);
    QVERIFY(window);
    const int p10 = IndexOf(*window, u"RGrpP10"_s);
    QCOMPARE(p10, 1);  // two start attempts
    Choose(*window, u"RGrpP15"_s, 0);
    QVERIFY(window->LoadPageFile(BurnerGroup, tFile));
    QCOMPARE(IndexOf(*window, u"RGrpP15"_s), 1);
    QCOMPARE(IndexOf(*window, u"RGrpP22"_s), 2);
    QCOMPARE(IndexOf(*window, u"RGrpP10"_s), p10);
    QVERIFY(rig->Prompts.AllAnswered());
  }

  // A burner file saved in English, changed on one line and loaded. A file
  // in another language takes its values through that language's items, the
  // labels staying as they are; any refusal names the file's line and
  // leaves every control as it was.
  void loadBurnerFile_data() {
    QTest::addColumn<bool>("german");  // the window switched to German before loading
    QTest::addColumn<int>("line");     // the line changed; -1: none
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");  // empty: loaded
    QTest::newRow("same language") << false << -1 << QString() << QString();
    QTest::newRow("English into German") << true << -1 << QString() << QString();
    QTest::newRow("another firmware into German")
        << true << 0 << u"Burner VTK 465 -Fw05"_s << u"burner.EPB:1: Different device! Scan,please"_s;
    QTest::newRow("another device") << false << 0 << u"Burner VTK 460 -Fw03"_s
                                    << u"burner.EPB:1: Different device! Scan,please"_s;
    QTest::newRow("no language's caption") << false << 0 << u"Quemador VTK 465 -Fw03"_s
                                           << u"burner.EPB:1: Wrong format of file"_s;
    QTest::newRow("malformed line") << false << 2 << u"Flame simulation in standby (P15)"_s
                                    << u"burner.EPB:3: no \" = \""_s;
    QTest::newRow("item the control lacks") << false << 2 << u"Flame simulation in standby (P15) = (2) Maybe"_s
                                            << u"burner.EPB:3: \"(2) Maybe\" is no item of RGrpP15"_s;
    QTest::newRow("a label no control has") << false << 4 << u"Not a row = (1) On"_s << u"burner.EPB:5:"_s;
  }
  void loadBurnerFile() {
    QFETCH(bool, german);
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(QString, message);
    auto rig = StartedRig(u"vtk465-fw03"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, BurnerPage);
    QVERIFY(window);
    Choose(*window, u"RGrpP15"_s, 1);
    const QString file = QDir(rig->WorkDirectory()).filePath(u"burner.EPB"_s);
    QVERIFY(window->SavePageFile(BurnerGroup, file));
    QStringList lines = FileLines(file);
    QCOMPARE(lines.value(2), u"Flame simulation in standby (P15)"_s.leftJustified(lines.value(2).indexOf(u" = "_s)) +
                                 u" = (1) Warning"_s);
    if (line >= 0) lines[line] = text;
    QVERIFY(WriteFileLines(file, lines));
    if (german) TLangTexts::Instance().SetLanguage(LangGerman);
    Choose(*window, u"RGrpP15"_s, 0);
    const QString ignitionTime = window->Form().Control(u"EGrpP2x/0"_s)->Text;
    if (!message.isEmpty()) rig->Prompts.ExpectMessage(message);
    QCOMPARE(window->LoadPageFile(BurnerGroup, file), message.isEmpty());
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(IndexOf(*window, u"RGrpP15"_s), message.isEmpty() ? 1 : 0);
    QCOMPARE(window->Form().Control(u"EGrpP2x/0"_s)->Text, ignitionTime);
    // the labels in the window's language
    QCOMPARE(window->Form().Control(u"EGrpP2x/0"_s)->CaptionText, QString());
    QCOMPARE(window->findChild<RadioGroup*>(u"RGrpP15"_s)->Caption(),
             german ? u"Fremdlicht im Standby (P15)"_s : u"Flame simulation in standby (P15)"_s);
  }
};

QTEST_MAIN(TestVtk465fw2Files)
#include "tst_vtk465fw2files.moc"
