#pragma once
// One firmware symbol table, written in every symbol-file format the program
// reads: binary ".SYC", sectioned text ".SYM"/".SLW", Keil ".M51" (layouts A
// and B) and NEC ".MAP" (78K0 and RL78). Tests read each file back and compare
// it with the table; the simulator's older devices lay out their memory by the
// same table, so a name the program resolves lands where the device holds it.
//
// The writers code the formats themselves and never use the program's readers.
// What a format cannot say is left out of it, and what it says differently is
// listed with the writer (SimSymbolFormat).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct SimSymbol {
  QString Name;
  quint16 Value = 0;
};

// Where the device holds a symbol: the memory class by its read letter ('D'
// internal RAM, 'X' external RAM at its full address, 'G' SFR, 'R' EEPROM for
// the "EEA" constants, 'C' any other constant) and the address; bits give
// the byte that holds them and their mask.
struct SimSymbolPlace {
  char Class = ' ';
  quint16 Address = 0;
  quint8 BitMask = 0;  // bits only
};

struct SimSymbolTable {
  QString Ident;           // firmware ident, also in the FW_ constants
  QString BaseName;        // the symbol-file name the ident gives, without suffix ("0312447")
  QList<SimSymbol> Ram;    // internal RAM addresses (below 0x100)
  QList<SimSymbol> Bit;    // bit numbers from the start of the bit area (byte 0x20)
  QList<SimSymbol> Sfr;    // special-function registers (0x80..0xFF)
  QList<SimSymbol> Const;  // constants: EEPROM addresses (EEA_*), FW_*, XRAM_PAGE_DEFAULT
  QList<SimSymbol> Xram;   // external RAM, full addresses on page XramPage

  int XramPage() const;
  // The place of a symbol by name (case ignored); nullopt when the table has none.
  std::optional<SimSymbolPlace> PlaceOf(const QString& name) const;
};

// The table the tests and the simulator share (ident "0312AA447A").
SimSymbolTable StandardSymbolTable();

enum class SimSymbolFormat {
  Syc,      // every list
  Sym,      // every list, decimal and "$" hexadecimal values
  Slw,      // the same as Sym
  M51A,     // every list; RAM above 0x7F as class I:
  M51B,     // as M51A with two leading characters
  Map78K0,  // no bit list; SFR values read back 0x100 higher (counted from the RAM window)
  MapRl78,  // as Map78K0 with RL78 addresses
};
const QList<SimSymbolFormat>& AllSymbolFormats();
// The formats by their command-line names ("syc", "sym", "slw", "m51a", "m51b", "map78k0", "maprl78"; case
// ignored); nullopt for another name.
std::optional<SimSymbolFormat> SymbolFormatNamed(const QString& name);
QStringList SymbolFormatNames();

// The file name of a format: BaseName + ".SYC", ".SYM", ".SLW", ".M51" or ".MAP".
QString SymbolFixtureFileName(const SimSymbolTable& table, SimSymbolFormat format);
// The file's bytes.
QByteArray WriteSymbolFixture(const SimSymbolTable& table, SimSymbolFormat format);
// Writes the file into dir under SymbolFixtureFileName; answers its path, empty on failure.
QString WriteSymbolFixtureFile(const QString& dir, const SimSymbolTable& table, SimSymbolFormat format);
