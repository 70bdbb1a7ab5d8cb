#pragma once
// The EEPROM editor's page builders: pure functions from a device
// description to the rows of the FS, NFS, statistics and master-reset/HW/
// analog pages. They decide which EEPROM bytes become rows, how wide each
// variable is, its data type, and which RAM or XRAM mirror name labels it.
// The window makes edit rows and bindings of what they answer.
//
// Two families: one for linker ".MAP" files (names in the EEPROM list, the
// width from the layout of the names, type warnings by suffix) and one for
// every other symbol file (RAM mirror names, "_H" high bytes, bit groups).
//
// A bound that the description does not hold is never read as address 0: a
// block with a missing bound, or whose start lies behind its end, gives no
// rows, its page's read and write stay disabled, and Warnings names the
// symbols. Warnings never stop a build; the window shows them once per build.

#include <QList>
#include <QString>
#include <QStringList>

class TBusDevice;

enum class TEditorPage { FS, NFS, Stat, MR };

// How a row's bytes make its value.
enum class TRowType {
  UChar,   // one byte
  U2Byte,  // two bytes, low byte first
  UInt,    // two bytes, high byte first
  U3Byte,  // three bytes, low byte first
  None,    // shown without binding
};

struct TBuiltRow {
  QString Label;
  int Address = 0;  // EEPROM address of the first byte
  TRowType Type = TRowType::UChar;
  int Max = 255;
  int Precision = 4;
};

// One box of a bit group: "0.<i> <bit name>", bit i of the byte at Address.
struct TBitBox {
  QString Caption;
  int Address = 0;  // EEPROM address of the byte
  quint8 Mask = 0;
};

struct TBuiltPage {
  TEditorPage Page = TEditorPage::FS;
  bool Valid = true;       // false: the block's bounds are missing; read and write stay disabled
  int BaseOffset = 0;      // RAM (or XRAM) mirror address minus EEPROM address
  QList<TBuiltRow> Rows;   // FS, NFS, MR rows; statistics: the fault rows
  QList<TBuiltRow> Counters;  // statistics: the counter rows
  QList<TBitBox> Bits;     // ChkGrpFS / ChkGrpNFS; empty: the design-time boxes stay unbound
  QList<TBitBox> Bits2;    // ChkGrpFS2
  int Bits2BaseOffset = 0; // NFS case B: the bit list's own base offset
  bool Bits2Visible = true;   // FS: ChkGrpFS2 and EGrpFSByte2 shown
  bool BitsEnabled = true;    // NFS case A disables ChkGrpNFS
  int Columns = 1;
  int CounterColumns = 1;
  bool HScroll = false;
  bool VScroll = false;
  bool CounterHScroll = false;
  bool CounterVScroll = false;
  bool Raised = false;        // NFS: more than three columns lift the group by 20 pixels
  bool RedundEnabled = true;  // the page's "Redund" box
  bool HideFCodeNot = false;  // statistics: ChkBxFCODE_Not hidden
  int ParaType = -1;          // MR: 0 MR, 1 HW, 2 Analog; -1 none present
  // The EEPROM block the rows were walked over (first byte, checksum byte); -1 when none.
  int BlockFirst = -1;
  int BlockCrc = -1;
  QStringList Warnings;
};

// True for a description read from a linker ".MAP" file (path compared ignoring case).
bool IsMapSymbolPath(const QString& path);

// Which editor's .MAP rules: the reduced editor knows only the FS1A and
// CONST blocks (the latter wins), walks a block whose start equals its end
// as one address, and accepts fewer type suffixes, naming none in its
// warnings.
enum class TMapRules { Editor, Reduced };

// The .MAP family.
TBuiltPage BuildFSPageFromMap(const TBusDevice& device, TMapRules rules = TMapRules::Editor);
TBuiltPage BuildNFSPageFromMap(const TBusDevice& device, TMapRules rules = TMapRules::Editor);
TBuiltPage BuildStatPageFromMap(const TBusDevice& device);
// Every other symbol file.
TBuiltPage BuildFSPage(const TBusDevice& device);
TBuiltPage BuildNFSPage(const TBusDevice& device);
TBuiltPage BuildStatPage(const TBusDevice& device);
TBuiltPage BuildMRPage(const TBusDevice& device);

// The pages of a description in build order (FS, NFS, statistics, MR); the
// .MAP family leaves the MR page empty and invalid.
QList<TBuiltPage> BuildEditorPages(const TBusDevice& device, bool mapFile, TMapRules rules = TMapRules::Editor);
