/*
 * Moves values between the form and the edit image through the window's bound rows, picked by list
 * name. Pass goes from form to image and lets a row test choose the rows; ShowDeviceBytes goes the
 * other way.
 */
#include "devices/eeprom/vtk4/writepasses.h"

#include <QStringList>

#include "devices/eeprom/ui/eepromwindow.h"

namespace Vtk4 {

std::optional<TEepromBindings::TRefusal> Pass(TEepromWindow& w, const QString& list, const TRowTest& take) {
  for (const TBoundRow& b : w.Bindings().Bound()) {
    if (b.Row.List != list) continue;
    const TFormControl* c = w.Form().Control(b.Row.Control);
    if (!c || !take(*c, b)) continue;
    // Stops at the first refusal; rows handled before it are not rolled back here.
    if (auto r = w.Bindings().RowToImage(b, w.Form(), w.Images().EditImage)) return r;
  }
  return std::nullopt;
}

bool Enabled(const TFormControl& c, const TBoundRow&) { return c.Enabled; }

bool UnlessHtModeDisabled(const TFormControl& c, const TBoundRow& b) {
  return !(b.Row.Symbol == QLatin1String("epSK2Mode") && !c.Enabled);
}

// A binding index without a byte in the image shows as 0.
void ShowDeviceBytes(TEepromWindow& w, const QStringList& rows, const QString& list) {
  for (const QString& row : rows)
    for (const TBoundRow& b : w.Bindings().Bound())
      if (b.Row.Control == row && b.Row.List == list)
        w.Form().SetText(row, QString::number(w.Images().EditImage.At(b.Index).value_or(0)));
}

}  // namespace Vtk4
