#pragma once
// The process image of the VTK 570 and HLD 500 windows, decoded. Which byte
// holds which field, the picture LEDs (field.bit) and the LED groups of the
// raw-data view with their bit labels are data (process_layouts.txt), one
// layout per model and process layout number; the HLD 500's generation-3
// image, which inserts a status byte and moves every later field one byte up,
// is a layout of its own.
//
// A field is present only when every one of its bytes lies inside the reply
// (length byte and checksum counted as bytes, the checksum never a field), so
// a short reply leaves the fields beyond it absent and never reads past it.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "devices/infonumber/core/infodata.h"

// The fields of a process image.
enum class TProcessField {
  S7, S8, S9, S10, S11, S12,
  Mains, ValveCheckTime, Temp1, Temp2,
  FaultCode, WarningCode, Step, Mode, Tens, Ones, DisplayMode, RemainingTime,
  DeviceStatus, ComAccess, OperatingStatus, StatusBits, FlameCurrent,
  BusOut0, BusOut1, BusIn0,
  // The MRQ 7xx image: two input bytes, the outputs, the messages, the two flame signals, the program-status
  // key's two bytes, the lamps and the purge byte of the longer image.
  Inputs1, Inputs2, Outputs, Messages, Flame1, Flame2, StatusKey, StatusDigit, Lamps, Purge,
  // The VTK 5xx image: a seventh status byte, the main flame besides the pilot, a second bus input byte.
  S13, FlameCurrent2, BusIn1,
  // The JNP 121 image: burner power and fan PWM (0.5 %), the two analogue inputs (%) and the fan speed (60 rpm).
  Power, FanPwm, Input10V, Input20mA, FanSpeed,
  Count
};
// The field's name in the data file ("S7", "FlameCurrent" ...); -1 / empty when unknown.
int ProcessFieldIndex(const QString& name);
QString ProcessFieldName(TProcessField field);

struct TProcessFieldSpec {
  int Byte = 0;     // telegram byte (0 is the length byte)
  int Width = 1;    // 1 or 2 bytes, high byte first unless LowFirst
  bool Signed = false;
  bool LowFirst = false;  // a 2-byte value with its low byte first (sign column "ul" or "sl")
};

struct TProcessLed {
  QString Led;  // the picture LED
  TProcessField Field = TProcessField::S7;
  int Bit = 0;
};

struct TProcessGroup {
  QString Group;  // the LED group of the raw-data view
  TProcessField Field = TProcessField::S7;
  QStringList Labels;  // bit 0 first
};

// A 16-bit row at the end of the raw-data edit group.
struct TProcessRow {
  QString Label;
  TProcessField Field = TProcessField::Mains;
};

// A control the watchdog blanks: "off" (an LED), "empty" (a text or digit
// emptied), "space" (a text set to a blank), "zero" (a display set to 0).
struct TProcessBlank {
  QString Control;
  QString Action;
};

// One LED of an LED group driven by field.bit; with a reply length it holds only at that length ("=N") or
// above it (">N"), counting the bytes before the checksum as the length byte does.
struct TProcessGroupLed {
  QString Group;
  int Index = 0;
  TProcessField Field = TProcessField::S7;
  int Bit = 0;
  QChar LengthOp;  // null: any length; '=' or '>'
  int Length = 0;
  // The row holds for a reply of bytes (checksum included).
  bool HoldsAt(int bytes) const;
};

struct TProcessLayout {
  TInfoModel Model{};
  int Number = 1;
  std::optional<TProcessFieldSpec> Fields[int(TProcessField::Count)];
  QList<TProcessLed> Leds;
  QList<TProcessGroup> Groups;
  int RestFirst = 6;   // the one-byte rows of the raw-data group: bytes RestFirst ...
  int RestCount = 0;   // ... RestFirst + RestCount - 1
  QStringList RestLabels;  // their labels; empty: "Byte <n>"
  // The edit group that shows the rest rows; empty when the family's own display reads the rest bytes.
  QString RawGroup = QStringLiteral("EGrpK1_1_Rest");
  QList<TProcessRow> Rows;  // then these, in order
  // Besides every picture LED of the layout.
  QList<TProcessBlank> Blank;
  // The page's code lists by combo: [0] German, [1] English.
  QHash<QString, QStringList> Items[2];
  // The list in a window language (a TLanguage): German for German, else English when it has one.
  QStringList ItemsOf(const QString& combo, int language) const;

  bool Has(TProcessField f) const { return Fields[int(f)].has_value(); }
  // The whole telegram's length this layout describes (checksum included).
  int Length() const;
  // The LEDs of LED groups the image drives, bit by bit.
  QList<TProcessGroupLed> GroupLeds;
};

class TProcessLayouts {
 public:
  // Reads process_layouts.txt and every family's own layout file; false with "file:line: reason" per bad row.
  bool Load(QStringList* errors);
  static bool Parse(const QString& name, const QString& content, TProcessLayouts* layouts, QStringList* errors);
  // nullptr when the model has no such layout.
  const TProcessLayout* Find(TInfoModel model, int number) const;
  QList<TProcessLayout> Layouts;
};

// The layouts, read on the first call (empty when unreadable).
const TProcessLayouts& ProcessLayouts();

// The process layout a window asks for (the request's last byte): the VTK 570
// always 1; the HLD 500 1 up to generation 1, 2 at generation 2, 3 from 3 on.
int ProcessLayoutNumber(TInfoModel model, int gen);

struct TProcessImage {
  std::optional<int> Fields[int(TProcessField::Count)];
  // The one-byte rows of the raw-data view (absent beyond the reply).
  QList<std::optional<int>> Rest;
  int Length = 0;  // the reply's length

  std::optional<int> operator[](TProcessField f) const { return Fields[int(f)]; }
  bool Has(TProcessField f) const { return Fields[int(f)].has_value(); }
};

// The image in bytes (a whole reply telegram) by layout. Absent layout: no
// field at all.
TProcessImage DecodeProcessImage(const TProcessLayout* layout, const QByteArray& bytes);
TProcessImage DecodeProcessImage(TInfoModel model, int layout, const QByteArray& bytes);
