#pragma once
// The VTK 570 and HLD 500 windows: the info-number form with their model.

#include "devices/infonumber/core/infonumberform.h"

class TfrmVTK500 final : public TInfoNumberForm {
  Q_OBJECT
 public:
  explicit TfrmVTK500(const TWindowContext& context, QWidget* parent = nullptr)
      : TInfoNumberForm(InfoFamily(TInfoModel::VTK570), context, parent) {}
};

class TfrmHLD500 final : public TInfoNumberForm {
  Q_OBJECT
 public:
  explicit TfrmHLD500(const TWindowContext& context, QWidget* parent = nullptr)
      : TInfoNumberForm(InfoFamily(TInfoModel::HLD500), context, parent) {}
};
