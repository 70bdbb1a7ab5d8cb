#pragma once
// A burner control of the older kind whose parameters live in sealed EEPROM blocks: what the device
// does besides answering bytes. It sits on a SimRadi2Memory (served by the RAdi2 device and by the eBUS
// slave alike) and hooks the memory's writes:
//   - each block ends with its checksum byte (BlockChecksum over the bytes before it);
//   - RAM mirrors hold copies of EEPROM stretches (the firmware works on the copies);
//   - for each block the device keeps the checksum it computes from its EEPROM in a RAM cell;
//   - mirrors and RAM checksums are renewed at start and after each closing item (a data-RAM write to
//     address 0, the end of every block write);
//   - hooks on committed writes and on reads over the wire let a model add its own reactions
//     (SimEepromHooks; the RQ command scripts of sim/commandscripts.h).
//
// A device profile (sim/data/eeprom/<name>.txt) is the firmware symbol table and the behaviour as data,
// one entry per line (blank lines and lines starting with '#' are ignored):
//   ident   TEXT                      the ten ident characters (code memory 239..248, FW_ constants)
//   ram|bit|sfr|const|xram NAME VALUE a symbol of that list
//   block   FIRST CRC RAMCRC          a sealed block: EEPROM symbols of its first byte and its checksum
//                                     byte, and the RAM symbol of the checksum the device computes
//   mirror  RAM EEPROM[+N] LENGTH     RAM (or external-RAM) copy of LENGTH EEPROM bytes
//   script  KEY SYMBOL[+N] ...        data of a model's own reactions (sim/commandscripts.h); every
//                                     SYMBOL must be in the table
//   set     ...                       a memory profile line (sim/radi2memory.h), applied before sealing
//   symbols syc|slw|map78k0           the symbol file the device's firmware comes with (default syc:
//                                     the binary ".SYC"; slw: the ini-style ".SLW"; map78k0: a linker
//                                     ".MAP")
//   include NAME                      the lines of the compiled-in profile NAME here (a model's
//                                     variant: its own ident, FW_ constants and values after the
//                                     include; a symbol given again takes the new value)
//   drop    NAME                      a symbol of the include left out (a variant lacking it)
// Numbers are decimal or 0x-hexadecimal.
//
// Faults (InjectFault; the other faults belong to the simulator):
//   otherident[=TEXT]   the device reports another ident (default: the ident with its last digit of the
//                       model number changed); clear restores it
//   stalecrc[:N]        the next N closing items (default 1) leave mirrors and RAM checksums as they were
//   stalecrc=SYMBOL[:N] the next N closing items renew all but the RAM checksum of the block starting (or
//                       sealed) at SYMBOL, which stays a stale one that does not fit the block; clear renews it
//   badblock=SYMBOL     the block starting (or sealed) at SYMBOL carries a wrong checksum byte in EEPROM
//   badpincopy[=first|both]  the checksum of the PIN record at EEA_Password is broken in its first copy
//                       (default) or in both; clear restores the record
//   rammismatch[=SYMBOL] the RAM copy of the block at SYMBOL (default: the first block) differs from the
//                       EEPROM in its last byte, the RAM checksum made over the copy; clear renews the copies
//   kessstuck           the order 0x10 in K_zust_bits no longer clears KESS_BITS (which it otherwise does
//                       100 ms later, seen by the next read of KESS_BITS); clear restores it
//
// Thread-safe: the hook runs on the simulator's thread, the accessors on any.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "sim/symbolfixtures.h"

class SimRadi2Memory;

struct SimEepromBlock {
  QString First;   // EEPROM symbol of the block's first byte
  QString Crc;     // EEPROM symbol of its checksum byte
  QString RamCrc;  // RAM symbol of the checksum the device keeps
};

struct SimEepromMirror {
  QString Ram;
  QString Eeprom;
  int Offset = 0;  // added to the EEPROM symbol
  int Length = 0;
};

struct SimEepromProfile {
  SimSymbolTable Table;
  QList<SimEepromBlock> Blocks;
  QList<SimEepromMirror> Mirrors;
  QByteArray Memory;  // the "set" lines, as a memory profile
  QList<QStringList> Scripts;  // the "script" lines, the fields after "script"
  SimSymbolFormat SymbolFormat = SimSymbolFormat::Syc;

  // The names of the profiles compiled in ("vtk460-fw13", ...).
  static QStringList Names();
  // A compiled-in profile by name, or a profile file (a path ending in ".txt"); nullopt (and *error) when
  // there is none or it is malformed.
  static std::optional<SimEepromProfile> Named(const QString& name, QString* error);
  // Parses profile text; nullopt with "name:line: reason" in *error.
  static std::optional<SimEepromProfile> Parse(const QByteArray& text, const QString& name, QString* error);
};

// A model's own reactions on top of the device's. They run on the simulator's thread with no lock of the
// device or the memory held, and change memory only by SetByte and friends (never Write or ServeRead).
class SimEepromHooks {
 public:
  virtual ~SimEepromHooks() = default;
  // A write the device committed over the wire, after the device's own reaction.
  virtual void Written(char letter, int address, quint8 value) = 0;
  // A read the device is about to answer over the wire; the hook may change the byte first.
  virtual void Reading(char letter, int address) = 0;
};

class SimEepromDevice {
 public:
  // Lays memory out by the profile, applies its values, seals its blocks and renews mirrors and RAM
  // checksums; then hooks memory's writes. memory must outlive the device; the destructor unhooks.
  SimEepromDevice(SimRadi2Memory& memory, const SimEepromProfile& profile);
  ~SimEepromDevice();
  SimEepromDevice(const SimEepromDevice&) = delete;
  SimEepromDevice& operator=(const SimEepromDevice&) = delete;

  const SimEepromProfile& Profile() const;

  // "otherident[=TEXT]", "stalecrc[=SYMBOL][:N]", "badblock=SYMBOL", "badpincopy[=first|both]",
  // "rammismatch[=SYMBOL]", "kessstuck" or "clear" (which also restores the ident and the PIN record).
  // False for anything else (the simulator's faults) and for a malformed spec of these.
  bool InjectFault(const QString& spec);
  static bool IsDeviceFault(const QString& spec);

  // The EEPROM address of a symbol (+offset); -1 when the table has none.
  int EepromAddress(const QString& name) const;
  // The checksum over a block's bytes as the device computes it, and what its checksum byte holds.
  int ComputedChecksum(int block) const;
  int StoredChecksum(int block) const;
  int RamChecksum(int block) const;
  // Closing items taken so far.
  int ClosingItems() const;

  // Renews mirrors and RAM checksums from the EEPROM (what the firmware does at start and on the closing
  // item).
  void Refresh();
  // The other way: every mirror's bytes into the EEPROM as they stand (nothing sealed, so a wrong
  // checksum among them stays wrong), then the RAM checksums renewed.
  void TakeOverMirrors();
  // The model's own reactions; null removes them.
  void SetHooks(std::shared_ptr<SimEepromHooks> hooks);
  // Extra reaction to a data-RAM write (after the device's own); empty removes it.
  void SetRamWriteHook(std::function<void(int address, quint8 value)> hook);

 private:
  class Private;
  std::unique_ptr<Private> d;
};

// Writes the profile's symbol file (".SYC" or ".SLW", named by its ident) into dir; answers its path, empty
// on failure. With names: only the symbols of that list (case ignored) and the firmware's own constants
// (FW_*, XRAM_PAGE_DEFAULT) - a firmware built with no more than a window names; the device keeps its
// whole table.
QString WriteEepromSymbolFile(const QString& dir, const SimEepromProfile& profile, const QStringList& names = {});
