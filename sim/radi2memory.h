#pragma once
// The memory image of a simulated RAdi2 device: EEPROM, internal RAM (with its bit area), SFRs, external
// RAM and code memory. The RAdi2 device serves it over its byte handshake; the simulated eBUS slave
// serves the same image over its memory services. The image is laid out by a firmware symbol table
// (sim/symbolfixtures.h), so a name the program resolves through the matching symbol file lands where the
// device holds it, and a profile fills values by symbol name.
//
// Every member is thread-safe (one mutex inside); none calls back out.
//
// Profile text, one entry per line (blank lines and lines starting with '#' are ignored):
//   NAME[+OFFSET]  BYTE [BYTE ...]     bytes from the symbol's place on (a bit symbol takes one 0 or 1)
//   LETTER:ADDRESS BYTE [BYTE ...]     bytes from an address of a memory area (R D G X C, see AreaOf)
// Numbers are decimal or 0x-hexadecimal; a BYTE may also be a quoted text ("0312AA447A") for its
// characters.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "sim/symbolfixtures.h"

class SimRadi2Memory {
 public:
  enum Area { Eeprom, Ram, Sfr, Xram, Code };
  static constexpr int kEepromSize = 2048;
  static constexpr int kRamSize = 256;  // internal RAM 0x00..0xFF; bits in 0x20..0x2F
  static constexpr int kSfrSize = 256;  // SFRs live at 0x80..0xFF
  static constexpr int kXramSize = 0x10000;
  static constexpr int kCodeSize = 0x10000;
  static constexpr int kIdentAddress = 239;  // the ten ident characters in code memory, 239..248
  static constexpr int kIdentLength = 10;

  SimRadi2Memory();  // laid out by StandardSymbolTable(), every byte 0 but the ident
  ~SimRadi2Memory();
  SimRadi2Memory(const SimRadi2Memory&) = delete;
  SimRadi2Memory& operator=(const SimRadi2Memory&) = delete;

  // The area a memory letter reads or writes: R/W EEPROM (full address 0..2047), D/S internal RAM, G/P
  // SFR, X/Y external RAM (full 16-bit address), C/Z code memory. Page letters of the RAdi2 wire are
  // not memory letters: the device decodes them first. nullopt for any other letter.
  static std::optional<Area> AreaOf(char letter);
  static int SizeOf(Area area);

  // By memory letter and full address: the byte, or -1 for a letter without an area or an address
  // outside it. Write answers false (and changes nothing) in those cases.
  int Read(char letter, int address) const;
  bool Write(char letter, int address, quint8 value);

  // Called after every Write that changed memory (the device's own writes over the wire, not SetByte and
  // friends), with the memory's lock released, so the hook may read and write the memory itself. A
  // device model hangs its firmware reactions here (RAM mirrors, checksums kept in RAM). Empty removes it.
  using WriteHook = std::function<void(char letter, int address, quint8 value)>;
  void SetWriteHook(WriteHook hook);
  // Called by ServeRead before the byte is taken, with the memory's lock released, so a device model can
  // change the byte first (a flag the firmware sets once it has been polled often enough). The hook may
  // use SetByte and friends, not Write or ServeRead. Empty removes it.
  using ReadHook = std::function<void(char letter, int address)>;
  void SetReadHook(ReadHook hook);
  // A read the device answers over the wire: the read hook, then Read.
  int ServeRead(char letter, int address);

  // By area. Bytes outside the area read 0 and are not written.
  quint8 Byte(Area area, int address) const;
  void SetByte(Area area, int address, quint8 value);
  QByteArray Bytes(Area area, int address, int count) const;
  void SetBytes(Area area, int address, const QByteArray& bytes);
  void Clear();  // every byte 0, the ident written again

  // The layout: clears the image, takes the table and writes its ident into code memory.
  void Layout(const SimSymbolTable& table);
  SimSymbolTable Symbols() const;
  int XramPage() const;  // the table's XRAM_PAGE_DEFAULT: the page RAdi2 'X'/'Y' items address
  QByteArray Ident() const;

  // By symbol name (case ignored): where it lives, its bytes from there on, or its bit. False / -1 for
  // an unknown name. A bit symbol reads 0 or 1 and takes its value's lowest bit.
  std::optional<SimSymbolPlace> PlaceOf(const QString& name) const;
  int SymbolByte(const QString& name, int offset = 0) const;
  QByteArray SymbolBytes(const QString& name, int count) const;
  bool SetSymbol(const QString& name, const QByteArray& bytes, int offset = 0);
  bool SetSymbolBit(const QString& name, bool on);

  // Profiles (format above). Entries are applied in order; on an error nothing is applied and *error
  // says "name:line: reason".
  static QString DefaultProfilePath();  // the built-in profile
  bool LoadProfile(const QString& path, QString* error);
  bool ApplyProfile(const QByteArray& text, const QString& name, QString* error);

 private:
  class Private;
  std::unique_ptr<Private> d;
};
