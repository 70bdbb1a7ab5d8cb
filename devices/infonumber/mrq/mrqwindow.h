#pragma once
// The MRQ 7xx window: the info-number form with the MRQ 7xx entry.

#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/mrq/mrqcalibration.h"

class TfrmVTK_MRQ700 final : public TInfoNumberForm {
  Q_OBJECT
 public:
  explicit TfrmVTK_MRQ700(const TWindowContext& context, QWidget* parent = nullptr)
      : TInfoNumberForm(InfoFamily(TInfoModel::MRQ700), context, parent) {
    m_calibration = new TMrqCalibration(*this);
  }

  TMrqCalibration& Calibration() { return *m_calibration; }

 private:
  TMrqCalibration* m_calibration = nullptr;  // a child of the window
};
