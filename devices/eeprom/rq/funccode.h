#pragma once
// Commands to the RQ actuators. A command is one byte written with 'S' into
// the RAM variable "USR_Func", followed at once, as the next item of the same
// buffer, by its check byte written with 'S' into "USR_FuncINV"; the device
// acts on a code only when the check byte matches it. The rule is one for
// every code and every window of the family: the complement 0xFF - code.
//
// During a zero-position calibration the steps go as one calibration byte
// written with 'Y' into the external-RAM variable "USER_Kali".
//
// A write that ends in a command (mode and inputs/outputs writes end with
// code 1) takes the pair as the composer's function-code tail
// (SetFunctionCodeTail); command buffers that are no page write take it by
// AppendFunctionCode.

#include <QString>
#include <QtGlobal>
#include <optional>

#include "devices/eeprom/core/eepromcomposer.h"

class TEepromSymbols;
class TXChgBytes;

enum class TFunctionCode : quint8 {
  TakeOver = 1,             // take over the written parameters
  Restart = 2,              // restart the device
  CalibrateGroup1 = 3,      // start the zero-position calibration, valve group 1
  ZeroAdjust = 4,           // zero adjustment of the internal reference switch
  ResetFault = 5,           // reset the fault
  Calibrate4mA = 6,         // calibrate the analog input at 4 mA
  Calibrate20mA = 7,        // calibrate the analog input at 20 mA
  CalibrateGroup2 = 8,      // start the zero-position calibration, valve group 2
  ManualPositions = 9,      // manual mode with driven positions
  ManualInputs = 10,        // manual mode with simulated inputs
  LeaveManual = 11,         // leave manual mode
  StopMotor = 12,           // stop the motor before parameters are taken over
  ResetCustomerStats = 14,  // reset the customer statistics
  InitSequence = 15,        // start the init sequence of the reference switch
};

enum class TCalibrationCode : quint8 {
  Start = 0,     // written just before function code 3 or 8
  Plus2 = 1,     // two steps on (">")
  Minus2 = 2,    // two steps back ("<")
  Plus8 = 3,     // eight steps on (">>")
  Minus8 = 4,    // eight steps back ("<<")
  Plus24 = 5,    // twenty-four steps on (">>>")
  Minus24 = 6,   // twenty-four steps back ("<<<")
  TakeZero = 7,  // take over the zero position
  Cancel = 8,    // cancel the calibration
};

// The symbols the pair and the calibration byte are written to.
inline constexpr char kFunctionSymbol[] = "USR_Func";
inline constexpr char kFunctionCheckSymbol[] = "USR_FuncINV";
inline constexpr char kCalibrationSymbol[] = "USER_Kali";

// The check byte of a function code.
constexpr quint8 FunctionCodeCheckByte(quint8 code) { return quint8(0xFF - code); }
constexpr quint8 FunctionCodeCheckByte(TFunctionCode code) { return FunctionCodeCheckByte(quint8(code)); }

// The code a (code, check byte) pair carries; nullopt when the check byte
// does not match.
std::optional<quint8> CheckedFunctionCode(quint8 code, quint8 check);

// The RAM addresses of "USR_Func" and "USR_FuncINV"; nullopt when either is
// missing from the symbol file.
struct TFunctionAddresses {
  int Code = -1;
  int Check = -1;
};
std::optional<TFunctionAddresses> FunctionCodeAddresses(const TEepromSymbols& symbols);

// Appends 'S' "USR_Func" := code and 'S' "USR_FuncINV" := its check byte,
// linked to the symbols' device. False, and nothing appended, when a symbol
// is missing.
bool AppendFunctionCode(TXChgBytes& buffer, const TEepromSymbols& symbols, TFunctionCode code);
// Appends 'Y' "USER_Kali" := code. False, and nothing appended, when the
// symbol is missing from the external-RAM list.
bool AppendCalibrationCode(TXChgBytes& buffer, const TEepromSymbols& symbols, TCalibrationCode code);

// Makes the composer end a write with the pair (and the family's check
// byte). False, and the policy unchanged, when a symbol is missing.
bool SetFunctionCodeTail(TComposerPolicy& policy, const TEepromSymbols& symbols, TFunctionCode code);
