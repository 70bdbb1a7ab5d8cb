#pragma once
// Parameter rules of a window that has none of its own (see paramrules.h):
// its page checks only its rows' limits. A family whose rules are still to
// come derives from it and overrides what it gains.

#include "devices/infonumber/core/paramrules.h"

class TNoParamRules : public TParamRules {
 public:
  TNoParamRules(IParamForm& form, TInfoModel model) : TParamRules(form), m_model(model) {}

  TInfoModel Model() const override { return m_model; }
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

 private:
  TInfoModel m_model;
};
