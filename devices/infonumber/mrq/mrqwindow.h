#pragma once
// The MRQ 7xx window: the info-number form with the MRQ 7xx entry.

#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/mrq/mrqvariant.h"

class TfrmVTK_MRQ700 final : public TInfoNumberForm {
  Q_OBJECT
 public:
  explicit TfrmVTK_MRQ700(const TWindowContext& context, QWidget* parent = nullptr)
      : TInfoNumberForm(InfoFamily(TInfoModel::MRQ700), context, parent) {
    // The variant's rows beyond its caption rules, each time the caption is built.
    VariantChangeHandlers = [this] { MrqVariantControls(*this); };
  }
  // The caption the file loaders compare: without its firmware digits.
  QString CaptionWithoutFw() const { return MrqCaptionWithoutFw(Caption()); }
};
