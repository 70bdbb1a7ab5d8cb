#pragma once
// The preset combo "CbBxParas" and the operating-mode picture "Image1" of an
// RQ family window's page: the widgets over Rq::TRqPresets, which the
// window's own rules fill and follow.

#include <QString>
#include <optional>

class QComboBox;
class TEepromWindow;

namespace Rq {

struct TPresetRelay;
struct TPreset;

inline const QString PresetCombo = QStringLiteral("CbBxParas");
inline const QString ModePicture = QStringLiteral("Image1");

// The combo at the top of page and the picture at its end; the combo filled
// (FillPresetCombo). Null when the page is not there.
QComboBox* BuildPresetControls(TEepromWindow& window, const QString& page, const QString& formName);
// The combo's items from Paras.Ini in the working directory, their texts from
// the form's language table, each with its preset (the file is read once per
// fill); no selection. A file that could not be read leaves the combo empty and
// disabled and is said with its reason.
void FillPresetCombo(TEepromWindow& window, const QString& formName);
// The combo's caption and items in the current language, the chosen item kept.
void PresetsLanguage(TEepromWindow& window, const QString& formName);
// The preset of a combo item as the fill read it; nothing for no such item.
std::optional<TPreset> PresetOfItem(TEepromWindow& window, int item);
// The combo loses its selection.
void ClearPresetSelection(TEepromWindow& window);
// The picture of a mode code; false (the picture shown before stays) when its
// file is missing or no picture.
bool ShowModePicture(TEepromWindow& window, int code);
// A relay of a preset into its function, comparison and minimum/maximum rows.
void ApplyPresetRelay(TEepromWindow& window, const TPresetRelay& relay, const QString& function, const QString& compare,
                      const QString& minMax);

}  // namespace Rq
