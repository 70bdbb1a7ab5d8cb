#pragma once
// The JNP 121's expert and safety parameter rules, over IParamForm only (see
// paramrules.h), so a test drives them on a bare control set.
//
// The variant rules (CbBxVarianteChange) run on the user's choice in the
// variant combo and after every safety read: the variant and the caption
// through VariantChosen, every parameter group enabled, S0 showing the
// variant's number, then the groups only a variant has: ITW and the expert
// burner fan for variant 1, E10 for 2 and 3, S8/S9 for 1 and 2, S10/S11 and
// S16 for 3, the safety burner fan and the air filter for 1; then
// VariantApplied (the window's inputs and statistics rows). Rows the firmware
// has not (S30, S24, the air filter) stay disabled whatever the variant. The
// E14 rule (E11/E12 only with E14 on "main fan active"), the S16 rule (the
// temperatures only without S16) and the S22 rule (S7 only without S22) run on
// their control's change and after the read that sets it.
//
// The cross-checks of a write are message rows, the first failing one
// stopping the write with its focus: each value is its edit's number rounded
// half to even, an empty or non-numeric edit -1.

#include <functional>

#include "devices/infonumber/core/noparamrules.h"
#include "devices/infonumber/jnp121/jnp121firmware.h"

class TJnpParamRules final : public TNoParamRules {
 public:
  TJnpParamRules(IParamForm& form, int generation);

  // The expert write's seven checks, and the safety write's four.
  QList<TPlausibilityRow> ExpertRows() const;
  QList<TPlausibilityRow> SafetyRows() const;

  void CbBxVarianteChange();
  void CbBxNFSGeblaeseMFAChange();
  void ChkBxS16Click();
  void ChkBxS22Click();
  // The end of an expert read: the E14 rule.
  void ReadEndHandlers() override { CbBxNFSGeblaeseMFAChange(); }
  // The end of a safety read: the variant item from S0 (1..3, else none), the variant rules, then the S16 and
  // S22 rules for the boxes the read set.
  void SafetyReadEnd(int s0);

  // Whether the firmware has S30, S24 and the air filter.
  bool HasS30() const { return m_fw.FwGeneration == 65 || m_fw.FwLevel2; }
  bool HasS24() const { return m_fw.FwLevel1; }
  bool HasAirFilter() const { return m_fw.FwGeneration > 52 || m_fw.FwLevel1; }

  // The S23 value last read with the expert list (its S23 copy), for the E3 rule.
  double S23Read = 0;
  // The variant chosen (0: none) and the item's text (empty without one): the window's variant and caption.
  std::function<void(int variant, const QString& item)> VariantChosen;
  // After the variant rules of a chosen variant: the window's variant inputs and statistics rows.
  std::function<void()> VariantApplied;

 private:
  void firmwareRows();

  TJnpFirmware m_fw;
};
