#pragma once
// A device description: everything the program knows about one device
// firmware - the symbol lists per memory class read from the firmware's symbol
// file, the firmware ident, the paging constants of its memory, its parameter
// sets and its process values. The bus scan creates one per identified
// device; the windows of the older devices and the developer tools create
// their own. Names are resolved against CurrentBusDevice by default.
//
// Everything here runs in the user-interface thread.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <vector>

#include "core/mucvar.h"
#include "core/symbols.h"
#include "core/xchgbyte.h"

class TBusDevice;

// A parameter of a parameter set (list files "P"/"PTX").
class TParamVar : public TmueC_Var {
 public:
  using TmueC_Var::TmueC_Var;
  double DefaultValue = 50;
};

// A parameter set: its name, the EEPROM start address text (list key EEAANF)
// and its parameters, which it owns.
struct TParamSet {
  QString Name;
  std::weak_ptr<TBusDevice> Device;
  QString EeaStart;
  std::vector<std::unique_ptr<TParamVar>> Vars;

  int Count() const { return int(Vars.size()); }
  TParamVar* operator[](int i) const { return Vars[size_t(i)].get(); }
};

// A process value (list file "PV").
class TProcessVar : public TmueC_Var {
 public:
  using TmueC_Var::TmueC_Var;
  // Two values the list reader sets to 1000 and 0; the core does not use them.
  qint32 Extra32 = 1000;
  quint8 Extra8 = 0;
};

using TProcessVars = std::vector<std::unique_ptr<TProcessVar>>;
using TParamSets = std::vector<std::unique_ptr<TParamSet>>;
using TBusDevices = std::vector<std::shared_ptr<TBusDevice>>;

// The ident used when nothing better is known.
inline constexpr char DefaultIdent[] = "0001AA521A";

class TBusDevice : public std::enable_shared_from_this<TBusDevice> {
  struct Key {};

 public:
  // Creates a description named name from the symbol file fileName (or from an
  // ident passed in its place):
  //  - fileName is looked for as given (relative names against WorkDir), then
  //    in the program's directory; letter case is ignored;
  //  - the reader is chosen by the suffix ".SYC", ".SYM"/".SLW", ".M51" or
  //    ".MAP"; then the structure file (name less its suffix + "_z.str") is read;
  //  - without a file: an ident of more than 8 characters that begins with a
  //    digit becomes Ident, anything else loads the built-in list; Found false;
  //  - a file the reader refuses leaves the lists empty and Found false;
  //  - then the list files "P" (else "PTX") and "PV" are read and every process
  //    value that does not resolve is dropped (noted in Diagnostics).
  // Read errors are shown through the prompt service, one box per file.
  // Paths built from device data must pass SafeFileNamePart first.
  static std::shared_ptr<TBusDevice> Create(const QString& name, const QString& fileName);

  explicit TBusDevice(Key);
  ~TBusDevice();
  TBusDevice(const TBusDevice&) = delete;
  TBusDevice& operator=(const TBusDevice&) = delete;

  // Ten characters: high and low byte of the constants "FW_1FIRMW_H",
  // "FW_2FIRMW_L", "FW_3RELEASE", "FW_4APPL_H" and "FW_5APPL_L" as characters.
  // Empty when any of them is missing.
  QString ReadIdentFromConsts() const;
  // True when the upper-cased name of fileName contains the symbol-file name
  // the firmware constants give ("0001AA521A" gives "0001521.SYC").
  bool SycNameMatches(const QString& fileName) const;
  // Replaces the five lists by the built-in list (used when there is no
  // symbol file).
  void LoadBuiltInList();

  QString Name;             // display name given at creation
  quint16 XramPage = 255;   // constant "XRAM_PAGE_DEFAULT"; 255 when absent or 0
  quint16 EepromPage = 0;   // constant "EEA_PAGE_DEFAULT"
  quint16 ViAdrEeprom = 0;  // constant "VI_ADR_EEPROM_LO"
  TSymbsColl BitList{skBit};
  TSymbsColl RamList{skRam};
  TSymbsColl XramList{skXram};
  TSymbsColl SfrList{skSfr};
  TSymbsColl ConstList{skConst};
  std::unique_ptr<TSymbsColl> CcList;  // only when the symbol file lists CC codes
  TProcessVars ProcessVars;
  TParamSets ParamSets;
  QStringList FormLines;  // form lines of the "P" list file: title, name, title, name ...
  QString FormName;       // "F" + the symbol file name up to its first "."
  QString SymbolPath;     // the symbol file in use; else the digits of Ident + ".SYC"
  QString Ident;          // firmware ident, ten characters
  QString FileName;       // as passed at creation
  QString Number;         // count of BusDevices at creation, decimal
  qint32 DeviceType = 1;  // the first four characters of Ident as a number; 1 when not a number
  QString IdentPart;      // characters 7..9 of Ident
  TBusAddrPtr BusAddr;    // Bytes[1] eBUS master (3), Bytes[2] eBUS slave address (8); items co-own it
  QString Host = "127.0.0.1";
  bool Found = false;  // the symbol file was found and read (".SYC": and its name fits its constants)

  // Everything the readers reported and every dropped process value, as
  // "file:line: text" (".SYC": "file: byte n: text"); also logged.
  QStringList Diagnostics;

 private:
  void load(const QString& fileName);
};

// The description names are resolved against when none is given.
extern std::shared_ptr<TBusDevice> CurrentBusDevice;
// The descriptions the main window keeps.
extern TBusDevices BusDevices;
// Empties both (tests, shut-down).
void ResetBusDevices();

// The program's own directory, where symbol and list files are looked for after
// WorkDir. Defaults to the executable's directory; tests may set another (an
// empty text restores the default).
QString ProgramDir();
void SetProgramDir(const QString& dir);
