#pragma once
// The rules of the editor's memory and ion pages without widgets: the dump's
// command letter and addresses, its lines and the names they carry, the
// checksum over dumped lines, the ChipCom checksum of a typed telegram and
// the ion calibration bytes.
//
// The checksum over a dump works on a buffer of its own: no image of the
// editor (the block pages' write source) is touched.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TEepromSymbols;

// The memory areas of the choice, in item order ("xRam" only with XRAM symbols).
enum class TDumpArea { Rom, Eeprom, Ram, Stack, Xram };
// 'C', 'R', 'D', 'D', 'X'.
char DumpLetter(TDumpArea area);

// The dump's items: the letter and the first and last address sent. RAM,
// stack and XRAM addresses above 8191 drop by the XRAM page x 256 (not in
// the reduced editor: lower false). Nullopt for an address outside 0..65535
// or an end before the start (nothing sent).
struct TDumpRange {
  char Letter = 'R';
  int First = 0;
  int Last = 0;
};
std::optional<TDumpRange> DumpRange(TDumpArea area, int start, int end, int xramPage, bool lower = true);
// The two rows as typed: a row that is no number takes 0 (start) and 255 (end).
std::pair<int, int> DumpRows(const QString& start, const QString& end);

// "<address>\t<value>", with "\t<name>" for every letter but 'C' (an empty
// name leaves the field empty).
QString DumpLine(char letter, int address, int value, const QString& name);

// An EEPROM address's name: within a block the device mirrors in RAM, the
// RAM name at address + the block's offset; otherwise the first EEPROM name
// at the address. The blocks in rule order: FS, its copy, the service block
// and its copy (the service blocks only for descriptions without
// "iraEpkAnf"); a block whose symbols the description lacks is no block.
struct TDumpNameBlock {
  int First = 0;
  int Last = 0;
  int Offset = 0;
};
QList<TDumpNameBlock> DumpNameBlocks(const TEepromSymbols& symbols);
QString EepromDumpName(int address, const QList<TDumpNameBlock>& blocks,
                       const std::function<QString(int)>& ramName, const std::function<QString(int)>& eepromName);

// The checksum over dumped lines from the start address: lines holding ":"
// rewritten first (the first ":" becomes a TAB, a TAB appended), then the
// second fields of the n = target - start lines from the start's line summed
// into a buffer of its own by the block checksum; EEPROM keeps it as the
// device stores it, every other memory gets its complement.
// The reduced editor's form takes the lines as they stand, never
// complements, and bounds the target (not the span) by 1023.
enum class TDumpChecksumForm { Editor, Reduced };
struct TDumpChecksum {
  std::optional<int> Crc;
  QString Error;  // "Intervall: 0-1023" or "Bereichsüberschreitung!"
};
inline constexpr int DumpChecksumSpan = 1023;
TDumpChecksum DumpChecksum(QStringList& lines, int start, int target, bool eeprom,
                           TDumpChecksumForm form = TDumpChecksumForm::Editor);

// The ChipCom CRC of a typed telegram ("03 50 0": spaces skipped, two digits
// a byte, a single last digit dropped) as two upper-case hex digits; empty
// when no byte results or a pair is no hex number.
QString CComChecksumText(const QString& text);

// The four calibration bytes from the measured value: v, 255 - v, v, 255 - v.
QList<int> IonCalibration(int measured);
