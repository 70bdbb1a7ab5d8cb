#pragma once
// The UKN 2xx window: the info-number form with the units' entry and the
// phase-angle presets, the calibration of the HW page and the production
// sequence of its Kxx group.

#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/ukn2xx/ukn2xxcalibration.h"
#include "devices/infonumber/ukn2xx/ukn2xxsequence.h"

class TfrmUKN2xx final : public TInfoNumberForm {
  Q_OBJECT
 public:
  explicit TfrmUKN2xx(const TWindowContext& context, QWidget* parent = nullptr);

  // RGrpPhasenwinkel chosen: the presets into the two phase-angle rows.
  void RGrpPhasenwinkelONClick();
  TUknCalibration& Calibration() { return *m_calibration; }
  TUknProductionSequence& Sequence() { return *m_sequence; }

 private:
  void bindSequence();

  TUknCalibration* m_calibration = nullptr;  // a child of the window
  TUknProductionSequence* m_sequence = nullptr;  // a child of the window: its pauses end with it
};
