#pragma once
// The rules of the Ovrex valve-control window, without a widget: the board
// temperature of the NTC divider, the mains voltage, the half-wave duration
// and the operating time, on the window's form model through the compact
// core's hooks.
//
//   - the status view: "Netzspannung [V]" from the coil flag and the
//     calibration of the parameter list as last read or written (none yet:
//     "--") and the filtered voltage; "Leiterplatten-Temp [°C]"; the
//     half-wave duration from the sync release time and the FET delay, both
//     as the view read them;
//   - after a statistics read the operating time as "hh:mm" and the two
//     temperature extremes;
//   - the conversion buttons turn the two temperature rows and the two
//     voltage rows into °C and V;
//   - after every completed parameter write: "Bitte Ventil neu starten!".
// A raw temperature of 0 (or anything outside 1..255) has no temperature:
// every temperature row and edit shows "--".

#include <QString>
#include <optional>

#include "devices/eeprom/compact/compactcore.h"

class TEepromForm;

class TOvrexRules {
 public:
  // The board temperature in °C of a raw reading 1..255 (255 reads as 4.99 V); nullopt for any other.
  static std::optional<double> NtcTemperature(double raw);
  // The mains voltage in V: coil flag f (200 V coil), raw voltage u, calibration c.
  static double MainsVoltage(bool coil200, int u, int calibration);
  // The half-wave duration in ms of the sync release time and the FET delay.
  static double HalfWave(int syncRelease, int delay);
  // The operating counter in tenths of an hour as "hh:mm" ("--" below 0).
  static QString OperatingTime(int tenths);
  // A temperature as a row shows it: the rounded integer, or "--".
  static QString TemperatureText(double raw);

  // The parameter list's values are known (read or written).
  bool ParametersKnown() const { return m_parametersKnown; }
  void SetParametersKnown(bool known) { m_parametersKnown = known; }

  void EvaluateProcess(TCompactWindowCore& core) const;
  void AfterStatisticsRead(TCompactWindowCore& core) const;
  static void CalcTemperatures(TEepromForm& form);
  static void CalcVoltages(TEepromForm& form);

  static TCompactHooks Hooks();

 private:
  bool m_parametersKnown = false;
};
