/*
 * Queues function and calibration codes as memory writes and verifies a function code against its
 * complement. Both ways of sending a function code, on a buffer or as the composer's tail, resolve
 * the two addresses before changing anything, so a failed lookup leaves buffer and policy
 * untouched.
 */
#include "devices/eeprom/rq/funccode.h"

#include "core/busdevice.h"
#include "core/xchgbyte.h"
#include "devices/eeprom/core/eepromsymbols.h"

// Code 5 passes with 0xFF - 5 = 0xFA and with no other check byte.
std::optional<quint8> CheckedFunctionCode(quint8 code, quint8 check) {
  if (FunctionCodeCheckByte(code) != check) return std::nullopt;
  return code;
}

std::optional<TFunctionAddresses> FunctionCodeAddresses(const TEepromSymbols& symbols) {
  const std::optional<int> code = symbols.RamAddress(QString::fromLatin1(kFunctionSymbol));
  const std::optional<int> check = symbols.RamAddress(QString::fromLatin1(kFunctionCheckSymbol));
  // Addresses are written as quint16; a larger one would be cut down to another cell, so it counts
  // as missing.
  if (!code || !check || *code > 0xFFFF || *check > 0xFFFF) return std::nullopt;
  return TFunctionAddresses{*code, *check};
}

bool AppendFunctionCode(TXChgBytes& buffer, const TEepromSymbols& symbols, TFunctionCode code) {
  const std::optional<TFunctionAddresses> at = FunctionCodeAddresses(symbols);
  if (!at) return false;
  const TBusAddrPtr link = symbols.Device()->BusAddr;
  buffer.Add(xcWriteRam, quint16(at->Code), quint8(code), link);
  buffer.Add(xcWriteRam, quint16(at->Check), FunctionCodeCheckByte(code), link);
  return true;
}

bool AppendCalibrationCode(TXChgBytes& buffer, const TEepromSymbols& symbols, TCalibrationCode code) {
  if (!symbols.Device()) return false;
  const int at = symbols.Device()->XramList.IndexValue(QString::fromLatin1(kCalibrationSymbol));
  // A negative result means the symbol is not listed; the upper bound protects the quint16 cast
  // below.
  if (at < 0 || at > 0xFFFF) return false;
  buffer.Add(xcWriteXram, quint16(at), quint8(code), symbols.Device()->BusAddr);
  return true;
}

bool SetFunctionCodeTail(TComposerPolicy& policy, const TEepromSymbols& symbols, TFunctionCode code) {
  const std::optional<TFunctionAddresses> at = FunctionCodeAddresses(symbols);
  if (!at) return false;
  policy.Tail = TWriteTail::FunctionCode;
  policy.FunctionAddress = at->Code;
  policy.FunctionCheckAddress = at->Check;
  policy.FunctionCode = quint8(code);
  policy.FunctionCheck = [](quint8 c) { return FunctionCodeCheckByte(c); };
  return true;
}
