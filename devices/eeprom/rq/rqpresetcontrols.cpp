/*
 * Puts the preset combo and the operating-mode picture on a window's page, fills the combo and
 * copies a preset's relay values into the form. The widgets are found again by object name at each
 * call, so no pointers are kept, and a call made before BuildPresetControls does nothing. Each
 * fill stores the complete preset with its item, and PresetOfItem answers from there without
 * opening the file again.
 */
#include "devices/eeprom/rq/rqpresetcontrols.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTabWidget>

#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/workdir.h"
#include "devices/eeprom/rq/rqpresets.h"
#include "devices/eeprom/ui/eepromwindow.h"

namespace Rq {

QComboBox* BuildPresetControls(TEepromWindow& w, const QString& page, const QString& formName) {
  QBoxLayout* column = w.PageColumn(page);
  QWidget* sheet = w.Pages() ? w.Pages()->findChild<QWidget*>(page) : nullptr;
  if (!column || !sheet) return nullptr;
  // The combo with its caption on its left, at the top of the page.
  auto* row = new QHBoxLayout;
  auto* caption = new QLabel(sheet);
  caption->setObjectName(PresetCombo + QStringLiteral("Label"));
  auto* combo = new QComboBox(sheet);
  combo->setObjectName(PresetCombo);
  caption->setBuddy(combo);
  row->addWidget(caption);
  row->addWidget(combo);
  row->addStretch(1);
  column->insertLayout(0, row);
  auto* picture = new QLabel(sheet);
  picture->setObjectName(ModePicture);
  picture->setScaledContents(true);
  column->addWidget(picture);
  // The fill looks up the combo and its caption by name below the window, so both need their names
  // and parent before this call.
  FillPresetCombo(w, formName);
  return combo;
}

void FillPresetCombo(TEepromWindow& w, const QString& formName) {
  auto* combo = w.findChild<QComboBox*>(PresetCombo);
  if (!combo) return;
  if (auto* caption = w.findChild<QLabel*>(PresetCombo + QStringLiteral("Label")))
    caption->setText(LangText(formName + QLatin1Char('.') + PresetCombo, QStringLiteral("Parametersätze")));
  const TRqPresets presets(WorkDir,
                           [formName](const QString& key) { return LangText(formName + QLatin1Char('.') + key, key); });
  combo->clear();
  for (const QString& item : presets.Items()) combo->addItem(item, QVariant::fromValue(presets.Preset(item)));
  // Qt selects the first item added to an empty combo, so the selection is dropped after the fill,
  // not before it.
  combo->setCurrentIndex(-1);
  combo->setEnabled(presets.Readable());
  if (!presets.Readable()) ShowWarning(presets.ErrorString());
}

void PresetsLanguage(TEepromWindow& w, const QString& formName) {
  auto* combo = w.findChild<QComboBox*>(PresetCombo);
  if (!combo) return;
  const int chosen = combo->currentIndex();
  // Clearing, filling and selecting all change the index. With the signals blocked, no handler
  // takes a language switch for a choice of the user.
  const QSignalBlocker block(combo);
  FillPresetCombo(w, formName);
  // The choice is kept by position, -1 included. When the file now gives a shorter list, the combo
  // stays without a selection.
  if (chosen < combo->count()) combo->setCurrentIndex(chosen);
}

std::optional<TPreset> PresetOfItem(TEepromWindow& w, int item) {
  auto* combo = w.findChild<QComboBox*>(PresetCombo);
  if (!combo || item < 0 || item >= combo->count()) return std::nullopt;
  const QVariant data = combo->itemData(item);
  if (!data.canConvert<TPreset>()) return std::nullopt;
  return data.value<TPreset>();
}

void ClearPresetSelection(TEepromWindow& w) {
  if (auto* combo = w.findChild<QComboBox*>(PresetCombo)) combo->setCurrentIndex(-1);
}

bool ShowModePicture(TEepromWindow& w, int code) {
  auto* picture = w.findChild<QLabel*>(ModePicture);
  const std::optional<QImage> image = LoadModePicture(ModePictureFile(WorkDir, code));
  if (!picture || !image) return false;
  picture->setPixmap(QPixmap::fromImage(*image));
  return true;
}

void ApplyPresetRelay(TEepromWindow& w, const TPresetRelay& r, const QString& function, const QString& compare,
                      const QString& minMax) {
  // The function goes in before the comparison: a handler that runs ApplyOutputView on the
  // function's change may reset the comparison to item 0, which would wipe out a value set
  // earlier. The relay's Fault is not applied here and is left to the caller.
  TEepromForm& form = w.Form();
  form.SetIndex(function, r.Function, TChangeSource::User);
  form.SetIndex(compare, r.Compare, TChangeSource::User);
  form.SetText(minMax + QStringLiteral("/0"), r.Min);
  form.SetText(minMax + QStringLiteral("/1"), r.Max);
}

}  // namespace Rq
