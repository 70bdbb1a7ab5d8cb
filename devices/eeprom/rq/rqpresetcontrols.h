#pragma once
// The preset combo "CbBxParas" and the operating-mode picture "Image1" of an
// RQ family window's page: the widgets over Rq::TRqPresets, which the
// window's own rules fill and follow.

#include <QString>

class QComboBox;
class TEepromWindow;

namespace Rq {

struct TPresetRelay;

inline const QString PresetCombo = QStringLiteral("CbBxParas");
inline const QString ModePicture = QStringLiteral("Image1");

// The combo at the top of page and the picture at its end; the combo filled
// (FillPresetCombo). Null when the page is not there.
QComboBox* BuildPresetControls(TEepromWindow& window, const QString& page, const QString& formName);
// The combo's items from Paras.Ini in the working directory, their texts from
// the form's language table; no selection; disabled when the file could not
// be read.
void FillPresetCombo(TEepromWindow& window, const QString& formName);
// The combo loses its selection.
void ClearPresetSelection(TEepromWindow& window);
// The picture of a mode code; false (the picture shown before stays) when its
// file is missing or no picture.
bool ShowModePicture(TEepromWindow& window, int code);
// A relay of a preset into its function, comparison and minimum/maximum rows.
void ApplyPresetRelay(TEepromWindow& window, const TPresetRelay& relay, const QString& function, const QString& compare,
                      const QString& minMax);

}  // namespace Rq
