/*
 * Runs a model's plausibility rows and holds the correction rules both models share. The rows work
 * on the live form, so a correction made by one row is seen by the conditions of the rows after
 * it. The terminal-function checks ask before they change a combo, while the P38, P40 and P32
 * rules only give a notice and then set the new item.
 */
#include "devices/infonumber/core/paramrules.h"

#include "core/langtexts.h"
#include "core/prompt.h"
#include "devices/infonumber/core/infofamily.h"
#include "devices/infonumber/core/paramrowhelpers.h"
#include "devices/infonumber/core/paramrowtexts.h"

bool RunPlausibility(const QList<TPlausibilityRow>& rows, IParamForm& form) {
  bool result = true;
  for (const TPlausibilityRow& row : rows) {
    switch (row.Kind) {
      case TPlausibilityRow::MissingStop:
        if (form.Missing(row.Control, row.Row)) {
          // Corrections already made by earlier rows stay in the form although the check ends
          // here.
          ShowMessage(row.Message);
          form.Focus(row.Control, row.Row);
          return false;
        }
        break;
      case TPlausibilityRow::MessageStop:
        if (row.Condition(form)) {
          ShowMessage(row.Message);
          form.Focus(row.Control, row.Row);
          return false;
        }
        break;
      case TPlausibilityRow::Question:
        if (row.Condition(form)) {
          // The condition is not tested again after a correction, so a correction has to clear its
          // own conflict.
          if (ParamQuestion(BuildCorrectionPrompt(row.Line1(form), row.Line2(form), row.Line3(form))))
            row.Correction(form);
          else
            result = false;
        }
        break;
      case TPlausibilityRow::Check:
        if (!row.Run(form)) result = false;
        break;
    }
  }
  return result;
}

bool TParamRules::BtnValidateParasClick() {
  if (!CheckParameterPlausibility()) return false;
  // German in German, English in every other language.
  ShowMessage(paramrow::RuleText(Model(), "ParamOk", m_form.Language() == LangGerman ? LangGerman : LangEnglish));
  return true;
}

void TParamRules::Notice(const QStringList& lines) { ParamNotice(lines.join(QStringLiteral("\r\n"))); }

using paramrow::P15;
using paramrow::P32;
using paramrow::P35;
using paramrow::P38;
using paramrow::P40;

// Also returns true when the model's table lacks the input or there is no conflict; only a refused
// question gives false.
bool TParamRules::CheckTerminalFunction(const QString& input, const QString& combo, const QString& name) {
  for (const TTerminalInput& t : TerminalInputs()) {
    if (input != QLatin1String(t.Name)) continue;
    // The shift moves the conflicting item: with Item 3 and a shift of 1, the combo conflicts at
    // item 4.
    const int item = t.Item + TerminalItemShift(name);
    if (m_form.Index(*t.Combo) != 0 || m_form.Index(combo) != item) return true;
    const QString text = BuildCorrectionPrompt(input + " = " + m_form.ItemText(*t.Combo) + "!",
                                               "Error:" + name + " = " + m_form.ItemText(combo) + "!",
                                               name + " will be modified to 0");
    if (!ParamQuestion(text)) return false;
    m_form.SetIndex(combo, 0);
    return true;
  }
  return true;
}

void TParamRules::TerminalChecksOnAll(const QString& input) {
  for (const char* combo : {"CbbxP69", "CbbxP70", "CbbxP71", "CbbxP72", "CbbxP73"}) {
    const QString c = QString::fromLatin1(combo);
    // The last three characters are the parameter name, "CbbxP69" giving "P69", so the combo names
    // must keep that ending.
    CheckTerminalFunction(input, c, c.right(3));
  }
}

void TParamRules::CheckP38Setting() {
  const IParamForm& f = m_form;
  // The first case moves P38 from 0 to 1; the second brings it down, so with P40 at 0 a P38 of 3
  // becomes 1 and a P38 of 1 stays.
  if (f.Index(P15) == 0 && f.Index(P35) == 0 && f.Index(P38) == 0) {
    Notice({"P15 = " + f.ItemText(P15), "P35 = " + f.ItemText(P35), "Error: P38 = " + f.ItemText(P38) + "!",
            "P38 will be modified to 1"});
    m_form.SetIndex(P38, 1);
  } else if (f.Index(P40) == 0 && f.Index(P38) > 1) {
    Notice({"P40 = " + f.ItemText(P40), "Error: P38 = " + f.ItemText(P38) + "!", "P38 will be modified to 1"});
    m_form.SetIndex(P38, 1);
  }
}

void TParamRules::CorrectP40ForVariant() {
  const IParamForm& f = m_form;
  if (f.Index(P40) > 2 && f.CaptionHas("F1")) {
    Notice({"F1 Variant", "Error: P40 = " + f.ItemText(P40) + "!", "P40 will be modified to 1."});
    m_form.SetIndex(P40, 1);
  }
  // Read again because the step above may just have set P40 to 1. Item 0 is left alone in both
  // variants.
  const int p40 = f.Index(P40);
  if ((p40 == 1 || p40 == 2) && f.CaptionHas("F2")) {
    Notice({"F2 Variant", "Error: P40 = " + f.ItemText(P40) + "!", "P40 will be modified to 3."});
    m_form.SetIndex(P40, 3);
  }
}

void TParamRules::CorrectP32ForCapacity() {
  const IParamForm& f = m_form;
  // Either condition is enough, and the notice names the variant first when both hold. Other P32
  // items are not touched.
  if ((f.CaptionHas("F0") || f.Index(P40) == 0) && f.Index(P32) == 2) {
    Notice({f.CaptionHas("F0") ? QStringLiteral("FO Variant") : "P40 = " + f.ItemText(P40),
            "Error: P32 = " + f.ItemText(P32) + "!", "P32 will be modified to 1"});
    m_form.SetIndex(P32, 1);
  }
}

bool TParamRules::TerminalChecks(const QString& combo, const QString& name) {
  // A No does not end the loop, so the remaining inputs are still checked. A Yes sets the combo to
  // 0, which those inputs then see.
  bool ok = true;
  for (const char* input : {"P10", "P12", "P13", "P15", "P35"})
    if (!CheckTerminalFunction(QString::fromLatin1(input), combo, name)) ok = false;
  return ok;
}

std::unique_ptr<TParamRules> MakeParamRules(TInfoModel model, IParamForm& form) {
  // Null for a family without a rule factory. TParameterPage dereferences the result, so a family
  // shown there needs one.
  const TInfoFamily& family = InfoFamily(model);
  return family.ParamRules ? family.ParamRules(form) : nullptr;
}
