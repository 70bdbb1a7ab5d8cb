/*
 * Keeps dependent burner parameters consistent in the form model. A selection change enters
 * through SelectionChanged, which runs the rule for that control, while the two write preparations
 * run a fixed series of rules under the default names. The form rules read indexes from the form,
 * convert them with the small value functions and store the result back. The Enabled flag of a
 * control is shared state: the pilot supervision rule sets it on P13 and the restart coupling
 * later relies on it.
 */
#include "devices/eeprom/vtk4/rules.h"

#include <QLocale>
#include <array>
#include <cmath>

#include "core/func.h"
#include "core/widgets/binding.h"
#include "devices/eeprom/core/eepromform.h"

namespace Vtk4 {

namespace {

// Safety time (s) and ignition time (tenths) by P22 item.
constexpr std::array<int, 3> SafetySeconds{3, 5, 10};
// Whole tenths let the text be built by integer division: 18 gives "1", the separator and "8".
constexpr std::array<int, 3> IgnitionTenths{18, 30, 60};
// The display item that stands for every device value from 4 on, and the value it writes.
constexpr int CompactDisplayItem = 4;
constexpr int CompactDeviceValue = 8;
constexpr int LastDeviceValue = 8;

// A missing control and one without a choice both answer -1, so the rules treat them alike.
int IndexOf(const TEepromForm& form, const QString& name) {
  const TFormControl* c = form.Control(name);
  return c ? c->Index : -1;
}

}  // namespace

void ApplyMinBurnTime(TEepromForm& form, const QString& row, const QString& safety, bool emptyCleared) {
  const TFormControl* c = form.Control(row);
  if (!c || !c->Visible) return;
  std::optional<double> v = NumberOfText(c->Text);
  // The -1 is below every safety time in the table, so a row without a number is sure to be
  // cleared.
  if (!v && emptyCleared) v = -1;
  if (v && MinBurnTimeCleared(*v, SafetyTimeSeconds(IndexOf(form, safety)))) form.SetText(row, QStringLiteral("0"));
}

// Emptied names find no control, which leaves P22 and the ignition row as the ones the rules can
// act on.
TRuleNames SafetyTimeNames(const QString& p22, const QString& ignition) {
  TRuleNames n;
  n.P12.clear();
  n.P13.clear();
  n.P16.clear();
  n.P22 = p22;
  n.Ignition = ignition;
  n.Cycle.clear();
  n.Transformer.clear();
  n.TransformerDisplay.clear();
  return n;
}

int SafetyTimeSeconds(int item) {
  return item >= 0 && item < int(SafetySeconds.size()) ? SafetySeconds[size_t(item)] : SafetySeconds[0];
}

QString IgnitionTimeText(int item, QChar decimalSeparator) {
  if (item < 0 || item >= int(IgnitionTenths.size())) return {};
  const int t = IgnitionTenths[size_t(item)];
  return QString::number(t / 10) + decimalSeparator + QString::number(t % 10);
}

// Not reversible: device value 5 shows as item 4, and item 4 converts back to 8.
int TransformerDisplayOf(int deviceValue) {
  if (deviceValue < 0 || deviceValue > LastDeviceValue) return -1;
  return deviceValue < CompactDisplayItem ? deviceValue : CompactDisplayItem;
}

int TransformerDeviceOf(int displayItem) {
  if (displayItem < 0) return -1;
  return displayItem < CompactDisplayItem ? displayItem : CompactDeviceValue;
}

// With a safety time of 3, 3.4 rounds to 3 and is cleared while 3.5 rounds to 4 and stays; with
// 10, 10.5 rounds to 10 and is cleared.
bool MinBurnTimeCleared(double seconds, int safetySeconds) { // Halves to the even number, as every rounding of shown values.
  return std::nearbyint(seconds) <= safetySeconds; }

bool ForcesP14(const TVariant& variant) { return variant.Has(QStringLiteral("KTV")) && variant.Firmware < 14; }

void ApplyPilotSupervision(TEepromForm& form, const TRuleNames& n) {
  TFormControl* p13 = form.Control(n.P13);
  if (!p13) return;
  switch (IndexOf(form, n.P16)) {
    case 0:
      p13->Enabled = false;
      form.SetIndex(n.P13, IndexOf(form, n.P12), TChangeSource::Read);
      break;
    case 1:
      p13->Enabled = true;
      break;
    default:
      break;
  }
}

// P13's Enabled flag stands in for the P16 choice here, so whatever else enables P13 also ends the
// coupling.
void ApplyRestartCoupling(TEepromForm& form, const TRuleNames& n) {
  const TFormControl* p13 = form.Control(n.P13);
  if (p13 && !p13->Enabled) form.SetIndex(n.P13, IndexOf(form, n.P12), TChangeSource::Read);
}

// Item 1 shows 3.0 as ignition time and passes 5 seconds to the cycle time. Without a choice the
// ignition row keeps its text, yet the cycle time is still worked out, with 3 seconds.
void ApplySafetyTime(TEepromForm& form, const TRuleNames& n) {
  const int item = IndexOf(form, n.P22);
  if (item >= 0 && item < int(IgnitionTenths.size()) && form.Has(n.Ignition))
    form.SetText(n.Ignition, IgnitionTimeText(item, QLocale().decimalPoint().at(0)));
  const int cycle = IgnitionCycleTime(IndexOf(form, n.Transformer), SafetyTimeSeconds(item));
  if (cycle > 0 && form.Has(n.Cycle)) form.SetText(n.Cycle, QString::number(cycle));
}

void ApplyTransformerDisplay(TEepromForm& form, const TRuleNames& n) {
  if (!form.Has(n.Transformer)) return;
  // The device value must be stored first, because the safety time rule reads it back from the
  // form for the cycle time.
  form.SetIndex(n.Transformer, TransformerDeviceOf(IndexOf(form, n.TransformerDisplay)), TChangeSource::Read);
  ApplySafetyTime(form, n);
}

void ShowTransformerOfDevice(TEepromForm& form, const TRuleNames& n) {
  if (!form.Has(n.TransformerDisplay)) return;
  form.SetIndex(n.TransformerDisplay, TransformerDisplayOf(IndexOf(form, n.Transformer)), TChangeSource::Read);
}

void SelectionChanged(TEepromForm& form, const QString& control, const TRuleNames& n) {
  if (control == n.P16)
    ApplyPilotSupervision(form, n);
  else if (control == n.P12)
    ApplyRestartCoupling(form, n);
  else if (control == n.P22 || control == n.Transformer)
    ApplySafetyTime(form, n);
  else if (control == n.TransformerDisplay)
    ApplyTransformerDisplay(form, n);
}

void BeforeBurnerWrite(TEepromForm& form, const TVariant& variant) {
  // Both controls are required: without the display its index would read as -1 and wipe the device
  // value's choice.
  if (form.Has(Transformer) && form.Has(TransformerDisplay))
    form.SetIndex(Transformer, TransformerDeviceOf(IndexOf(form, TransformerDisplay)), TChangeSource::Read);
  // A blank or non-numeric P20 is left as it is here, since emptyCleared is false.
  ApplyMinBurnTime(form, P20, P22, false);
  if (ForcesP14(variant) && form.Has(P14)) form.SetIndex(P14, 0, TChangeSource::Read);
  ApplyPilotSupervision(form);
}

void BeforeMainBurnerWrite(TEepromForm& form) {
  if (form.Has(OptTh2)) form.SetChecked(OptTh2, true, TChangeSource::Read);
  ApplyMinBurnTime(form, P20Main, P24, false);
  if (TFormControl* p13 = form.Control(P13)) p13->Enabled = true;
}

void ApplyPreRun(TEepromForm& form, const TSupervisionNames& n) {
  TFormControl* p39 = form.Control(n.P39);
  if (!p39) return;
  // No choice, or a missing P40 or P41, counts as not on.
  p39->Enabled = IndexOf(form, n.P40) == 1 || IndexOf(form, n.P41) == 1;
}

void ApplyOcs(TEepromForm& form, const TSupervisionNames& n) {
  const int ocs = IndexOf(form, n.P09);
  if (ocs < 0) return;
  for (const QString& name : {n.P06, n.P07}) {
    TFormControl* c = form.Control(name);
    if (!c) continue;
    // Switching P09 off enables both controls again but leaves them at 0; their earlier choices
    // are not restored.
    c->Enabled = ocs != 1;
    if (ocs == 1) form.SetIndex(name, 0, TChangeSource::Read);
  }
}

void ApplyAirFlow(TEepromForm& form, const TSupervisionNames& n, const QString& clicked) {
  const TFormControl* c = form.Control(clicked);
  TFormControl* ocs = form.Control(n.P09);
  if (!c || !ocs || !c->Visible) return;
  const QString other = clicked == n.P06 ? n.P07 : n.P06;
  // P09 is freed when both supervisions stand at 0. Setting P06 to 0 while P07 is 1 leaves P09
  // disabled, and a partner without a choice or missing from the form (-1) leaves it unchanged as
  // well.
  if (c->Index == 1)
    ocs->Enabled = false;
  else if (c->Index == 0 && IndexOf(form, other) == 0)
    ocs->Enabled = true;
}

}  // namespace Vtk4
