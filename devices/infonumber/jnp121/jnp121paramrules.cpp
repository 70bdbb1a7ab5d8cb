/*
 * Enables and disables parameter rows by variant, firmware and check boxes, and builds the
 * cross-checks that a write has to pass. CbBxVarianteChange is the centre: it first enables the
 * groups, then takes away what the chosen variant lacks. Narrower rules have to run after that
 * first step, or their rows come back enabled. The controls hold most of the state; beside them
 * stand the fixed firmware levels and S23Read, which must be set before ExpertRows is called.
 */
#include "devices/infonumber/jnp121/jnp121paramrules.h"

#include "core/widgets/binding.h"
#include "devices/infonumber/core/paramform.h"

using namespace Qt::StringLiterals;

namespace {

const QString ITW = u"EGrpNFSITW"_s;
const QString ExpertFan = u"EGrpNFSBrenner"_s;
const QString ExpertTimes = u"EGrpNFSZeiten"_s;
const QString Voltage = u"EGrpNFSSpannung"_s;
const QString Options = u"EGrpOptionen"_s;
const QString E13 = u"CbBxNFSMeldeMFA"_s;
const QString E14 = u"CbBxNFSGeblaeseMFA"_s;
const QString Variant = u"CbBxVariante"_s;
const QString S0 = u"EGrpFSVariante"_s;
const QString SafetyTimes = u"EGrpFSZeiten"_s;
const QString FlameGroup = u"EGrpFSFlamme"_s;
const QString Temps = u"EGrpFSTemps"_s;
const QString SafetyFan = u"EGrpFSBrenner"_s;
const QString Filter = u"EGrpFilter"_s;
const QString FilterBox = u"GrpBxLuftfilter"_s;
const QString S16 = u"ChkBxS16"_s;
const QString S22 = u"ChkBxS22"_s;

// Rows of the times and burner-fan groups: E10, E11, E12; S30, S24; S7..S11.
constexpr int E10 = 2, E11 = 3, E12 = 4, S30 = 5, S24 = 5;
constexpr int S7 = 1, S8 = 2, S9 = 3, S10 = 4, S11 = 5;

// The row's value in tenths, rounded half to even; -1 when missing.
int TenthsOf(const IParamForm& f, const QString& control, int row) {
  const QString t = f.Text(control, row).trimmed();
  const std::optional<double> v = t.isEmpty() ? std::nullopt : NumberOfText(t);
  // Tenths keep a difference that whole numbers lose: 2.4 against 2.0 becomes 24 against 20, while
  // both round to 2.
  return v ? RoundHalfEven(*v * 10) : -1;
}

// The condition is true when the check fails, so a caller writes the forbidden case.
TPlausibilityRow Stop(const char* id, std::function<bool(const IParamForm&)> fails, const char* message,
                      const QString& control, int row) {
  TPlausibilityRow r;
  r.Id = QString::fromLatin1(id);
  r.Kind = TPlausibilityRow::MessageStop;
  r.Condition = std::move(fails);
  r.Message = QString::fromUtf8(message);
  r.Control = control;
  r.Row = row;
  return r;
}

}  // namespace

TJnpParamRules::TJnpParamRules(IParamForm& form, int generation)
    : TNoParamRules(form, TInfoModel::JNP121), m_fw(JnpFirmwareOf(generation)) {}

QList<TPlausibilityRow> TJnpParamRules::ExpertRows() const {
  const auto v = [](const QString& c, int r) { return [c, r](const IParamForm& f) { return f.ValueOr(c, r); }; };
  const auto e1 = v(ITW, 0), e2 = v(ITW, 1), e18 = v(ITW, 2), e3 = v(ExpertFan, 0), e4 = v(ExpertFan, 1);
  const auto e9 = v(ExpertTimes, 1), e15 = v(Voltage, 0), e16 = v(Voltage, 1), e17 = v(Voltage, 2);
  // S23 is fixed as the rows are built: rows kept over a new read would still compare with the old
  // value.
  const int s23 = RoundHalfEven(S23Read);
  // With E16 at 200, an E15 of 209 stops the write and 210 passes; E17 then has to lie from 200 to
  // 210.
  return {
      Stop("E2", [=](const IParamForm& f) { return e1(f) < e2(f); }, "E2 > E1!", ITW, 1),
      Stop("E3", [=](const IParamForm& f) { return e3(f) > e4(f); }, "E3 > E4!", ExpertFan, 1),
      Stop("S23", [=](const IParamForm& f) { return e3(f) < s23; }, "E3 < S23!", ExpertFan, 1),
      Stop("E16", [=](const IParamForm& f) { return e15(f) < e16(f) + 10; }, "E16 > E15-10V!", Voltage, 1),
      Stop("E17", [=](const IParamForm& f) { return e17(f) < e16(f); }, "E16 > E17!", Voltage, 2),
      Stop("E15", [=](const IParamForm& f) { return e17(f) > e15(f); }, "E17 > E15!", Voltage, 2),
      Stop("E18", [=](const IParamForm& f) { return e18(f) > e9(f); }, "E18 > E9!", ITW, 2),
  };
}

QList<TPlausibilityRow> TJnpParamRules::SafetyRows() const {
  return {
      Stop("S30",
           [](const IParamForm& f) {
             // A disabled S30 can't block the write. An empty S3 counts as -1, so an S30 of zero
             // or more fails against it.
             return f.Enabled(SafetyTimes, S30) &&
                    TenthsOf(f, SafetyTimes, S30) > TenthsOf(f, SafetyTimes, 2);
           },
           "S30 > S3!", SafetyTimes, 2),
      Stop("S11", [](const IParamForm& f) { return f.ValueOr(FlameGroup, S11) > f.ValueOr(FlameGroup, S10); },
           "S11 > S10!", FlameGroup, S11),
      Stop("S14", [](const IParamForm& f) { return f.ValueOr(Temps, 1) > f.ValueOr(Temps, 0); }, "S14 > S13!", Temps,
           1),
      // S27 is the filter's second row, S28 its first.
      Stop("S27", [](const IParamForm& f) { return f.ValueOr(Filter, 1) > f.ValueOr(Filter, 0); }, "S27 > S28!",
           Filter, 1),
  };
}

// S30 is missing for generations 0, 1 and 50 to 55, S24 for 0 and 50 to 54, the air filter for 0
// and 50 to 52. The filter is only disabled here, never enabled, so the variant's choice stands
// where the firmware has it.
void TJnpParamRules::firmwareRows() {
  m_form.SetEnabled(SafetyTimes, HasS30(), S30);
  m_form.SetEnabled(SafetyFan, HasS24(), S24);
  if (!HasAirFilter()) {
    m_form.EnableAll(FilterBox, false);
    m_form.EnableAll(Filter, false);
  }
}

void TJnpParamRules::CbBxVarianteChange() {
  const int item = m_form.Index(Variant);
  // Items 0 to 2 are the variants 1 to 3; no selection (-1) gives 0.
  const int variant = item >= 0 && item < 3 ? item + 1 : 0;
  if (VariantChosen) VariantChosen(variant, m_form.ItemText(Variant));
  for (const QString& c : {ITW, ExpertFan, ExpertTimes, Voltage, E13, E14, u"LblMeldeMFA"_s, u"LblGeblaeseMFA"_s,
                           Options, u"ChkBxNFSOpt"_s, SafetyTimes, FlameGroup, Temps, SafetyFan,
                           u"ChkGrpFSOptions"_s, FilterBox, Filter, S16, S22})
    m_form.EnableAll(c, true);
  m_form.SetText(S0, 0, u"1"_s);
  // Without a variant the groups stay enabled except for the firmware's rows, S0 keeps the 1 and
  // VariantApplied is not called.
  if (variant == 0) {
    firmwareRows();
    return;
  }
  m_form.SetText(S0, 0, QString::number(variant));
  m_form.EnableAll(ITW, variant == 1);
  m_form.EnableAll(ExpertFan, variant == 1);
  m_form.SetEnabled(ExpertTimes, variant != 1, E10);
  // Enabling the whole group above also switched on E11 and E12, so the E14 rule has to be applied
  // again.
  CbBxNFSGeblaeseMFAChange();
  m_form.SetEnabled(FlameGroup, variant != 3, S8);
  m_form.SetEnabled(FlameGroup, variant != 3, S9);
  m_form.SetEnabled(FlameGroup, variant == 3, S10);
  m_form.SetEnabled(FlameGroup, variant == 3, S11);
  m_form.SetEnabled(S16, variant == 3);
  m_form.EnableAll(SafetyFan, variant == 1);
  m_form.EnableAll(FilterBox, variant == 1);
  m_form.EnableAll(Filter, variant == 1);
  // This follows the group-wide calls, which would otherwise leave on rows that the firmware
  // lacks.
  firmwareRows();
  if (VariantApplied) VariantApplied();
}

void TJnpParamRules::CbBxNFSGeblaeseMFAChange() {
  const bool active = m_form.Index(E14) == 1;
  m_form.SetEnabled(ExpertTimes, active, E11);
  m_form.SetEnabled(ExpertTimes, active, E12);
}

void TJnpParamRules::ChkBxS16Click() { m_form.EnableAll(Temps, !m_form.Checked(S16)); }

void TJnpParamRules::ChkBxS22Click() { m_form.SetEnabled(FlameGroup, !m_form.Checked(S22), S7); }

// The variant rules enable the temperatures and S7 again, so the S16 and S22 rules must come after
// them. An S0 of 2 selects item 1 and so variant 2; 0 or 4 clears the selection.
void TJnpParamRules::SafetyReadEnd(int s0) {
  m_form.SetIndex(Variant, s0 >= 1 && s0 <= 3 ? s0 - 1 : -1);
  CbBxVarianteChange();
  ChkBxS16Click();
  ChkBxS22Click();
}
