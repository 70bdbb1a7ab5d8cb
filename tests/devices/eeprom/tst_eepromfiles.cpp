// The file layouts of the EEPROM-image windows on a small form of their
// own: the complete file written in one language and read in another, the
// single-page file, the keyed reader and the statistics file. Every refusal
// names file and line and leaves the form as it was.

#include <QTest>

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "devices/eeprom/core/eepromfiles.h"
#include "devices/eeprom/core/eepromfilevariants.h"
#include "devices/eeprom/core/eepromheaders.h"

using namespace Qt::StringLiterals;

namespace {

// Passes a small form of seven controls through the file writers and readers as lists of text
// lines, without a file on disk. AddTexts fills the shared TLangTexts once with German and
// English, and init sets the language back to German before each test, since the lookups depend on
// it. MakeForm gives a filled form to write from and EmptyForm a cleared one to load into. State
// flattens a form for comparison, and EndsRefused settles the rows that expect a refusal.
const QString Form = u"frmFileTest"_s;
// The caption holds model and firmware. The writers put it into the file's first line, and the
// loaders compare that line with the window's own caption.
const QString Caption = u"VTK 460 -Fw13"_s;

// The order of the controls is the order of the rows in a file, so moving a line here shifts the
// line numbers in the expected messages. alt= names a second caption under which the page's
// section is also found. items= has to agree with the number of entries in the item lists of
// AddTexts.
constexpr char Layout[] =
    "page TbShtZB ft.TbShtZB alt=ft.Pilot\n"
    "page TbShtLV ft.TbShtLV\n"
    "page TbShtStat ft.TbShtStat\n"
    "control RGrpP12 radio TbShtZB items=2 caption=ft.P12\n"
    "control RGrpP22 radio TbShtZB items=3 caption=ft.P22\n"
    "control EGrpZB/0 edit TbShtZB caption=ft.P04 unit=uA\n"
    "control ChkBxTh2 check TbShtZB caption=ft.Th2\n"
    "control RGrpP31 radio TbShtLV items=2 caption=ft.P31\n"
    "control EGrpStat/0 edit TbShtStat caption=ft.F01 length=8\n"
    "control EGrpStat/1 edit TbShtStat caption=ft.F02 length=8\n";

void AddTexts() {
  TLangTexts& t = TLangTexts::Instance();
  const QHash<QString, QString> german{
      {u"ft.TbShtZB"_s, u"Brenner"_s},
      {u"ft.Pilot"_s, u"Zündbrenner"_s},
      {u"ft.TbShtLV"_s, u"Luftventil"_s},
      {u"ft.TbShtStat"_s, u"Statistik"_s},
      {u"ft.P12"_s, u"P12 Wiederanlauf"_s},
      {u"ft.P22"_s, u"P22 Sicherheitszeit"_s},
      {u"ft.P04"_s, u"P04 Abschaltschwelle"_s},
      {u"ft.Th2"_s, u"Thermostat 2"_s},
      {u"ft.P31"_s, u"P31 Luftventil"_s},
      {u"ft.F01"_s, u"01: Fremdlicht"_s},
      {u"ft.F02"_s, u"02: Anlauf ohne Flamme"_s},
      {Form + u".RGrpP12.items"_s, u"\"(0) Aus\",\"(1) Wiederanlauf\""_s},
      {Form + u".RGrpP22.items"_s, u"\"3 s\",\"5 s\",\"10 s\""_s},
      {Form + u".RGrpP31.items"_s, u"\"aus\",\"ein\""_s},
  };
  // English translates the captions and two lists; the safety times stay untranslated.
  const QHash<QString, QString> english{
      {u"ft.TbShtZB"_s, u"Burner"_s},
      {u"ft.Pilot"_s, u"Pilot burner"_s},
      {u"ft.TbShtLV"_s, u"Air valve"_s},
      {u"ft.TbShtStat"_s, u"Statistic"_s},
      {u"ft.P12"_s, u"P12 Restart"_s},
      {u"ft.P22"_s, u"P22 Safety time"_s},
      {u"ft.P04"_s, u"P04 Switch-off threshold"_s},
      {u"ft.Th2"_s, u"Thermostat 2"_s},
      {u"ft.P31"_s, u"P31 Air valve"_s},
      {u"ft.F01"_s, u"01: Flame simulation"_s},
      {u"ft.F02"_s, u"02: No flame at start-up"_s},
      {Form + u".RGrpP12.items"_s, u"\"(0) Off\",\"(1) Restart\""_s},
      {Form + u".RGrpP31.items"_s, u"\"off\",\"on\""_s},
  };
  // The texts go into the one shared instance, so every later lookup in the process sees them.
  // Adding them once in initTestCase is enough.
  t.AddTexts(LangGerman, german);
  t.AddTexts(LangEnglish, english);
}

QStringList CurrentItems(const TFormControl& c) {
  // The list is kept as one text of quoted entries under form name, control name and ".items". It
  // is looked up at each call, so the result follows the language set at that moment.
  return ItemListToStrings(LangText(Form + QLatin1Char('.') + c.Name + u".items"_s));
}

// The window's texts: the current language.
TParamFileTexts Current() {
  // The two members look up a caption by its key and the items of a control. Neither keeps a text,
  // so the same object gives other results after a change of language.
  return {[](const QString& key) { return LangText(key, key); }, CurrentItems};
}

QList<TParamFileTexts> AllLanguages() {
  // Position 0 is the current language and language n stands at 1 + n. German is therefore in the
  // list twice, and the language numbers expected in oneSection depend on this order.
  QList<TParamFileTexts> languages{Current()};
  // CurrentItems is handed over for the lists a language does not have. English has no entry for
  // RGrpP22, so its items "3 s", "5 s" and "10 s" come from there.
  for (int n = 0; n < LanguageCount; ++n) languages << ParamFileTextsIn(n, Form, CurrentItems);
  return languages;
}

TEepromForm MakeForm() {
  TEepromForm form;
  QString error;
  // A layout that does not load would make each test here meaningless, so the whole run ends with
  // the parser's message.
  if (!form.LoadLayout(QByteArray(Layout), u"layout"_s, &error)) qFatal("%s", qPrintable(error));
  // The values differ from those of a cleared form in each control, so a row that was not loaded
  // shows up in a comparison. Index 2 of RGrpP22 is its last item, "10 s".
  form.SetIndex(u"RGrpP12"_s, 1, TChangeSource::User);
  form.SetIndex(u"RGrpP22"_s, 2, TChangeSource::User);
  form.SetText(u"EGrpZB/0"_s, u"6.5"_s);
  form.SetChecked(u"ChkBxTh2"_s, true, TChangeSource::User);
  form.SetIndex(u"RGrpP31"_s, 1, TChangeSource::User);
  form.SetText(u"EGrpStat/0"_s, u"12"_s);
  form.SetText(u"EGrpStat/1"_s, u"0"_s);
  return form;
}

TEepromForm EmptyForm() {
  TEepromForm form = MakeForm();
  // Clear changes the form, so the loop runs over a list of its own and not over the one being
  // changed.
  const QList<TFormControl> controls = form.Controls();
  for (const TFormControl& c : controls) form.Clear(c.Name);
  return form;
}

// What the form holds, one text per control.
QStringList State(const TEepromForm& form) {
  // Index, text and check mark are taken for all controls, whatever their kind. Visible and
  // Enabled are left out, so a change to them does not show in a comparison.
  QStringList out;
  for (const TFormControl& c : form.Controls())
    out << u"%1:%2:%3:%4"_s.arg(c.Name).arg(c.Index).arg(c.Text).arg(int(c.Checked));
  return out;
}

// Checks a load's outcome: a refusal gives its message and leaves the form
// empty, anything else loads. True when the row ends there (refused, or a
// comparison failed).
bool EndsRefused(const std::optional<QString>& r, const QString& refusal, const TEepromForm& form) {
  if (refusal.isEmpty()) {
    // QCOMPARE leaves its function with a plain return when it fails, which a function returning
    // bool does not allow. The lambda takes that return, and currentTestFailed then tells the
    // caller to stop.
    [&] { QCOMPARE(r, std::nullopt); }();
    return QTest::currentTestFailed();
  }
  // The message and the untouched form belong together: a loader that filled some controls before
  // it found the bad line would fail the second comparison. The row ends here either way, so the
  // result is true even if a comparison failed.
  [&] {
    QCOMPARE(r.value_or(QString()), refusal);
    QCOMPARE(State(form), State(EmptyForm()));
  }();
  return true;
}

}  // namespace

class TestEepromFiles : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { AddTexts(); }
  void init() { TLangTexts::Instance().SetLanguage(LangGerman); }

  // A complete file written in English loads into a German window: each
  // section in the language its caption is in, the untranslated list read
  // through the current items.
  void completeFileInAnotherLanguage() {
    const TEepromForm written = MakeForm();
    const QStringList pages{u"TbShtZB"_s, u"TbShtLV"_s};
    const QStringList lines = ParamFileLines(written, Caption, pages, ParamFileTextsIn(LangEnglish, Form, CurrentItems));
    QCOMPARE(lines.value(2), u"Burner"_s);
    QVERIFY(lines.value(3).startsWith(u"P12 Restart"_s));
    QVERIFY(lines.value(3).endsWith(u" = (1) Restart"_s));
    // The safety time has no English item list, so its text comes from the current language while
    // the caption beside it is English.
    QVERIFY(lines.value(4).endsWith(u" = 10 s"_s));
    QVERIFY(lines.contains(u"Air valve"_s));

    TEepromForm form = EmptyForm();
    // Read in the current language alone, the English file is refused.
    QCOMPARE(LoadParamFile(form, lines, u"p.EPC"_s, Caption, pages, Current(), u"other"_s).value_or(QString()),
             u"p.EPC:3: no section \"Brenner\""_s);
    // The refusal came at the first section's caption. Nothing may have been set by then, and the
    // same form is used for the load that follows.
    QCOMPARE(State(form), State(EmptyForm()));
    // Any firmware of the same device type loads.
    QCOMPARE(LoadParamFile(form, lines, u"p.EPC"_s, u"VTK 460 -Fw14"_s, pages, AllLanguages(), u"other"_s),
             std::nullopt);
    // These are the controls of the two pages written. The statistics page was not among them, so
    // its controls are not compared. All three values are checked for each control, as those its
    // kind does not use have to agree as well.
    for (const QString& name : {u"RGrpP12"_s, u"RGrpP22"_s, u"EGrpZB/0"_s, u"ChkBxTh2"_s, u"RGrpP31"_s}) {
      QCOMPARE(form.Control(name)->Index, written.Control(name)->Index);
      QCOMPARE(form.Control(name)->Text, written.Control(name)->Text);
      QCOMPARE(form.Control(name)->Checked, written.Control(name)->Checked);
    }
  }

  // A file of one section: its caption line names the page and the language.
  void oneSection_data() {
    QTest::addColumn<QString>("captionLine");
    QTest::addColumn<QString>("page");  // empty: none fits
    // A position in the list from AllLanguages: 0 is the current language, 1 + n is language n.
    QTest::addColumn<int>("language");
    // German also stands further back in the list, but the search ends at the first fit, so the
    // answer is 0.
    QTest::newRow("current language") << u"Luftventil"_s << u"TbShtLV"_s << 0;
    QTest::newRow("English") << u"Air valve"_s << u"TbShtLV"_s << 1 + LangEnglish;
    // "Hauptbrenner" contains "brenner" with a small b and must not be taken for the caption
    // "Brenner", so upper and lower case count.
    QTest::newRow("none") << u"Hauptbrenner"_s << QString() << 0;
    // The pilot-burner text is the burner's other caption: tried only after
    // the burner's own caption in every language.
    QTest::newRow("pilot burner, German") << u"Zündbrenner"_s << u"TbShtZB"_s << 1 + LangGerman;
    QTest::newRow("pilot burner, English") << u"Pilot burner"_s << u"TbShtZB"_s << 1 + LangEnglish;
    // The line only has to contain a caption, not equal it. This one holds the page's own caption
    // and the other one.
    QTest::newRow("burner before pilot") << u"Burner and Pilot burner"_s << u"TbShtZB"_s << 1 + LangEnglish;
  }
  void oneSection() {
    QFETCH(QString, captionLine);
    QFETCH(QString, page);
    QFETCH(int, language);
    // The row under the caption is English in each case, also where German is expected: the
    // caption line alone decides the language.
    const QStringList lines{Caption, QString(), captionLine, u"P31 Air valve  = on"_s};
    const std::optional<TSectionFit> fit =
        FindOneSection(MakeForm(), lines, QStringList{u"TbShtZB"_s, u"TbShtLV"_s}, AllLanguages());
    if (page.isEmpty()) {
      // Without a fit there is no page or language to compare, and reading through the empty
      // optional must be avoided.
      QVERIFY(!fit);
      return;
    }
    QVERIFY(fit);
    QCOMPARE(fit->Page, page);
    QCOMPARE(fit->Language, language);
  }

  // A complete file whose burner section carries the pilot-burner caption loads;
  // a caption neither of the burner's fits is refused at its line.
  void pilotCaptionInCompleteFile_data() {
    QTest::addColumn<int>("writtenIn");
    QTest::addColumn<QString>("captionLine");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("pilot burner, German") << int(LangGerman) << u"Zündbrenner"_s << QString();
    QTest::newRow("pilot burner, English") << int(LangEnglish) << u"Pilot burner"_s << QString();
    // The message names the caption of the current language, the first one tried, and not the one
    // found in the file.
    QTest::newRow("main burner") << int(LangGerman) << u"Hauptbrenner"_s << u"p.EPC:3: no section \"Brenner\""_s;
  }
  void pilotCaptionInCompleteFile() {
    QFETCH(int, writtenIn);
    QFETCH(QString, captionLine);
    QFETCH(QString, refusal);
    const QStringList pages{u"TbShtZB"_s, u"TbShtLV"_s};
    QStringList lines = ParamFileLines(MakeForm(), Caption, pages, ParamFileTextsIn(writtenIn, Form, CurrentItems));
    // This makes sure that index 2 really is the burner's caption before the next line replaces
    // it; otherwise the row would alter something else.
    QCOMPARE(lines.value(2), writtenIn == LangGerman ? u"Brenner"_s : u"Burner"_s);
    lines[2] = captionLine;
    TEepromForm form = EmptyForm();
    const std::optional<QString> r = LoadParamFile(form, lines, u"p.EPC"_s, Caption, pages, AllLanguages(), u"other"_s);
    if (EndsRefused(r, refusal, form)) return;
    // One control from each section: the first shows that the section with the changed caption was
    // read, the second that reading went on correctly behind it.
    QCOMPARE(form.Control(u"RGrpP22"_s)->Index, 2);
    QCOMPARE(form.Control(u"RGrpP31"_s)->Index, 1);
  }

  // The header policies, each by its name: what line 1 must hold, the first
  // failing check's message, and the file's language where the policy finds one.
  void headerPolicies_data() {
    QTest::addColumn<QString>("policy");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("typeText");
    QTest::addColumn<QString>("kindText");
    QTest::addColumn<int>("firmware");
    QTest::addColumn<int>("fileKind");
    QTest::addColumn<QString>("refusal");  // empty: accepted
    QTest::addColumn<int>("language");
    // The columns carry the enumeration as int, and headerPolicies turns the number back into a
    // THeaderFileKind.
    const int other = int(THeaderFileKind::Other), service = int(THeaderFileKind::Service),
              stats = int(THeaderFileKind::Statistics);
    // The two common refusals: the first is given where the kind of file or its page does not fit,
    // the second where the device does not.
    const QString wrong = u"Wrong format of file"_s, device = u"Different device! Scan,please"_s;
    // captions: the page caption, then the whole window caption
    QTest::newRow("captions: same firmware") << u"captions"_s << u"Hauptbrenner VTK 480 -Fw13"_s << u"VTK 480 -Fw13"_s
                                             << QString() << u"Hauptbrenner"_s << 13 << other << QString() << -1;
    // This policy compares the whole window caption with the header, firmware included, so a file
    // of Fw13 is refused by a window of Fw14.
    QTest::newRow("captions: other firmware") << u"captions"_s << u"Hauptbrenner VTK 480 -Fw13"_s << u"VTK 480 -Fw14"_s
                                              << QString() << u"Hauptbrenner"_s << 14 << other << device << -1;
    QTest::newRow("captions: other page") << u"captions"_s << u"Luftventil VTK 480 -Fw13"_s << u"VTK 480 -Fw13"_s
                                          << QString() << u"Hauptbrenner"_s << 13 << other << wrong << -1;
    // caption-before-fw: any firmware of the model
    QTest::newRow("before fw: other firmware") << u"caption-before-fw"_s << u"VTK 460L -Fw13"_s << u"VTK 460L -Fw14"_s
                                               << QString() << QString() << 14 << other << QString() << -1;
    // Only the text in front of "-Fw" is compared. The firmware is the same here, and the model
    // 460 against 480 is what refuses the file.
    QTest::newRow("before fw: other model") << u"caption-before-fw"_s << u"VTK 460 -Fw13"_s << u"VTK 480 -Fw13"_s
                                            << QString() << QString() << 13 << other << device << -1;
    // The kind only has to be contained in the line: "HW-Parameter" holds "Parameter". The model
    // fits as well, and Fw13 against Fw16 does not matter.
    QTest::newRow("before fw: with the kind") << u"caption-before-fw"_s << u"HW-Parameter MRQ 798 -Fw13"_s
                                              << u"MRQ 798 -Fw16"_s << QString() << u"Parameter"_s << 16 << other
                                              << QString() << -1;
    // typetext: kind, type, firmware generation, variants
    QTest::newRow("typetext: same") << u"typetext"_s << u"Service Parameters VTK 460 -Fw10"_s << u"VTK 460 -Fw11"_s
                                    << u"VTK 460 -Fw11"_s << u"Service Parameters"_s << 11 << service << QString() << -1;
    // The kind is checked before the rest, so a file for another page group is called a wrong
    // format even though its device fits.
    QTest::newRow("typetext: other kind") << u"typetext"_s << u"Failsafe Parameters VTK 460 -Fw10"_s
                                          << u"VTK 460 -Fw11"_s << u"VTK 460 -Fw11"_s << u"Service Parameters"_s << 11
                                          << service << wrong << -1;
    QTest::newRow("typetext: other type") << u"typetext"_s << u"Service Parameters VTK 480 -Fw10"_s
                                          << u"VTK 460 -Fw11"_s << u"VTK 460 -Fw11"_s << u"Service Parameters"_s << 11
                                          << service << device << -1;
    // Fw10 loads into Fw11 in the first typetext row, while Fw12 here and Fw09 in the next row are
    // refused. 10 and 11 thus form one group, closed on both sides.
    QTest::newRow("typetext: fw12 file into fw11") << u"typetext"_s << u"Service Parameters VTK 460 -Fw12"_s
                                                   << u"VTK 460 -Fw11"_s << u"VTK 460 -Fw11"_s
                                                   << u"Service Parameters"_s << 11 << service
                                                   << u"Different firmware"_s << -1;
    QTest::newRow("typetext: fw09 file into fw11") << u"typetext"_s << u"Service Parameters VTK 460 -Fw09"_s
                                                   << u"VTK 460 -Fw11"_s << u"VTK 460 -Fw11"_s
                                                   << u"Service Parameters"_s << 11 << service
                                                   << u"Different firmware"_s << -1;
    // The 440 is exempt from the firmware groups: the same step from 12 to 11 that refuses a 460
    // file is accepted.
    QTest::newRow("typetext: 440 any firmware") << u"typetext"_s << u"Service Parameters VTK 440 -Fw12"_s
                                                << u"VTK 440 -Fw11"_s << u"VTK 440 -Fw11"_s << u"Service Parameters"_s
                                                << 11 << service << QString() << -1;
    // The L is checked in one direction only. A file from a 460L does not load into a 460, but the
    // next row loads a 460 file into a 460L.
    QTest::newRow("typetext: 460L file into 460") << u"typetext"_s << u"Service Parameters VTK 460L -Fw11"_s
                                                  << u"VTK 460 -Fw11"_s << u"VTK 460 -Fw11"_s
                                                  << u"Service Parameters"_s << 11 << service
                                                  << u"Different type: AV<>no AV"_s << -1;
    QTest::newRow("typetext: 460 file into 460L") << u"typetext"_s << u"Service Parameters VTK 460 -Fw11"_s
                                                  << u"VTK 460L -Fw11"_s << u"VTK 460L -Fw11"_s
                                                  << u"Service Parameters"_s << 11 << service << QString() << -1;
    // The header has no firmware and the file kind is Other. No firmware refusal comes first, and
    // the KTV in the file against none in the window decides.
    QTest::newRow("typetext: KTV file") << u"typetext"_s << u"Failsafe Parameters VTK 460 KTV"_s << u"VTK 460"_s
                                        << u"VTK 460"_s << u"Failsafe Parameters"_s << 11 << other
                                        << u"Different type: KTV<>no KTV"_s << -1;
    QTest::newRow("typetext: Pb file") << u"typetext"_s << u"Failsafe Parameters VTK 460 Pb"_s << u"VTK 460"_s
                                       << u"VTK 460"_s << u"Failsafe Parameters"_s << 11 << other
                                       << u"Different type: Pb<>no Pb"_s << -1;
    // The date behind the firmware is not part of it: 12 is read and lies outside the group of 10
    // and 11.
    QTest::newRow("typetext: statistics fw12") << u"typetext"_s << u"Statistic Data VTK 460 -Fw12 1.1.2026"_s
                                               << u"VTK 460 -Fw11"_s << u"VTK 460 -Fw11"_s << u"Statistic Data"_s
                                               << 11 << stats << u"Different firmware"_s << -1;
    // page-language: the current language by the model, another by type text and firmware
    QTest::newRow("page language: current") << u"page-language"_s << u"Brenner VTK 465 -Fw03"_s
                                            << u"VTK 465 -Fw04"_s << u"VTK 465 -Fw04"_s << QString() << 4 << other
                                            << QString() << int(LangGerman);
    QTest::newRow("page language: English") << u"page-language"_s << u"Burner VTK 465 -Fw04"_s << u"VTK 465 -Fw04"_s
                                            << u"VTK 465 -Fw04"_s << QString() << 4 << other << QString()
                                            << int(LangEnglish);
    // In the current language Fw03 loads into Fw04, as the first page-language row shows. A
    // caption found in another language asks for the same firmware too, so this file is refused
    // and no language is reported.
    QTest::newRow("page language: English, other firmware")
        << u"page-language"_s << u"Burner VTK 465 -Fw03"_s << u"VTK 465 -Fw04"_s << u"VTK 465 -Fw04"_s << QString()
        << 4 << other << device << -1;
    // No language has this page caption, so the line is no header of this page at all, and the
    // device is not looked at.
    QTest::newRow("page language: no caption") << u"page-language"_s << u"Quemador VTK 465 -Fw04"_s
                                                << u"VTK 465 -Fw04"_s << u"VTK 465 -Fw04"_s << QString() << 4 << other
                                                << wrong << -1;
    // vtk370: the page caption, then the model
    QTest::newRow("vtk370") << u"vtk370"_s << u"Luftklappe VTK 370 -Fw02"_s << u"VTK 370 -Fw03"_s << QString()
                            << u"Luftklappe"_s << 3 << other << QString() << -1;
    QTest::newRow("vtk370: other page") << u"vtk370"_s << u"Brenner VTK 370 -Fw02"_s << u"VTK 370 -Fw03"_s
                                        << QString() << u"Luftklappe"_s << 3 << other << wrong << -1;
    // The page caption fits and the model does not. The firmware differs as well, but the first
    // vtk370 row shows that this alone would be accepted.
    QTest::newRow("vtk370: other model") << u"vtk370"_s << u"Luftklappe VTK 300 -Fw02"_s << u"VTK 370 -Fw03"_s
                                         << QString() << u"Luftklappe"_s << 3 << other << device << -1;
    // rq-firmware: the kind, the caption's first four characters and the number after "-Fw"
    QTest::newRow("rq-firmware: same") << u"rq-firmware"_s << u"Service Parameters RQ40 4-20mA -Fw01"_s
                                       << u"RQ40 -Fw01"_s << u"RQ40"_s << u"Service Parameters"_s << 1 << other
                                       << QString() << -1;
    QTest::newRow("rq-firmware: other kind") << u"rq-firmware"_s << u"Analog Parameters RQ40 -Fw01"_s
                                             << u"RQ40 -Fw01"_s << u"RQ40"_s << u"Service Parameters"_s << 1 << other
                                             << wrong << -1;
    // The number behind "-Fw" is 2 and the window's firmware is 1, so the file counts as one from
    // another device.
    QTest::newRow("rq-firmware: firmware 02") << u"rq-firmware"_s << u"Statistic Data RQ40 -Fw02 01.01.2026"_s
                                              << u"RQ40 -Fw01"_s << u"RQ40"_s << u"Statistic Data"_s << 1 << stats
                                              << device << -1;
    // Without "-Fw" there is no firmware. If the 01 at the start of the date were taken for it, it
    // would equal the window's 1 and the file would load.
    QTest::newRow("rq-firmware: the date is no firmware")
        << u"rq-firmware"_s << u"Statistic Data RQ40 01.01.2026"_s << u"RQ40 -Fw01"_s << u"RQ40"_s
        << u"Statistic Data"_s << 1 << stats << device << -1;
    QTest::newRow("rq-firmware: other model") << u"rq-firmware"_s << u"Service Parameters RQ20 -Fw01"_s
                                              << u"RQ40 -Fw01"_s << u"RQ40"_s << u"Service Parameters"_s << 1 << other
                                              << device << -1;
    // A window firmware of -1 means unknown. It refuses even a file that states one, because
    // nothing shows that they agree.
    QTest::newRow("rq-firmware: window firmware unknown")
        << u"rq-firmware"_s << u"Service Parameters RQ40 -Fw01"_s << u"RQ40"_s << u"RQ40"_s
        << u"Service Parameters"_s << -1 << other << device << -1;
  }
  void headerPolicies() {
    QFETCH(QString, policy);
    QFETCH(QString, line);
    QFETCH(QString, caption);
    QFETCH(QString, typeText);
    QFETCH(QString, kindText);
    QFETCH(int, firmware);
    QFETCH(int, fileKind);
    QFETCH(QString, refusal);
    QFETCH(int, language);
    const std::optional<THeaderPolicy> p = HeaderPolicyNamed(policy);
    QVERIFY(p);
    // Name and policy have to translate both ways, so each row also checks that its policy keeps
    // its name.
    QCOMPARE(HeaderPolicyName(*p), policy);
    THeaderFacts facts;
    facts.Caption = caption;
    facts.TypeText = typeText;
    facts.KindText = kindText;
    facts.Firmware = firmware;
    facts.FileKind = THeaderFileKind(fileKind);
    facts.CurrentLanguage = LangGerman;
    // The position in the list is the language's number, and the Language of the result is such a
    // number. The captions are filled in for all policies, although only the page-language rows
    // expect a language back.
    for (int n = 0; n < LanguageCount; ++n) facts.PageCaptions << TLangTexts::Instance().TextIn(n, u"ft.TbShtZB"_s);
    const THeaderCheck check = CheckHeader(*p, line, facts);
    // An accepted header has no refusal, and the empty text stands for that in the table.
    QCOMPARE(check.Refusal.value_or(QString()), refusal);
    QCOMPARE(check.Language, language);
  }

  // The single-page file: written and read back; each refusal names the line.
  void singlePageFile_data() {
    // The caption of the window that loads the file. The file itself is written under the constant
    // Caption in each row.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("line");      // the line to change (from 0), -1 none
    QTest::addColumn<QString>("text");  // its new text
    QTest::addColumn<int>("cut");       // lines kept, -1 all
    QTest::addColumn<QString>("refusal");
    QTest::newRow("read back") << Caption << -1 << QString() << -1 << QString();
    QTest::newRow("another firmware")
        << u"VTK 460 -Fw14"_s << -1 << QString() << -1 << u"p.EPB:1: Different device! Scan,please"_s;
    // Nothing in the file is changed; the window is one of Fw14. This header has to match with its
    // firmware, unlike that of the complete file.
    QTest::newRow("another page") << Caption << 0 << u"Luftventil VTK 460 -Fw13"_s << -1
                                  << u"p.EPB:1: Wrong format of file"_s;
    QTest::newRow("no \" = \"") << Caption << 3 << u"P22 Sicherheitszeit   10 s"_s << -1
                                << u"p.EPB:4: no \" = \""_s;
    QTest::newRow("no item of its control")
        << Caption << 3 << u"P22 Sicherheitszeit  = 7 s"_s << -1 << u"p.EPB:4: \"7 s\" is no item of RGrpP22"_s;
    // The unit is part of the quoted text: the message gives the whole value behind the " = ".
    QTest::newRow("no number") << Caption << 4 << u"P04 Abschaltschwelle  = viel uA"_s << -1
                               << u"p.EPB:5: \"viel uA\" is no number for EGrpZB/0"_s;
    // Four lines are kept: header, empty line, P12 and P22. The row of P04 would be next, so the
    // message names the last line there is and the control left waiting.
    QTest::newRow("ends early") << Caption << -1 << QString() << 4
                                << u"p.EPB:4: the file ends before the row of EGrpZB/0"_s;
  }
  void singlePageFile() {
    QFETCH(QString, caption);
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(int, cut);
    QFETCH(QString, refusal);
    const TEepromForm written = MakeForm();
    QStringList lines = SinglePageFileLines(written, u"TbShtZB"_s, Caption, Current());
    QCOMPARE(lines.value(0), u"Brenner VTK 460 -Fw13"_s);
    QCOMPARE(lines.value(1), QString());
    // Header and empty line, then one row for each of the burner page's four controls: P12, P22,
    // P04 and the thermostat.
    QCOMPARE(lines.size(), 2 + 4);
    // The change is made before the cut, and both only after the checks above have shown the
    // written file to be complete.
    if (line >= 0) lines[line] = text;
    if (cut >= 0) lines = lines.mid(0, cut);
    TEepromForm form = EmptyForm();
    const std::optional<QString> r = LoadSinglePageFile(form, lines, u"p.EPB"_s, u"TbShtZB"_s, caption, Current(),
                                                        u"Wrong format of file"_s,
                                                        u"Different device! Scan,please"_s);
    if (EndsRefused(r, refusal, form)) return;
    QCOMPARE(form.Control(u"RGrpP22"_s)->Index, 2);
    // The file has "6.5 uA" in this row. The unit is taken off again, and the control holds the
    // number alone.
    QCOMPARE(form.Control(u"EGrpZB/0"_s)->Text, u"6.5"_s);
    QVERIFY(form.Control(u"ChkBxTh2"_s)->Checked);
    // The other page is not in the file.
    QCOMPARE(form.Control(u"RGrpP31"_s)->Index, -1);
  }

  // The keyed reader: each line to the control of the first key it holds;
  // lines without a key and lines of hidden controls passed over, disabled
  // controls keep their value.
  void keyedRows() {
    // A key is a piece of text to look for in a line, paired with the control that takes the
    // value. Captions are not compared, so a file with other wording still loads as long as its
    // keys are there.
    const QList<TKeyedRow> keys{{u"P12"_s, u"RGrpP12"_s}, {u"P22"_s, u"RGrpP22"_s}, {u"P04"_s, u"EGrpZB/0"_s},
                                {u"P31"_s, u"RGrpP31"_s}};
    // The rows stand in another order than the keys, P22 first and P12 last, so each has to be
    // found by its key. The "Datum" line has a " = " but no key and must not be refused.
    const QStringList lines{u"Parameter VTK 460"_s, QString(), u"Datum = 14.12.2026"_s,
                            u"P22 Sicherheitszeit  = 5 s"_s, u"P04 Abschaltschwelle = 7.5 uA"_s,
                            u"P31 Luftventil = ein"_s, u"P12 Wiederanlauf = (1) Wiederanlauf"_s};
    TEepromForm form = EmptyForm();
    // Both lines hold values their controls could take. If the indexes stay at -1 below, it is
    // because one control is hidden and the other disabled.
    form.Control(u"RGrpP31"_s)->Visible = false;
    form.Control(u"RGrpP12"_s)->Enabled = false;
    QCOMPARE(LoadKeyedRows(form, lines, 2, u"p.EPK"_s, keys, Current()), std::nullopt);
    // "5 s" is the second item, index 1.
    QCOMPARE(form.Control(u"RGrpP22"_s)->Index, 1);
    QCOMPARE(form.Control(u"EGrpZB/0"_s)->Text, u"7.5"_s);
    QCOMPARE(form.Control(u"RGrpP31"_s)->Index, -1);
    QCOMPARE(form.Control(u"RGrpP12"_s)->Index, -1);

    // A keyed line its control cannot take refuses the whole file.
    QStringList bad = lines;
    bad[5] = u"P31 Luftventil = halb"_s;
    // The control has to be visible again: the line of a hidden one is passed over, and its bad
    // value would not refuse the file.
    form.Control(u"RGrpP31"_s)->Visible = true;
    // The form still holds P22 and P04 from the first load, so the comparison is with this copy
    // and not with an empty form.
    TEepromForm before = form;
    QCOMPARE(LoadKeyedRows(form, bad, 2, u"p.EPK"_s, keys, Current()).value_or(QString()),
             u"p.EPK:6: \"halb\" is no item of RGrpP31"_s);
    QCOMPARE(State(form), State(before));
  }

  // The statistics file: value to 8 characters, " x ", label; read back
  // with the blanks; a line without " x " refuses the file.
  void statisticsFile_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typeText");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("read back") << -1 << QString() << Caption << QString();
    QTest::newRow("no \" x \"") << 3 << u"0        02: Anlauf ohne Flamme"_s << Caption
                                << u"s.STA:4: no \" x \""_s;
    // The first line has to begin a statistics file. A page header of the same device is refused
    // as a wrong format, not as another device.
    QTest::newRow("not a statistics file") << 0 << u"Brenner VTK 460 -Fw13"_s << Caption
                                           << u"s.STA:1: Wrong format of file"_s;
    // The file is written for the VTK 460 and the window's type is VTK 480, so only the device
    // check can refuse it.
    QTest::newRow("another device") << -1 << QString() << u"VTK 480"_s
                                    << u"s.STA:1: Different device! Scan,please"_s;
  }
  void statisticsFile() {
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(QString, typeText);
    QFETCH(QString, refusal);
    QStringList lines =
        StatisticsFileLines(MakeForm(), u"TbShtStat"_s, Caption, u"14.12.2026 21:30:00"_s, Current());
    // Header with caption and time, an empty line, then one row for each statistics control. The
    // value "12" is filled to eight characters before the " x " and the label.
    QCOMPARE(lines, (QStringList{u"Statistic Data VTK 460 -Fw13 14.12.2026 21:30:00"_s, QString(),
                                 u"12       x 01: Fremdlicht"_s, u"0        x 02: Anlauf ohne Flamme"_s}));
    if (line >= 0) lines[line] = text;
    TEepromForm form = EmptyForm();
    const std::optional<QString> r = LoadStatisticsFile(form, lines, u"s.STA"_s, u"TbShtStat"_s, typeText,
                                                        u"Wrong format of file"_s,
                                                        u"Different device! Scan,please"_s);
    if (EndsRefused(r, refusal, form)) return;
    // The reader takes the eight characters in front of the " x " as they are. The form was
    // written with "12" and comes back with six blanks behind it, so a comparison with the
    // original text would fail.
    QCOMPARE(form.Control(u"EGrpStat/0"_s)->Text, u"12      "_s);
    QCOMPARE(form.Control(u"EGrpStat/1"_s)->Text, u"0       "_s);
  }

  void statisticsLine_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("line");
    QTest::newRow("filled") << u"12"_s << u"12       x 01"_s;
    // Ten digits are cut to the first eight, so the " x " stands at the same place in each row.
    QTest::newRow("cut") << u"1234567890"_s << u"12345678 x 01"_s;
    // An empty value still takes its eight blanks; the ninth is the one that begins the " x ".
    QTest::newRow("empty") << QString() << u"         x 01"_s;
  }
  void statisticsLine() {
    QFETCH(QString, value);
    QFETCH(QString, line);
    QCOMPARE(StatisticsLine(value, u"01"_s), line);
  }
};

QTEST_MAIN(TestEepromFiles)
#include "tst_eepromfiles.moc"
