#pragma once
// What an RQ actuator's firmware does with the commands the windows send it, as far as the windows rely
// on the answers. The scripts hang on the hooks of an EEPROM device (sim/eepromdevice.h): they run on
// writes the device committed and on reads it answers over the wire, and they apply to a profile whose
// table has "USR_Func" and "USR_FuncINV". A command whose symbols the table lacks does nothing but is
// logged.
//
// Function codes: 'S' USR_Func c, then, as the very next committed write, 'S' USR_FuncINV 0xFF - c. A
// check byte that does not match, or comes without its code, is logged and ignored; so is a code whose
// check byte never follows.
//   1   take over: every mirror's RAM (APPL_ANF..) and external-RAM (AnaPar_Anf..) copy into the EEPROM
//       as written, nothing sealed (a wrong checksum shows at the next read); Motor_Stopp cleared
//   2   restart: the mirrors reloaded from the EEPROM, manual mode off (HAND_AUTO 0, bit 7 of InfoXIst
//       cleared), Motor_Stopp cleared
//   3/8 zero-position calibration: PSZU_KALIB set; each read of Info_Kali shows the next value of the
//       sequence (KaliSequence); the walk stays at 21 until USER_Kali 7, which shows 22 and then the
//       last value; USER_Kali 8 shows 31. The last value ends the calibration (PSZU_KALIB cleared).
//   5   F_Code := 0
//   6/7 analog-input calibration: Info_Kali := KaliAnalog
//   9/10/11 manual mode with positions / with simulated inputs / off: HAND_AUTO 1/2/0, bit 7 of InfoXIst
//       set/set/cleared
//   12  stop the motor: the Motor_Stopp bit is clear until the MotorStopPolls-th read of its byte, which
//       shows it set
//   14  customer statistics: the EEPROM bytes of the profile's "script customer FIRST LAST[+N]" := 0
//   4, 15 logged only
// Other writes:
//   'S' XEXT with bit 7 set: XIST (two bytes, high first) := the set point (the high byte's low seven
//       bits, then XEXT+1)
//   EB00Varnik (external RAM) or EB_0000 (RAM): bits 0..1 of InfoIO := the value's
//   AnaVarnik: InfoAnalog := the value
//
// Log lines (Log()), in order: "function C", "function C refused: check byte 0xHH", "check byte 0xHH
// without a code", "function C without a check byte", "calibration K", "set point S", "inputs V",
// "analog V".
//
// Thread-safe: the hooks run on the simulator's thread, Log() on any.

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "sim/eepromdevice.h"

class SimRadi2Memory;

struct SimScriptOptions {
  // The read of the Motor_Stopp byte after code 12 that first shows the bit (1: the first; a number above
  // the window's three polls: never in time).
  int MotorStopPolls = 1;
  // The Info_Kali values a zero-position calibration walks through.
  QList<int> KaliSequence{20, 21, 22, 30};
  // The Info_Kali answer of the analog-input calibration (33 done, 4 signal too small, 5 too large).
  int KaliAnalog = 33;

  // "20,21,22,30": one or more byte values. nullopt when malformed.
  static std::optional<QList<int>> ParseSequence(const QString& text);
};

class SimCommandScripts : public SimEepromHooks {
 public:
  // memory and device must outlive the scripts.
  SimCommandScripts(SimRadi2Memory& memory, SimEepromDevice& device, const SimScriptOptions& options);
  ~SimCommandScripts() override;

  // Whether a device of this profile takes function codes.
  static bool AppliesTo(const SimEepromProfile& profile);

  void Written(char letter, int address, quint8 value) override;
  void Reading(char letter, int address) override;

  QStringList Log() const;
  void ClearLog();

 private:
  class Private;
  std::unique_ptr<Private> d;
};
