#pragma once
// The controller-variables dialog without widgets: its pages and their
// controls, the display groups with the data type each item gives, the
// automatic type choice by name (tools/data/varsdlg.txt), and the small pure
// rules of the dialog: the bit address of a bit symbol, the typed value, the
// ROM ident labels, the constant list's file and the byte shown for a name.
//
// The name tests run in the table's order from index 0 (dtUChar); every test
// that holds replaces the result of the earlier ones. A name ends with a text
// when the text's first occurrence ends at the name's last character
// ("x_s8_s8" does not end with "_s8"); it contains a text when the text
// occurs anywhere.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/mucvar.h"

class TBusDevice;
class TSymbsColl;

// The symbol list a page shows.
enum class TVarsList { None, Ram, Xram, Bit, Const, Sfr };

// The page indexes (tab order).
enum TVarsPage : int { VpRam = 0, VpXram = 1, VpBits = 2, VpConst = 3, VpSfr = 4, VpRom = 5 };
inline constexpr int VarsPageCount = 6;

struct TVarsPageRow {
  int Tab = 0;
  QString Caption;
  QString ListBox;  // control names; empty where the page has none
  TVarsList List = TVarsList::None;
  QString NameEdit;
  QString ValueEdit;
  QString DisplayGroup;
  QString AutoTypeBox;
};

struct TVarsDisplayRow {
  QString Item;       // of the RAM and XRAM groups
  QString ConstItem;  // of the constants' group; empty: the group lacks it
  TDataTyp DataTyp = dtUChar;
};

struct TVarsNameTest {
  bool EndsWith = true;
  QString Text;
  int Result = 0;  // display index, or data type code
};

struct TVarsTables {
  QList<TVarsPageRow> Pages;       // by tab
  QList<TVarsDisplayRow> Displays;  // by display index
  QList<TVarsNameTest> IndexTests;  // table A
  QList<TVarsNameTest> TypeTests;   // table B
  QStringList SfrItems;
};

// Refused: an unknown kind, a field count that does not fit, tabs or display
// indexes out of order, an unknown list or data type, a display index a test
// names that the groups lack.
std::optional<TVarsTables> LoadVarsTables(const QString& fileName, QString* error = nullptr);
// The program's tables (empty if its data file were broken).
const TVarsTables& VarsTables();

// The name test of the tables: ends with (first occurrence at the end) or contains.
bool NameEndsWith(const QString& name, const QString& text);
// Table A: the display index for a name.
int DisplayIndexFromName(const QString& name);
// Table B, then the byte order of a device whose constant "NEC" is 78.
TDataTyp DataTypeFromName(const QString& name, bool nec);
// Whether a typed value, laid out in written (the display kind's data type,
// which sets how many bytes go out), is to be turned round so that its bytes
// lie in the order the read rule of the name (table B with the NEC rule)
// takes them back: true when that rule's type has more than one byte and
// the two orders differ.
bool VarsWriteReversed(TDataTyp written, const QString& name, bool nec);
// True when device's constant list holds "NEC" whose low 16 bits are 78.
bool IsNecDevice(const TBusDevice* device);
// The data type a display index gives (dtUChar for an index the groups lack).
TDataTyp DisplayDataType(int index);

// "<32 + value div 8>.<value mod 8>": the byte and bit of the 8051 bit area.
QString BitAddressText(int value);
// A typed value: a whole decimal number, or hexadecimal after "$"; nothing for
// an empty text or anything else ("1.5", "$", "12a").
std::optional<qint64> ParseVarsValue(const QString& text);

// The ROM ident labels as the answers of items 0..16 (addresses 239..255) come in.
struct TRomIdent {
  QString Fw, Date, Crc;
  // The labels after item index answered byte.
  void Take(int index, quint8 byte);
};
inline constexpr int RomFirstAddress = 239;
inline constexpr int RomLastAddress = 255;

// The lines of constlist.txt: the list as shown, each line ended by CR LF.
QByteArray ConstListFileBytes(const QStringList& lines);

// A byte shown in binary: eight digits, sixteen above 255.
QString VarsBinaryText(quint32 value);
// The SFR page's representations: 0 decimal, 1 binary (through the name's bit
// suffix), 2 "$" and upper-case hex (four digits above 255).
QString SfrText(int representation, quint8 byte, const QString& name);
// The bit marker of a name: "_un8_b<n>", "_un16_b<n>" or "_b.<n>", and the
// byte of a variable's reply (0 first) that holds bit n. Nothing for a name
// without a marker or without a bit number the marker allows.
struct TVarsBit {
  int Byte = 0;  // which reply byte holds it
  int Bit = 0;   // within that byte
};
std::optional<TVarsBit> VarsNameBit(const QString& name);
