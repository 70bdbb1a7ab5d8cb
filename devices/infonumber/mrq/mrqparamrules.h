#pragma once
// The MRQ 7xx parameter page's rules (see paramrules.h). The page's own
// rules (the P22/P24 ignition times, the missing parameters) are its
// parameter issue's; until then the page checks only its rows' limits.

#include "devices/infonumber/core/paramrules.h"

class TMrqParamRules final : public TParamRules {
 public:
  explicit TMrqParamRules(IParamForm& form) : TParamRules(form) {}

  TInfoModel Model() const override { return TInfoModel::MRQ700; }
  QList<TPlausibilityRow> PlausibilityRows() const override { return {}; }
  void FillMissingParameters() override {}
  void LoadStandardParameters() override {}
  void BtnDefaultParasClick() override {}
  void ReadEndHandlers() override {}
  QStringList HandledCombos() const override { return {}; }
  void Changed(const QString&) override {}
  void Tick(int) override {}
  bool TickPage(int) const override { return false; }

 protected:
  std::span<const TTerminalInput> TerminalInputs() const override { return {}; }
};
