/*
 * Runs plausibility rows against a parameter form and creates the rule set for a model. A failed
 * check suppresses the confirmation that BtnValidateParasClick otherwise shows.
 */
#include "devices/infonumber/paramrules.h"

#include "core/langtexts.h"
#include "core/prompt.h"
#include "devices/infonumber/hldparamrules.h"
#include "devices/infonumber/paramrowtexts.h"
#include "devices/infonumber/vtkparamrules.h"

// Rows run in table order, and a correction changes the form that later rows read. The two stop
// kinds end the run at their first hit, with the focus on the control concerned. A question
// answered No or a failed check only makes the result false: the rows after it still run, and none
// of them sets it back to true. An empty table gives true.
bool RunPlausibility(const QList<TPlausibilityRow>& rows, IParamForm& form) {
  bool result = true;
  for (const TPlausibilityRow& row : rows) {
    switch (row.Kind) {
      case TPlausibilityRow::MissingStop:
        if (form.Missing(row.Control, row.Row)) {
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

bool TParamRules::TerminalChecks(const QString& combo, const QString& name) {
  bool ok = true;
  // All five inputs are checked even after one has failed.
  for (const char* input : {"P10", "P12", "P13", "P15", "P35"})
    if (!CheckTerminalFunction(QString::fromLatin1(input), combo, name)) ok = false;
  return ok;
}

// Each model other than VTK570 gets the HLD rules.
std::unique_ptr<TParamRules> MakeParamRules(TInfoModel model, IParamForm& form) {
  if (model == TInfoModel::VTK570) return std::make_unique<TVtkParamRules>(form);
  return std::make_unique<THldParamRules>(form);
}
