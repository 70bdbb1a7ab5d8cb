// The service, fail-safe and statistics files of TfrmVTK on its form model:
// the files as written (golden fixtures), the rows each model writes, which
// window loads which file (header checks in their order), and what a load
// changes or refuses. Texts are the German ones the fixtures carry.

#include <QFile>
#include <QTest>
#include <memory>

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "devices/eeprom/core/eepromdata.h"
#include "devices/eeprom/core/eepromfilevariants.h"
#include "devices/eeprom/vtk/vtk.h"
#include "devices/eeprom/vtk4/olderfiles.h"
#include "shell/langtables.h"

using namespace Qt::StringLiterals;
using Vtk4::TOlderFileKind;

// Turns form models into file lines and file lines back into form models, and compares both with
// fixtures and literal texts. FormFor builds a form for a caption, Set and Values translate
// between "control=value" strings and its controls, and Load works out the header facts and calls
// the loader. An empty result from Load means the file was taken; otherwise it holds the refusal
// text. The language in TLangTexts is shared by all tests: it is set to German once at the start,
// and a test that changes it has to set it back.
Q_DECLARE_METATYPE(Vtk4::TOlderFileKind)

namespace {

// Gives an empty list when the file cannot be opened, which callers check where a later index or
// comparison would mislead. Text ending in a line break splits into one empty piece too many
// ("a\nb\n" gives "a", "b" and ""), so that single piece is dropped; further blank lines at the
// end stay. The file is opened without text mode, so a carriage return would stay in the line and
// show up in a comparison.
QStringList Fixture(const QString& name) {
  QFile f(QStringLiteral(VARNIK_VTK_FILES "/") + name);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// The form of a caption with the window's rules (P16/P12, P22) wired as the window wires them.
std::unique_ptr<TEepromForm> FormFor(const QString& caption) {
  auto form = std::make_unique<TEepromForm>();
  QString error;
  // A layout that does not load is only reported here; the form is returned all the same, and the
  // tests meet the failure when they look for its controls.
  if (!form->LoadLayout(EepromDataFile(u"frmVTK.layout"_s), u"frmVTK.layout"_s, &error)) qWarning("%s", qPrintable(error));
  // The two digits after "-Fw" behind "00": "VTK 460 -Fw09" gives "0009". A caption without "-Fw"
  // stands for a window without a device and gets an empty identity.
  const QString ident = caption.contains(u"-Fw"_s) ? u"00"_s + caption.mid(caption.indexOf(u"-Fw"_s) + 3, 2) : QString();
  form->ApplyRules(Vtk::VariantOfCaption(caption, ident));
  // The callback is stored in the form itself, so it takes a plain pointer and no ownership. The
  // pointer stays valid when the unique_ptr is returned, because the form does not move.
  TEepromForm* f = form.get();
  // Wired after the layout and the rules of the variant are in place, so nothing in this set-up
  // can run it. From here on a changed selection lets the rules adjust other controls.
  form->SelectionChanged = [f](const QString& control, TChangeSource) {
    Vtk4::SelectionChanged(*f, control, Vtk::RuleNames());
  };
  return form;
}

// Takes the last two characters of the caption as the firmware digits, so "VTK 460 -Fw12" is
// looked up with the identity "0012".
int FirmwareOf(const QString& caption) { return Vtk::VariantOfCaption(caption, u"00"_s + caption.right(2)).Firmware; }

// Asks for German by name, so the file texts in these tests do not hang on the language currently
// set.
TParamFileTexts German() { return ParamFileTextsIn(LangGerman, u"frmVTK"_s, nullptr); }

// "control=value": a radio group's item number, an edit's text, a check box's 0/1.
void Set(TEepromForm& form, const QStringList& settings) {
  for (const QString& s : settings) {
    // The value is everything after the first equals sign, so it may contain further ones.
    const QString name = s.section(u'=', 0, 0), value = s.section(u'=', 1);
    const TFormControl* c = form.Control(name);
    // A failed check leaves only this helper, not the calling test: the test is marked as failed
    // but runs on with the remaining settings unset.
    QVERIFY2(c, qPrintable(name));
    // Selections and checks are made as the user's, so they can run the rules just as a click
    // would. The order of the settings therefore matters when one control depends on another.
    if (c->Kind == TFormKind::Radio)
      form.SetIndex(name, value.toInt(), TChangeSource::User);
    else if (c->Kind == TFormKind::Check)
      form.SetChecked(name, value == u"1"_s, TChangeSource::User);
    else
      form.SetText(name, value);
  }
}

// Reads back the controls named in the settings, in the same order and form, so the result can be
// compared with the list given to Set. The value part of each setting is ignored, which is why
// callers may write "=0" for any control. A missing control is left out, and the shorter list then
// fails the comparison.
QStringList Values(const TEepromForm& form, const QStringList& settings) {
  QStringList out;
  for (const QString& s : settings) {
    const QString name = s.section(u'=', 0, 0);
    const TFormControl* c = form.Control(name);
    if (!c) continue;
    out << name + u'=' +
               (c->Kind == TFormKind::Radio   ? QString::number(c->Index)
                : c->Kind == TFormKind::Check ? QString::number(int(c->Checked))
                                              : c->Text);
  }
  return out;
}

QStringList Names(const QList<const TFormControl*>& controls) {
  QStringList out;
  for (const TFormControl* c : controls) out << c->Name;
  return out;
}

// The name is used for the messages and need not be that of the fixture the lines came from. The
// caption stands for the window and, through FirmwareOf, for its firmware; what the file says
// about itself is in the first of the lines.
std::optional<QString> Load(TEepromForm& form, TOlderFileKind kind, const QStringList& lines, const QString& name,
                            const QString& caption) {
  const THeaderFacts facts = Vtk4::OlderHeaderFacts(kind, caption, caption, FirmwareOf(caption));
  return Vtk4::LoadOlderFile(form, Vtk::Files(), kind, lines, name, facts, THeaderMessages(), German());
}

}  // namespace

// The tests share no form: each builds its own for every data row, so a refused or half-finished
// load cannot colour the next one. Only the language table and the language set in initTestCase
// are common to them.
class TestVtkFiles : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TLangTable table;
    // With no matching table, value(0) yields an empty path instead of reading past the end of the
    // list.
    QVERIFY(ReadLangTable(EepromLangTableFiles().filter(u"frmVTK."_s).value(0), table));
    AddLangTable(table);
    TLangTexts::Instance().SetLanguage(LangGerman);
  }

  // A model's controls written are the fixture, byte for byte; the fixture
  // read back into a fresh window of that model gives the same controls.
  void fixturesRoundTrip_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("settings");
    QTest::newRow("460L, firmware 12")
        << u"vtk460l-fw12.EPK"_s << u"VTK 460L -Fw12"_s
        << QStringList{u"RGrpP12=1"_s, u"RGrpP15=0"_s, u"RGrpP31=1"_s, u"RGrpP30=1"_s, u"RGrpP32=0"_s,
                       u"RGrpPxx=0"_s, u"EGrpP1x/0=5.0"_s, u"EGrpP1x/2=1.0"_s};
    // Shared by the plain 460 rows. Firmware 12 and the window without firmware add RGrpPxx to it,
    // which the rows for firmware 09 and 10 leave out.
    const QStringList plain{u"RGrpP12=0"_s, u"RGrpP15=1"_s, u"EGrpP1x/0=7.5"_s, u"EGrpP1x/2=2.0"_s};
    QTest::newRow("460, firmware 09") << u"vtk460-fw09.EPK"_s << u"VTK 460 -Fw09"_s << plain;
    QTest::newRow("460, firmware 10") << u"vtk460-fw10.EPK"_s << u"VTK 460 -Fw10"_s << plain;
    QTest::newRow("460, firmware 12: P34") << u"vtk460-fw12.EPK"_s << u"VTK 460 -Fw12"_s
                                           << plain + QStringList{u"RGrpPxx=1"_s};
    QTest::newRow("460 offline: P34") << u"vtk460.EPK"_s << u"VTK 460"_s << plain + QStringList{u"RGrpPxx=1"_s};
    // P15 is hidden on the 440 and written all the same; every P04..P25 label counts for the width
    QTest::newRow("440: P12, P15, P04") << u"vtk440-fw09.EPK"_s << u"VTK 440 -Fw09"_s
                                        << QStringList{u"RGrpP12=1"_s, u"RGrpP15=0"_s, u"EGrpP1x/0=6.0"_s};
  }
  void fixturesRoundTrip() {
    QFETCH(QString, fixture);
    QFETCH(QString, caption);
    QFETCH(QStringList, settings);
    const QStringList lines = Fixture(fixture);
    // Stops here for a missing fixture, before its empty list is compared with the written lines.
    QVERIFY(!lines.isEmpty());
    auto written = FormFor(caption);
    Set(*written, settings);
    QCOMPARE(Vtk4::WriteServiceLines(*written, Vtk::Files(), caption, German()), lines);
    // A second, untouched form: reading into the one just written would hide a row that the loader
    // skips, since the value would already be there.
    auto read = FormFor(caption);
    QCOMPARE(Load(*read, TOlderFileKind::Service, lines, fixture, caption), std::nullopt);
    QCOMPARE(Values(*read, settings), settings);
  }

  // The controls that have a line, by model and file.
  void rowsByModel_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<TOlderFileKind>("kind");
    QTest::addColumn<QStringList>("rows");
    // The four ignition time rows, which the fail-safe files of all three models below have in
    // common.
    const QStringList z{u"EGrpZuendzeit/0"_s, u"EGrpZuendzeit/1"_s, u"EGrpZuendzeit/2"_s, u"EGrpZuendzeit/3"_s};
    // the air-valve group is shown: its three rows, P32 hidden or not
    QTest::newRow("460L firmware 09 service") << u"VTK 460L -Fw09"_s << TOlderFileKind::Service
                                              << QStringList{u"RGrpP12"_s, u"RGrpP15"_s, u"RGrpP31"_s, u"RGrpP30"_s,
                                                             u"RGrpP32"_s, u"EGrpP1x/0"_s, u"EGrpP1x/2"_s};
    QTest::newRow("480 KTV service") << u"VTK 480 KTV -Fw12"_s << TOlderFileKind::Service
                                     << QStringList{u"RGrpP16"_s, u"RGrpP12"_s, u"RGrpP13"_s, u"RGrpP15"_s,
                                                    u"RGrpP31"_s, u"RGrpP30"_s, u"RGrpP32"_s, u"RGrpPxx"_s,
                                                    u"EGrpP1x/0"_s, u"EGrpP1x/2"_s, u"EGrpP1x/3"_s};
    // The 480 has rows for RGrpAnlaufHB and RGrpSZAHB, which the 460 and the 440 below go without.
    QTest::newRow("480 fail-safe") << u"VTK 480 -Fw11"_s << TOlderFileKind::Failsafe
                                   << QStringList{u"RGrpAnlaufZB"_s, u"RGrpAnlaufHB"_s, u"RGrpHTbetrieb"_s,
                                                  u"RGrpSZAZB"_s, u"RGrpSZAHB"_s, u"RGrpSZB"_s} + z;
    QTest::newRow("460 Pb Z fail-safe: P26 last") << u"VTK 460 Pb Z -Fw11"_s << TOlderFileKind::Failsafe
                                                  << QStringList{u"RGrpAnlaufZB"_s, u"RGrpHTbetrieb"_s, u"RGrpSZAZB"_s,
                                                                 u"RGrpSZB"_s} + z + QStringList{u"ChkBxV2mTh2"_s};
    // the start-up attempts are hidden on the 440; P10 is written all the same
    QTest::newRow("440 fail-safe") << u"VTK 440 -Fw12"_s << TOlderFileKind::Failsafe
                                   << QStringList{u"RGrpAnlaufZB"_s, u"RGrpSZAZB"_s, u"RGrpSZB"_s} + z;
    // Eight counters on the 440 against nineteen on the 480 Pb in the next row, which adds the
    // EGrpStatHB group and more entries of the other two.
    QTest::newRow("440 statistics") << u"VTK 440 -Fw12"_s << TOlderFileKind::Statistics
                                    << QStringList{u"EGrpStatZB/0"_s, u"EGrpStatZB/1"_s, u"EGrpStatZB/2"_s,
                                                   u"EGrpStatZB/3"_s, u"EGrpStatF5x/0"_s, u"EGrpStatF5x/1"_s,
                                                   u"EGrpStatistic/0"_s, u"EGrpStatistic/1"_s};
    QTest::newRow("480 Pb statistics") << u"VTK 480 Pb -Fw12"_s << TOlderFileKind::Statistics
                                       << QStringList{u"EGrpStatZB/0"_s,    u"EGrpStatZB/1"_s,    u"EGrpStatZB/2"_s,
                                                      u"EGrpStatZB/3"_s,    u"EGrpStatHB/0"_s,    u"EGrpStatHB/1"_s,
                                                      u"EGrpStatHB/2"_s,    u"EGrpStatHB/3"_s,    u"EGrpStatF5x/0"_s,
                                                      u"EGrpStatF5x/1"_s,   u"EGrpStatF5x/2"_s,   u"EGrpStatF5x/3"_s,
                                                      u"EGrpStatistic/0"_s, u"EGrpStatistic/1"_s, u"EGrpStatistic/2"_s,
                                                      u"EGrpStatistic/3"_s, u"EGrpStatistic/4"_s, u"EGrpStatistic/5"_s,
                                                      u"EGrpStatistic/6"_s};
  }
  void rowsByModel() {
    QFETCH(QString, caption);
    QFETCH(TOlderFileKind, kind);
    QFETCH(QStringList, rows);
    auto form = FormFor(caption);
    const Vtk4::TOlderFiles& f = Vtk::Files();
    const QList<Vtk4::TOlderRow>& table = kind == TOlderFileKind::Service    ? f.Service
                                          : kind == TOlderFileKind::Failsafe ? f.Failsafe
                                                                             : f.Statistics;
    // The comparison includes the order, which is the order of the lines in the file, so moving a
    // row in the table fails here as well.
    QCOMPARE(Names(Vtk4::OlderRowControls(*form, table)), rows);
  }

  // Saving radio groups nobody chose writes their first item; the window stays unchosen.
  void unchosenWritesFirstItem() {
    auto form = FormFor(u"VTK 460 -Fw11"_s);
    // The form is fresh and none of its groups is chosen (index -1), so the values checked below
    // come from the writer and not from a selection.
    const QStringList lines = Vtk4::WriteFSLines(*form, Vtk::Files(), u"VTK 460 -Fw11"_s, German());
    QCOMPARE(lines.at(0), u"Failsafe Parameters VTK 460 -Fw11"_s);
    QVERIFY(lines.at(2).endsWith(u" = 1"_s));       // P10
    QVERIFY(lines.at(3).endsWith(u" = Nicht aktiv (0)"_s));  // P33
    QVERIFY(lines.at(4).endsWith(u" = 3 s"_s));     // P22
    QCOMPARE(form->Control(u"RGrpAnlaufZB"_s)->Index, -1);
    QCOMPARE(form->Control(u"RGrpHTbetrieb"_s)->Index, -1);
    // one column: every label padded to the widest plus one
    const int width = Vtk4::FSLabelWidth(*form, Vtk::Files(), German());
    // The longest label has 36 characters with its closing blank, which makes the width 37. The
    // writer's separator follows one blank later, so " = " is found at index 38 in every row.
    QCOMPARE(width, int(u"im Anlauf Brenner/Zündbrenner (P22) "_s.size()) + 1);
    // Starts at the third line, since the first two are not rows.
    for (const QString& line : lines.mid(2)) QCOMPARE(line.indexOf(u" = "_s), width + 1);
    // the blank rows load back blank
    auto read = FormFor(u"VTK 460 -Fw11"_s);
    QCOMPARE(Load(*read, TOlderFileKind::Failsafe, lines, u"blank.EPB"_s, u"VTK 460 -Fw11"_s), std::nullopt);
    QCOMPARE(read->Control(u"EGrpZuendzeit/1"_s)->Text, QString());
    // The group was written as its first item, so it comes back chosen, with index 0 and no longer
    // -1.
    QCOMPARE(read->Control(u"RGrpSZAZB"_s)->Index, 0);
  }

  // Which window loads which file: the checks in their order, each refusal
  // with the file's name and line; a file without a variant loads into one with it.
  void loads_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("firstLine");  // replaces line 1 when given
    QTest::addColumn<QString>("caption");
    QTest::addColumn<TOlderFileKind>("kind");
    // Empty when the file has to load; otherwise the whole message, with the file's name and its
    // line counted from one.
    QTest::addColumn<QString>("refusal");
    const auto service = TOlderFileKind::Service;
    // The check works one way only: a file with air valves is refused by a window without them,
    // while the next row loads a plain file into the window that has them.
    QTest::newRow("460L file into a 460") << u"vtk460l-fw12.EPK"_s << QString() << u"VTK 460 -Fw12"_s << service
                                          << u"vtk460l-fw12.EPK:1: Different type: AV<>no AV"_s;
    QTest::newRow("460 file into a 460L") << u"vtk460-fw12.EPK"_s << QString() << u"VTK 460L -Fw12"_s << service
                                          << QString();
    // A window with firmware 11 takes a service file of firmware 10, but none of 09 or 12 and none
    // without firmware, as the next three rows show.
    QTest::newRow("firmware 11 refuses -Fw12") << u"vtk460-fw12.EPK"_s << QString() << u"VTK 460 -Fw11"_s << service
                                               << u"vtk460-fw12.EPK:1: Different firmware"_s;
    QTest::newRow("firmware 11 refuses -Fw09") << u"vtk460-fw09.EPK"_s << QString() << u"VTK 460 -Fw11"_s << service
                                               << u"vtk460-fw09.EPK:1: Different firmware"_s;
    QTest::newRow("firmware 11 takes -Fw10") << u"vtk460-fw10.EPK"_s << QString() << u"VTK 460 -Fw11"_s << service
                                             << QString();
    QTest::newRow("firmware 11 refuses a file without") << u"vtk460.EPK"_s << QString() << u"VTK 460 -Fw11"_s
                                                        << service << u"vtk460.EPK:1: Different firmware"_s;
    // The same file that firmware 11 has just refused: a file without firmware passes where the
    // window has firmware 12.
    QTest::newRow("firmware 12 takes a file without") << u"vtk460.EPK"_s << QString() << u"VTK 460 -Fw12"_s << service
                                                      << QString();
    QTest::newRow("a 440 ignores firmware") << u"vtk440-fw09.EPK"_s << QString() << u"VTK 440 -Fw12"_s << service
                                            << QString();
    // File and window both have firmware 09, so only the model can be the reason for the refusal.
    QTest::newRow("another model") << u"vtk440-fw09.EPK"_s << QString() << u"VTK 460 -Fw09"_s << service
                                   << u"vtk440-fw09.EPK:1: Different device! Scan,please"_s;
    QTest::newRow("a fail-safe file is no service file") << u"vtk480-short.EPB"_s << QString() << u"VTK 480 -Fw11"_s
                                                         << service << u"vtk480-short.EPB:1: Wrong format of file"_s;
    // Only the first line is replaced and the rows stay those of a plain 460, so the refusal can
    // come from nothing but the header.
    QTest::newRow("KTV file into a plain 460") << u"vtk460-fw10.EPK"_s << u"Service Parameters VTK 460 KTV -Fw10"_s
                                               << u"VTK 460 -Fw10"_s << service
                                               << u"vtk460-fw10.EPK:1: Different type: KTV<>no KTV"_s;
    QTest::newRow("Pb file into a plain 460") << u"vtk460-fw10.EPK"_s << u"Service Parameters VTK 460 Pb -Fw10"_s
                                              << u"VTK 460 -Fw10"_s << service
                                              << u"vtk460-fw10.EPK:1: Different type: Pb<>no Pb"_s;
    // a plain file into a KTV model: its P04 row, which the KTV lacks, is passed over
    QTest::newRow("plain file into a 460 KTV") << u"vtk460-fw10.EPK"_s << QString() << u"VTK 460 KTV -Fw10"_s
                                               << service << QString();
    QTest::newRow("an item P12 lacks") << u"vtk460-unknown-item.EPK"_s << QString() << u"VTK 460 -Fw11"_s << service
                                       << u"vtk460-unknown-item.EPK:3: \"Wiederanlauf (7)\" is no item of RGrpP12"_s;
    const auto stat = TOlderFileKind::Statistics;
    // Statistics of firmware 11 fit a window with firmware 10, but neither one with 12 nor one
    // without firmware.
    QTest::newRow("statistics of firmware 11 into 10") << u"vtk460-fw11.STA"_s << QString() << u"VTK 460 -Fw10"_s
                                                       << stat << QString();
    QTest::newRow("statistics of firmware 11 into 12") << u"vtk460-fw11.STA"_s << QString() << u"VTK 460 -Fw12"_s
                                                       << stat << u"vtk460-fw11.STA:1: Different firmware"_s;
    QTest::newRow("statistics of firmware 11 offline") << u"vtk460-fw11.STA"_s << QString() << u"VTK 460"_s << stat
                                                       << u"vtk460-fw11.STA:1: Different firmware"_s;
  }
  void loads() {
    QFETCH(QString, fixture);
    QFETCH(QString, firstLine);
    QFETCH(QString, caption);
    QFETCH(TOlderFileKind, kind);
    QFETCH(QString, refusal);
    QStringList lines = Fixture(fixture);
    QVERIFY(!lines.isEmpty());
    if (!firstLine.isEmpty()) lines[0] = firstLine;
    auto form = FormFor(caption);
    // Two controls serve as a sample of the form's state, one selection and one text; the zeros
    // are placeholders that Values ignores.
    const QString before = Values(*form, {u"RGrpP12=0"_s, u"EGrpP1x/2=0"_s}).join(u',');
    const std::optional<QString> refused = Load(*form, kind, lines, fixture, caption);
    // A loaded file gives no text at all, which value_or turns into the empty string the table
    // uses for "no refusal".
    QCOMPARE(refused.value_or(QString()), refusal);
    // A refused file must leave the sample as it was. For a service file that loads, the item now
    // chosen for P12 must read exactly like the text behind " = " in the file's third line.
    if (!refusal.isEmpty()) QCOMPARE(Values(*form, {u"RGrpP12=0"_s, u"EGrpP1x/2=0"_s}).join(u','), before);
    else if (kind == TOlderFileKind::Service)
      QCOMPARE(German().Items(*form->Control(u"RGrpP12"_s)).value(form->Control(u"RGrpP12"_s)->Index),
               lines.at(2).section(u" = "_s, 1));
  }

  // Rows are known by their labels: a row the window lacks is passed over, a
  // row the file lacks keeps the window's value; no value lands in another row.
  void otherVariantRows() {
    auto ktv = FormFor(u"VTK 460 KTV -Fw10"_s);
    QCOMPARE(Load(*ktv, TOlderFileKind::Service, Fixture(u"vtk460-fw10.EPK"_s), u"p.EPK"_s, u"VTK 460 KTV -Fw10"_s),
             std::nullopt);
    QCOMPARE(ktv->Control(u"EGrpP1x/2"_s)->Text, u"2.0"_s);  // P23, not P04's 7.5
    auto airValve = FormFor(u"VTK 460L -Fw12"_s);
    // Values the plain 460 file has no rows for. They must come through the load unchanged, while
    // RGrpPxx and EGrpP1x/0 take the file's 1 and 7.5.
    Set(*airValve, {u"RGrpP31=1"_s, u"RGrpP30=2"_s, u"RGrpP32=1"_s});
    QCOMPARE(Load(*airValve, TOlderFileKind::Service, Fixture(u"vtk460-fw12.EPK"_s), u"p.EPK"_s, u"VTK 460L -Fw12"_s),
             std::nullopt);
    QCOMPARE(Values(*airValve, {u"RGrpP31=0"_s, u"RGrpP30=0"_s, u"RGrpP32=0"_s, u"RGrpPxx=0"_s, u"EGrpP1x/0=0"_s}),
             (QStringList{u"RGrpP31=1"_s, u"RGrpP30=2"_s, u"RGrpP32=1"_s, u"RGrpPxx=1"_s, u"EGrpP1x/0=7.5"_s}));
  }

  // A fail-safe file that ends after the ignition time loads P10 to P14 and leaves the rest;
  // the ignition time follows P22, not the file.
  void shortFailsafeFile() {
    auto form = FormFor(u"VTK 480 -Fw11"_s);
    // Set before the load because the file ends ahead of this row: the 30 must still be there
    // afterwards.
    form->SetText(u"EGrpZuendzeit/1"_s, u"30"_s);
    QCOMPARE(Load(*form, TOlderFileKind::Failsafe, Fixture(u"vtk480-short.EPB"_s), u"short.EPB"_s, u"VTK 480 -Fw11"_s),
             std::nullopt);
    QCOMPARE(Values(*form, {u"RGrpAnlaufZB=0"_s, u"RGrpAnlaufHB=0"_s, u"RGrpHTbetrieb=0"_s, u"RGrpSZAZB=0"_s,
                            u"RGrpSZAHB=0"_s, u"RGrpSZB=0"_s, u"EGrpZuendzeit/1=0"_s}),
             (QStringList{u"RGrpAnlaufZB=2"_s, u"RGrpAnlaufHB=3"_s, u"RGrpHTbetrieb=0"_s, u"RGrpSZAZB=2"_s,
                          u"RGrpSZAHB=0"_s, u"RGrpSZB=1"_s, u"EGrpZuendzeit/1=30"_s}));
    // The expected text is built with the default locale, so the test holds with a decimal comma
    // as well as with a point.
    QCOMPARE(form->Control(u"EGrpZuendzeit/0"_s)->Text, QLocale().toString(6.0, 'f', 1));
    // cut before the ignition time: refused, nothing changed
    auto other = FormFor(u"VTK 480 -Fw11"_s);
    QCOMPARE(Load(*other, TOlderFileKind::Failsafe, Fixture(u"vtk480-short.EPB"_s).mid(0, 8), u"cut.EPB"_s,
                  u"VTK 480 -Fw11"_s),
             u"cut.EPB:8: the file ends before the row of EGrpZuendzeit/0"_s);
    // The row of this group was in the cut file and readable, yet it stays unchosen: the missing
    // row is found before any value reaches the form.
    QCOMPARE(other->Control(u"RGrpAnlaufZB"_s)->Index, -1);
  }

  // A loaded service file runs the rules: with P16 at "interrupted pilot" P13
  // follows P12, whatever the file says for P13.
  void loadRunsRules() {
    auto source = FormFor(u"VTK 480 -Fw11"_s);
    Set(*source, {u"RGrpP16=1"_s, u"RGrpP12=0"_s, u"RGrpP13=0"_s});
    // P16 goes to item 0 before P12 changes, so that the change of P12 happens while the rule that
    // ties P13 to it is in force.
    source->SetIndex(u"RGrpP16"_s, 0, TChangeSource::User);
    source->SetIndex(u"RGrpP12"_s, 1, TChangeSource::User);
    // The rows begin at index 2 with P16, P12 and P13, so index 4 is the row of P13. Its label is
    // kept and only the value behind " = " is replaced, which makes the file contradict the rule.
    QStringList lines = Vtk4::WriteServiceLines(*source, Vtk::Files(), u"VTK 480 -Fw11"_s, German());
    // a file that says P13 "Lock out"
    lines[4] = lines.at(4).section(u" = "_s, 0, 0) + u" = Störabschaltung (0)"_s;
    auto form = FormFor(u"VTK 480 -Fw11"_s);
    QCOMPARE(Load(*form, TOlderFileKind::Service, lines, u"rules.EPK"_s, u"VTK 480 -Fw11"_s), std::nullopt);
    QCOMPARE(Values(*form, {u"RGrpP16=0"_s, u"RGrpP12=0"_s, u"RGrpP13=0"_s}),
             (QStringList{u"RGrpP16=0"_s, u"RGrpP12=1"_s, u"RGrpP13=1"_s}));
    // P13 is also locked for the user as long as it follows P12.
    QVERIFY(!form->Control(u"RGrpP13"_s)->Enabled);
  }

  // Malformed lines refuse the whole file with file:line and why.
  void malformedRefused_data() {
    QTest::addColumn<int>("line");  // index of the line replaced
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("no \" = \"") << 3 << u"Fremdlichtprüfung (P15) In der Wartezeit (0)"_s
                                << u"f.EPK:4: no \" = \" in the row of RGrpP15"_s;
    QTest::newRow("no row of the page") << 3 << u"Zündzeit (P99)  = 1"_s
                                        << u"f.EPK:4: \"Zündzeit (P99)\" is not the row of RGrpP15"_s;
    // The label is the right one for P04, so the row is recognised and only its value is at fault.
    QTest::newRow("no number") << 4 << u"µA  Brenner/Zündbrenner (P04)  = viel"_s
                               << u"f.EPK:5: \"viel\" is no number for EGrpP1x/0"_s;
  }
  void malformedRefused() {
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    QStringList lines = Fixture(u"vtk460-fw10.EPK"_s);
    lines[line] = text;
    auto form = FormFor(u"VTK 460 -Fw10"_s);
    QCOMPARE(Load(*form, TOlderFileKind::Service, lines, u"f.EPK"_s, u"VTK 460 -Fw10"_s).value_or(QString()), refusal);
    // P12 stands at index 2, ahead of each of the replaced lines, and is well formed. That it is
    // still unchosen shows that no row is applied before the whole file has been accepted.
    QCOMPARE(form->Control(u"RGrpP12"_s)->Index, -1);
  }

  // The statistics file: each counter to 8 characters, " x ", its label; read
  // back with its blanks; a line without "x" refuses the file.
  void statisticsFile() {
    auto form = FormFor(u"VTK 460 -Fw11"_s);
    const QStringList lines = Fixture(u"vtk460-fw11.STA"_s);
    QCOMPARE(Load(*form, TOlderFileKind::Statistics, lines, u"s.STA"_s, u"VTK 460 -Fw11"_s), std::nullopt);
    // The padding of the file is kept in the control: "12" with six blanks makes eight characters,
    // "12345" with three does too.
    QCOMPARE(form->Control(u"EGrpStatZB/2"_s)->Text, u"12      "_s);
    QCOMPARE(form->Control(u"EGrpStatistic/1"_s)->Text, u"12345   "_s);
    // the labels are the file's: a German file in an English window shows German labels
    TLangTexts::Instance().SetLanguage(LangEnglish);
    QCOMPARE(Vtk4::OlderCaption(*form->Control(u"EGrpStatZB/0"_s), ParamFileTextsIn(LangEnglish, u"frmVTK"_s, nullptr)),
             u"01: Fremdlicht"_s);
    // Back to German for the writing below and for the tests that follow, since the setting is
    // shared.
    TLangTexts::Instance().SetLanguage(LangGerman);
    // The time is passed in as text and not taken from the clock, so the written lines can equal
    // the fixture.
    const QStringList written =
        Vtk4::WriteStatisticLines(*form, Vtk::Files(), u"VTK 460 -Fw11"_s, u"15.12.26 10:30"_s, German());
    QCOMPARE(written, lines);
    QStringList broken = lines;
    // Index 3 is the third counter, EGrpStatZB/2: only one line comes before the counters here,
    // where the service and fail-safe files have two.
    broken[3] = u"12       03: Flammenausfall"_s;
    auto other = FormFor(u"VTK 460 -Fw11"_s);
    QCOMPARE(Load(*other, TOlderFileKind::Statistics, broken, u"s.STA"_s, u"VTK 460 -Fw11"_s).value_or(QString()),
             u"s.STA:4: no \"x\" after the value of EGrpStatZB/2"_s);
    // The first counter comes before the broken line and was readable, but it must stay empty
    // because the file is refused as a whole.
    QCOMPARE(other->Control(u"EGrpStatZB/0"_s)->Text, QString());
  }
};

// Supplies main and runs the class. As the class is defined in this source file, its moc output
// has to be included here too.
QTEST_MAIN(TestVtkFiles)
#include "tst_vtkfiles.moc"
