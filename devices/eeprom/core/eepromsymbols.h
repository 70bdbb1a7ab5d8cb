#pragma once
// The firmware symbols of an EEPROM-image window and its sealed blocks.
//
// TEepromSymbols loads the window's device description from the symbol file
// named by the device's ident (SafeFileNamePart(ident) + ".syc") and makes it
// the current description. A description without symbols counts as no symbol
// file: the window then works offline. Names are looked up with IndexValue,
// so a missing name is told apart from a symbol of value 0; a window checks
// its required symbols once (RequireSymbols) and refuses to go online when
// any is missing or an EEPROM address lies outside the device's EEPROM.
//
// TBlockSpec names one sealed block: its first byte, its checksum byte (both
// EEPROM symbols) and the RAM cell where the device keeps the checksum it
// computes; a span may start elsewhere (read-from) and the checksum may cover
// the bytes from another symbol on (checksum-from). The RAM cell is needed
// only by a window whose writes read it back (the job engine's verification):
// the block resolves without it, and the engine names it when a page that
// verifies the block finds it missing.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class TBusDevice;
class TEepromImage;

// The EEPROM the devices have: symbol addresses beyond it are refused.
inline constexpr int DeviceEepromSize = 2048;

class TEepromSymbols {
 public:
  // Loads "<ident>.syc" (unsafe characters dropped) under the device name and
  // makes it CurrentBusDevice. Loaded() tells whether it holds symbols.
  // suffix: another kind of symbol file named by the ident (".slw").
  void Load(const QString& deviceName, const QString& ident, const QString& suffix = QStringLiteral(".syc"));
  // Takes an existing description (tests, tools).
  void Adopt(std::shared_ptr<TBusDevice> device);

  bool Loaded() const;
  const std::shared_ptr<TBusDevice>& Device() const { return m_device; }
  static QString SymbolFileName(const QString& ident, const QString& suffix = QStringLiteral(".syc"));

  // The value of a symbol in any list (constants, RAM, bits, SFR, XRAM, in
  // this order); nullopt when no list has it.
  std::optional<int> IndexValue(const QString& name) const;
  // The EEPROM the addresses must lie in: DeviceEepromSize unless set (the
  // developer tools take the whole image, whatever device they face).
  void SetEepromSize(int bytes) { m_eepromSize = bytes; }
  int EepromSize() const { return m_eepromSize; }

  // An EEPROM address: a constant within 0..EepromSize()-1, or a decimal
  // number in that range ("0", "1").
  std::optional<int> EepromAddress(const QString& name) const;
  // A data-RAM address (RAM list).
  std::optional<int> RamAddress(const QString& name) const;
  // An external-RAM address (XRAM list).
  std::optional<int> XramAddress(const QString& name) const;

  // The names (of required, each "EEPROM:", "RAM:" or "XRAM:" prefixed by its kind)
  // that are missing or out of range. Empty: all present.
  QStringList MissingSymbols(const QStringList& required) const;

 private:
  std::shared_ptr<TBusDevice> m_device;
  bool m_fileFound = false;
  int m_eepromSize = DeviceEepromSize;
};

struct TBlockSpec {
  QString Name;          // for messages and data rows
  QString First;         // EEPROM symbol of the block's first byte
  QString Crc;           // EEPROM symbol of its checksum byte
  QString RamCrc;        // RAM symbol of the checksum the device keeps; empty: none
                         // (RamCrcAddr -1; the engine's verification passes the
                         // block over: its writes are confirmed by their echo).
                         // Named but not in the symbols: RamCrcAddr -1 as well
  QString ReadFrom;      // where a read of the block starts; empty: First
  QString ChecksumFrom;  // where the checksum starts; empty: First

  // Resolved addresses (Resolve); -1 until then.
  int FirstAddr = -1;
  int CrcAddr = -1;
  int RamCrcAddr = -1;
  int ReadFromAddr = -1;
  int ChecksumFromAddr = -1;

  // Resolves the names; false (addresses -1) when any EEPROM name is missing,
  // out of range, or the checksum byte does not lie behind the start. The
  // RAM checksum resolves when the symbols have it (else RamCrcAddr -1).
  bool Resolve(const TEepromSymbols& symbols);
  bool IsResolved() const { return CrcAddr >= 0; }
  // The EEPROM names every job over this block needs, for
  // TEepromSymbols::MissingSymbols (the RAM checksum is not among them).
  QStringList RequiredNames() const;
  // Named a RAM checksum that the symbols lack (resolved block only).
  bool LacksRamChecksum() const { return IsResolved() && !RamCrc.isEmpty() && RamCrcAddr < 0; }

  // The checksum over the image's bytes from ChecksumFrom up to the byte
  // before Crc; -1 when unresolved.
  int Checksum(const TEepromImage& image) const;
  // Whether the stored checksum byte equals Checksum (false when unresolved).
  bool Check(const TEepromImage& image) const;
  // Stores Checksum into the checksum byte.
  bool Seal(TEepromImage& image) const;
};
