#pragma once
// The MRQ 7xx parameter page's rules (see paramrules.h): no plausibility
// rows, no standard set, no tick. The coupling handlers: a safety time sets
// its ignition time (P22 -> ignition time 1, P24 -> ignition time 2), P30 and
// P26 fix the air valve's other choices, the P36 combo fills its edit and P45
// is copied to P46 (also after every variant caption, which may preset P45).
// The defaults of the parameters the variant does not use are rows of
// defaults_mrq700.txt. Before every write (there is no validation switch) the defaults are filled in, the
// ignition times follow the safety
// times again and the edits of whole seconds and microamperes are rounded.

#include "devices/infonumber/core/noparamrules.h"

class TMrqParamRules final : public TNoParamRules {
 public:
  explicit TMrqParamRules(IParamForm& form) : TNoParamRules(form, TInfoModel::MRQ700) {}

  void FillMissingParameters() override;
  void BeforeWrite() override;
  // The P36 combo's handler: the read's carrier has chosen its item.
  void ReadEndHandlers() override { CbBxP36Change(); }
  void VariantBuilt() override { CbbxP45Change(); }
  QStringList HandledCombos() const override;
  void Changed(const QString& control) override;

  void RGrpP22Click();
  void RGrpP24Click();
  // Also P30's handler.
  void RGrpP26Click();
  void CbBxP36Change();
  void CbbxP45Change();
};
