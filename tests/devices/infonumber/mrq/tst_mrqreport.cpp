// The MRQ 7xx service report body from a fixture of what the window shows: the parameter sections under the
// page's caption, both statistics pages with their error groups (a hidden group left out, hidden counters
// left out), the history at width 15 without hours, then the maker statistics and the HW page when their
// tabs are shown; the width counts the parameter labels, the statistics and maker rows and the HW captions.

#include <QTest>

#include "core/paramlines.h"
#include "devices/infonumber/mrq/mrqreport.h"
#include "tests/support/fakereportsource.h"

using namespace Qt::StringLiterals;

namespace {

using TFixture = TFakeReportSource;
// Returns a fresh fixture by value, so a test can hide more pages on its own copy without changing
// what the next test sees.
TFixture Window() {
  TFixture f(TInfoModel::MRQ700);
  // Captions are keyed by control name, tabs and group boxes alike. Several boxes share one text,
  // "Brenner 1" for instance, so in the expected body only the position tells them apart.
  f.Captions = {{u"TbShtParas"_s, u"Parameter"_s},     {u"TbShtParaZB"_s, u"Brenner 1"_s},
                {u"TbShtParaHB"_s, u"Brenner 2"_s},    {u"TbShtStat"_s, u"Statistik"_s},
                {u"TbShtStatCustom"_s, u"Betreiber"_s}, {u"TbShtHistory"_s, u"Fehlerhistorie"_s},
                {u"TbShtStatPelm"_s, u"Statistik Pelm"_s}, {u"TbShtHWParas"_s, u"HW-Parameter"_s},
                {u"GrpBxErrorsZB"_s, u"Brenner 1"_s},  {u"GrpBxErrorsMFUE"_s, u"MFÜ"_s},
                {u"GrpBxWarnings"_s, u"Warnungen"_s},  {u"GrpBxCounter"_s, u"Zähler"_s},
                {u"GrpBxCustomErrorsZB"_s, u"Brenner 1"_s}, {u"GrpBxCustomMFUE"_s, u"MFÜ"_s},
                {u"GrpBxCustomWarnings"_s, u"Warnungen"_s}, {u"GrpBxCustomCounter"_s, u"Zähler"_s},
                {u"GrpBxPelmErrors"_s, u"Fehler/Warnungen"_s}, {u"GrpBxPelmCounter"_s, u"Zähler"_s}};
  // The label "Anzahl Netz ein" occurs on three pages with the values 65541, 7 and 10, so rows
  // taken from the wrong group would show up. Where 1 is passed after the rows, the expected body
  // has the first row but not the second. The burner-2 error groups keep their rows although their
  // boxes are hidden below, which proves that hiding alone leaves them out.
  f.Groups = {{u"EGrpErrorsZB"_s, ReportRows({{"01: Fremdlicht", "1"}})},
              {u"EGrpErrorsHB"_s, ReportRows({{"05: Fremdlicht", "2"}})},
              {u"EGrpErrorsMFUE"_s, ReportRows({{"F1: Fremdlicht", "3"}})},
              {u"EGrpWarnings"_s, ReportRows({{"10: Fernentriegelung", "4"}})},
              {u"EgrpCounter"_s, ReportRows({{"Anzahl Netz ein", "65541"}, {"Anzahl V2 ein", "6"}}, 1)},
              {u"EGrpCustomErrorsZB"_s, ReportRows({{"01: Fremdlicht", "0"}})},
              {u"EgrpCustomErrorsHB"_s, ReportRows({{"05: Fremdlicht", "0"}})},
              {u"EGrpCustomMFUE"_s, ReportRows({{"F1: Fremdlicht", "0"}})},
              {u"EGrpCustomWarnings"_s, ReportRows({{"10: Fernentriegelung", "0"}})},
              {u"EGrpCustomCounter"_s, ReportRows({{"Anzahl Netz ein", "7"}, {"Anzahl V2 ein", "8"}}, 1)},
              {u"EGrpHistStr"_s, ReportRows({{"Letzte:", "Fremdlicht"}, {"2:", "--"}})},
              {u"EGrpPelmErrors"_s, ReportRows({{"06: Flammenausfall in der Sicherheitszeit (Brenner 2)", "9"}})},
              {u"EGrpPelmCounter"_s, ReportRows({{"Anzahl Netz ein", "10"}})},
              {u"EGrpHWParas"_s, ReportRows({{"Geräteausführung", "81"}, {"Brenner 2: Ion-Offset", "52"}}, 1)}};
  // Expected as the first row of the HW page, ahead of the rows of EGrpHWParas.
  f.Checks = {{u"ChkGrpMB0003"_s, ReportRows({{"Luftsteuerung", "1"}})}};
  // Expected as the last row of the HW page, after the rows of EGrpHWParas.
  f.SectionRows = {{u"CbBxMarkt"_s, TReportRow{u"Market"_s, u"E"_s, true}}};
  // An MRQ 780 without the second burner's error groups shown.
  f.Hidden = {u"GrpBxErrorsHB"_s, u"GrpBxCustomErrorsHB"_s};
  return f;
}

// Two parameter sections, of which only the second is optional: it drops out of the report when
// its page is hidden.
QList<TSection> Sections() {
  TSection zb;
  zb.Page = u"TbShtParaZB"_s;
  // The fixture is given no value for this control; the expected body shows the control's own
  // name, "CbbxP10", in the value's place.
  zb.Rows = {TSectionRow{u"CbbxP10"_s, -1, u"P10 Zündung"_s, QString()}};
  TSection hb;
  hb.Page = u"TbShtParaHB"_s;
  hb.Optional = true;
  hb.Rows = {TSectionRow{u"CbbxP30"_s, -1, u"P30"_s, QString()}};
  return {zb, hb};
}

// Decodes as UTF-8 because labels such as "P10 Zündung" hold umlauts, which would otherwise count
// as two characters and shift the padding. The line itself comes from LabelValueLine, so the
// comparison checks labels, values, order and width, not that function's format.
QString L(const char* label, int width, const char* value) {
  return LabelValueLine(QString::fromUtf8(label), width, QString::fromUtf8(value));
}

}  // namespace

class TestMrqReport : public QObject {
  Q_OBJECT

 private slots:
  void body() {
    TFixture f = Window();
    // Added to the groups already hidden, and before the input is built from the fixture.
    f.Hidden << u"TbShtParaHB"_s;
    const TReportInput in = MrqReportInput(f, Sections());
    // The longest label is the maker statistics' row.
    const int w = int(QStringLiteral("06: Flammenausfall in der Sicherheitszeit (Brenner 2)").size()) + 1;
    // The label has 53 characters, so the width is 54.
    QCOMPARE(ReportWidth(in), w);
    // Each page opens with an empty line and its caption; a group's caption stands directly above
    // its rows. The history rows use 15 in place of w.
    const QStringList golden{QString(),
                             u"Parameter"_s,
                             u"Brenner 1"_s,
                             L("P10 Zündung", w, "CbbxP10"),
                             QString(),
                             u"Statistik"_s,
                             u"Brenner 1"_s,
                             L("01: Fremdlicht", w, "1"),
                             u"MFÜ"_s,
                             L("F1: Fremdlicht", w, "3"),
                             u"Warnungen"_s,
                             L("10: Fernentriegelung", w, "4"),
                             u"Zähler"_s,
                             L("Anzahl Netz ein", w, "65541"),
                             QString(),
                             u"Betreiber"_s,
                             u"Brenner 1"_s,
                             L("01: Fremdlicht", w, "0"),
                             u"MFÜ"_s,
                             L("F1: Fremdlicht", w, "0"),
                             u"Warnungen"_s,
                             L("10: Fernentriegelung", w, "0"),
                             u"Zähler"_s,
                             L("Anzahl Netz ein", w, "7"),
                             QString(),
                             u"Fehlerhistorie"_s,
                             L("Letzte:", 15, "Fremdlicht"),
                             L("2:", 15, "--"),
                             QString(),
                             u"Statistik Pelm"_s,
                             u"Fehler/Warnungen"_s,
                             L("06: Flammenausfall in der Sicherheitszeit (Brenner 2)", w, "9"),
                             u"Zähler"_s,
                             L("Anzahl Netz ein", w, "10"),
                             QString(),
                             u"HW-Parameter"_s,
                             L("Luftsteuerung", w, "1"),
                             L("Geräteausführung", w, "81"),
                             L("Market", w, "E")};
    // Compares the whole list, so an extra, missing or swapped line fails too.
    QCOMPARE(ReportBody(in), golden);
  }

  // The burner-2 page in the report when shown; the maker and HW pages only when shown, their labels
  // counting for the width all the same.
  void shownPages() {
    TFixture f = Window();
    f.Hidden << u"TbShtStatPelm"_s << u"TbShtHWParas"_s;
    const TReportInput in = MrqReportInput(f, Sections());
    // A failed QCOMPARE leaves the test function, so the index 1 below is reached only with two
    // sections.
    QCOMPARE(in.Sections.size(), 2);
    QCOMPARE(in.Sections[1].Caption, u"Brenner 2"_s);
    // With the maker and HW pages hidden nothing follows the history, which is why its second row
    // ends the body below.
    QVERIFY(in.After.isEmpty());
    // Still 54, although the 53-character label belongs to the hidden maker page.
    QCOMPARE(ReportWidth(in), int(QStringLiteral("06: Flammenausfall in der Sicherheitszeit (Brenner 2)").size()) + 1);
    const QStringList body = ReportBody(in);
    QCOMPARE(body.last(), LabelValueLine(u"2:"_s, 15, u"--"_s));
  }
};

// The moc include after this is needed because a Q_OBJECT class is defined in a .cpp file; without
// it the meta-object code would be missing at link time.
QTEST_MAIN(TestMrqReport)
#include "tst_mrqreport.moc"
