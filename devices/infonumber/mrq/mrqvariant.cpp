#include "devices/infonumber/mrq/mrqvariant.h"

#include <cmath>

#include "core/widgets/editgroup.h"
#include "devices/infonumber/core/infonumberform.h"

using namespace Qt::StringLiterals;

namespace {

// The counter rows the variant hides.
constexpr int HighTemperatureRow = 9;
constexpr int ValveV2Row = 10;

int Whole(const std::function<double(int)>& value, int number) { return int(std::lround(value(number))); }

}  // namespace

QString MrqVariantCaption(const std::function<double(int)>& value, const QString& windowIdent) {
  const int type = Whole(value, 3167);
  QString c = type == 61 ? u"MRQ 760"_s : type == 81 ? u"MRQ 780"_s : u"MRQ 7"_s + QString::number(type);
  if (Whole(value, 3162) == 1) c += u" L"_s;
  c += u" Fw"_s + windowIdent.mid(2, 2);
  const bool replacement = Whole(value, 3163) == 1;
  if (type == 48 && replacement) c += u" K1"_s;
  if (type == 60 || type == 80) c += replacement ? u" K1"_s : u" K2"_s;
  // P26 is fixed on a customer-specific MRQ 760.
  if (c.contains(u"60"_s) && Whole(value, 3166) != 0) c += u" Z0001"_s;
  if (Whole(value, 3176) == 2) c += u" FM/CSA"_s;
  return c;
}

QString MrqCaptionWithoutFw(const QString& caption) {
  QString c = caption;
  const qsizetype at = c.indexOf(u"Fw"_s);
  if (at >= 0) c.remove(at, 4);
  return c;
}

void MrqVariantControls(TInfoNumberForm& form) {
  const QString caption = form.Caption();
  const auto value = [&form](int number) { return form.Lists().HWList.GetValue(number); };
  // High-temperature operation is offered with the option and without the burner code K1.
  const bool highTemperature = Whole(value, 3165) == 1 && !caption.contains(u"K1"_s);
  const bool burner2 = caption.contains(u"780"_s);
  for (const char* name : {"EgrpCounter", "EGrpCustomCounter"}) {
    auto* rows = qobject_cast<TEditGroup*>(form.Control(QLatin1String(name)));
    if (!rows) continue;
    if (!highTemperature) rows->SetRowHidden(HighTemperatureRow, true);
    if (burner2) continue;
    rows->SetRowHidden(ValveV2Row, Whole(value, 3166) == 0);
    for (int row = ValveV2Row + 1; row < rows->RowCount(); ++row) rows->SetRowHidden(row, true);
  }
}
