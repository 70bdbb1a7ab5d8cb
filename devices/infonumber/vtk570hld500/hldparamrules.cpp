/*
 * Keeps the HLD 500's parameters consistent with each other and with the variant in the caption.
 * PlausibilityRows lists checks over the whole set, while the change handlers correct, enable or
 * reset dependent controls when a combo changes. Changed finds a handler by the combo's name; the
 * standard set and the end of a read call handlers directly, in an order that matters because
 * later ones use what earlier ones wrote. Values stay in the form, except the thermocouple maxima,
 * which ValuesRead stores for CbbxP22Change. Several conditions stand both in a row and in a
 * handler and must change together.
 */
#include "devices/infonumber/vtk570hld500/hldparamrules.h"

#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/widgets/binding.h"
#include "devices/infonumber/core/infolang.h"
#include "devices/infonumber/core/paramdefaults.h"
#include "devices/infonumber/core/parameterjobs.h"
#include "devices/infonumber/core/paramrowhelpers.h"
#include "devices/infonumber/core/paramrowtexts.h"

using namespace paramrow;

namespace {

// A rule row's text from this window's language table.
QString HldText(const char* key) { return RuleText(TInfoModel::HLD500, key); }

const QString P20 = QStringLiteral("CbbxP20");
const QString P22 = QStringLiteral("CbbxP22");
const QString Temp = QStringLiteral("EGrpP24_P25");  // rows 0..3: P23, P24, P25, P26
const QString P27 = QStringLiteral("CbbxP27");
const QString P29 = QStringLiteral("CbbxP29");
const QString P31 = QStringLiteral("CbbxP31");
const QString P42_45 = QStringLiteral("EGrpP42_45");  // rows 0..2: P42, P44, P45
const QString P46 = QStringLiteral("CbbxP46");
const QString P47 = QStringLiteral("EGrpP47");
const QString P53 = QStringLiteral("CbbxP53");
const QString P54 = QStringLiteral("CbbxP54");
// A row index does not follow from the parameter number: P58 is not in this group, so P59 is row 3
// and P60 row 4.
const QString HldTC = QStringLiteral("EGrpP_TC");  // rows 0..4: P55, P56, P57, P59, P60
const QString HldAllg = QStringLiteral("EGrpP_allg");  // rows 0..2: P62, P63, P65

// "F0-Variant; P40 = " + item with "F0" in the caption, else "P40 = " + item.
QString F0Line(F f) {
  return HldText(f.CaptionHas("F0") ? "Plausibility.F0Line.Variant" : "Plausibility.F0Line").arg(T(f, P40));
}
// "No F2-Variant; P40 = " + item without "F2" in the caption, else "P40 = " + item.
QString F2Line(F f) {
  return HldText(f.CaptionHas("F2") ? "Plausibility.F2Line" : "Plausibility.F2Line.NoVariant").arg(T(f, P40));
}
// Rows 24 to 27 use this to demand the neutral values 0, 0, 0 and 60, the same ones CbbxP40Change
// writes when P40 is 0.
bool NoCapacity(F f) { return I(f, P40) == 0 || f.CaptionHas("F0"); }
// Both parts are needed: item 3 of P40 without "F2" in the caption does not count. Rows 22 and 23
// and CbbxP40Change rely on it for P41 and P42.
bool Lqd(F f) { return I(f, P40) == 3 && f.CaptionHas("F2"); }
// True for 0, for 4 and for any index outside 1 to 3.
bool NoProving(F f) { return !In(I(f, P51), {1, 2, 3}); }

}  // namespace

// ---- plausibility ---------------------------------------------------------------------------------

QList<TPlausibilityRow> THldParamRules::PlausibilityRows() const {
  // The method is const, but CheckTerminalFunction needs a non-const object. The checks keep this
  // pointer, so the returned rows must not be run after the rules object is gone.
  auto* self = const_cast<THldParamRules*>(this);
  const auto onCombos = [self](const char* input, QList<QString> combos) {
    const QString in = QString::fromLatin1(input);
    return [self, in, combos](IParamForm&) {
      // Every combo is checked even after one has failed; a return at the first failure would
      // leave the others unexamined. The last three characters of the control name serve as the
      // parameter name, as "P20" from "CbbxP20".
      bool ok = true;
      for (const QString& c : combos)
        if (!self->CheckTerminalFunction(in, c, c.right(3))) ok = false;
      return ok;
    };
  };
  const QList<QString> all = {P69, P70, P71, P72, P73};
  QList<Row> rows;
  rows << CheckRow("1", onCombos("P10", {P69, P70, P71}));
  rows << Q(
      "2", [](F f) { return f.CaptionHas("505") && I(f, P10) != 1; }, Fixed(HldText("Plausibility.2.Line1")),
      ItemArg(HldText("Plausibility.2.Line2"), P10), HldText("Plausibility.2.Line3"), SetItem(P10, 1));
  rows << CheckRow("3", onCombos("P10", {P72, P73}));
  rows << CheckRow("4", onCombos("P12", all));
  rows << CheckRow("5", onCombos("P13", all));
  rows << CheckRow("6", onCombos("P15", all));
  rows << Q(
      "7", [](F f) { return f.CaptionHas("H0") && I(f, P20) != 0; }, Fixed(HldText("Plausibility.7.Line1")),
      ItemArg(HldText("Plausibility.7.Line2"), P20), HldText("Plausibility.7.Line3"), SetItem(P20, 0));
  rows << Q(
      "8", [](F f) { return f.CaptionHas("H0") && I(f, P22) != 0; }, Fixed(HldText("Plausibility.8.Line1")),
      ItemArg(HldText("Plausibility.8.Line2"), P22), HldText("Plausibility.8.Line3"), SetItem(P22, 0));
  // A number's comparison row is preceded by a row of the same id for the missing value, so an id
  // can occur twice in the list. Keep the pair in this order.
  rows << MissingRow("9", Temp, 1, HldText("ParamMissing"));
  rows << Q(
      "9", [](F f) { return f.CaptionHas("H0") && V(f, Temp, 1) != 750; },
      Fixed(HldText("Plausibility.9.Line1")), NumberArg(HldText("Plausibility.9.Line2"), Temp, 1),
      HldText("Plausibility.9.Line3"), SetText(Temp, 1, "750"));
  rows << MissingRow("10", Temp, 2, HldText("ParamMissing"));
  rows << Q(
      "10", [](F f) { return f.CaptionHas("H0") && V(f, Temp, 2) != 350; },
      Fixed(HldText("Plausibility.10.Line1")), NumberArg(HldText("Plausibility.10.Line2"), Temp, 2),
      HldText("Plausibility.10.Line3"), SetText(Temp, 2, "350"));
  {
    // Filled by hand as it offers no correction, only a message and the row concerned, P25. With
    // P20 at 3, P25 = 350 and P24 = 750 meet the condition; equal values do not.
    Row r;
    r.Id = QStringLiteral("11");
    r.Kind = Row::MessageStop;
    r.Condition = [](F f) { return I(f, P20) == 3 && V(f, Temp, 2) < V(f, Temp, 1); };
    r.Control = Temp;
    r.Row = 2;
    r.Message = HldText("Plausibility.11.Message");
    rows << r;
  }
  rows << Q(
      "12", [](F f) { return f.CaptionHas("F0") && I(f, P32) > 1; }, Fixed(HldText("Plausibility.12.Line1")),
      ItemArg(HldText("Plausibility.12.Line2"), P32), HldText("Plausibility.12.Line3"), SetItem(P32, 1));
  rows << MissingRow("13", P34, 0, HldText("ParamMissing"));
  rows << Q(
      "13", [](F f) { return I(f, P71) == 1 && V(f, P34) != 0; }, Fixed(HldText("Plausibility.13.Line1")),
      NumberArg(HldText("Plausibility.13.Line2"), P34, 0), HldText("Plausibility.13.Line3"),
      SetText(P34, 0, "0"));
  rows << MissingRow("14", P34, 0, HldText("ParamMissing"));
  rows << Q(
      "14", [](F f) { return V(f, P34) == 0 && f.CaptionHas("500") && I(f, P35) != 0; },
      Fixed(HldText("Plausibility.14.Line1")), ItemArg(HldText("Plausibility.14.Line2"), P35),
      HldText("Plausibility.14.Line3"), SetItem(P35, 0));
  rows << CheckRow("15", onCombos("P35", all));
  rows << MissingRow("16", P37, 0, HldText("ParamMissing"));
  rows << Q(
      "16", [](F f) { return I(f, P71) == 1 && V(f, P37) != 0; }, Fixed(HldText("Plausibility.16.Line1")),
      NumberArg(HldText("Plausibility.16.Line2"), P37, 0), HldText("Plausibility.16.Line3"),
      SetText(P37, 0, "0"));
  // Rows 17 and 18 limit P38 from both sides: with P15 and P35 at 0 it must be at least 1, with
  // P40 at 0 at most 1. Both correct to 1, so neither correction violates the other row.
  rows << Q(
      "17", [](F f) { return I(f, P15) == 0 && I(f, P35) == 0 && I(f, P38) < 1; },
      Fixed(HldText("Plausibility.17.Line1")), ItemArg(HldText("Plausibility.17.Line2"), P38),
      HldText("Plausibility.17.Line3"), SetItem(P38, 1));
  rows << Q(
      "18", [](F f) { return I(f, P40) == 0 && I(f, P38) > 1; }, Fixed(HldText("Plausibility.18.Line1")),
      ItemArg(HldText("Plausibility.18.Line2"), P38), HldText("Plausibility.18.Line3"), SetItem(P38, 1));
  // Rows 19 to 21 tie P40 to the variant: F0 allows only 0, F1 up to 2, and F2 either 0 or 3 and
  // above. They stand before the rows that judge other parameters by P40.
  rows << Q(
      "19", [](F f) { return f.CaptionHas("F0") && I(f, P40) != 0; }, Fixed(HldText("Plausibility.19.Line1")),
      ItemArg(HldText("Plausibility.19.Line2"), P40), HldText("Plausibility.19.Line3"), SetItem(P40, 0));
  rows << Q(
      "20", [](F f) { return f.CaptionHas("F1") && I(f, P40) > 2; }, Fixed(HldText("Plausibility.20.Line1")),
      ItemArg(HldText("Plausibility.20.Line2"), P40), HldText("Plausibility.20.Line3"), SetItem(P40, 1));
  rows << Q(
      "21", [](F f) { return f.CaptionHas("F2") && I(f, P40) != 0 && I(f, P40) <= 2; },
      Fixed(HldText("Plausibility.21.Line1")), ItemArg(HldText("Plausibility.21.Line2"), P40),
      HldText("Plausibility.21.Line3"), SetItem(P40, 3));
  rows << Q(
      "22", [](F f) { return I(f, P41) > 0 && !Lqd(f); }, F2Line,
      [t = HldText("Plausibility.22.Line2")](F f) { return t.arg(N(I(f, P41))); },
      HldText("Plausibility.22.Line3"), SetItem(P41, 0));
  rows << MissingRow("23", P42_45, 0, HldText("ParamMissing"));
  // 30 is the neutral value that CbbxP40Change also writes. An F2 caption gets its own second
  // line, since there the cause is P40 and not the variant.
  rows << Q(
      "23", [](F f) { return V(f, P42_45, 0) != 30 && !Lqd(f); }, F2Line,
      [t = HldText("Plausibility.23.Line2"), f2 = HldText("Plausibility.23.Line2F2")](F f) {
        return (f.CaptionHas("F2") ? f2 : t).arg(N(V(f, P42_45, 0)));
      },
      HldText("Plausibility.23.Line3"), SetText(P42_45, 0, "30"));
  rows << MissingRow("24", P42_45, 1, HldText("ParamMissing"));
  rows << Q(
      "24", [](F f) { return V(f, P42_45, 1) != 0 && NoCapacity(f); }, F0Line,
      [t = HldText("Plausibility.24.Line2")](F f) { return t.arg(N(V(f, P42_45, 1))); },
      HldText("Plausibility.24.Line3"), SetText(P42_45, 1, "0"));
  rows << MissingRow("25", P42_45, 2, HldText("ParamMissing"));
  rows << Q(
      "25", [](F f) { return V(f, P42_45, 2) != 0 && NoCapacity(f); }, F0Line,
      [t = HldText("Plausibility.25.Line2")](F f) { return t.arg(N(V(f, P42_45, 2))); },
      HldText("Plausibility.25.Line3"), SetText(P42_45, 2, "0"));
  rows << Q(
      "26", [](F f) { return I(f, P46) != 0 && NoCapacity(f); }, F0Line,
      [t = HldText("Plausibility.26.Line2")](F f) { return t.arg(N(I(f, P46))); },
      HldText("Plausibility.26.Line3"), SetItem(P46, 0));
  rows << MissingRow("27", P47, 0, HldText("ParamMissing"));
  rows << Q(
      "27", [](F f) { return V(f, P47) != 60 && NoCapacity(f); }, F0Line,
      [t = HldText("Plausibility.27.Line2")](F f) { return t.arg(N(V(f, P47))); },
      HldText("Plausibility.27.Line3"), SetText(P47, 0, "60"));
  rows << Q(
      "28", [](F f) { return f.CaptionHas("C0") && I(f, P51) != 0; }, Fixed(HldText("Plausibility.28.Line1")),
      ItemArg(HldText("Plausibility.28.Line2"), P51), HldText("Plausibility.28.Line3"), SetItem(P51, 0));
  rows << Q(
      "29", [](F f) { return I(f, P53) > 0 && NoProving(f); }, ItemArg(HldText("Plausibility.29.Line1"), P51),
      ItemArg(HldText("Plausibility.29.Line2"), P53), HldText("Plausibility.29.Line3"), SetItem(P53, 0));
  rows << Q(
      "30", [](F f) { return I(f, P54) > 0 && I(f, P53) != 2; },
      ItemArg(HldText("Plausibility.30.Line1"), P53), ItemArg(HldText("Plausibility.30.Line2"), P54),
      HldText("Plausibility.30.Line3"), SetItem(P54, 0));
  rows << MissingRow("31", HldTC, 0, HldText("ParamMissing"));
  rows << Q(
      "31", [](F f) { return V(f, HldTC, 0) > 0 && I(f, P54) != 1; },
      ItemArg(HldText("Plausibility.31.Line1"), P54), NumberArg(HldText("Plausibility.31.Line2"), HldTC, 0),
      HldText("Plausibility.31.Line3"), SetText(HldTC, 0, "0"));
  rows << MissingRow("32", HldTC, 1, HldText("ParamMissing"));
  rows << Q(
      "32", [](F f) { return V(f, HldTC, 1) != 10 && NoProving(f); },
      ItemArg(HldText("Plausibility.32.Line1"), P51), NumberArg(HldText("Plausibility.32.Line2"), HldTC, 1),
      HldText("Plausibility.32.Line3"), SetText(HldTC, 1, "10"));
  rows << MissingRow("33", HldTC, 2, HldText("ParamMissing"));
  rows << Q(
      "33", [](F f) { return V(f, HldTC, 2) != 10 && I(f, P53) != 2; },
      ItemArg(HldText("Plausibility.33.Line1"), P53), NumberArg(HldText("Plausibility.33.Line2"), HldTC, 2),
      HldText("Plausibility.33.Line3"), SetText(HldTC, 2, "10"));
  rows << MissingRow("34", HldTC, 3, HldText("ParamMissing"));
  rows << Q(
      "34", [](F f) { return V(f, HldTC, 3) != 2 && NoProving(f); },
      ItemArg(HldText("Plausibility.34.Line1"), P51), NumberArg(HldText("Plausibility.34.Line2"), HldTC, 3),
      HldText("Plausibility.34.Line3"), SetText(HldTC, 3, "2"));
  // The firmware generation is asked while the list is built, not when a row runs, so a list built
  // before it is known can lack row 35.
  if (m_form.FirmwareGen() >= 3) {
    rows << MissingRow("35", HldTC, 4, HldText("ParamMissing"));
    rows << Q(
        "35", [](F f) { return V(f, HldTC, 4) != 2 && NoProving(f); },
        ItemArg(HldText("Plausibility.35.Line1"), P51), NumberArg(HldText("Plausibility.35.Line2"), HldTC, 4),
        HldText("Plausibility.35.Line3"), SetText(HldTC, 4, "2"));
  }
  rows << Q(
      "36",
      [](F f) {
        // The same condition as in CbbxP69Change, which corrects P69 at once when the user changes
        // it.
        return In(I(f, P40), {2, 3}) && I(f, P69) != 1;
      },
      ItemArg(HldText("Plausibility.36.Line1"), P40), ItemArg(HldText("Plausibility.36.Line2"), P69),
      HldText("Plausibility.36.Line3"), SetItem(P69, 1));
  rows << Q(
      "37", [](F f) { return I(f, P70) == 1 && NoProving(f); },
      ItemArg(HldText("Plausibility.37.Line1"), P51), ItemArg(HldText("Plausibility.37.Line2"), P70),
      HldText("Plausibility.37.Line3"), SetItem(P70, 0));
  // Rows 38 and 38a are counterparts: a 505 needs P71 at 1, any other variant must not have it
  // there but may use the remaining items.
  rows << Q(
      "38", [](F f) { return !f.CaptionHas("505") && I(f, P71) == 1; },
      Fixed(HldText("Plausibility.38.Line1")), ItemArg(HldText("Plausibility.38.Line2"), P71),
      HldText("Plausibility.38.Line3"), SetItem(P71, 0));
  rows << Q(
      "38a", [](F f) { return f.CaptionHas("505") && I(f, P71) != 1; },
      Fixed(HldText("Plausibility.38a.Line1")), ItemArg(HldText("Plausibility.38a.Line2"), P71),
      HldText("Plausibility.38a.Line3"), SetItem(P71, 1));
  // P75 above 0 is accepted with P40 at 1, or with P40 at 3 if P75 is 1. P40 = 3 and P75 = 2 meets
  // the condition through the last comparison. CbbxP40Change and CbbxP75Change repeat this test.
  rows << Q(
      "39", [](F f) { return I(f, P75) > 0 && I(f, P40) != 1 && (I(f, P40) != 3 || I(f, P75) > 1); },
      ItemArg(HldText("Plausibility.39.Line1"), P40), ItemArg(HldText("Plausibility.39.Line2"), P75),
      HldText("Plausibility.39.Line3"), SetItem(P75, 0));
  return rows;
}

// ---- terminal functions ---------------------------------------------------------------------------

namespace {
// Input parameter and the item that ANDs with it in P69, P70, P73 (one higher in P71, P72).
const TParamRules::TTerminalInput kHldTerminalInputs[] = {
    {"P10", &P10, 2}, {"P15", &P15, 3}, {"P35", &P35, 4}, {"P13", &P13, 5}, {"P12", &P12, 6},
};
}  // namespace

std::span<const TParamRules::TTerminalInput> THldParamRules::TerminalInputs() const {
  return kHldTerminalInputs;
}

// Added to the table's item: P15 has 3 there, so it is item 3 in P70 but item 4 in P72. The search
// accepts the control name as well as the bare parameter name.
int THldParamRules::TerminalItemShift(const QString& name) const {
  return name.contains(QLatin1String("P71")) || name.contains(QLatin1String("P72")) ? 1 : 0;
}

// ---- shared rules ---------------------------------------------------------------------------------

void THldParamRules::CheckP32Setting() {
  // Only item 1 of P32 is corrected, and only while P15 and P35 are both 0. The notice comes
  // before the change because its text must show the rejected item.
  F f = m_form;
  if (I(f, P15) == 0 && I(f, P35) == 0 && I(f, P32) == 1) {
    Notice({"P15 = " + T(f, P15), "P35 = " + T(f, P35), "Error: P32 = " + T(f, P32) + "!", "P32 will be modified to 0"});
    m_form.SetIndex(P32, 0);
  }
}

// Zone control overrides what P34, P37, P62 and P10 held. The old numbers are not kept: when P71
// leaves item 1, P34 and P37 can be edited again but still show 0.
void THldParamRules::ApplyZoneControl() {
  IParamForm& f = m_form;
  if (I(f, P71) == 1) {
    // The HLD 505 as a zone control: no purging, no minimum pause.
    f.SetText(P34, 0, "0");
    f.SetEnabled(P34, false, 0);
    f.SetText(P37, 0, "0");
    f.SetEnabled(P37, false, 0);
    f.SetText(HldAllg, 0, "0");
    f.SetEnabled(HldAllg, false, 0);
    // Any other item is replaced here without a notice, whereas CbbxP10Change corrects only item 0
    // and says so.
    if (I(f, P10) != 1) f.SetIndex(P10, 1);
    return;
  }
  f.SetEnabled(P34, true, 0);
  // With P34 at 0 the state of P35 is left as it is; Tick decides about it while its sub-page is
  // shown.
  if (V(f, P34) != 0) {
    f.SetEnabled(P35, true);
    f.SetEnabled(QStringLiteral("LblP35"), true);
  }
  f.SetEnabled(P37, true, 0);
}

// Expects exactly three values, in the order of P22's items. A value of 0 or less counts as not
// given and takes the default: 0 for the first leaves DefaultTcMax[0] in force.
void THldParamRules::SetThermocoupleMaxima(const int maxima[3]) {
  for (int i = 0; i < 3; ++i) TcMax[i] = maxima[i] > 0 ? maxima[i] : DefaultTcMax[i];
}

// Has to run before CbbxP22Change if the limits are to follow the values just read; that handler
// sees only what is stored in TcMax.
void THldParamRules::ValuesRead(const std::function<double(int)>& value) {
  int maxima[3];
  for (int i = 0; i < 3; ++i) maxima[i] = RoundHalfEven(value(ParameterJobs::TcMaxIds[i]));
  SetThermocoupleMaxima(maxima);
}

// ---- change handlers ------------------------------------------------------------------------------

void THldParamRules::CbbxP10Change() {
  F f = m_form;
  if (I(f, P71) == 1 && I(f, P10) == 0) {
    Notice({"P71 = " + T(f, P71), "Error: P10 = " + T(f, P10) + "!", "P10 will be modified to 1."});
    m_form.SetIndex(P10, 1);
  }
  // Runs after the correction above, so the terminal functions are checked against the item that
  // remains.
  TerminalChecksOnAll("P10");
}

void THldParamRules::CbbxP15Change() {
  // Both the P38 and the P32 rule depend on P15, so each is repeated when it changes.
  CheckP38Setting();
  CheckP32Setting();
  TerminalChecksOnAll("P15");
}

void THldParamRules::CbbxP20Change() {
  IParamForm& f = m_form;
  const int p20 = I(f, P20);
  f.SetEnabled(P22, p20 != 0);
  f.SetEnabled(QStringLiteral("LblP22"), p20 != 0);
  // Row 2 (P25) is open for items 2 and up, row 1 (P24) for 1 and 3. Item 1 thus opens only P24,
  // item 2 only P25 and item 3 both.
  f.SetEnabled(Temp, p20 > 1, 2);
  f.SetEnabled(Temp, In(p20, {1, 3}), 1);
  // P23 and P26 also need firmware generation 2 or higher; below that they stay locked whatever
  // P20 is.
  const bool band = p20 > 0 && f.FirmwareGen() >= 2;
  f.SetEnabled(Temp, band, 0);
  f.SetEnabled(Temp, band, 3);
}

void THldParamRules::CbbxP22Change() {
  IParamForm& f = m_form;
  const int type = I(f, P22);
  // The item indexes TcMax, which has three entries, so anything outside 0 to 2 must leave before
  // the access. Limits and labels then stay as they were.
  if (type < 0 || type > 2) return;
  // The maxima are in kelvin and the page shows °C. The second limit is fixed by type: 1273 - 273
  // gives 1000 for items 0 and 1, 1473 - 273 gives 1200 for item 2.
  const int t = TcMax[type] - 273;
  const int u = (type < 2 ? 1273 : 1473) - 273;
  f.SetText(QStringLiteral("LblP22Limits"), -1, "[ 0 - " + N(t) + " °C]");
  f.SetLimits(4098, "650 - " + N(u), 650, u);
  f.SetLimits(4097, "200 - " + N(t), 200, t);
  // Rounded to whole degrees: 1000 °C gives 1832 °F.
  const auto fahrenheit = [](double c) { return N(RoundHalfEven(c * 1.8 + 32)) + " °F"; };
  f.SetText(QStringLiteral("LblP22LimitsF"), -1, fahrenheit(t));
  // A text that is no number empties the label, so no stale Fahrenheit value stays beside it.
  const auto shown = [&](int row) {
    const std::optional<double> v = NumberOfText(f.Text(Temp, row));
    return v ? fahrenheit(*v) : QString();
  };
  f.SetText(QStringLiteral("LblP24F"), -1, shown(1));
  f.SetText(QStringLiteral("LblP25F"), -1, shown(2));
}

void THldParamRules::CbbxP32Change() {
  CorrectP32ForCapacity();
  CheckP32Setting();
}

void THldParamRules::CbbxP35Change() {
  if (m_form.CaptionHas("500") && m_form.Text(P34, 0) != QLatin1String("??") && V(m_form, P34) == 0)
    m_form.SetIndex(P35, 0);
  CheckP38Setting();
  CheckP32Setting();
  TerminalChecksOnAll("P35");
}

// P40 decides about many other parameters, so this handler first corrects P75 and P69, then opens
// or resets the capacity parameters and finally settles P41 and P42.
void THldParamRules::CbbxP40Change() {
  IParamForm& f = m_form;
  const bool bus = In(I(f, P40), {1, 3});
  f.SetEnabled(P75, bus);
  f.SetEnabled(QStringLiteral("LblP75"), bus);
  if (I(f, P75) > 0 && I(f, P40) != 1 && (I(f, P40) != 3 || I(f, P75) > 1)) {
    Notice({"P40 = " + T(f, P40), "Error: P75 = " + T(f, P75) + "!", "P75 will be modified to 0"});
    f.SetIndex(P75, 0);
  }
  // The reverse of the rule in CbbxP69Change: item 1 of P69 is kept only while P40 is 2 or 3.
  if (I(f, P69) == 1 && !In(I(f, P40), {2, 3})) {
    Notice({"P40 = " + T(f, P40), "Error: P69 = " + T(f, P69) + "!", "P69 will be modified to 0"});
    f.SetIndex(P69, 0);
  }
  if (I(f, P40) != 0 && (f.CaptionHas("F1") || f.CaptionHas("F2"))) {
    f.SetEnabled(P42_45, true, 1);
    f.SetEnabled(P42_45, true, 2);
    f.SetEnabled(P46, true);
    f.SetEnabled(QStringLiteral("LblP46"), true);
    f.SetEnabled(P47, true, 0);
  }
  // Besides being locked, the values return to their neutral settings, so a locked control cannot
  // hold a number that rows 24 to 27 would object to.
  if (I(f, P40) == 0) {
    CbbxP32Change();
    f.SetEnabled(P42_45, false, 1);
    f.SetText(P42_45, 1, "0");
    f.SetEnabled(P42_45, false, 2);
    f.SetText(P42_45, 2, "0");
    f.SetEnabled(P46, false);
    f.SetEnabled(QStringLiteral("LblP46"), false);
    f.SetIndex(P46, 0);
    f.SetEnabled(P47, false, 0);
    f.SetText(P47, 0, "60");
  }
  CorrectP40ForVariant();
  // Evaluated only after CorrectP40ForVariant, so P41 and P42 follow the P40 that is left after
  // that call.
  const bool lqd = Lqd(f);
  f.SetEnabled(P41, lqd);
  f.SetEnabled(QStringLiteral("LblP41"), lqd);
  f.SetEnabled(P42_45, lqd, 0);
  if (!lqd) {
    f.SetIndex(P41, 0);
    f.SetText(P42_45, 0, "30");
  }
  CheckP38Setting();
}

// Also runs when cbbxP81, cbbxP84, cbbxP85 or cbbxP86 changes, but reads only P51. Items 0 and 4
// lock and reset the dependent parameters; other items open P53 and the rows of P56, P59 and P60.
void THldParamRules::CbbxP51Change() {
  IParamForm& f = m_form;
  if (!In(I(f, P51), {0, 4})) {
    f.SetEnabled(P53, true);
    f.SetEnabled(QStringLiteral("LblP53"), true);
    for (int row : {1, 3, 4}) f.SetEnabled(HldTC, true, row);
    return;
  }
  f.SetIndex(P53, 0);
  f.SetEnabled(P53, false);
  f.SetEnabled(QStringLiteral("LblP53"), false);
  // P53 is 0 by now, so this call takes the branch that resets P54 and P57. It is made directly
  // and does not depend on SetIndex triggering a handler.
  CbbxP53Change();
  f.SetText(HldTC, 1, "10");
  f.SetText(HldTC, 3, "2");
  // Comes after CbbxP53Change and locks all five rows, whatever that call left open.
  for (int row = 0; row < 5; ++row) f.SetEnabled(HldTC, false, row);
  // CbbxP70Change applies the same rule from the other side, so the pair is caught whichever combo
  // changes last.
  if (I(f, P70) == 1) {
    Notice({"P51 = " + T(f, P51), "Error: P70 = " + T(f, P70) + "!", "P70 will be modified to 0."});
    f.SetIndex(P70, 0);
  }
}

void THldParamRules::CbbxP53Change() {
  IParamForm& f = m_form;
  // Only item 2 opens P54, P57 and P60. Anything else resets P54 to 0 and P57 to 10, the values
  // rows 30 and 33 ask for.
  if (I(f, P53) == 2) {
    f.SetEnabled(HldTC, true, 2);
    f.SetEnabled(HldTC, true, 4);
    f.SetEnabled(P54, true);
    f.SetEnabled(QStringLiteral("LblP54"), true);
    return;
  }
  f.SetEnabled(P54, false);
  f.SetEnabled(QStringLiteral("LblP54"), false);
  f.SetIndex(P54, 0);
  f.SetEnabled(HldTC, false, 2);
  f.SetText(HldTC, 2, "10");
  f.SetEnabled(HldTC, false, 4);
}

void THldParamRules::CbbxP54Change() {
  const bool on = I(m_form, P54) == 1;
  m_form.SetEnabled(HldTC, on, 0);
  // Row 31 accepts a P55 above 0 only with P54 at 1, so it is cleared together with the lock.
  if (!on) m_form.SetText(HldTC, 0, "0");
}

void THldParamRules::CbbxP69Change() {
  IParamForm& f = m_form;
  // With P40 at 2 or 3 no other item of P69 is possible. The correction precedes the terminal
  // checks and the P60 decision below, which both use the new item.
  if (In(I(f, P40), {2, 3}) && I(f, P69) != 1) {
    Notice({"P40 = " + T(f, P40), "P41 = " + T(f, P41), "Error: P69 = " + T(f, P69) + "!",
            "P69 will be modified to 1."});
    f.SetIndex(P69, 1);
  }
  TerminalChecks(P69, "P69");
  if (f.FirmwareGen() >= 3) {
    const bool on = In(I(f, P69), {1, 2, 3});
    // CbbxP51Change and CbbxP53Change switch this row too, so the handler that runs last
    // determines whether P60 can be edited.
    f.SetEnabled(HldTC, on, 4);
    if (!on) f.SetText(HldTC, 4, "2");
  }
}

void THldParamRules::CbbxP70Change() {
  IParamForm& f = m_form;
  if (In(I(f, P51), {0, 4}) && I(f, P70) == 1) {
    Notice({"P51 = " + T(f, P51), "Error: P70 = " + T(f, P70) + "!", "P70 will be modified to 0."});
    f.SetIndex(P70, 0);
  }
  TerminalChecks(P70, "P70");
}

void THldParamRules::CbbxP71Change() {
  IParamForm& f = m_form;
  if (I(f, P71) == 1) {
    // Only a 505 may keep item 1. Elsewhere P71 is back at 0 before ApplyZoneControl reads it, so
    // that call takes its normal branch and clears nothing.
    if (!f.CaptionHas("505")) {
      Notice({"500-Variant", "Error: P71 = " + T(f, P71) + "!", "P71 will be modified to 0."});
      f.SetIndex(P71, 0);
    } else {
      // Each line ends with CR LF. P35 is announced but no rule sets it: zone control leaves it as it is.
      QString text;
      for (const QString& line : {T(f, P71), QStringLiteral("P10 will be set to 1"), QStringLiteral("P34 will be set to 0"),
                                  QStringLiteral("P35 will be set to 0"), QStringLiteral("P37 will be set to 0"),
                                  QStringLiteral("P62 will be set to 0")})
        text += line + QStringLiteral("\r\n");
      ParamNotice(text);
    }
  }
  ApplyZoneControl();
  TerminalChecks(P71, "P71");
}

void THldParamRules::CbbxP75Change() {
  IParamForm& f = m_form;
  if (I(f, P75) > 0 && I(f, P40) != 1 && (I(f, P40) != 3 || I(f, P75) > 1)) {
    Notice({"P40 = " + T(f, P40), "Error: P75 = " + T(f, P75) + "!", "P75 will be modified to 0"});
    f.SetIndex(P75, 0);
  }
  // If the first test has already set P75 to 0, this one cannot apply, so the user gets one notice
  // at most.
  if (I(f, P75) > 0 && !(I(f, P80) > 0)) {
    Notice({"P80 = " + T(f, P80), "Error: P75 = " + T(f, P75) + "!", "P75 will be modified to 0"});
    f.SetIndex(P75, 0);
  }
}

void THldParamRules::CbBxP80Change() {
  IParamForm& f = m_form;
  // The counterpart of the second test in CbbxP75Change: switching P80 to 0 takes P75 with it.
  if (I(f, P80) == 0 && I(f, P75) != 0) {
    Notice({"P80 = " + T(f, P80), "Error: P75 = " + T(f, P75) + "!", "P75 will be modified to 0"});
    f.SetIndex(P75, 0);
  }
}

namespace {
// Built at the first call, when the global control names it copies are sure to be initialized.
// HandledCombos and Changed share the table, so a new entry is both reported and dispatched.
const Handlers<THldParamRules>& HldHandlers() {
  static const Handlers<THldParamRules> handlers = {
      {P10, &THldParamRules::CbbxP10Change}, {P12, &THldParamRules::CbbxP12Change},
      {P13, &THldParamRules::CbbxP13Change}, {P15, &THldParamRules::CbbxP15Change},
      {P20, &THldParamRules::CbbxP20Change}, {P22, &THldParamRules::CbbxP22Change},
      {P32, &THldParamRules::CbbxP32Change}, {P35, &THldParamRules::CbbxP35Change},
      {P38, &THldParamRules::CbbxP38Change}, {P40, &THldParamRules::CbbxP40Change},
      {P51, &THldParamRules::CbbxP51Change}, {P53, &THldParamRules::CbbxP53Change},
      {P54, &THldParamRules::CbbxP54Change}, {P69, &THldParamRules::CbbxP69Change},
      {P70, &THldParamRules::CbbxP70Change}, {P71, &THldParamRules::CbbxP71Change},
      {P72, &THldParamRules::CbbxP72Change}, {P73, &THldParamRules::CbbxP73Change},
      {P75, &THldParamRules::CbbxP75Change}, {P80, &THldParamRules::CbBxP80Change},
      // The safety-link page's choices change the valve proving too.
      {QStringLiteral("cbbxP81"), &THldParamRules::CbbxP51Change},
      {QStringLiteral("cbbxP84"), &THldParamRules::CbbxP51Change},
      {QStringLiteral("cbbxP85"), &THldParamRules::CbbxP51Change},
      {QStringLiteral("cbbxP86"), &THldParamRules::CbbxP51Change},
  };
  return handlers;
}
}  // namespace

QStringList THldParamRules::HandledCombos() const { return CombosOf(HldHandlers()); }

void THldParamRules::Changed(const QString& combo) { RunHandler(*this, HldHandlers(), combo); }

// ---- defaults and the standard set ----------------------------------------------------------------

void THldParamRules::defaultRule(const QString& rule) {
  F f = m_form;
  // The rules answer by name and use the current form: P46 becomes 1 only without "F0" and with
  // P40 above or below 0. A name not listed here changes nothing.
  if (rule == QLatin1String("FeedbackP46"))
    m_form.SetIndex(P46, !f.CaptionHas("F0") && I(f, P40) != 0 ? 1 : 0);
  else if (rule == QLatin1String("ZoneControlP71"))
    m_form.SetIndex(P71, f.CaptionHas("505") ? 1 : 0);
}

void THldParamRules::FillMissingParameters() {
  ParamDefaults(TInfoModel::HLD500).Apply(m_form, [this](const QString& rule) { defaultRule(rule); });
}

// The order counts, since some defaults are derived from values set a few lines earlier: P46 and
// P69 from P40, P54 from P53, and P55 from P54.
void THldParamRules::LoadStandardParameters() {
  IParamForm& f = m_form;
  for (const QString& c : {P10, P12, P13, P15}) f.SetIndex(c, 2);
  f.SetIndex(P19, 0);
  f.SetIndex(P20, f.CaptionHas("H1") ? 1 : 0);
  f.SetIndex(P22, 0);
  f.SetText(Temp, 0, "50");
  f.SetText(Temp, 1, "750");
  f.SetText(Temp, 2, "350");
  f.SetText(Temp, 3, "50");
  f.SetIndex(P27, 1);
  f.SetIndex(P29, 1);
  f.SetText(P30, 0, "0");
  f.SetIndex(P31, 2);
  f.SetIndex(P32, 1);
  f.SetText(P34, 0, "6000");
  f.SetIndex(P35, 2);
  f.SetText(P37, 0, "6000");
  f.SetIndex(P38, 1);
  // 0 stands unless the variant replaces it. A caption with "F2" ends at 3, even if it has "F1" as
  // well, because that test comes last.
  f.SetIndex(P40, 0);
  if (f.CaptionHas("F1")) f.SetIndex(P40, 1);
  if (f.CaptionHas("F2")) f.SetIndex(P40, 3);
  f.SetIndex(P41, 0);
  f.SetText(P42_45, 0, "30");
  f.SetText(P42_45, 1, "0");
  f.SetText(P42_45, 2, "0");
  f.SetIndex(P46, f.CaptionHas("F0") ? 0 : I(f, P40) != 0 ? 1 : 0);
  f.SetText(P47, 0, "60");
  f.SetIndex(P51, 0);
  f.SetIndex(P53, 0);
  // P53 has just been set to 0, so this gives 0 and P55 becomes "0".
  f.SetIndex(P54, I(f, P53) == 2 ? 1 : 0);
  f.SetText(HldTC, 0, I(f, P54) == 1 ? "2" : "0");
  f.SetText(HldTC, 1, "10");
  f.SetText(HldTC, 2, "10");
  f.SetText(HldTC, 3, "2");
  f.SetText(HldTC, 4, "2");
  for (int row = 0; row < 3; ++row) f.SetText(HldAllg, row, "0");
  f.SetIndex(P67, 1);
  // An F2 caption has P40 at 3 and P41 at 0 here, which gives 1; F1 has P40 at 1 and gets 0.
  f.SetIndex(P69, I(f, P40) == 3 && I(f, P41) == 0 ? 1 : 0);
  f.SetIndex(P70, 0);
  f.SetIndex(P71, f.CaptionHas("505") ? 1 : 0);
  f.SetIndex(P72, 2);
  f.SetIndex(P73, 0);
  f.SetIndex(P75, 0);
  // Comes last so that its rules see the P40 chosen above.
  FillMissingParameters();
}

// P51 precedes P53 and P53 precedes P54, because each can reset or lock what the next one judges:
// CbbxP53Change may set P54 to 0, and CbbxP54Change then clears P55.
void THldParamRules::dependentHandlers() {
  CbbxP38Change();
  CbbxP15Change();
  CbbxP35Change();
  CbbxP40Change();
  CbbxP51Change();
  CbbxP53Change();
  CbbxP54Change();
}

void THldParamRules::BtnDefaultParasClick() {
  LoadStandardParameters();
  CbbxP10Change();
  CbbxP20Change();
  CbbxP22Change();
  CbbxP32Change();
  dependentHandlers();
  CbbxP69Change();
  CbbxP70Change();
  // Last, because the standard set writes 6000 into P34 and P37 and 2 into P10. On a 505, where
  // P71 is 1, this turns them into 0, 0 and 1.
  ApplyZoneControl();
}

void THldParamRules::ReadEndHandlers() {
  CbbxP22Change();
  CbbxP20Change();
  CbbxP32Change();
  // Placed before the dependent handlers, so that CbbxP35Change and those after it work with the
  // P34 zone control leaves behind.
  ApplyZoneControl();
  dependentHandlers();
}

void THldParamRules::Tick(int subPage) {
  IParamForm& f = m_form;
  if (subPage == 1) {
    // P24 and P25 have no change handler in the table, so their Fahrenheit labels are brought up
    // to date here.
    CbbxP22Change();
  } else if (subPage == 2) {
    const bool zero = f.Text(P34, 0) == QLatin1String("0");
    const bool off = zero && f.CaptionHas("500");
    f.SetEnabled(P35, !off);
    f.SetEnabled(QStringLiteral("LblP35"), !off);
    if (off) f.SetIndex(P35, 0);
  } else if (subPage == 3) {
    const QString p59 = f.Text(HldTC, 3);
    // Anything but the four listed texts shows the hint, so it appears for "4" and also for an
    // empty edit.
    const bool hint = !QStringList{"0", "1", "2", "3"}.contains(p59);
    f.SetVisible(QStringLiteral("grpBxP59Hint"), hint);
    // German in German, English in every other language.
    if (hint)
      f.SetText(QStringLiteral("LblHintP59"), -1,
                InfoText(InfoLangTable(TInfoModel::HLD500), QStringLiteral("LblHintP59.Caption"),
                         f.Language() == LangGerman ? LangGerman : LangEnglish));
  }
}
