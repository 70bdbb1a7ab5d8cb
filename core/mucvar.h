#pragma once
// Device variables of the older devices. A variable carries a firmware symbol
// name with its data type, bit mask, factor and offset. Resolving it against a
// device description finds its memory class (the command letters), its address
// range and, for bits and structure members, its mask. The variable then turns
// answered exchange items into an engineering value (toValue) and lays an
// engineering value out as raw bytes in a memory image (fromValue).
//
// Everything here runs in the user-interface thread.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <span>

class TBusDevice;
class TXChgBytes;

// The data type of a variable. The byte count and byte order of every code
// come from one table (DataTypeInfo).
enum TDataTyp : quint8 {
  dtUChar = 0,      // "UChar"    1 byte
  dtSChar = 1,      // "SChar"    1 byte, signed
  dtUInt = 2,       // "UInt"     2 bytes, high byte first
  dtSInt = 3,       // "SInt"     2 bytes, high byte first, signed
  dtUMask = 4,      // "UMask"    masked field of a byte, shifted down
  dtSMask = 5,      // "SMask"    the same, sign-extended from the field's top bit
  dtBit = 6,        // "Bit"      Offset, or Offset + Factor when any mask bit is set
  dtU2Byte = 7,     // "U2Byte"   2 bytes, low byte first
  dtU3Byte = 8,     // "U3Byte"   3 bytes, low byte first
  dtUIntNEC = 9,    // "UIntNEC"  2 bytes, low byte first
  dtSIntNEC = 10,   // "SIntNEC"  2 bytes, low byte first, signed
  dtUIntMask = 11,  // "UIntMask" 2 bytes, low byte first, masked with the 16-bit mask; not writable
  dtUI32 = 12,      // "UI32"     4 bytes, low byte first, read as signed
  dtSI32 = 13,      // "SI32"     4 bytes, low byte first
};
constexpr int DataTypeCount = 14;

// One row of the data type table.
struct TDataTypInfo {
  const char* Name;   // as written in the list files
  int Bytes;          // bytes the variable occupies in device memory
  bool LowByteFirst;  // byte order of the multi-byte types
  bool Signed;
  bool Writable;
};
// The row of a code; codes outside 0..13 answer a row with 1 byte, not writable.
const TDataTypInfo& DataTypeInfo(int code);
// The code of a type name, compared without regard to case; 1 (SChar) when
// no name matches.
TDataTyp DataTypeOfName(const QString& text);
// The name of a code ("UChar" .. "SI32"); empty for other codes.
QString DataTypeName(int code);

// The raw bytes of a value as a variable lays them out in device memory,
// first address first.
struct TEncodedValue {
  bool Ok = false;
  QString Error;     // the message when Ok is false
  QByteArray Bytes;  // DataTypeInfo(DataTyp).Bytes bytes when Ok
};

class TmueC_Var {
 public:
  // title and unit text may be empty. CurCmd blank, DataSelMask 0, addresses 0.
  TmueC_Var(const QString& title, const QString& unitText, const QString& name, TDataTyp dataTyp,
            double offset, double factor);
  virtual ~TmueC_Var();
  TmueC_Var(const TmueC_Var&) = default;
  TmueC_Var& operator=(const TmueC_Var&) = default;

  // Resolves Name against device (see the resolving order in mucvar.cpp).
  // Always sets Device. Answers false when the name is not found, with the
  // message "Variable <name> unknown" when report is true; an unresolved
  // variable has Addr 0 and blank command letters.
  bool Resolve(const std::shared_ptr<TBusDevice>& device, bool report = false);
  // True once Resolve found the name (CurCmd is not blank).
  bool IsResolved() const { return CurCmd != ' '; }

  // The engineering value of the variable from the answered items of buffer:
  // item i holds the last byte, the items before it the other bytes in address
  // order. Answers 0 with *ok false unless items i-n+1..i exist with
  // consecutive addresses, the same letter and the same link (n = the type's
  // byte count).
  virtual double toValue(const TXChgBytes* buffer, int i, bool* ok = nullptr) const;
  // The engineering value of raw bytes in device order (first address first);
  // bytes must hold the type's byte count.
  double DecodeValue(std::span<const quint8> bytes) const;

  // The raw bytes of value in device order. oldByte is the byte now at the
  // variable's first address: masked and bit types change only their mask
  // bits in it. Refuses values that are not finite or do not fit the type
  // (1 byte -128..255, 2 bytes -32768..65535, 3 bytes, 4 bytes likewise; mask
  // types the width of their field), UIntMask and unknown codes.
  TEncodedValue Encode(double value, quint8 oldByte = 0) const;
  // Writes value into image at offset Addr - base (plus the device's XramPage
  // * 256 for a variable read with 'X'). Refuses, with a message and the image
  // unchanged, an unresolved variable, a value Encode refuses and a place
  // that does not lie wholly inside the image.
  bool fromValue(std::span<quint8> image, int base, double value) const;
  bool fromValue(QByteArray& image, int base, double value) const;

  // Splits Name at the first "." or, when there is none, at the first "__":
  // base before it, member after the first separator character. False (base =
  // Name, member empty) when there is neither.
  bool SplitMember(QString& base, QString& member) const;
  // 1 shl n for a name holding "_.n", "_b.n" or "_B.n" (n = 0..7; "_." first),
  // else mask.
  static quint16 BitMaskFromName(const QString& name, quint16 mask);

  // Bytes the variable occupies in device memory.
  int ByteCount() const { return DataTypeInfo(DataTyp).Bytes; }

  QString Title;     // descriptive text (list key B)
  QString Name;      // symbol name
  QString UnitText;  // unit text (list key E)
  TDataTyp DataTyp = dtUChar;
  quint16 DataSelMask = 0;  // mask of masked and bit types; a structure member's mask
  quint8 ViewKind = 0;      // display kind of view items
  double Offset = 0;
  double Factor = 1;
  double MinValue = 0;
  double MaxValue = 0;
  quint16 Addr = 0;      // first byte within its memory class
  quint16 LastAddr = 0;  // last byte
  quint16 XramAddr = 0;  // the full XRAM address as listed, for XRAM variables
  char CurCmd = ' ';     // letter of the next exchange; owners switch it to WriteCmd to write
  char ReadCmd = ' ';
  char WriteCmd = ' ';
  std::weak_ptr<TBusDevice> Device;  // the description it was resolved against

 private:
  void setLetters(char read, char write);
  void setLastAddrByType();
};
