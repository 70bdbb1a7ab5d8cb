/*
 * Applies a chosen preset to the RQX form and keeps the operating mode's picture in step with the
 * mode box. A click in the preset combo runs ApplyPreset, which writes the mode, the rows and both
 * outputs into the form model and then has the binder redraw the widgets. The picture follows the
 * mode index held in the form, so the mode has to be set before ShowModePicture is called. The
 * index last asked for is kept as a property of the window itself.
 */
#include "devices/eeprom/rqx/rqxpresets.h"

#include <QComboBox>
#include <QPointer>

#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/workdir.h"
#include "devices/eeprom/rq/rqfamily.h"
#include "devices/eeprom/rq/rqpresetcontrols.h"
#include "devices/eeprom/rq/rqpresets.h"
#include "devices/eeprom/rqx/rqx.h"
#include "devices/eeprom/ui/eepromwindow.h"

namespace Rqx {

namespace {

const QString PresetModeBox = QStringLiteral("CbBxOpMode");
const QString PresetModeRows = QStringLiteral("EGrpNFS");
constexpr int PresetFaultBoxes = 5;
// The modes whose picture must be there (the first five items).
constexpr int PicturesRequired = 5;
const char* const PictureTag = "rqxPictureIndex";

// A fault mask into an output's boxes: bit b checks box b; a negative mask unchecks all.
void ApplyFaultMask(TEepromWindow& w, const QString& boxes, int mask) {
  // Mask 5 (binary 101) checks boxes 0 and 2. The sign is tested before the shift because a
  // negative number shifts in ones: -1 would otherwise check all five.
  for (int b = 0; b < PresetFaultBoxes; ++b)
    w.Form().SetChecked(boxes + QLatin1Char('_') + QString::number(b), mask >= 0 && (mask >> b) & 1,
                        TChangeSource::User);
}

}  // namespace

void BuildPresets(TEepromWindow& w) {
  QComboBox* combo = Rq::BuildPresetControls(w, ServicePage, FormName);
  if (!combo) return;
  // An unset property reads as 0, and the picture of mode 0 would then count as already shown.
  w.setProperty(PictureTag, -1);
  QPointer<TEepromWindow> alive(&w);
  // Qt emits activated for the user's choice but not for setCurrentIndex, so ApplyPreset can set
  // the item without being called again.
  QObject::connect(combo, &QComboBox::activated, &w, [alive](int item) {
    if (alive) ApplyPreset(*alive, item);
  });
}

void PresetsLanguage(TEepromWindow& w) { Rq::PresetsLanguage(w, FormName); }

void ApplyPreset(TEepromWindow& w, int item) {
  auto* combo = w.findChild<QComboBox*>(Rq::PresetCombo);
  // The checks all come before the first write, so a refused item leaves the form as it was.
  if (!combo || item < 0 || item >= combo->count()) return;
  // The preset as the combo's fill read it: the file is not taken apart again.
  const std::optional<Rq::TPreset> chosen = Rq::PresetOfItem(w, item);
  if (!chosen) return;
  const Rq::TPreset& p = *chosen;
  TEepromForm& form = w.Form();
  const TFormControl* box = form.Control(PresetModeBox);
  form.SetIndex(PresetModeBox, box ? Rq::PresetModeIndex(w.ItemsOf(*box), p.Mode) : -1, TChangeSource::User);
  ShowModePicture(w, true);
  for (int r = 0; r < p.Rows.size(); ++r)
    form.SetText(PresetModeRows + QLatin1Char('/') + QString::number(r), p.Rows.at(r));
  Rq::ApplyPresetRelay(w, p.Relay1, QStringLiteral("CbBxA1out"), QStringLiteral("CbBxA1Comp"),
                       QStringLiteral("EGrpMinMaxA1"));
  ApplyFaultMask(w, QStringLiteral("ChkGrpErrorA1"), p.Relay1.Fault);
  Rq::ApplyPresetRelay(w, p.Relay2, QStringLiteral("CbBxA2out"), QStringLiteral("CbBxA2Comp"),
                       QStringLiteral("EGrpMinMaxA2"));
  ApplyFaultMask(w, QStringLiteral("ChkGrpErrorA2"), p.Relay2.Fault);
  combo->setCurrentIndex(item);
  w.Binder().ShowAll();
}

void ShowModePicture(TEepromWindow& w, bool chosen) {
  const TFormControl* box = w.Form().Control(PresetModeBox);
  const int index = box ? box->Index : -1;
  // The index is stored before the picture is tried, so a missing file is reported once per change
  // of mode and not again at each call.
  if (index == w.property(PictureTag).toInt()) return;
  w.setProperty(PictureTag, index);
  const std::optional<int> code = Rq::ModeCodeOfIndex(Rq::RqxModes(), index);
  // The picture is tried for any index that has a code; the last two conditions only decide
  // whether a failure is told. Index 4 chosen by the user is reported, index 5 is not.
  if (!code || Rq::ShowModePicture(w, *code) || !chosen || index >= PicturesRequired) return;
  ShowError(LangText(QStringLiteral("strcErrorOpeningFile"), QStringLiteral("Error while opening file")) +
            QLatin1Char(' ') + Rq::ModePictureFile(WorkDir, *code));
}

}  // namespace Rqx
