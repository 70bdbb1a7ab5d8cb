/*
 * Turns the raw values in the window's rows into percent and degrees and writes them back as text
 * into the same form. EvaluatePositions keeps the span between the two factory positions in m_span
 * and m_valid. The other two evaluations divide by that span through ratio, so they depend on the
 * last positions reply. Hooks ties the three to the poll names of the compact core.
 */
#include "devices/eeprom/compact/rq20rules.h"

#include <cmath>
#include <memory>

#include "core/formatfixed.h"
#include "core/widgets/editgroup.h"
#include "devices/eeprom/core/eepromform.h"

namespace {

const QString Rq20NoValue = QStringLiteral("--");

// The rows the rules read and write.
const QString Open = QStringLiteral("EGrpPosWerk/0");     // "AUF (90°)"
const QString Closed = QStringLiteral("EGrpPosWerk/1");   // "ZU(0°)"
const QString SetNorm = QStringLiteral("EGrpSoll2/0");    // "Soll normiert"
const QString Actual = QStringLiteral("EGrpIst2/0");      // "Ist"

}  // namespace

double TRq20Rules::RowValue(const TEepromForm& form, const QString& row) {
  const TFormControl* c = form.Control(row);
  return c ? TEditGroup::ValueOfText(c->Text) : -1;
}

QString TRq20Rules::ValueText(double v) { return FormatFixed(v, 5, 2); }

double TRq20Rules::ratio(const TEepromForm& form, const QString& row) const {
  // m_span starts at 1 and is replaced by positive values only, so the division never meets zero.
  // With closed at 200 and a span of 900, a row of 650 gives 0.5, hence 50 % and 45 degrees.
  return (RowValue(form, row) - RowValue(form, Closed)) / m_span;
}

void TRq20Rules::EvaluatePositions(TEepromForm& form) {
  const double z = RowValue(form, Closed);
  const double span = std::round(RowValue(form, Open) - z);
  const QStringList degrees{QStringLiteral("EGrpPosKunde/1"), QStringLiteral("EGrpPosKunde/3"),
                            QStringLiteral("EGrpHysterese/1"), QStringLiteral("EGrpValues/4")};
  // The test works on the rounded span: a difference of 0.4 rounds to 0 and counts as no span.
  m_valid = span > 0;
  if (!m_valid) {
    for (const QString& row : degrees) form.SetText(row, Rq20NoValue);
    return;
  }
  m_span = int(span);
  form.SetText(degrees.at(0), ValueText((RowValue(form, QStringLiteral("EGrpPosKunde/0")) - z) * 90 / m_span));
  form.SetText(degrees.at(1), ValueText((RowValue(form, QStringLiteral("EGrpPosKunde/2")) - z) * 90 / m_span));
  // The hysteresis is a width, not a position, so the closed position is not subtracted: 10 at a
  // span of 900 is 1 degree.
  const QString hysteresis = ValueText(RowValue(form, QStringLiteral("EGrpHysterese/0")) * 90 / m_span);
  form.SetText(degrees.at(2), hysteresis);
  form.SetText(degrees.at(3), hysteresis);
}

void TRq20Rules::EvaluateInputs(TEepromForm& form) {
  const QStringList rows{QStringLiteral("EGrpValues/0"), QStringLiteral("EGrpValues/1"), QStringLiteral("EGrpValues/2"),
                         QStringLiteral("EGrpValues/3")};
  if (!m_valid) {
    for (const QString& row : rows) form.SetText(row, Rq20NoValue);
    return;
  }
  const double s = ratio(form, SetNorm), a = ratio(form, Actual);
  form.SetText(rows.at(0), ValueText(s * 100));
  form.SetText(rows.at(1), ValueText(s * 90));
  form.SetText(rows.at(2), ValueText(a * 100));
  form.SetText(rows.at(3), ValueText(a * 90));
}

void TRq20Rules::EvaluateValues(TEepromForm& form) {
  const QString setPercent = QStringLiteral("EGrpSoll2/2"), setDegrees = QStringLiteral("EGrpSoll2/3");
  const QString actualPercent = QStringLiteral("EGrpIst2/1"), actualDegrees = QStringLiteral("EGrpIst2/2");
  // The difference in raw units needs no span, so it is written before the validity check and
  // shows even when the rows below turn to "--".
  form.SetText(QStringLiteral("EGrpRegeldiff/0"), FormatFixed(RowValue(form, SetNorm) - RowValue(form, Actual), 5, 0));
  if (!m_valid) {
    for (const QString& row : {setPercent, setDegrees, actualPercent, actualDegrees, QStringLiteral("EGrpRegeldiff/1"),
                               QStringLiteral("EGrpRegeldiff/2")})
      form.SetText(row, Rq20NoValue);
    return;
  }
  const double s = ratio(form, SetNorm), a = ratio(form, Actual);
  form.SetText(setPercent, ValueText(s * 100));
  form.SetText(setDegrees, ValueText(s * 90));
  form.SetText(actualPercent, ValueText(a * 100));
  form.SetText(actualDegrees, ValueText(a * 90));
  // The differences of the rows just written, as they show.
  form.SetText(QStringLiteral("EGrpRegeldiff/1"),
               ValueText(RowValue(form, setPercent) - RowValue(form, actualPercent)));
  form.SetText(QStringLiteral("EGrpRegeldiff/2"),
               ValueText(RowValue(form, setDegrees) - RowValue(form, actualDegrees)));
}

TCompactHooks TRq20Rules::Hooks() {
  // The lambda's copy of the pointer keeps this one object alive with the hook, so the span from
  // "Positions" is still there when "Inputs" or "Values" arrive. Another call of Hooks makes its
  // own object with its own span.
  auto rules = std::make_shared<TRq20Rules>();
  TCompactHooks h;
  h.PollEvaluated = [rules](TCompactWindowCore& core, const QString& poll) {
    if (poll == QLatin1String("Positions"))
      rules->EvaluatePositions(core.Form());
    else if (poll == QLatin1String("Inputs"))
      rules->EvaluateInputs(core.Form());
    else if (poll == QLatin1String("Values"))
      rules->EvaluateValues(core.Form());
  };
  return h;
}
