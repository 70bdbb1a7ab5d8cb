/*
 * Turns a device's program step and fault code into list item indices and the LED text. There are
 * three decoders: ProgramItemOf lets certain fault codes override the step, OlderProgramItemOf
 * looks at the step first, and EarliestProgramItemOf filters the steps and hands the rest to the
 * older one. StatusBytesOf reads the two numbers from the form; the decoders themselves keep no
 * state.
 */
#include "devices/eeprom/vtk4/status.h"

#include "core/widgets/binding.h"
#include "devices/eeprom/core/eepromform.h"

namespace Vtk4 {

namespace {

constexpr int AlarmStep = 128;
constexpr int LastPlainStep = 8;
constexpr int FirstAirValveStep = 64;
constexpr int LastAirValveStep = 72;
constexpr int AirValveItemShift = 55;  // step 64 is item 9 ("A0")
constexpr int PurgeStep = 73;
constexpr int NewTextsFirmware = 16;   // the firmware from which the fuse texts changed

bool IsWarning(int f) { return f == 21 || f == 22 || (f >= 31 && f <= 33) || (f >= 50 && f <= 53); }

}  // namespace

int ProgramItemOf(int step, int faultCode) {
  // The fault code is tested before the step, so step 128 with fault 21 gives the warning item 21,
  // not the alarm item 19.
  if (faultCode == 20) return ItemSwitchedOff;
  if (IsWarning(faultCode)) return ItemWarning;
  if (step >= AlarmStep) return ItemAlarm;
  if (step >= 0 && step <= LastPlainStep) return step;
  if (step >= FirstAirValveStep && step <= LastAirValveStep) return step - AirValveItemShift;
  if (step == PurgeStep) return ItemPurge;
  return -1;
}

TStatusDisplay DecodeStatus(int step, int faultCode, const QStringList& programItems, const QStringList& faultItems) {
  TStatusDisplay d;
  d.ProgramItem = ProgramItemOf(step, faultCode);
  // Fault 20 gives item 20, so its text comes from the program items, not the fault items. An
  // index past the end of either list yields an empty string.
  if (d.ProgramItem == ItemAlarm || d.ProgramItem == ItemWarning)
    d.Led = faultCode >= 0 ? faultItems.value(faultCode).left(2) : QString();
  else if (d.ProgramItem >= 0)
    d.Led = programItems.value(d.ProgramItem).left(2);
  return d;
}

QStringList FaultItemsForFirmware(QStringList items, int firmware, bool is440, const QString& fault51Fw16,
                                  const QString& fault50Fw16) {
  if (firmware < NewTextsFirmware) return items;
  // The size test keeps the index in range when the list is short. The list is taken by value, so
  // the caller's copy stays as it was.
  if (!is440 && items.size() > 51) items[51] = fault51Fw16;
  if (is440 && items.size() > 50) items[50] = fault50Fw16;
  return items;
}

namespace {

// The older generation's alarm codes that are warnings, and the code of a switched-off unit.
bool IsOlderWarning(int f) { return f == 11 || f == 12 || f == 52 || f == 53; }
constexpr int OlderSwitchedOffCode = 10;

struct TFaultRange {
  int First, Last, FirstItem;
};
// The ranges don't overlap, so their order is free. Code 51 gives 24 + 51 - 50 = 25, and code 70
// gives 13 + 70 - 64 = 19.
constexpr TFaultRange OlderFaultItems[] = {{0, 12, 0}, {30, 31, 22}, {50, 53, 24}, {64, 72, 13}};
// The air-valve fault codes (A0..A8).
constexpr int FirstAirValveCode = 64;
constexpr int LastAirValveCode = 72;

}  // namespace

int OlderProgramItemOf(int step, int faultCode, bool purgeInput) {
  if (step >= 0 && step <= LastPlainStep) return step;
  if (step >= FirstAirValveStep && step <= LastAirValveStep) return purgeInput ? ItemPurge : step - AirValveItemShift;
  if (step >= AlarmStep) {
    // Differs from -1, so a caller can tell "keep the item" from "no item".
    if (faultCode == 0) return OlderUnchanged;
    if (faultCode == OlderSwitchedOffCode) return ItemSwitchedOff;
    return IsOlderWarning(faultCode) ? ItemWarning : ItemAlarm;
  }
  return -1;
}

int OlderFaultItemOf(int faultCode) {
  for (const TFaultRange& r : OlderFaultItems)
    if (faultCode >= r.First && faultCode <= r.Last) return r.FirstItem + faultCode - r.First;
  return -1;
}

int EarliestProgramItemOf(int step, int faultCode) {
  // The purge argument has no effect here, because steps 64 to 72 never get this far.
  if ((step >= 0 && step <= LastPlainStep) || step >= AlarmStep) return OlderProgramItemOf(step, faultCode, false);
  return OlderUnchanged;
}

int EarliestFaultItemOf(int faultCode) {
  // The air-valve codes came with the later firmware.
  if (faultCode >= FirstAirValveCode && faultCode <= LastAirValveCode) return -1;
  return OlderFaultItemOf(faultCode);
}

std::optional<TStatusBytes> StatusBytesOf(const TEepromForm& form) {
  const TFormControl* step = form.Control(QStringLiteral("S5Step"));
  const TFormControl* fault = form.Control(QStringLiteral("F_Code"));
  if (!step || !fault) return std::nullopt;
  const std::optional<double> s = NumberOfText(step->Text), f = NumberOfText(fault->Text);
  if (!s || !f) return std::nullopt;
  return TStatusBytes{qRound(*s), qRound(*f)};
}

}  // namespace Vtk4
