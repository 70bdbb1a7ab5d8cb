#pragma once
// The EEPROM image text of the image file tool and the rules over it, free of
// widgets and of the bus.
//
// An image text is a list of lines: line 0 the symbol-file name, then one
// data line per EEPROM byte ("  5   200  name": the address right-aligned in
// three characters or wider, three blanks, the value right-aligned in three,
// two blanks, the name), and after a transfer a status line. A value is the
// three characters after the first run of three blanks, an address the text
// before that run.
//
// A KPX text restricts an image to an address window: line 0 the symbol-file
// line, then "StartAdr=", "EndAdr=" and "CRC=" lines, the data lines, and a
// file checksum line " xx   nnn" (the block checksum over all data values).
// Every rule that turns a text into device writes checks the whole text
// first and names the first faulty line; nothing is sent for a faulty text.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

class TBusDevice;

// The EEPROM addresses a range may name.
inline constexpr int EpxImageSize = 16384;
// The checksum rows of the window, in order.
inline constexpr int EpxCrcRowCount = 6;

// The texts the rules put into their messages (the window's language).
struct TEpxTexts {
  QString FormatError;   // "Format von folgendem Parameter fehlerhaft : "
  QString RangeError;    // "Folgender Parameter außerhalb des gültigen Bereichs : "
  QString Status;        // "Daten wurden übertragen!"
  QString KpxHint;       // "Diese Zeile wird automatisch entfernt beim Speichern!"
  QString Failed = {};   // "Error during data transfer!": the last line after a write that failed
};

// The data tables of the tool: the end address a read offers per value of
// the test-bench checksum address, the checksum constants a read shows in a
// row, and the texts a loaded line shows in a row.
struct TEpxLoadRow {
  QString Text;    // upper case
  int Row = 0;
  int Below = -1;  // the line index must be below it; -1: any line
};
struct TEpxTables {
  QHash<int, int> RangeEnds;
  QList<std::pair<QString, int>> ReadRows;
  QList<TEpxLoadRow> LoadRows;
};
std::optional<TEpxTables> LoadEpxTables(const QString& fileName, QString* error = nullptr);
// The tables of the program (built in).
const TEpxTables& EpxTables();

// A data line.
QString EpxDataLine(int address, int value, const QString& name);
// The value and the address text of a line (untrimmed); empty when the line has no run of three blanks.
QString EpxLineValue(const QString& line);
QString EpxLineAddress(const QString& line);
// A trimmed decimal integer, else nullopt.
std::optional<int> EpxInteger(const QString& text);

// "first;last": two integers within the image, first not above last.
std::optional<std::pair<int, int>> ParseEpxRange(const QString& text);
// The end address a read offers when the test-bench checksum byte lies at
// pruefCrc (0 when unknown).
int EpxDefaultEnd(int pruefCrc);
// The range text a window starts with for device (null: none).
QString EpxDefaultRange(const TBusDevice* device);
// Line 0 of a read: the symbol file's name, "??.syc" without a read one.
QString EpxSymbolLine(const TBusDevice* device);

// The name of a read EEPROM address and the checksum row its value goes to (-1: none).
struct TEpxName {
  QString Name;
  int CrcRow = -1;
};
TEpxName EpxReadName(const TBusDevice* device, int address);
// The name of a written address (by the constants list).
QString EpxWriteName(const TBusDevice* device, int address);

// The checksum rows a loaded text sets (row -> value text).
QHash<int, QString> EpxLoadCrcRows(const QStringList& lines);

// The lines a save writes: all but the last when it is the status line or the KPX hint line.
QStringList EpxSaveLines(const QStringList& lines, const TEpxTexts& texts);
// True when line is a status line: the transfer's, or that of a write that failed.
bool IsEpxStatusLine(const QString& line, const TEpxTexts& texts);

// (address, value) pairs to write, or the message that refuses them.
struct TEpxWrites {
  QList<std::pair<int, int>> Items;
  QString Error;
};
// The writes of first..last from an image text (status line removed): the
// lines from the one that shows first on, each showing its own address
// first + (r - k) and a value 0..255.
TEpxWrites EpxWritePlan(const QStringList& lines, int first, int last, const TEpxTexts& texts);

// A KPX text built from an image text (status line removed) and the three
// answers as typed; the message when a data line holds no value, or when the
// KPX transfer would refuse the text (CheckKpx: a header that is no number, a
// window that does not hold every data line's address).
struct TKpxBuild {
  QStringList Lines;
  QString Error;
};
TKpxBuild BuildKpx(const QStringList& image, const QString& start, const QString& end, const QString& crc,
                   const TEpxTexts& texts);

// A checked KPX text (status line removed): its window, its checksum wish
// and its writes; Error names the first faulty line, FileCrcError the
// checksum line that does not fit the values.
struct TKpxPlan {
  int Start = 0;
  int End = 0;
  int Crc = 0;
  QList<std::pair<int, int>> Items;
  QString Error;
  bool FileCrcError = false;
  bool Ok() const { return Error.isEmpty() && !FileCrcError; }
};
TKpxPlan CheckKpx(const QStringList& lines, const TEpxTexts& texts);

// The block checksum of values (in order).
int EpxValuesChecksum(const QList<int>& values);

// The items a retry sends again after item failed (-1: none known) of count: first..last.
std::pair<int, int> EpxRetryRange(int failed, int count);
