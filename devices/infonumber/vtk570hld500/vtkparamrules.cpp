/*
 * Keeps the VTK 570 parameters consistent with each other and with the hardware marks in the
 * window caption. The same dependencies appear in three places: the plausibility rows check the
 * whole set and carry a repair each, the change handlers correct and lock dependent controls as
 * soon as a combo changes, and the standard set starts from values that fit. The handlers share a
 * few Check functions and depend on their order, since one may change what the next reads. All
 * state lies in the form's controls, so every function reads the present values again.
 */
#include "devices/infonumber/vtk570hld500/vtkparamrules.h"

#include "core/prompt.h"
#include "devices/infonumber/core/paramdefaults.h"
#include "devices/infonumber/core/paramrowhelpers.h"
#include "devices/infonumber/core/paramrowtexts.h"

using namespace paramrow;

namespace {

// A rule row's text from this window's language table.
QString VtkText(const char* key) { return RuleText(TInfoModel::VTK570, key); }

// The parameters by their controls.
const QString P01 = QStringLiteral("EgrpP01");
const QString P04 = QStringLiteral("CbbxP04");
// The item runs one below the number meant: item 0 stands for 1, which is why the messages add one
// to the index.
const QString P07 = QStringLiteral("CbbxP07");
const QString Market = QStringLiteral("CbBxMarkt");
const QString MarketLabel = QStringLiteral("lblMarkt");
const QString P09 = QStringLiteral("CbbxP09");
const QString P33 = QStringLiteral("CbBxP33");
// Edit groups are addressed by control and row, combos by item number. P42 uses row 0 of its
// group.
const QString P42 = QStringLiteral("EGrpP42");
const QString P43 = QStringLiteral("CbbxP43");
const QString P44 = QStringLiteral("EGrpP44");
const QString P52 = QStringLiteral("CbbxP52");
const QString VtkTC = QStringLiteral("EGrpP_TC");  // row 0 P56, row 1 P59
const QString VtkAllg = QStringLiteral("EGrpP_allg");
const QString P78 = QStringLiteral("CbbxP78");
const QString P79 = QStringLiteral("CbbxP79");
const QString P93_97 = QStringLiteral("EgrpP93_97");  // rows 0..4: P93 .. P97
const QString P94 = QStringLiteral("cbbxP94");
const QString P96 = QStringLiteral("CbbxP96");

}  // namespace

// ---- plausibility ---------------------------------------------------------------------------------

QList<TPlausibilityRow> TVtkParamRules::PlausibilityRows() const {
  // The language texts are fetched while the list is built and captured by value, whereas the
  // parameter values are read from the form when a lambda runs. A list built before a change of
  // language keeps its old texts.
  QList<Row> rows;
  rows << Q(
      "1", [](F f) { return I(f, P04) > 0 && V(f, P01) < 5; },
      [t = VtkText("Plausibility.1.Line1")](F f) { return t.arg(T(f, P04)); },
      [t = VtkText("Plausibility.1.Line2")](F f) { return t.arg(f.Text(P01, 0)); },
      VtkText("Plausibility.1.Line3"), SetText(P01, 0, "5"));
  // Market items 0 and 1 leave P07 free; the later ones permit item 0 alone. CbBxMarktChange locks
  // P07 by the same limit.
  rows << Q(
      "2", [](F f) { return I(f, P07) > 0 && I(f, Market) > 1; },
      [t = VtkText("Plausibility.2.Line1")](F f) { return t.arg(f.Caption(MarketLabel), T(f, Market)); },
      [t = VtkText("Plausibility.2.Line2")](F f) { return t.arg(N(I(f, P07) + 1)); },
      VtkText("Plausibility.2.Line3"), SetItem(P07, 0));
  rows << Q(
      "3", [](F f) { return I(f, P40) == 0 && I(f, P32) > 1; }, Fixed(VtkText("Plausibility.3.Line1")),
      ItemArg(VtkText("Plausibility.3.Line2"), P32), VtkText("Plausibility.3.Line3"), SetItem(P32, 1));
  // Rows 4 to 6 divide the P33 items by P40: 0 permits items 0 and 1, 1 and 2 permit 0, 2 and 3,
  // and 3 and 4 permit 0 and 4. Item 0 is in each set and is therefore the repair for all three.
  rows << Q(
      "4", [](F f) { return I(f, P40) == 0 && I(f, P33) > 1; }, Fixed(VtkText("Plausibility.4.Line1")),
      ItemArg(VtkText("Plausibility.4.Line2"), P33), VtkText("Plausibility.4.Line3"), SetItem(P33, 0));
  rows << Q(
      "5",
      [](F f) {
        return In(I(f, P40), {1, 2}) && !In(I(f, P33), {0, 2, 3});
      },
      Fixed(VtkText("Plausibility.5.Line1")), ItemArg(VtkText("Plausibility.5.Line2"), P33),
      VtkText("Plausibility.5.Line3"), SetItem(P33, 0));
  rows << Q(
      "6",
      [](F f) {
        return In(I(f, P40), {3, 4}) && !In(I(f, P33), {0, 4});
      },
      Fixed(VtkText("Plausibility.6.Line1")), ItemArg(VtkText("Plausibility.6.Line2"), P33),
      VtkText("Plausibility.6.Line3"), SetItem(P33, 0));
  // Here and further down, the row for a missing value stands before the rows that compare the
  // same field, so an empty field is reported as missing before it is judged as a number.
  rows << MissingRow("7", P34, 0, VtkText("ParamMissing"));
  rows << Q(
      "8", [](F f) { return V(f, P34) == 0 && I(f, P35) != 0; }, Fixed(VtkText("Plausibility.8.Line1")),
      ItemArg(VtkText("Plausibility.8.Line2"), P35), VtkText("Plausibility.8.Line3"), SetItem(P35, 0));
  rows << MissingRow("9", P37, 0, VtkText("ParamMissing"));
  // Rows 10 to 13 all repair P38 to item 1, the one item that satisfies the four of them at once;
  // a different repair in one row could set off another.
  rows << Q(
      "10", [](F f) { return I(f, P15) == 0 && I(f, P35) == 0 && I(f, P38) < 1; },
      Fixed(VtkText("Plausibility.10.Line1")), ItemArg(VtkText("Plausibility.10.Line2"), P38),
      VtkText("Plausibility.10.Line3"), SetItem(P38, 1));
  rows << Q(
      "11", [](F f) { return I(f, P40) == 0 && I(f, P38) > 1; }, Fixed(VtkText("Plausibility.11.Line1")),
      ItemArg(VtkText("Plausibility.11.Line2"), P38), VtkText("Plausibility.11.Line3"), SetItem(P38, 1));
  rows << Q(
      "12",
      [](F f) {
        return In(I(f, P40), {3, 4}) && !In(I(f, P38), {0, 1, 3});
      },
      Fixed(VtkText("Plausibility.12.Line1")), ItemArg(VtkText("Plausibility.12.Line2"), P38),
      VtkText("Plausibility.12.Line3"), SetItem(P38, 1));
  rows << Q(
      "13", [](F f) { return V(f, P37) == 0 && I(f, P38) != 1; }, Fixed(VtkText("Plausibility.13.Line1")),
      ItemArg(VtkText("Plausibility.13.Line2"), P38), VtkText("Plausibility.13.Line3"), SetItem(P38, 1));
  // Rows 14 to 16 tie P40 to the capacity mark in the caption: F0 permits 0, F1 permits 0 to 2, F2
  // excludes 1 and 2. The repairs 0, 1 and 3 are the items LoadStandardParameters picks for the
  // same marks. A caption without an F mark passes all three rows.
  rows << Q(
      "14", [](F f) { return f.CaptionHas("F0") && I(f, P40) != 0; }, Fixed(VtkText("Plausibility.14.Line1")),
      ItemArg(VtkText("Plausibility.14.Line2"), P40), VtkText("Plausibility.14.Line3"), SetItem(P40, 0));
  rows << Q(
      "15", [](F f) { return f.CaptionHas("F1") && I(f, P40) > 2; }, Fixed(VtkText("Plausibility.15.Line1")),
      ItemArg(VtkText("Plausibility.15.Line2"), P40), VtkText("Plausibility.15.Line3"), SetItem(P40, 1));
  rows << Q(
      "16",
      [](F f) {
        return f.CaptionHas("F2") && In(I(f, P40), {1, 2});
      },
      Fixed(VtkText("Plausibility.16.Line1")), ItemArg(VtkText("Plausibility.16.Line2"), P40),
      VtkText("Plausibility.16.Line3"), SetItem(P40, 3));
  // P41 has a meaning for P40 item 3 alone; CbbxP40Change resets and locks it for the others.
  rows << Q(
      "17", [](F f) { return I(f, P41) > 0 && I(f, P40) != 3; },
      ItemArg(VtkText("Plausibility.17.Line1"), P40),
      [t = VtkText("Plausibility.17.Line2")](F f) { return t.arg(N(I(f, P41))); },
      VtkText("Plausibility.17.Line3"), SetItem(P41, 0));
  rows << MissingRow("18", P42, 0, VtkText("ParamMissing"));
  // 30 is the resting value of P42 while P41 is 0, the same one the handlers write when they lock
  // the field.
  rows << Q(
      "19", [](F f) { return I(f, P41) == 0 && V(f, P42) != 30; },
      ItemArg(VtkText("Plausibility.19.Line1"), P41), NumberArg(VtkText("Plausibility.19.Line2"), P42, 0),
      VtkText("Plausibility.19.Line3"), SetText(P42, 0, "30"));
  // P37 above 0 and a P43 other than item 0 exclude each other. The repair gives up P43 and keeps
  // the time typed into P37.
  rows << Q(
      "20", [](F f) { return V(f, P37) > 0 && I(f, P43) != 0; },
      [t = VtkText("Plausibility.20.Line1")](F f) { return t.arg(N(V(f, P37))); },
      ItemArg(VtkText("Plausibility.20.Line2"), P43), VtkText("Plausibility.20.Line3"), SetItem(P43, 0));
  // Rows 21 and 22 bar P43 item 1 for P40 items 0 and 2, with the same repair but texts of their
  // own.
  rows << Q(
      "21", [](F f) { return I(f, P40) == 0 && I(f, P43) == 1; },
      ItemArg(VtkText("Plausibility.21.Line1"), P40), ItemArg(VtkText("Plausibility.21.Line2"), P43),
      VtkText("Plausibility.21.Line3"), SetItem(P43, 0));
  rows << Q(
      "22", [](F f) { return I(f, P40) == 2 && I(f, P43) == 1; },
      ItemArg(VtkText("Plausibility.22.Line1"), P40), ItemArg(VtkText("Plausibility.22.Line2"), P43),
      VtkText("Plausibility.22.Line3"), SetItem(P43, 0));
  rows << MissingRow("23", P44, 0, VtkText("ParamMissing"));
  // An F0 caption picks its own first line, even when P40 is 0 as well, because the hardware is
  // then the stronger reason.
  rows << Q(
      "24", [](F f) { return V(f, P44) != 0 && (I(f, P40) == 0 || f.CaptionHas("F0")); },
      [t = VtkText("Plausibility.24.Line1"), f0 = VtkText("Plausibility.24.Line1F0")](F f) {
        return (f.CaptionHas("F0") ? f0 : t).arg(T(f, P40));
      },
      [t = VtkText("Plausibility.24.Line2")](F f) { return t.arg(N(V(f, P44))); },
      VtkText("Plausibility.24.Line3"), SetText(P44, 0, "0"));
  rows << Q(
      "25", [](F f) { return f.CaptionHas("C0") && I(f, P51) != 0; }, Fixed(VtkText("Plausibility.25.Line1")),
      ItemArg(VtkText("Plausibility.25.Line2"), P51), VtkText("Plausibility.25.Line3"), SetItem(P51, 0));
  rows << Q(
      "26", [](F f) { return f.CaptionHas("C0") && I(f, P52) != 0; }, Fixed(VtkText("Plausibility.26.Line1")),
      ItemArg(VtkText("Plausibility.26.Line2"), P52), VtkText("Plausibility.26.Line3"), SetItem(P52, 0));
  rows << MissingRow("27", VtkTC, 0, VtkText("ParamMissing"));
  // Rows 28 and 30 want P56 at 3600 and P59 at 2 unless P51 is item 1, 2 or 3. These are the
  // values CbbxP51Change writes when it locks the two rows, so both places have to change
  // together.
  rows << Q(
      "28",
      [](F f) {
        return V(f, VtkTC, 0) != 3600 && !In(I(f, P51), {1, 2, 3});
      },
      ItemArg(VtkText("Plausibility.28.Line1"), P51), NumberArg(VtkText("Plausibility.28.Line2"), VtkTC, 0),
      VtkText("Plausibility.28.Line3"), SetText(VtkTC, 0, "3600"));
  rows << MissingRow("29", VtkTC, 1, VtkText("ParamMissing"));
  rows << Q(
      "30",
      [](F f) {
        return V(f, VtkTC, 1) != 2 && !In(I(f, P51), {1, 2, 3});
      },
      ItemArg(VtkText("Plausibility.30.Line1"), P51), NumberArg(VtkText("Plausibility.30.Line2"), VtkTC, 1),
      VtkText("Plausibility.30.Line3"), SetText(VtkTC, 1, "2"));
  // P40 items 2 and 3 demand one particular item of P69; CbbxP69Change enforces the same while the
  // user edits.
  rows << Q(
      "31",
      [](F f) {
        return In(I(f, P40), {2, 3}) && I(f, P69) != P69Value13Item;
      },
      ItemArg(VtkText("Plausibility.31.Line1"), P40), ItemArg(VtkText("Plausibility.31.Line2"), P69),
      VtkText("Plausibility.31.Line3"), SetItem(P69, P69Value13Item));
  // This row runs the terminal checks themselves instead of comparing values. It captures the
  // rules object, so the list must not outlive it.
  rows << CheckRow("32", [this](IParamForm&) {
    bool result = true;
    // PlausibilityRows is const, but TerminalChecks is not and may act on the form, so the
    // constness is taken off for this call.
    auto* self = const_cast<TVtkParamRules*>(this);
    // The loop goes on after a failure, so each of the five terminals is checked in one pass. The
    // last three characters of the control's name serve as the parameter's name.
    for (const QString& c : {P69, P70, P71, P72, P73})
      if (!self->TerminalChecks(c, c.right(3))) result = false;
    return result;
  });
  // Rows 33 and 34 hold the limits CheckP75Setting applies: no P75 for P40 items 0, 2 and 4, and
  // at most item 1 for item 3.
  rows << Q(
      "33",
      [](F f) {
        return In(I(f, P40), {0, 2, 4}) && I(f, P75) != 0;
      },
      ItemArg(VtkText("Plausibility.33.Line1"), P40), ItemArg(VtkText("Plausibility.33.Line2"), P75),
      VtkText("Plausibility.33.Line3"), SetItem(P75, 0));
  rows << Q(
      "34", [](F f) { return I(f, P40) == 3 && I(f, P75) > 1; },
      ItemArg(VtkText("Plausibility.34.Line1"), P40), ItemArg(VtkText("Plausibility.34.Line2"), P75),
      VtkText("Plausibility.34.Line3"), SetItem(P75, 0));
  rows << Q(
      "35", [](F f) { return I(f, P78) < 2 && I(f, P79) != 0; },
      ItemArg(VtkText("Plausibility.35.Line1"), P78), ItemArg(VtkText("Plausibility.35.Line2"), P79),
      VtkText("Plausibility.35.Line3"), SetItem(P79, 0));
  // The repair switches P80 on and keeps P75. CheckP75Setting resolves the same conflict the other
  // way and clears P75 when P80 is 0.
  rows << Q(
      "36", [](F f) { return I(f, P80) == 0 && I(f, P75) != 0; },
      ItemArg(VtkText("Plausibility.36.Line1"), P75), ItemArg(VtkText("Plausibility.36.Line2"), P80),
      VtkText("Plausibility.36.Line3"), SetItem(P80, 1));
  rows << MissingRow("37", P93_97, 2, VtkText("ParamMissing95"));
  // Row 2 of the group is P95, which needs at least 1 while P78 is item 1; the repair writes 2.
  rows << Q(
      "38", [](F f) { return I(f, P78) == 1 && V(f, P93_97, 2) < 1; },
      ItemArg(VtkText("Plausibility.38.Line1"), P78), NumberArg(VtkText("Plausibility.38.Line2"), P93_97, 2),
      VtkText("Plausibility.38.Line3"), SetText(P93_97, 2, "2"));
  rows << MissingRow("39", P93_97, 3, VtkText("ParamMissing96"));
  rows << Q(
      "40", [](F f) { return I(f, P78) < 2 && V(f, P93_97, 3) != 3; },
      ItemArg(VtkText("Plausibility.40.Line1"), P78), NumberArg(VtkText("Plausibility.40.Line2"), P93_97, 3),
      VtkText("Plausibility.40.Line3"), SetText(P93_97, 3, "3"));
  rows << MissingRow("41", P93_97, 4, VtkText("ParamMissing97"));
  // Rows 42 and 43 split P97 by P78: below item 2 it must be exactly 2, for item 3 at least 1. The
  // repair value 2 suits both.
  rows << Q(
      "42", [](F f) { return I(f, P78) < 2 && V(f, P93_97, 4) != 2; },
      ItemArg(VtkText("Plausibility.42.Line1"), P78), NumberArg(VtkText("Plausibility.42.Line2"), P93_97, 4),
      VtkText("Plausibility.42.Line3"), SetText(P93_97, 4, "2"));
  rows << Q(
      "43", [](F f) { return I(f, P78) == 3 && V(f, P93_97, 4) < 1; },
      ItemArg(VtkText("Plausibility.43.Line1"), P78), NumberArg(VtkText("Plausibility.43.Line2"), P93_97, 4),
      VtkText("Plausibility.43.Line3"), SetText(P93_97, 4, "2"));
  return rows;
}

// ---- terminal functions ---------------------------------------------------------------------------

namespace {
// Input parameter and the item of the terminal combo that ANDs with it.
const TParamRules::TTerminalInput kVtkTerminalInputs[] = {
    {"P10", &P10, 1}, {"P12", &P12, 4}, {"P13", &P13, 5}, {"P15", &P15, 2}, {"P35", &P35, 3},
};
}  // namespace

// The span points into a table with static storage, so it stays valid after the call.
std::span<const TParamRules::TTerminalInput> TVtkParamRules::TerminalInputs() const {
  return kVtkTerminalInputs;
}

// ---- shared checks --------------------------------------------------------------------------------

void TVtkParamRules::CheckP32Setting() {
  // P32 item 1 needs P15 or P35 to be set. Any of the three can bring the conflict about, so the
  // handlers of all three call this.
  F f = m_form;
  if (I(f, P15) == 0 && I(f, P35) == 0 && I(f, P32) == 1) {
    // The notice comes before the change because its text quotes the item still selected.
    Notice({"P15 = 0; P35 = 0", "Error: P32 = " + T(f, P32) + "!", "P32 will be modified to 0"});
    m_form.SetIndex(P32, 0);
  }
}

// Corrects P75 first, then decides whether it may be edited. It depends on both P40 and P80, whose
// handlers share this function.
void TVtkParamRules::CheckP75Setting() {
  F f = m_form;
  const auto notice = [&] {
    Notice({"P40 = " + T(f, P40), "Error: P75 = " + T(f, P75) + "!", "P75 will be modified to 0"});
    m_form.SetIndex(P75, 0);
  };
  // This condition and the next exclude each other through P40, so at most one notice appears per
  // call.
  if (In(I(f, P40), {0, 2, 4}) && I(f, P75) != 0) notice();
  if (I(f, P40) == 3 && I(f, P75) > 1) notice();
  const bool on = In(I(f, P40), {1, 3}) && I(f, P80) > 0;
  m_form.SetEnabled(P75, on);
  m_form.SetEnabled(QStringLiteral("lblP75"), on);
  // With P80 at 0 P75 is cleared without a notice.
  if (I(f, P80) == 0) m_form.SetIndex(P75, 0);
}

// Unlike the other shared checks, this one asks before it corrects: when the user declines, the
// value stays and the plausibility rows can still report it.
void TVtkParamRules::CheckP95P97Setting() {
  F f = m_form;
  // False when the row is missing: the message is shown and the check ends.
  const auto check = [&](int row, int number) {
    if (f.Missing(P93_97, row)) {
      ShowMessage(VtkText(number == 97 ? "ParamMissing97" : "ParamMissing95"));
      // The focus goes to the empty row, so the user can type the missing value at once.
      m_form.Focus(P93_97, row);
      return false;
    }
    const QString name = QLatin1Char('P') + N(number);
    // A value below 1 is the conflict; 0 in row 4 with P78 item 3 asks whether P97 becomes 2. The
    // answer does not alter the result, which is false for a missing row alone.
    if (V(f, P93_97, row) < 1 &&
        ParamQuestion(BuildCorrectionPrompt("P78 = " + T(f, P78), "Error: " + name + " = " + N(V(f, P93_97, row)) + "!",
                                            name + " will be modified to 2")))
      m_form.SetText(P93_97, row, "2");
    return true;
  };
  // P78 cannot be 3 and 1 at once, so one call checks either P97 in row 4 or P95 in row 2, or
  // nothing.
  if (I(f, P78) == 3 && !check(4, 97)) return;
  if (I(f, P78) == 1) check(2, 95);
}

// ---- change handlers ------------------------------------------------------------------------------

void TVtkParamRules::CbbxP04Change() {
  // P04 item 2 fixes P01 at 5, the smallest value plausibility row 1 accepts for a P04 above 0.
  const bool on = I(m_form, P04) != 2;
  m_form.SetEnabled(P01, on, 0);
  m_form.SetEnabled(QStringLiteral("LblP01Nr"), on);
  if (!m_form.Enabled(P01, 0)) m_form.SetText(P01, 0, "5");
}

// This locks or frees P07 but leaves its item alone; correcting it falls to the MarketP07 rule and
// plausibility row 2.
void TVtkParamRules::CbBxMarktChange() {
  const bool on = In(I(m_form, Market), {0, 1});
  m_form.SetEnabled(QStringLiteral("LblP07"), on);
  m_form.SetEnabled(P07, on);
}

void TVtkParamRules::CbbxP10Change() { TerminalChecksOnAll("P10"); }

void TVtkParamRules::CbbxP15Change() {
  // P15 feeds the P38 rule, the terminal functions and the P32 rule, so all three are checked
  // again.
  CheckP38Setting();
  TerminalChecksOnAll("P15");
  CheckP32Setting();
}

void TVtkParamRules::CbbxP35Change() {
  if (m_form.Text(P34, 0) != QLatin1String("??") && V(m_form, P34) == 0) m_form.SetIndex(P35, 0);
  CheckP38Setting();
  TerminalChecksOnAll("P35");
  CheckP32Setting();
}

void TVtkParamRules::CbbxP32Change() {
  // The correction for the capacity runs first so that the check after it judges the item that
  // remains.
  CorrectP32ForCapacity();
  CheckP32Setting();
}

void TVtkParamRules::CbbxP40Change() {
  F f = m_form;
  // The P40 handler has the widest reach: P75, P69, P44, P32, P41, P42 and P38 follow from it. It
  // works on the item just chosen up to CorrectP40ForVariant and reads P40 again after that.
  CheckP75Setting();
  // The reverse of the rule in CbbxP69Change: when P40 leaves items 2 and 3, the P69 item tied to
  // them goes back to 0.
  if (I(f, P69) == P69Value13Item && !In(I(f, P40), {2, 3})) {
    Notice({"P40 = " + T(f, P40), "Error: P69 = " + T(f, P69) + "!", "P69 will be modified to 0"});
    m_form.SetIndex(P69, 0);
  }
  if (I(f, P40) != 0) {
    // With an F0 caption P44 is not unlocked here, in line with plausibility row 24, which wants 0
    // for F0.
    if (f.CaptionHas("F1") || f.CaptionHas("F2")) m_form.SetEnabled(P44, true, 0);
  } else {
    // P40 item 0 narrows what P32 may be, so the P32 handler runs again although P32 itself was
    // not touched.
    CbbxP32Change();
    m_form.SetEnabled(P44, false, 0);
    m_form.SetText(P44, 0, "0");
  }
  CorrectP40ForVariant();
  // P40 is read again here because the call above may have replaced it; the old item could unlock
  // P41 and P42 for a variant that does not have them.
  const bool lqd = I(f, P40) == 3 && f.CaptionHas("F2");
  m_form.SetEnabled(P41, lqd);
  m_form.SetEnabled(QStringLiteral("LblP41"), lqd);
  m_form.SetEnabled(P42, lqd, 0);
  // Locked fields are put to the values plausibility rows 17 and 19 expect, 0 and 30, so a hidden
  // leftover cannot fail the check.
  if (!lqd) {
    m_form.SetIndex(P41, 0);
    m_form.SetText(P42, 0, "30");
  }
  CheckP38Setting();
}

void TVtkParamRules::CbbxP41Change() {
  // While P41 is 0 the field is locked and holds 30.
  m_form.SetEnabled(P42, I(m_form, P41) != 0, 0);
  if (!m_form.Enabled(P42, 0)) m_form.SetText(P42, 0, "30");
}

// The counterpart of plausibility row 20: P37 can be edited while P43 is item 0.
void TVtkParamRules::CbbxP43Change() { m_form.SetEnabled(P37, I(m_form, P43) == 0, 0); }

void TVtkParamRules::CbbxP51Change() {
  const int p51 = I(m_form, P51);
  // Items 0 and 4 fix the two rows at 3600 and 2, P56 and P59; items 1 to 3 free them together
  // with P52.
  if (In(p51, {0, 4})) {
    m_form.SetText(VtkTC, 0, "3600");
    m_form.SetText(VtkTC, 1, "2");
  }
  m_form.SetEnabled(VtkTC, !In(p51, {0, 4}), 0);
  m_form.SetEnabled(VtkTC, !In(p51, {0, 4}), 1);
  const bool vps = In(p51, {1, 2, 3});
  m_form.SetEnabled(P52, vps);
  if (!vps) m_form.SetIndex(P52, 0);
}

void TVtkParamRules::CbbxP69Change() {
  F f = m_form;
  // The forced item is set before the terminal check below, which then tests the item that stays.
  if (In(I(f, P40), {2, 3}) && I(f, P69) != P69Value13Item) {
    Notice({"P40 = " + T(f, P40), "Error: P69 = " + T(f, P69) + "!", "P69 will be modified to 13."});
    m_form.SetIndex(P69, P69Value13Item);
  }
  TerminalChecks(P69, "P69");
}

void TVtkParamRules::CbbxP70Change() { TerminalChecks(P70, "P70"); }
void TVtkParamRules::CbbxP71Change() { TerminalChecks(P71, "P71"); }

// P78 decides on P79, P96 and P97 and on two lower limits. From item 2 on the dependent controls
// open; below that P79 goes back to 0, as plausibility row 35 wants.
void TVtkParamRules::CbbxP78Change() {
  const int p78 = I(m_form, P78);
  const bool two = p78 > 1;
  m_form.SetEnabled(P79, two);
  m_form.SetEnabled(QStringLiteral("lblP79"), two);
  if (!two) m_form.SetIndex(P79, 0);
  m_form.SetEnabled(P93_97, two, 3);
  m_form.SetEnabled(P93_97, two, 4);
  m_form.SetEnabled(P96, two);
  // The lower limit goes from 0 to 1 under the same condition that makes CheckP95P97Setting demand
  // a P95 of at least 1; the next pair does so for P97. The else branches are needed to lift the
  // limit again when P78 changes back.
  if (p78 == 1)
    m_form.SetLimits(3129, QStringLiteral("1 - 20"), 1, 20);
  else
    m_form.SetLimits(3129, QStringLiteral("0 - 20"), 0, 20);
  if (p78 == 3)
    m_form.SetLimits(3131, QStringLiteral("1 - 20"), 1, 20);
  else
    m_form.SetLimits(3131, QStringLiteral("0 - 20"), 0, 20);
  // Runs last, since it may open a message or a question and the locks and limits should be in
  // place by then.
  CheckP95P97Setting();
}

void TVtkParamRules::CbBxP80Change() { CheckP75Setting(); }

namespace {
// Built at the first call instead of at program start, so the control names it copies exist by
// then. HandledCombos and Changed both draw on this one table, so a new handler has to be entered
// here to be announced and run.
const Handlers<TVtkParamRules>& VtkHandlers() {
  static const Handlers<TVtkParamRules> handlers = {
      {P04, &TVtkParamRules::CbbxP04Change}, {Market, &TVtkParamRules::CbBxMarktChange},
      {P10, &TVtkParamRules::CbbxP10Change}, {P12, &TVtkParamRules::CbbxP12Change},
      {P13, &TVtkParamRules::CbbxP13Change}, {P15, &TVtkParamRules::CbbxP15Change},
      {P32, &TVtkParamRules::CbbxP32Change}, {P35, &TVtkParamRules::CbbxP35Change},
      {P38, &TVtkParamRules::CbbxP38Change}, {P40, &TVtkParamRules::CbbxP40Change},
      {P41, &TVtkParamRules::CbbxP41Change}, {P43, &TVtkParamRules::CbbxP43Change},
      {P51, &TVtkParamRules::CbbxP51Change}, {P69, &TVtkParamRules::CbbxP69Change},
      {P70, &TVtkParamRules::CbbxP70Change}, {P71, &TVtkParamRules::CbbxP71Change},
      {P72, &TVtkParamRules::CbbxP72Change}, {P73, &TVtkParamRules::CbbxP73Change},
      {P78, &TVtkParamRules::CbbxP78Change}, {P80, &TVtkParamRules::CbBxP80Change},
  };
  return handlers;
}
}  // namespace

QStringList TVtkParamRules::HandledCombos() const { return CombosOf(VtkHandlers()); }

void TVtkParamRules::Changed(const QString& combo) { RunHandler(*this, VtkHandlers(), combo); }

// ---- defaults and the standard set ----------------------------------------------------------------

void TVtkParamRules::defaultRule(const QString& rule) {
  // Handles the defaults that depend on other parameters, by rule name. A name that matches
  // neither branch changes nothing.
  F f = m_form;
  if (rule == QLatin1String("MarketP07")) {
    // Markets above "E0" allow one start-up attempt only.
    if (I(f, Market) > 1 && I(f, P07) > 0) {
      Notice({f.Caption(MarketLabel) + " = " + T(f, Market) + "!", "Error: P07 = " + N(I(f, P07) + 1) + "!",
              "P07 will be modified to 1"});
      m_form.SetIndex(P07, 0);
    }
  } else if (rule == QLatin1String("LqdFeedbackP69")) {
    // The LQD without running time reports its maximum position on terminal 51.
    if (I(f, P40) == 3 && I(f, P41) == 0) m_form.SetIndex(P69, P69Value13Item);
  }
}

void TVtkParamRules::FillMissingParameters() {
  // The table of defaults calls back with a rule name where a fixed value is not enough, and
  // defaultRule then works on the form.
  ParamDefaults(TInfoModel::VTK570).Apply(m_form, [this](const QString& rule) { defaultRule(rule); });
}

// Writes a set that agrees with the plausibility rows, in an order where a value comes after those
// it is derived from. Locks and limits are left to the handlers the caller runs afterwards.
void TVtkParamRules::LoadStandardParameters() {
  IParamForm& f = m_form;
  f.SetText(P01, 0, "5");
  for (const QString& c : {P04, P07, P09}) f.SetIndex(c, 0);
  f.SetText(P93_97, 0, "1");
  f.SetText(P93_97, 1, "5");
  f.SetText(P93_97, 2, "2");
  f.SetText(P93_97, 3, "3");
  f.SetText(P93_97, 4, "2");
  for (const QString& c : {P10, P12, P13, P15}) f.SetIndex(c, 2);
  f.SetIndex(P19, 1);
  f.SetText(P30, 0, "0");
  f.SetIndex(P32, 1);
  f.SetIndex(P33, 0);
  f.SetText(P34, 0, "6000");
  f.SetIndex(P35, 2);
  f.SetText(P37, 0, "6000");
  f.SetIndex(P38, 1);
  // Item 0 is the start for each caption; F1 turns it into 1 and F2 into 3, as plausibility rows
  // 14 to 16 demand.
  f.SetIndex(P40, 0);
  if (f.CaptionHas("F1")) f.SetIndex(P40, 1);
  if (f.CaptionHas("F2")) f.SetIndex(P40, 3);
  f.SetIndex(P41, 0);
  f.SetText(P42, 0, "30");
  f.SetIndex(P43, 0);
  f.SetText(P44, 0, "0");
  f.SetIndex(P51, 0);
  f.SetIndex(P52, 0);
  f.SetText(VtkTC, 0, "3600");
  f.SetText(VtkTC, 1, "2");
  for (int row = 0; row < 3; ++row) f.SetText(VtkAllg, row, "0");
  f.SetIndex(P67, 1);
  // Has to follow P40 and P41. P41 was just set to 0, so an F2 caption, which gives P40 item 3,
  // selects the special item and the others select 0.
  f.SetIndex(P69, I(f, P40) == 3 && I(f, P41) == 0 ? P69Value13Item : 0);
  f.SetIndex(P70, 0);
  f.SetIndex(P71, 0);
  f.SetIndex(P72, 2);
  for (const QString& c : {P73, P75, P78, P79}) f.SetIndex(c, 0);
  f.SetIndex(P80, 1);
  // Comes last, so the defaults see the standard values already in place and can fill what this
  // list leaves out.
  FillMissingParameters();
}

// The values go in first as a whole; the handlers then bring locks and dependent fields into line.
// Run in between, they would judge a mix of old and standard values.
void TVtkParamRules::BtnDefaultParasClick() {
  LoadStandardParameters();
  CbbxP10Change();
  CbbxP32Change();
  CbbxP38Change();
  CbbxP15Change();
  CbbxP35Change();
  CbbxP40Change();
  CbbxP51Change();
  CbbxP69Change();
  CbbxP70Change();
}

void TVtkParamRules::ReadEndHandlers() {
  CbbxP78Change();
  CbbxP04Change();
  CbbxP40Change();
  // Has to follow the P40 handler, which unlocks P42 for P40 item 3 on F2 whatever P41 says; this
  // call locks it again when P41 is 0.
  CbbxP41Change();
  CbbxP35Change();
  CbbxP38Change();
  CbbxP32Change();
  CbbxP51Change();
  // Checks P75 once more at the end, when the handlers before it may have altered P40.
  CbBxP80Change();
}

// Follows P34 and P37, which are typed fields and have no entry in the handler table. It may run
// again and again, since each pass sets the same state for the same texts.
void TVtkParamRules::Tick(int subPage) {
  if (subPage != 2) return;
  IParamForm& f = m_form;
  // The text is compared, not the number, so a field emptied while typing does not count as 0 and
  // keeps P35 usable.
  const bool purge = f.Text(P34, 0) != QLatin1String("0");
  f.SetEnabled(P35, purge);
  f.SetEnabled(QStringLiteral("LblP35"), purge);
  if (!purge) f.SetIndex(P35, 0);
  const QString p37 = f.Text(P37, 0);
  // P37 has three cases. With "0" P38 is locked at item 1 and P43 is free; with an empty field
  // both are free; with any other text P38 is free and P43 is locked at item 0. This agrees with
  // plausibility rows 13 and 20.
  if (p37 != QLatin1String("0")) {
    f.SetEnabled(P38, true);
    f.SetEnabled(QStringLiteral("LblP38"), true);
    const bool empty = p37.isEmpty();
    f.SetEnabled(P43, empty);
    f.SetEnabled(QStringLiteral("lblP43"), empty);
    if (!empty) f.SetIndex(P43, 0);
  } else {
    f.SetEnabled(P38, false);
    f.SetEnabled(QStringLiteral("LblP38"), false);
    f.SetIndex(P38, 1);
    f.SetEnabled(P43, true);
    f.SetEnabled(QStringLiteral("lblP43"), true);
  }
}
