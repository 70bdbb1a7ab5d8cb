#pragma once
// The UKN 2xx window: the info-number form with the units' entry and the
// phase-angle presets and the calibration of the HW page.

#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/ukn2xx/ukn2xxcalibration.h"

class TfrmUKN2xx final : public TInfoNumberForm {
  Q_OBJECT
 public:
  explicit TfrmUKN2xx(const TWindowContext& context, QWidget* parent = nullptr);

  // RGrpPhasenwinkel chosen: the presets into the two phase-angle rows.
  void RGrpPhasenwinkelONClick();
  TUknCalibration& Calibration() { return *m_calibration; }

 private:
  TUknCalibration* m_calibration = nullptr;  // a child of the window
};
