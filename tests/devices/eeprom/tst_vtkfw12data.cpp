// The data of TfrmVTKFW12 as tables: every layout, binding and text row names
// an existing control, symbol and key; each variant shows and binds the rows
// its model has; the parameter files load across firmware and language, and
// their sections are told apart by the whole caption.

#include <QSet>
#include <QTest>

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "devices/eeprom/core/eepromdata.h"
#include "devices/eeprom/vtkfw12/vtkfw12.h"
#include "devices/eeprom/vtkfw12/vtkfw12files.h"
#include "shell/langtables.h"
#include "tests/devices/eeprom/datafilecheck.h"
#include "tests/devices/eeprom/eepromfixture.h"

using namespace Qt::StringLiterals;

namespace {

// Checks the form's data without a window or a device. The helpers read the language table, load
// the layout and apply the variant rules for a device caption; the table tests then compare which
// pages, groups and rows the resulting form shows with golden lists, order included. The file
// tests pass lines held in memory to LoadParameterFile and look at the controls afterwards. A
// choice that nothing has set yet has index -1, which is how these tests tell "not loaded" from
// "first item loaded".
const QString Form = u"frmVTKFW12"_s;

TLangTable Table() {
  TLangTable table;
  ReadLangTable(u":/lang/eeprom/frmVTKFW12.txt"_s, table);
  return table;
}

// The texts of the window's table, the current language with German in its place where it has none.
Vtkfw12::TFileTexts Texts(const TLangTable& table, int current) {
  // Both lambdas capture the table by value, so the returned texts stay usable after the caller's
  // table is gone.
  Vtkfw12::TFileTexts t;
  t.Current = current;
  t.Languages = LanguageCount;
  t.Text = [table, current](const QString& key, int language) {
    const TLangRow* row = table.Find(key);
    // An unknown key or a language out of range gives a null string instead of a failure, so a
    // loader may probe one language after the other.
    if (!row || language < 0 || language >= LanguageCount) return QString();
    // Only the current language falls back to German. Any other language without a text stays
    // empty: with a German window, a missing French item list comes back empty and not as the
    // German one, which files() relies on for its French section.
    if (language == current && row->Texts[language].isEmpty()) return UnescapeLangText(row->Texts[0]);
    return UnescapeLangText(row->Texts[language]);
  };
  t.CurrentItems = [table, current](const TFormControl& c) {
    const TLangRow* row = table.Find(Form + u'.' + c.Name + u".items"_s);
    if (!row) return QStringList();
    // This looks up by control and not by key, and it has no language argument: the items are
    // those the window itself would show, German ones where the current language has none.
    return ItemListToStrings(row->Texts[current].isEmpty() ? row->Texts[0] : row->Texts[current]);
  };
  return t;
}

TEepromForm FormFor(const QString& caption) {
  TEepromForm form;
  QString error;
  // A failed load can only be logged here: QVERIFY2 contains a plain return, which a function that
  // returns a form cannot use. The calling test then fails on its own comparisons.
  if (!form.LoadLayout(EepromDataFile(u"frmVTKFW12.layout"_s), u"frmVTKFW12.layout"_s, &error)) qWarning("%s", qPrintable(error));
  // The ident is the same for every caption, so differences between the forms of these tests come
  // from the caption alone, firmware part included.
  form.ApplyRules(Vtkfw12::VariantOfCaption(caption, u"0013"_s));
  return form;
}

QStringList ShownPages(const TEepromForm& form) {
  QStringList pages;
  // The result follows this fixed order, so expected page lists have to be written burner, main
  // burner, air valve. The statistics page is not asked for.
  for (const QString& p : {u"TbShtZB"_s, u"TbShtHB"_s, u"TbShtLV"_s})
    if (form.PageVisible(p)) pages << p;
  return pages;
}

}  // namespace

// Each slot builds its own table and forms and the class has no members, so the tests can run
// alone or in any order. A slot ending in _data supplies the rows for the slot of the same name,
// which QTest calls once per row.
class TestVtkfw12Data : public QObject {
  Q_OBJECT

 private slots:
  // Every row of the three files names something that exists, once.
  void tablesAgree() {
    const TLangTable table = Table();
    QCOMPARE(DataFileFaults(Form, table, {u"S5Step"_s}), QStringList());
    TEepromForm form;
    QString error;
    QVERIFY2(form.LoadLayout(EepromDataFile(u"frmVTKFW12.layout"_s), u"l"_s, &error), qPrintable(error));
    // The burner page has one alternative caption, the pilot-burner text. statisticsGroups and
    // pilotBurnerSection use the same key.
    QCOMPARE(form.PageAltCaptionKeys(u"TbShtZB"_s), QStringList{u"frmVTKFW12.IDS_31"_s});
    // the texts the window takes by key
    for (const char* key : {"IDS_10", "IDS_11", "IDS_12", "IDS_13", "IDS_14", "IDS_19", "IDS_20", "IDS_21", "IDS_31",
                            "strcFCode51_FW16", "btnCalib", "btnSaveAll"})
      QVERIFY2(table.Find(Form + u'.' + QLatin1String(key)), key);
    // The item counts are pinned because a choice is stored as an index: a lost or added item
    // would shift the ones after it. 75 fault texts mean indexes 0 to 74, and tst_vtkfw12pages.cpp
    // expects item 51 to begin with "51:". German is counted because it is the fallback.
    QCOMPARE(ItemListToStrings(table.Find(u"frmVTKFW12.CbBxBetriebsart.items"_s)->Texts[LangGerman]).size(), 22);
    QCOMPARE(ItemListToStrings(table.Find(u"frmVTKFW12.CbBxFCode.items"_s)->Texts[LangGerman]).size(), 75);
  }

  // Every binding of each profile resolves inside its block.
  void profilesBindEveryRow_data() {
    // Profile and caption are separate columns since one cannot be derived from the other:
    // "vtk460t-pb-fw14" belongs to "VTK 460LT Pb -Fw14".
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("caption");
    QTest::newRow("vtk440-fw13") << u"vtk440-fw13"_s << u"VTK 440 -Fw13"_s;
    QTest::newRow("vtk460-fw13") << u"vtk460-fw13"_s << u"VTK 460 -Fw13"_s;
    QTest::newRow("vtk460l-fw13") << u"vtk460l-fw13"_s << u"VTK 460L -Fw13"_s;
    QTest::newRow("vtk460t-pb-fw14") << u"vtk460t-pb-fw14"_s << u"VTK 460LT Pb -Fw14"_s;
    QTest::newRow("vtk460-ktv-fw13") << u"vtk460-ktv-fw13"_s << u"VTK 460 KTV -Fw13"_s;
    QTest::newRow("vtk480-fw16") << u"vtk480-fw16"_s << u"VTK 480 -Fw16"_s;
    QTest::newRow("mrq798-fw13") << u"mrq798-fw13"_s << u"MRQ 798 -Fw13"_s;
  }
  void profilesBindEveryRow() {
    QFETCH(QString, profile);
    QFETCH(QString, caption);
    // Here the variant depends on the ident that BindProfile passes in as well as on the caption,
    // unlike FormFor with its fixed ident.
    const TProfileBinding b = BindProfile(profile, u"frmVTKFW12.bind"_s, [&caption](const QString& ident) {
      return Vtkfw12::VariantOfCaption(caption, ident);
    });
    // The first failing check ends the function, so a general error is reported with its own text
    // before the row checks. LeftOut comes last and lists the unbound rows one per line.
    QVERIFY2(b.Error.isEmpty(), qPrintable(b.Error));
    QVERIFY(b.Missing.isEmpty());
    QVERIFY(b.Resolved);
    QVERIFY2(b.LeftOut.isEmpty(), qPrintable(b.LeftOut.join(u'\n')));
  }

  // Caption -> the burner page's rows and the pages shown (golden lists).
  void shownRows_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("pages");
    // The full burner page, 18 rows in form order. Except for the VTK 440, whose seven rows are
    // written out, the other lists are made by taking rows away from this one.
    const QStringList all{u"RGrpP15ZB"_s, u"EGrpP21ZB/0"_s, u"RGrpP10ZB"_s, u"RGrpP22ZB"_s, u"RGrpP12ZB"_s,
                          u"RGrpP14ZB"_s, u"EGrpParasZB/0"_s, u"EGrpParasZB/1"_s, u"EGrpParasZB/2"_s,
                          u"EGrpParasZB/3"_s, u"EGrpP36ZB/0"_s, u"RGrpP33ZB"_s, u"RGrpP35ZB"_s,
                          u"EGrpFlParasZB/0"_s, u"EGrpFlParasZB/1"_s, u"EGrpFlParasZB/2"_s, u"RGrpP34ZB"_s,
                          u"CbBxTrafoAnzeige"_s};
    QTest::newRow("VTK 440 -Fw13") << u"VTK 440 -Fw13"_s
                                   << QStringList{u"RGrpP22ZB"_s, u"RGrpP12ZB"_s, u"RGrpP14ZB"_s, u"EGrpParasZB/0"_s,
                                                  u"EGrpFlParasZB/0"_s, u"EGrpFlParasZB/1"_s, u"EGrpFlParasZB/2"_s}
                                   << QStringList{u"TbShtZB"_s};
    QStringList l = all;
    QTest::newRow("VTK 460LT Pb -Fw14") << u"VTK 460LT Pb -Fw14"_s << l << QStringList{u"TbShtZB"_s, u"TbShtLV"_s};
    // The row before keeps its own copy of the list, so it still has P36. Every list derived from
    // l below starts without it, at 17 rows.
    l.removeAll(u"EGrpP36ZB/0"_s);
    QTest::newRow("VTK 460 -Fw13") << u"VTK 460 -Fw13"_s << l << QStringList{u"TbShtZB"_s};
    QStringList k = l;
    k.removeAll(u"RGrpP35ZB"_s);
    k.removeAll(u"EGrpFlParasZB/0"_s);
    QTest::newRow("VTK 460 KTV -Fw13") << u"VTK 460 KTV -Fw13"_s << k << QStringList{u"TbShtZB"_s};
    QStringList v480 = l;
    v480.removeAll(u"EGrpP21ZB/0"_s);
    v480.removeAll(u"EGrpParasZB/2"_s);
    v480.removeAll(u"RGrpP35ZB"_s);
    // The comparison is sensitive to order, so P16 has to go in exactly where the form has it.
    // After the removals P33 is at index 8, which puts P16 between EGrpParasZB/3 and RGrpP33ZB.
    // The control has an HB name but belongs to the burner page's rows here.
    v480.insert(v480.indexOf(u"RGrpP33ZB"_s), u"RGrpP16HB"_s);
    QTest::newRow("VTK 480 KTV -Fw16") << u"VTK 480 KTV -Fw16"_s << v480
                                       << QStringList{u"TbShtZB"_s, u"TbShtHB"_s, u"TbShtLV"_s};
    QTest::newRow("MRQ 798 -Fw13") << u"MRQ 798 -Fw13"_s << all << QStringList{u"TbShtZB"_s, u"TbShtHB"_s, u"TbShtLV"_s};
  }
  void shownRows() {
    QFETCH(QString, caption);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, pages);
    const TEepromForm form = FormFor(caption);
    QCOMPARE(Vtkfw12::FileRowControls(form, u"TbShtZB"_s), rows);
    QCOMPARE(ShownPages(form), pages);
  }

  // The statistics page's group boxes by variant: which are shown, the
  // burner's captioned as the pilot burner on the VTK 480; the single-page
  // file groups of the main-burner and air-valve pages never (golden lists).
  void statisticsGroups_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("burnerCaption");
    // The lists follow the order of the form's frames; GrpBxHB comes second where it is shown.
    const QStringList withoutHB{u"GrpBxZB"_s, u"GrpBxF5x"_s, u"GrpBxStat"_s, u"GrpBxIdNr"_s};
    const QStringList all{u"GrpBxZB"_s, u"GrpBxHB"_s, u"GrpBxF5x"_s, u"GrpBxStat"_s, u"GrpBxIdNr"_s};
    QTest::newRow("VTK 440 -Fw13") << u"VTK 440 -Fw13"_s << withoutHB << u"frmVTKFW12.TbShtZB"_s;
    QTest::newRow("VTK 460 -Fw13") << u"VTK 460 -Fw13"_s << withoutHB << u"frmVTKFW12.TbShtZB"_s;
    QTest::newRow("VTK 460LT Pb -Fw14") << u"VTK 460LT Pb -Fw14"_s << withoutHB << u"frmVTKFW12.TbShtZB"_s;
    QTest::newRow("VTK 480 -Fw16") << u"VTK 480 -Fw16"_s << all << u"frmVTKFW12.IDS_31"_s;
    QTest::newRow("VTK 480 KTV -Fw16") << u"VTK 480 KTV -Fw16"_s << all << u"frmVTKFW12.IDS_31"_s;
    // The MRQ 798 has a main-burner page, as shownRows expects, yet its statistics show no
    // main-burner group and keep the normal burner caption. The group therefore cannot be derived
    // from the page.
    QTest::newRow("MRQ 798 -Fw13") << u"MRQ 798 -Fw13"_s << withoutHB << u"frmVTKFW12.TbShtZB"_s;
  }
  void statisticsGroups() {
    QFETCH(QString, caption);
    QFETCH(QStringList, shown);
    QFETCH(QString, burnerCaption);
    const TEepromForm form = FormFor(caption);
    QStringList s;
    for (const TFormFrame& f : form.Frames())
      if (f.Page == u"TbShtStatistik"_s && f.Visible) s << f.Name;
    QCOMPARE(s, shown);
    // The key is compared and not the translated text, so the result does not depend on the
    // current language.
    QCOMPARE(form.Frame(u"GrpBxZB"_s)->CaptionKey, burnerCaption);
    // a row is shown only with its group
    for (const TFormControl& c : form.Controls())
      if (!c.Frame.isEmpty() && !form.Frame(c.Frame)->Visible) QVERIFY2(!c.Visible, qPrintable(c.Name));
    for (const TFormFileGroup& g : form.FileGroups()) QVERIFY2(!g.Visible, qPrintable(g.Name));
  }

  // The statistics rows by variant (shown and enabled).
  void statisticsLayout_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("disabled");
    QTest::newRow("VTK 440 -Fw13") << u"VTK 440 -Fw13"_s
                                   << QStringList{u"EGrpStatZB/0"_s, u"EGrpStatZB/1"_s, u"EGrpStatZB/3"_s,
                                                  u"EGrpStatF5x/0"_s, u"EGrpStatF5x/1"_s, u"EGrpStatistic/0"_s,
                                                  u"EGrpStatistic/2"_s, u"EGrpIDNr/0"_s, u"EGrpIDNr/1"_s}
                                   << QStringList{};
    // Rows 5 and 7 stay visible but disabled, so they appear in both lists.
    QTest::newRow("VTK 460 -Fw13") << u"VTK 460 -Fw13"_s
                                   << QStringList{u"EGrpStatZB/0"_s, u"EGrpStatZB/1"_s, u"EGrpStatZB/2"_s,
                                                  u"EGrpStatZB/3"_s, u"EGrpStatF5x/0"_s, u"EGrpStatF5x/1"_s,
                                                  u"EGrpStatF5x/2"_s, u"EGrpStatistic/0"_s, u"EGrpStatistic/1"_s,
                                                  u"EGrpStatistic/2"_s, u"EGrpStatistic/3"_s, u"EGrpStatistic/4"_s,
                                                  u"EGrpStatistic/5"_s, u"EGrpStatistic/6"_s, u"EGrpStatistic/7"_s,
                                                  u"EGrpStatistic/8"_s, u"EGrpStatistic/9"_s, u"EGrpIDNr/0"_s,
                                                  u"EGrpIDNr/1"_s}
                                   << QStringList{u"EGrpStatistic/5"_s, u"EGrpStatistic/7"_s};
  }
  void statisticsLayout() {
    QFETCH(QString, caption);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, disabled);
    const TEepromForm form = FormFor(caption);
    QStringList s, d;
    for (const TFormControl& c : form.Controls()) {
      // Hidden rows are skipped before the enabled check, so the disabled list is a subset of the
      // shown one and a row both hidden and disabled appears in neither.
      if (c.Page != u"TbShtStatistik"_s || !c.Visible) continue;
      s << c.Name;
      if (!c.Enabled) d << c.Name;
    }
    QCOMPARE(s, shown);
    QCOMPARE(d, disabled);
  }

  // A burner section captioned with the pilot-burner text, in any language,
  // is read as the burner's, in the language that text is in.
  void pilotBurnerSection_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("sectionLine");
    QTest::addColumn<QString>("p12Line");
    // The VTK 460 captions its page as the burner, so the pilot text is not its own caption, and
    // the section's language differs from the window's. Both have to be bridged for the P12 line
    // to be understood.
    QTest::newRow("460, German pilot text, English window")
        << u"VTK 460 -Fw13"_s << int(LangEnglish) << u"z.EPB"_s << u"Zündbrenner"_s
        << u"Verhalten bei Flammenausfall (P12) = (1) Wiederanlauf"_s;
    QTest::newRow("460, English pilot text, German window")
        << u"VTK 460 -Fw13"_s << int(LangGerman) << u"z.EPB"_s << u"Pilot burner"_s
        << u"Behaviour during flame loss (P12) = (1) Restart"_s;
    QTest::newRow("480 complete file, German, English window")
        << u"VTK 480 -Fw16"_s << int(LangEnglish) << u"z.EPC"_s << u"Zündbrenner"_s
        << u"Verhalten bei Flammenausfall (P12) = (1) Wiederanlauf"_s;
  }
  void pilotBurnerSection() {
    QFETCH(QString, caption);
    QFETCH(int, current);
    QFETCH(QString, fileName);
    QFETCH(QString, sectionLine);
    QFETCH(QString, p12Line);
    const TLangTable table = Table();
    Vtkfw12::TFileTexts t = Texts(table, current);
    TEepromForm form = FormFor(caption);
    // Only the VTK 480 uses the pilot text as its own burner caption. For the 460 the default key
    // stays, so the section has to be recognised by the alternative caption.
    if (caption.contains(u"480"_s)) t.BurnerCaptionKey = Form + u".IDS_31"_s;
    // the burner's rows, every one at its first item but P12
    QStringList lines{caption, QString(), sectionLine};
    for (const QString& name : Vtkfw12::FileRowControls(form, u"TbShtZB"_s)) {
      if (name == u"RGrpP12ZB"_s) {
        // Only this row is in the section's language and only this row is checked. The others take
        // their items from the window's language and just fill their places.
        lines << p12Line;
        continue;
      }
      const TFormControl& c = *form.Control(name);
      // The label "x" names no parameter, so a successful load shows that these rows are not
      // refused for their label. value(0) gives an empty string for a control without items
      // instead of reading out of range.
      lines << (c.Kind == TFormKind::Edit ? u"x = 1 "_s + c.Unit : u"x = "_s + t.CurrentItems(c).value(0));
    }
    const Vtkfw12::TLoadMessages messages{u"Different device! Scan,please"_s};
    // std::nullopt means the load succeeded; otherwise the result holds the message for the user.
    QCOMPARE(Vtkfw12::LoadParameterFile(form, lines, fileName, caption, ShownPages(form), t, messages), std::nullopt);
    QCOMPARE(form.Control(u"RGrpP12ZB"_s)->Index, 1);
  }

  // Files: a complete file of fw 13 loads into fw 14; an English file into a
  // German window; the French main-burner file is not taken for the burner;
  // an *.EPB with the burner caption loads only the burner; a disabled P13
  // keeps its value.
  void files() {
    const TLangTable table = Table();
    const Vtkfw12::TFileTexts english = Texts(table, LangEnglish);
    const Vtkfw12::TFileTexts german = Texts(table, LangGerman);
    const Vtkfw12::TLoadMessages messages{u"Different device! Scan,please"_s};

    TEepromForm source = FormFor(u"VTK 480 -Fw13"_s);
    // The values set here differ from both -1 and the first item, so finding them again in the
    // target proves that they went through the file.
    source.SetIndex(u"RGrpP12ZB"_s, 1, TChangeSource::User);
    source.SetIndex(u"RGrpP22ZB"_s, 2, TChangeSource::User);
    source.SetIndex(u"RGrpP13HB"_s, 1, TChangeSource::User);
    source.SetIndex(u"RGrpP31"_s, 1, TChangeSource::User);
    source.SetText(u"EGrpParasZB/1"_s, u"2.0"_s);
    const QStringList pages = ShownPages(source);
    const QStringList lines = Vtkfw12::CompleteFileLines(source, u"VTK 480 -Fw13"_s, pages, english);
    // A complete file starts with the caption and an empty line, then come the sections, each
    // headed by its page's caption. The cuts made further down depend on this shape.
    QCOMPARE(lines.value(0), u"VTK 480 -Fw13"_s);
    QCOMPARE(lines.value(1), QString());
    QCOMPARE(lines.value(2), u"Burner"_s);
    QVERIFY(lines.contains(u"Main burner"_s));
    QVERIFY(lines.filter(u"(P12)"_s).value(0).endsWith(u" = (1) Restart"_s));

    // firmware 14, German: the English sections are found in language 2
    TEepromForm target = FormFor(u"VTK 480 -Fw14"_s);
    // The control has to be disabled before the load. The file carries item 1 for P13, set in the
    // source above, and the target starts at 0, so a final 0 can only mean that the row was
    // skipped.
    target.Control(u"RGrpP13HB"_s)->Enabled = false;  // P16 at "(0)": P13 follows P12
    target.SetIndex(u"RGrpP13HB"_s, 0, TChangeSource::Read);
    // The caption in the lines says Fw13 and the target is Fw14. A complete file accepts that
    // difference, while the single-page files tested in tst_vtkfw12pages.cpp need the whole
    // caption to match.
    QCOMPARE(Vtkfw12::LoadParameterFile(target, lines, u"x.EPC"_s, u"VTK 480 -Fw14"_s, pages, german, messages),
             std::nullopt);
    QCOMPARE(target.Control(u"RGrpP12ZB"_s)->Index, 1);
    QCOMPARE(target.Control(u"RGrpP22ZB"_s)->Index, 2);
    QCOMPARE(target.Control(u"RGrpP31"_s)->Index, 1);
    // The number comes back with the decimal sign of the default locale, "2,0" where that is a
    // comma, so the expected text is converted the same way.
    QCOMPARE(target.Control(u"EGrpParasZB/1"_s)->Text, u"2.0"_s.replace(u'.', QLocale().decimalPoint()));
    QCOMPARE(target.Control(u"RGrpP13HB"_s)->Index, 0);  // disabled: kept

    // another model's file
    TEepromForm other = FormFor(u"VTK 460 -Fw13"_s);
    // Here the model differs and not just the firmware, so the load returns the message and does
    // not succeed.
    QCOMPARE(Vtkfw12::LoadParameterFile(other, lines, u"x.EPC"_s, u"VTK 460 -Fw13"_s, ShownPages(other), english,
                                        messages),
             messages.DifferentDevice);

    // *.EPB whose section is the burner: only the burner is read
    QStringList burnerOnly = lines.mid(0, int(lines.indexOf(u"Main burner"_s)));
    TEepromForm epb = FormFor(u"VTK 480 -Fw13"_s);
    QCOMPARE(Vtkfw12::LoadParameterFile(epb, burnerOnly, u"x.EPB"_s, u"VTK 480 -Fw13"_s, pages, english, messages),
             std::nullopt);
    QCOMPARE(epb.Control(u"RGrpP22ZB"_s)->Index, 2);
    QCOMPARE(epb.Control(u"RGrpP31"_s)->Index, -1);

    // a French main-burner file: "Brûleur principal" is not the burner "Brûleur"
    QStringList french{u"VTK 480 -Fw13"_s, QString(), u"Brûleur principal"_s};
    // The French file is the English main-burner section under a French heading. The copy ends at
    // the first empty line, which closes a section.
    const int hb = int(lines.indexOf(u"Main burner"_s));
    for (int i = hb + 1; i < lines.size() && !lines.at(i).isEmpty(); ++i) french << lines.at(i);
    TEepromForm fr = FormFor(u"VTK 480 -Fw13"_s);
    QCOMPARE(Vtkfw12::LoadParameterFile(fr, french, u"x.EPM"_s, u"VTK 480 -Fw13"_s, pages, german, messages),
             std::nullopt);
    QCOMPARE(fr.Control(u"RGrpP22ZB"_s)->Index, -1);  // the burner untouched
    QCOMPARE(fr.Control(u"RGrpP13HB"_s)->Index, -1);  // no French item list: no choice
    // The negation is true for index 0 only; an unset choice, -1, would fail here.
    QVERIFY(!fr.Control(u"RGrpP24HB"_s)->Index);       // P24 falls back to the current items

    // no section fits; a malformed row refuses the file with its line and changes nothing
    QStringList unknown{u"VTK 480 -Fw13"_s, QString(), u"Quemador"_s, u"x = 1"_s};
    // "x = 1" is a well-formed row, so the refusal comes from the unknown heading. NotPossible is
    // not set in this test and has the default text of TLoadMessages.
    QCOMPARE(Vtkfw12::LoadParameterFile(fr, unknown, u"x.EPK"_s, u"VTK 480 -Fw13"_s, pages, german, messages),
             messages.NotPossible);
    QStringList broken = lines;
    const int p22 = int(broken.indexOf(broken.filter(u"(P22)"_s).value(0)));
    // The row lacks the " = " between label and value, which makes it malformed.
    broken[p22] = u"P22 10 s"_s;
    TEepromForm b = FormFor(u"VTK 480 -Fw13"_s);
    // Only the prefix with file name and line is compared, so the wording after it may change.
    // List indexes start at 0 and reported lines at 1: a row at index 6 is expected as "b.EPC:7:".
    // If the load succeeded by mistake, value_or would give an empty string and the comparison
    // would fail cleanly.
    QCOMPARE(Vtkfw12::LoadParameterFile(b, broken, u"b.EPC"_s, u"VTK 480 -Fw13"_s, pages, english, messages)
                 .value_or(QString())
                 .left(QStringLiteral("b.EPC:%1:").arg(p22 + 1).size()),
             QStringLiteral("b.EPC:%1:").arg(p22 + 1));
    QCOMPARE(b.Control(u"RGrpP12ZB"_s)->Index, -1);
  }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included below,
// after the class; without it the program does not link.
QTEST_MAIN(TestVtkfw12Data)
#include "tst_vtkfw12data.moc"
