#pragma once
// The HLD 500's parameter rules (see paramrules.h). The caption names the
// model ("500" or "505"), "C0" without valve-proving system, the capacity
// control "F0" to "F2" and the temperature monitoring "H0"/"H1"; some rules
// depend on the firmware generation. Besides the controls the rules keep the
// thermocouple maxima the device reports (kelvin, types K, N and S).

#include "devices/infonumber/core/paramrules.h"

class THldParamRules final : public TParamRules {
 public:
  explicit THldParamRules(IParamForm& form) : TParamRules(form) {}

  TInfoModel Model() const override { return TInfoModel::HLD500; }
  QList<TPlausibilityRow> PlausibilityRows() const override;
  void FillMissingParameters() override;
  void LoadStandardParameters() override;
  void BtnDefaultParasClick() override;
  void ReadEndHandlers() override;
  QStringList HandledCombos() const override;
  void Changed(const QString& combo) override;
  void Tick(int subPage) override;
  bool TickPage(int subPage) const override { return subPage >= 1 && subPage <= 3; }

  // The thermocouple maxima when the window opens (kelvin).
  static constexpr int DefaultTcMax[3] = {1273, 1273, 1873};
  // The maxima read from 3875..3877. A device value of 0 means it has none:
  // the defaults stay, so the range check of P24 and P25 keeps its meaning.
  void SetThermocoupleMaxima(const int maxima[3]);
  // The maxima from 3875..3877 of the list read.
  void ValuesRead(const std::function<double(int)>& value) override;
  int TcMax[3] = {DefaultTcMax[0], DefaultTcMax[1], DefaultTcMax[2]};

  void CheckP32Setting();
  void ApplyZoneControl();

  void CbbxP10Change();
  void CbbxP15Change();
  void CbbxP20Change();
  void CbbxP22Change();
  void CbbxP32Change();
  void CbbxP35Change();
  void CbbxP40Change();
  void CbbxP51Change();
  void CbbxP53Change();
  void CbbxP54Change();
  void CbbxP69Change();
  void CbbxP70Change();
  void CbbxP71Change();
  void CbbxP75Change();
  void CbBxP80Change();

 protected:
  std::span<const TTerminalInput> TerminalInputs() const override;
  // P71 and P72 carry the AND one item higher.
  int TerminalItemShift(const QString& name) const override;

 private:
  void defaultRule(const QString& rule);
  // The handlers that tie the controls to P15, P35, P38, P40, P51, P53 and P54, after the standard set and a read.
  void dependentHandlers();
};
