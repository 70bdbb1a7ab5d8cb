#include "devices/eeprom/rq/rqwindow.h"

#include "devices/eeprom/core/eepromsymbols.h"
#include "devices/eeprom/rq/rqfamily.h"
#include "devices/eeprom/ui/eepromwindow.h"

namespace Rq {

std::optional<int> MirrorBase(const TEepromSymbols& s, const QString& mirror, const QString& eeprom, bool xram) {
  const std::optional<int> m = xram ? s.XramAddress(mirror) : s.RamAddress(mirror);
  const std::optional<int> e = s.EepromAddress(eeprom);
  if (!m || !e) return std::nullopt;
  return *m - *e;
}

std::optional<TEepromBindings::TRefusal> ListToImage(TEepromWindow& w, const QString& list) {
  return w.Bindings().FormToImage(list, w.Form(), w.Images().EditImage, false);
}

void ShowParameterSet(TEepromWindow& w, const QString& row) {
  const std::optional<int> at = w.Symbols().EepromAddress(QStringLiteral("EEA_Fkt_Para"));
  if (!at) return;
  const std::optional<quint8> low = w.Images().DeviceImage.At(*at), high = w.Images().DeviceImage.At(*at + 1);
  if (low && high) w.Form().SetText(row, QString::number(ParameterSetNumber(*low, *high)));
}

void ApplyOutputView(TEepromWindow& w, const TOutputControls& o) {
  TEepromForm& form = w.Form();
  const TFormControl* f = form.Control(o.Function);
  if (!f) return;
  const TOutputView view = OutputView(f->Index, o.FaultItem);
  for (int r = 0; r < 2; ++r)
    if (TFormControl* c = form.Control(o.MinMax + QLatin1Char('/') + QString::number(r))) c->Visible = view.MinMaxVisible;
  if (TFormControl* c = form.Control(o.Compare)) {
    c->Visible = view.CompareVisible;
    if (view.CompareReset) c->Index = 0;
  }
  for (int b = 0; !o.FaultBoxes.isEmpty() && b < o.FaultBoxCount; ++b)
    if (TFormControl* c = form.Control(o.FaultBoxes + QLatin1Char('_') + QString::number(b)))
      c->Visible = view.FaultVisible;
}

}  // namespace Rq
