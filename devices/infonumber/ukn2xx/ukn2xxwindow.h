#pragma once
// The UKN 2xx window: the info-number form with the units' entry and the
// phase-angle presets of the HW page (the next HW write sends them).

#include "devices/infonumber/core/infonumberform.h"

class TfrmUKN2xx final : public TInfoNumberForm {
  Q_OBJECT
 public:
  explicit TfrmUKN2xx(const TWindowContext& context, QWidget* parent = nullptr);

  // RGrpPhasenwinkel chosen: the presets into the two phase-angle rows.
  void RGrpPhasenwinkelONClick();
};
