/*
 * Fills the mode page's controls from a chosen preset and then watches whether they still agree
 * with it. ApplyPreset writes the controls and stores a record of them with the item's index;
 * ComparePresetRecord builds a fresh record and selects that index or nothing. The record, the
 * flag that holds comparisons back and the last picture index live in one child object of the
 * window.
 */
#include "devices/eeprom/rq40/rq40presets.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTabWidget>

#include "core/langtexts.h"
#include "devices/eeprom/rq/rqfamily.h"
#include "devices/eeprom/rq/rqpresetcontrols.h"
#include "devices/eeprom/rq/rqpresets.h"
#include "devices/eeprom/rq40/rq40.h"
#include "devices/eeprom/ui/eepromwindow.h"

namespace Rq40 {

namespace {

const char* const PresetStateName = "rq40Presets";
const QString PresetModeBox = QStringLiteral("CbBxOpMode");
const QString PresetModePage = QStringLiteral("TbShtMode");
const QString PresetModeRows = QStringLiteral("EGrpNFS");
const QString WarningBox = QStringLiteral("ChkGrpAnzeige_");
constexpr int WarningBoxes = 4;

class TPresetState : public QObject {
 public:
  explicit TPresetState(QObject* parent) : QObject(parent) {
    setObjectName(QString::fromLatin1(PresetStateName));
  }
  TParaRecord PresetSet;
  bool Applying = false;
  int PictureIndex = -1;  // the mode whose picture was asked for last
};

// Made on the first call and owned by the window, so the reference holds as long as the window
// does.
TPresetState& PresetStateOf(TEepromWindow& w) {
  if (auto* s = w.findChild<TPresetState*>(QString::fromLatin1(PresetStateName), Qt::FindDirectChildrenOnly))
    return *s;
  return *new TPresetState(&w);
}

QString PresetRow(const QString& group, int row) { return group + QLatin1Char('/') + QString::number(row); }

}  // namespace

void BuildPresets(TEepromWindow& w) {
  QComboBox* combo = Rq::BuildPresetControls(w, PresetModePage, FormName);
  if (!combo) return;
  QPointer<TEepromWindow> alive(&w);
  // QComboBox emits activated for a user's choice, not for setCurrentIndex, so the selections set
  // below do not apply a preset again.
  QObject::connect(combo, &QComboBox::activated, &w, [alive](int item) {
    if (alive) ApplyPreset(*alive, item);
  });
}

void ApplyPreset(TEepromWindow& w, int item) {
  auto* combo = w.findChild<QComboBox*>(PresetCombo);
  if (!combo || item < 0 || item >= combo->count()) return;
  TPresetState& s = PresetStateOf(w);
  // The preset as the combo's fill read it: the file is not taken apart again.
  const std::optional<Rq::TPreset> chosen = Rq::PresetOfItem(w, item);
  if (!chosen) return;
  const Rq::TPreset& p = *chosen;
  TEepromForm& form = w.Form();
  // The changes below count as the user's; without this flag a comparison during the fill would
  // measure half-filled controls against the previous preset's record.
  s.Applying = true;
  const TFormControl* box = form.Control(PresetModeBox);
  form.SetIndex(PresetModeBox, box ? Rq::PresetModeIndex(w.ItemsOf(*box), p.Mode) : -1, TChangeSource::User);
  for (int r = 0; r < p.Rows.size(); ++r) form.SetText(PresetRow(PresetModeRows, r), p.Rows.at(r));
  Rq::ApplyPresetRelay(w, p.Relay1, QStringLiteral("CbBxA1out"), QStringLiteral("CbBxA1Comp"), QStringLiteral("EGrpMinMaxA1"));
  Rq::ApplyPresetRelay(w, p.Relay2, QStringLiteral("CbBxA2out"), QStringLiteral("CbBxA2Comp"), QStringLiteral("EGrpMinMaxA2"));
  const int f = p.Fault();
  // A fault of 0 or less clears the four boxes and sets box 0; a positive one sets boxes 0 and 1
  // and leaves 2 and 3 as they are.
  if (f <= 0) {
    for (int b = 0; b < WarningBoxes; ++b) form.SetChecked(WarningBox + QString::number(b), false, TChangeSource::User);
    form.SetChecked(WarningBox + QLatin1Char('0'), true, TChangeSource::User);
  } else {
    form.SetChecked(WarningBox + QLatin1Char('0'), true, TChangeSource::User);
    form.SetChecked(WarningBox + QLatin1Char('1'), true, TChangeSource::User);
  }
  s.Applying = false;
  StoreParaRecord(w, &s.PresetSet);
  s.PresetSet.Loaded = true;
  s.PresetSet.PresetIndex = item;
  combo->setCurrentIndex(item);
  w.Binder().ShowAll();
}

void ComparePresetRecord(TEepromWindow& w) {
  TPresetState& s = PresetStateOf(w);
  auto* combo = w.findChild<QComboBox*>(PresetCombo);
  if (!combo || !s.PresetSet.Loaded || s.Applying) return;
  // Starting from a copy keeps fields StoreParaRecord does not write from counting as a
  // difference.
  TParaRecord current = s.PresetSet;
  StoreParaRecord(w, &current);
  // With item 2 applied, a changed relay gives -1; changing it back selects item 2 again.
  combo->setCurrentIndex(current == s.PresetSet ? s.PresetSet.PresetIndex : -1);
}

void ClearPresetSelection(TEepromWindow& w) { Rq::ClearPresetSelection(w); }

void ShowModePicture(TEepromWindow& w) {
  TPresetState& s = PresetStateOf(w);
  const TFormControl* box = w.Form().Control(PresetModeBox);
  const int index = box ? box->Index : -1;
  if (index == s.PictureIndex) return;
  // Noted even if no picture follows, so the same mode is not tried again.
  s.PictureIndex = index;
  if (const std::optional<int> code = Rq::ModeCodeOfIndex(index)) Rq::ShowModePicture(w, *code);
}

}  // namespace Rq40
