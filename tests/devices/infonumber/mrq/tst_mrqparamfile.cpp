// The MRQ 7xx parameter file on offline windows: the sections the variant shows (burner 2 and air only when
// their pages are), one column for every caption of the list, a round trip of radio groups, combos and edit
// rows, a file of the other language, of other firmware digits and of another variant, and an item text the
// file language does not know; the saved bytes per variant and language against golden files.

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "core/textfile.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/radiogroup.h"
#include "devices/infonumber/core/paramfiles.h"
#include "devices/infonumber/mrq/mrqwindow.h"
#include "shell/dispatch.h"
#include "tests/devices/infonumber/openedwindowrig.h"
#include "tests/support/filebytes.h"

using namespace Qt::StringLiterals;

namespace {

// Offline MRQ windows of the model menu, opened in a language.
struct TOfflineMrq {
  TOpenedInfoWindow Rig{u"mrq780"_s, 1, {}};
  bool Start() {
    QString error;
    if (!Rig.Rig->Start(&error)) return false;
    Rig.Rig->Area().show();
    return true;
  }
  TInfoNumberForm* Open(const QString& item, int language) {
    Rig.Rig->Prompts.ExpectMessage(QString());
    // The window follows the program's language while it is open: the language stays until the next row.
    TLangTexts::Instance().SetLanguage(language);
    const bool opened =
        TDeviceDispatch(&Rig.Rig->Area(), Rig.Rig->Registry, Rig.Rig->Services()).OpenOfflineItem(item);
    const QList<QMdiSubWindow*> subs = Rig.Rig->Area().subWindowList();
    return opened && !subs.isEmpty() ? qobject_cast<TInfoNumberForm*>(subs.last()->widget()) : nullptr;
  }
};

RadioGroup* Radio(TInfoNumberForm* f, const char* name) {
  return qobject_cast<RadioGroup*>(f->Control(QLatin1String(name)));
}
TEditGroup* Rows(TInfoNumberForm* f, const char* name) {
  return qobject_cast<TEditGroup*>(f->Control(QLatin1String(name)));
}

}  // namespace

class TestMrqParamFile : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpInfoWindowTests(); }
  void init() { TLangTexts::Instance().SetLanguage(LangEnglish); }

  // The heading, then burner 1 with sixteen rows, burner 2 and air with six each when shown; every " = " in
  // the column one after the longest of all 28 captions, hidden pages included.
  void sections_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("captions");
    QTest::addRow("MRQ 780") << u"mnuMRQ780"_s << u"Parameter MRQ 780 L Fw01 K2"_s
                             << QStringList{u"Brenner 1"_s, u"Brenner 2"_s, u"Luft"_s};
    QTest::addRow("MRQ 760") << u"mnuMRQ760"_s << u"Parameter MRQ 760 L Fw01 K2"_s
                             << QStringList{u"Brenner 1"_s, u"Luft"_s};
  }
  void sections() {
    QFETCH(QString, item);
    QFETCH(QString, heading);
    QFETCH(QStringList, captions);
    TOfflineMrq w;
    QVERIFY(w.Start());
    TInfoNumberForm* f = w.Open(item, LangGerman);
    QVERIFY(f);
    const TParameterFile file(f->FileWindow());
    const QStringList lines = file.EpkLines();
    QCOMPARE(lines.value(0), heading);
    QCOMPARE(lines.value(1), QString());
    QStringList seen;
    int rows = 0, longest = 0;
    for (const TSection& s : file.Description().Sections())
      for (const TSectionRow& r : s.Rows) longest = std::max(longest, int(file.LabelOf(r).size()));
    QCOMPARE(file.ColumnWidth(), longest + 1);
    for (int i = 2; i < lines.size(); ++i) {
      if (lines[i].isEmpty()) continue;
      if (!lines[i].contains(u" = "_s)) {
        seen << lines[i];
        continue;
      }
      ++rows;
      // The caption padded one past the column width, as every parameter file line.
      QCOMPARE(lines[i].indexOf(u" = "_s), file.ColumnWidth() + 1);
    }
    QCOMPARE(seen, captions);
    QCOMPARE(rows, captions.size() == 3 ? 28 : 22);
    QVERIFY(lines.contains(LabelValueLine(u"Sicherheitszeit im Anlauf 1 (P22)"_s, file.ColumnWidth(), u"3 s"_s)));
  }

  // The whole file as saved, byte for byte: heading, sections, radio items in the window's language, the
  // locale-free values; loaded again into a fresh window, every changed control comes back.
  void golden_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("golden");
    QTest::addRow("MRQ 780 German") << u"mnuMRQ780"_s << int(LangGerman) << u"mrq780_de.EPK"_s;
    QTest::addRow("MRQ 760 English") << u"mnuMRQ760"_s << int(LangEnglish) << u"mrq760_en.EPK"_s;
  }
  void golden() {
    QFETCH(QString, item);
    QFETCH(int, language);
    QFETCH(QString, golden);
    TOfflineMrq w;
    QVERIFY(w.Start());
    TInfoNumberForm* saving = w.Open(item, language);
    QVERIFY(saving);
    Radio(saving, "RGrpP15")->SetItemIndex(1);
    Radio(saving, "RGrpP22")->SetItemIndex(2);
    Radio(saving, "RGrpP12")->SetItemIndex(0);
    Rows(saving, "EGrpP21")->SetEditText(0, u"12"_s);
    Rows(saving, "EGrpP04")->SetEditText(0, u"3"_s);
    Rows(saving, "EGrpP2x")->SetEditText(1, u"8"_s);
    const QStringList lines = TParameterFile(saving->FileWindow()).EpkLines();
    QTemporaryDir dir;
    const QByteArray bytes = SavedTextLines(dir.filePath(golden), lines);
    QVERIFY(!bytes.isEmpty());
    if (qEnvironmentVariableIsSet("VARNIK_WRITE_GOLDEN")) {
      QFile out(QFileInfo(QFINDTESTDATA("fixtures")).absoluteFilePath() + u'/' + golden);
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(bytes);
    } else {
      const QString fixture = QFINDTESTDATA(u"fixtures/"_s + golden);
      QVERIFY2(!fixture.isEmpty(), qPrintable(golden));
      QCOMPARE(bytes, ReadBytes(fixture));
    }

    w.Rig.Rig->Area().closeAllSubWindows();
    QTRY_VERIFY(w.Rig.Rig->Area().subWindowList().isEmpty());
    TInfoNumberForm* loading = w.Open(item, language);
    QVERIFY(loading);
    QCOMPARE(Radio(loading, "RGrpP15")->ItemIndex(), -1);
    const TParameterFile file(loading->FileWindow());
    const TParamFileRead read = file.ReadEpk(golden, lines);
    QVERIFY2(read.Ok, qPrintable(read.Error));
    file.ApplyEpk(read);
    QCOMPARE(Radio(loading, "RGrpP15")->ItemIndex(), 1);
    QCOMPARE(Radio(loading, "RGrpP22")->ItemIndex(), 2);
    QCOMPARE(Radio(loading, "RGrpP12")->ItemIndex(), 0);
    QCOMPARE(Rows(loading, "EGrpP21")->GetEditText(0).trimmed(), u"12"_s);
    QCOMPARE(Rows(loading, "EGrpP04")->GetEditText(0).trimmed(), u"3"_s);
    QCOMPARE(Rows(loading, "EGrpP2x")->GetEditText(1).trimmed(), u"8"_s);
  }

  // Saved and loaded: the radio groups, combos and edit rows come back as saved; a file of the other
  // language loads by its own item lists ("(1) On" selects "(1) Ein"); other firmware digits load; a file
  // that ends after a section or lacks the burner-2 section loads what it has, and a burner-2 section is
  // known by its "2" too; another variant, a file without a parameter caption, a section cut off in its
  // middle and an unknown item text change nothing. Without a burner-1 caption the heading's language
  // stands: "Parameter" (German) is found in "Parameters" too, and an English file's items still load as
  // the window's other language's.
  void loads_data() {
    QTest::addColumn<int>("saveLanguage");
    QTest::addColumn<QString>("change");  // what the saved lines get before the load
    QTest::addColumn<QString>("error");   // a part of the refusal; empty: loads
    QTest::addColumn<int>("language");    // the file language found
    QTest::addColumn<bool>("burner2");    // the burner-2 rows are loaded
    QTest::addColumn<bool>("air");        // the air rows are loaded
    const int de = LangGerman, en = LangEnglish;
    QTest::addRow("German") << de << QString() << QString() << de << true << true;
    QTest::addRow("English under German") << en << QString() << QString() << en << true << true;
    QTest::addRow("other firmware") << de << u"Fw07"_s << QString() << de << true << true;
    QTest::addRow("ends after burner 1") << de << u"end 19"_s << QString() << de << false << false;
    QTest::addRow("ends after burner 1 and a blank") << de << u"end 20"_s << QString() << de << false << false;
    QTest::addRow("ends after burner 2") << de << u"end 27"_s << QString() << de << true << false;
    QTest::addRow("no burner-2 section") << de << u"no burner 2"_s << QString() << de << false << true;
    QTest::addRow("burner 2 by its digit") << de << u"caption 2"_s << QString() << de << true << true;
    QTest::addRow("no burner-1 caption") << de << u"caption 1"_s << QString() << de << true << true;
    QTest::addRow("English without burner-1 caption") << en << u"caption 1"_s << QString() << de << true << true;
    QTest::addRow("cut in burner 2") << de << u"end 24"_s << u"p.EPK:25: a line is missing"_s << -1 << false << false;
    QTest::addRow("another variant") << de << u"MRQ 760"_s << u"Different device"_s << -1 << false << false;
    QTest::addRow("no parameter caption") << de << u"heading"_s << u"Wrong format of file"_s << -1 << false << false;
    QTest::addRow("unknown item") << de << u"item"_s << u"is no item of RGrpP15"_s << -1 << false << false;
    QTest::addRow("no \" = \"") << de << u"separator"_s << u"no \" = \""_s << -1 << false << false;
    // Edit values: either decimal separator and an empty value (an edit not yet read) load; any other
    // text is refused, in whichever section it stands.
    QTest::addRow("decimal comma") << de << u"value 22 1,5 s"_s << QString() << de << true << true;
    QTest::addRow("decimal point") << de << u"value 22 1.5 s"_s << QString() << de << true << true;
    QTest::addRow("empty value") << de << u"value 22 "_s << QString() << de << true << true;
    QTest::addRow("burner 1 value no number")
        << de << u"value 4 zwölf s"_s << u"p.EPK:5: \"zwölf\" is no number for EGrpP21"_s << -1 << false << false;
    QTest::addRow("burner 2 value no number")
        << de << u"value 23 9..5 s"_s << u"p.EPK:24: \"9..5\" is no number for EGrpP25"_s << -1 << false << false;
    QTest::addRow("air value no number")
        << de << u"value 32 --"_s << u"p.EPK:33: \"--\" is no number for EGrpP36"_s << -1 << false << false;
  }
  void loads() {
    QFETCH(int, saveLanguage);
    QFETCH(QString, change);
    QFETCH(QString, error);
    QFETCH(int, language);
    QFETCH(bool, burner2);
    QFETCH(bool, air);
    TOfflineMrq w;
    QVERIFY(w.Start());
    TInfoNumberForm* saving = w.Open(u"mnuMRQ780"_s, saveLanguage);
    QVERIFY(saving);
    Radio(saving, "RGrpP15")->SetItemIndex(1);
    Radio(saving, "RGrpP22")->SetItemIndex(2);
    Radio(saving, "RGrpP33")->SetItemIndex(3);
    Radio(saving, "RGrpP30")->SetItemIndex(2);
    Rows(saving, "EGrpP21")->SetEditText(0, u"12"_s);
    Rows(saving, "EGrpP25")->SetEditText(1, u"9"_s);
    QStringList lines = TParameterFile(saving->FileWindow()).EpkLines();
    // Heading, blank, burner 1 (caption and 16 rows), blank, burner 2 (caption and 6), blank, air (7).
    QCOMPARE(lines.size(), 35);
    QCOMPARE(lines.value(19), QString());
    if (change == u"Fw07"_s) lines[0].replace(u"Fw01"_s, u"Fw07"_s);
    if (change == u"MRQ 760"_s) lines[0].replace(u"MRQ 780"_s, u"MRQ 760"_s);
    if (change == u"heading"_s) lines[0] = u"MRQ 780 L Fw01 K2"_s;
    if (change == u"item"_s) lines[3] = lines[3].left(lines[3].indexOf(u" = "_s) + 3) + u"(7) Vielleicht"_s;
    if (change == u"separator"_s) lines[4].replace(u" = "_s, u" : "_s);
    if (change.startsWith(u"end "_s)) lines = lines.mid(0, change.mid(4).toInt());
    if (change == u"no burner 2"_s) lines.remove(19, 8);
    if (change == u"caption 2"_s) lines[20] = u"Stufe 2"_s;
    if (change == u"caption 1"_s) lines[2] = u"Zone A"_s;
    if (change.startsWith(u"value "_s)) {
      const int at = change.section(u' ', 1, 1).toInt();
      lines[at] = lines[at].left(lines[at].indexOf(u" = "_s) + 3) + change.section(u' ', 2);
    }

    // The same item opens the same window: the saving one goes first.
    w.Rig.Rig->Area().closeAllSubWindows();
    QTRY_VERIFY(w.Rig.Rig->Area().subWindowList().isEmpty());
    TInfoNumberForm* loading = w.Open(u"mnuMRQ780"_s, LangGerman);
    QVERIFY(loading);
    const TParameterFile file(loading->FileWindow());
    const TParamFileRead read = file.ReadEpk(u"p.EPK"_s, lines);
    if (!error.isEmpty()) {
      QVERIFY(!read.Ok);
      QVERIFY2(read.Error.contains(error), qPrintable(read.Error));
      file.ApplyEpk(read);
      QCOMPARE(Radio(loading, "RGrpP15")->ItemIndex(), -1);
      QCOMPARE(Rows(loading, "EGrpP21")->GetEditText(0).trimmed(), QString());
      QCOMPARE(Rows(loading, "EGrpP25")->GetEditText(1).trimmed(), QString());
      return;
    }
    QVERIFY2(read.Ok, qPrintable(read.Error));
    QCOMPARE(read.FileLanguage, language);
    file.ApplyEpk(read);
    QCOMPARE(Radio(loading, "RGrpP15")->ItemIndex(), 1);
    QCOMPARE(Radio(loading, "RGrpP15")->Items().value(1), u"(1) Ein"_s);
    QCOMPARE(Radio(loading, "RGrpP22")->ItemIndex(), 2);
    QCOMPARE(Radio(loading, "RGrpP33")->ItemIndex(), 3);
    QCOMPARE(Rows(loading, "EGrpP21")->GetEditText(0).trimmed(), u"12"_s);
    QCOMPARE(Rows(loading, "EGrpP25")->GetEditText(1).trimmed(), burner2 ? u"9"_s : QString());
    QCOMPARE(Radio(loading, "RGrpP30")->ItemIndex(), air ? 2 : -1);
  }
};

QTEST_MAIN(TestMrqParamFile)
#include "tst_mrqparamfile.moc"
