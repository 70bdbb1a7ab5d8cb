#pragma once
// The MRQ 7xx parameter page's rules (see paramrules.h). The page's own
// rules (the P22/P24 ignition times, the missing parameters) are its
// parameter issue's; until then the page checks only its rows' limits.

#include "devices/infonumber/core/noparamrules.h"

class TMrqParamRules final : public TNoParamRules {
 public:
  explicit TMrqParamRules(IParamForm& form) : TNoParamRules(form, TInfoModel::MRQ700) {}
};
