#pragma once
// Free routines that almost every device window uses: the checksum of an
// EEPROM block, the switch of the current device when a device window comes
// to the front, the ignition cycle-time table, the answer to a device's access
// challenge, the explanation of a missing symbol file, the system's serial
// ports and a few value formatters. DelayMs lives in core/ticks.h.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// Size of an EEPROM image.
constexpr int EepromImageSize = 16384;

// The 8-bit checksum of image[first .. end-1] (end exclusive). Requires
// 0 <= first <= end <= imageSize <= EepromImageSize, else answers -1 and logs
// a warning. With check set and end < imageSize, a result that differs from
// the stored check byte image[end] shows "CRC-Error!"; when the block ends at
// the end of the image there is no check byte and no comparison.
int BlockChecksum(const quint8* image, int imageSize, int first, int end, bool check);

// What SelectActiveWindowDevice needs of the shell: the device table's entry
// names, the caption of the active MDI child, and a way to make an entry the
// current device (the shell sets CurrentDevice and, when the entry has a bus
// device other than the current one, CurrentBusDevice).
class IDeviceSelection {
 public:
  virtual ~IDeviceSelection() = default;
  virtual int EntryCount() const = 0;  // 21 in the program
  virtual QString EntryName(int i) const = 0;
  // The caption of the active MDI child; nullopt when no child is active.
  virtual std::optional<QString> ActiveChildCaption() const = 0;
  virtual void SelectEntry(int i) = 0;
};

// Installs the shell's device selection (not owned; null removes it).
void SetDeviceSelection(IDeviceSelection* selection);
IDeviceSelection* DeviceSelection();

// Makes the device whose name equals the active child's caption the current
// device (the lowest such entry). Nothing changes when none matches, no child
// is active or no selection is installed.
void SelectActiveWindowDevice();

// The shortest ignition cycle time in seconds for a transformer choice (item
// index) and a start-up safety time in seconds; 0 = no value.
int IgnitionCycleTime(int transformer, int safetySeconds);

// The 16-bit answer to a device's access challenge for an access level. The
// levels 20, 40, 100 and 255 are answered with the key pair of the level from
// TAccessKeys; every other level is answered with 0.
quint16 AccessResponse(quint16 challenge, int level);

// Explains in message boxes why the symbol file of ident could not be loaded:
// an invalid file, a missing one, the symbol files present, or the latest
// firmware present for the device type. An empty ident does nothing.
void SymbolFileHint(const QString& ident);

// Reads the system's serial ports; answers how many there are (0 when none or
// when the list cannot be read).
int ListSerialPorts();
// The ports read by the last ListSerialPorts, as "name" and "system location"
// (for example "ttyUSB0" and "/dev/ttyUSB0").
struct TSerialPortName {
  QString Name;
  QString Location;
};
QList<TSerialPortName> SerialPortNames();
// True when the system lists a port of this name or system location, when the
// system lists no port at all, or when name is an existing pseudo-terminal
// (which no system list names). Reading the system's list is slow (each
// serial device of the system is looked at), so a list read less than a
// second ago is used again; keep it off any path that runs per byte or per
// telegram.
bool SerialPortPresent(const QString& name);
// Replaces the system's list for tests: each entry is a system location (or a
// bare name); nullopt restores the system's list. Either way the next
// SerialPortPresent reads the list afresh.
void SetSerialPortListForTest(const std::optional<QStringList>& ports);
// How often the list has been read so far (tests).
int SerialPortListReads();

// The value, or bit n of it when the variable name has a ".0" .. ".15" suffix
// text and a "B<n>" (n = 15 down to 0; bit 31 when none).
quint32 BitByNameSuffix(quint32 value, const QString& name);

// True when number is one of the listed article numbers (read once from the
// program's resource list).
bool IsListedDeviceNumber(int number);
// Replaces the list (tests); nullopt returns to the resource list.
void SetListedDeviceNumbers(const std::optional<QStringList>& numbers);

// "M<code div 256>:FC<code mod 256>", for example 786 gives "M3:FC18".
QString FormatModuleFaultCode(quint16 code);

// Swaps the characters of each pair: "ABCD" gives "BADC", "ABC" gives "BAC".
QString SwapCharPairs(const QString& text);
