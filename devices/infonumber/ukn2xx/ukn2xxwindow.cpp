#include "devices/infonumber/ukn2xx/ukn2xxwindow.h"

#include "core/widgets/editgroup.h"
#include "core/widgets/radiogroup.h"
#include "devices/infonumber/ukn2xx/ukn2xxfamily.h"

using namespace Qt::StringLiterals;

TfrmUKN2xx::TfrmUKN2xx(const TWindowContext& context, QWidget* parent)
    : TInfoNumberForm(InfoFamily(TInfoModel::UKN2xx), context, parent) {
  // Nothing is read at opening: the caption alone names the identity the variant check compares.
  BuildVariantCaption();
  m_calibration = new TUknCalibration(*this);
  if (auto* presets = qobject_cast<RadioGroup*>(Control(u"RGrpPhasenwinkel"_s))) {
    presets->SetItemIndex(0);
    connect(presets, &RadioGroup::Click, this, &TfrmUKN2xx::RGrpPhasenwinkelONClick);
  }
}

void TfrmUKN2xx::RGrpPhasenwinkelONClick() {
  auto* presets = qobject_cast<RadioGroup*>(Control(u"RGrpPhasenwinkel"_s));
  auto* rows = qobject_cast<TEditGroup*>(Control(u"EGrpHWParas"_s));
  if (!presets || !rows) return;
  const QPair<QString, QString> angles = UknPhasePreset(presets->ItemIndex());
  rows->SetEditText(ukn::PhaseOnRow, angles.first);
  rows->SetEditText(ukn::PhaseOffRow, angles.second);
}
