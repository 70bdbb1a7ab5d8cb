/*
 * Derives the variant caption from the HW values and fits the window to it. MrqVariantCaption
 * appends its parts in a fixed order, MrqCaptionWithoutFw takes the firmware part out again, and
 * MrqIndicatorsAtCreation hides indicators on a window whose caption lacks "780".
 */
#include "devices/infonumber/mrq/mrqvariant.h"

#include <QLabel>
#include <cmath>

#include "core/widgets/editgroup.h"
#include "core/widgets/led.h"
#include "core/widgets/ledgroup.h"
#include "devices/infonumber/core/infonumberform.h"

using namespace Qt::StringLiterals;

namespace {

// Rounds to the nearest whole number, so 79.9999 counts as 80 where a plain cast would give 79.
int RoundedValue(const std::function<double(int)>& value, int number) {
  return int(std::lround(value(number)));
}

}  // namespace

QString MrqVariantCaption(const std::function<double(int)>& value, const QString& windowIdent) {
  const int type = RoundedValue(value, 3167);
  // With 3167 = 80, 3162 = 1, 3163 = 0, 3176 = 0 and the ident "KS01" the result is "MRQ 780 L
  // Fw01 K2". Types 61 and 81 get the plain names but no K suffix.
  QString c = type == 61 ? u"MRQ 760"_s : type == 81 ? u"MRQ 780"_s : u"MRQ 7"_s + QString::number(type);
  if (RoundedValue(value, 3162) == 1) c += u" L"_s;
  c += u" Fw"_s + windowIdent.mid(2, 2);
  const bool replacement = RoundedValue(value, 3163) == 1;
  if (type == 48 && replacement) c += u" K1"_s;
  if (type == 60 || type == 80) c += replacement ? u" K1"_s : u" K2"_s;
  // P26 is fixed on a customer-specific MRQ 760.
  if (c.contains(u"60"_s) && RoundedValue(value, 3166) != 0) c += u" Z0001"_s;
  if (RoundedValue(value, 3176) == 2) c += u" FM/CSA"_s;
  return c;
}

QString MrqCaptionWithoutFw(const QString& caption) {
  QString c = caption;
  const qsizetype at = c.indexOf(u"Fw"_s);
  // Removes "Fw" and two digits but leaves the blanks on both sides, so a text to compare must be
  // stripped the same way.
  if (at >= 0) c.remove(at, 4);
  return c;
}

// The caption must be set before this call. Controls are only hidden here, never shown again, and
// a missing LED group or edit group is skipped. Row 1 of EGrpValues is the second flame signal.
void MrqIndicatorsAtCreation(TInfoNumberForm& form) {
  if (form.Caption().contains(u"780"_s)) return;
  const auto hideLed = [&form](const char* group, int index) {
    if (auto* leds = qobject_cast<LedGroup*>(form.Control(QLatin1String(group)))) {
      if (QWidget* led = leds->LedAt(index)) led->setVisible(false);
      if (QWidget* caption = leds->CaptionLabel(index)) caption->setVisible(false);
    }
  };
  hideLed("LEDGrpInlets", 5);
  hideLed("LEDGrpMessages", 2);
  form.ShowControl(u"LEDFlameHB"_s, false);
  form.ShowControl(u"LblFlameHB"_s, false);
  if (auto* rows = qobject_cast<TEditGroup*>(form.Control(u"EGrpValues"_s))) rows->SetRowHidden(1, true);
}
