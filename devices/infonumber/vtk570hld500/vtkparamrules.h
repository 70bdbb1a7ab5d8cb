#pragma once
// The VTK 570's parameter rules (see paramrules.h). The variant codes come
// from the window caption: "C0" without valve-proving system, "F0" staged,
// "F1" modulating with the RQ interface, "F2" with the LQD interface.

#include "devices/infonumber/core/paramrules.h"

class TVtkParamRules final : public TParamRules {
 public:
  explicit TVtkParamRules(IParamForm& form) : TParamRules(form) {}

  TInfoModel Model() const override { return TInfoModel::VTK570; }
  QList<TPlausibilityRow> PlausibilityRows() const override;
  void FillMissingParameters() override;
  void LoadStandardParameters() override;
  void BtnDefaultParasClick() override;
  void ReadEndHandlers() override;
  QStringList HandledCombos() const override;
  void Changed(const QString& combo) override;
  void Tick(int subPage) override;
  bool TickPage(int subPage) const override { return subPage == 1 || subPage == 2; }

  // The item of CbbxP69 that carries the terminal-function value 13.
  static constexpr int P69Value13Item = 6;

  void CheckP32Setting();
  void CheckP75Setting();
  void CheckP95P97Setting();

  void CbbxP04Change();
  void CbBxMarktChange();
  void CbbxP10Change();
  void CbbxP15Change();
  void CbbxP32Change();
  void CbbxP35Change();
  void CbbxP40Change();
  void CbbxP41Change();
  void CbbxP43Change();
  void CbbxP51Change();
  void CbbxP69Change();
  void CbbxP70Change();
  void CbbxP71Change();
  void CbbxP78Change();
  void CbBxP80Change();

 protected:
  std::span<const TTerminalInput> TerminalInputs() const override;

 private:
  void defaultRule(const QString& rule);
};
