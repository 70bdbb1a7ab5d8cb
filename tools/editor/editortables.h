#pragma once
// The EEPROM editor's data tables, each read from its data file of the
// program (tools/data/), once:
// - the type suffixes the linker-map page builders expect: for each builder
//   and width the endings (upper-cased, two characters) a name should have.
//   A name without one still gets its row; only a warning is shown.
// - the test-bench commands of the memory page: "<name>;<code>", the code the
//   device's 16-bit command word as four upper-case hex digits.
// A loader refuses a file it cannot take whole with "file:line: why".

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

enum class TSuffixBuilder { FS, NFS, QuVell };
enum class TSuffixWidth { TwoByte, OneByte };

struct TEditorSuffixes {
  QHash<int, QStringList> Lists;  // by Key(builder, width)
  static int Key(TSuffixBuilder b, TSuffixWidth w) { return int(b) * 2 + int(w); }
  const QStringList& Of(TSuffixBuilder b, TSuffixWidth w) const;
};

// Refused: an unknown builder or width, a suffix that is not two upper-case
// letters or digits, a suffix or list given twice, a list missing.
std::optional<TEditorSuffixes> LoadEditorSuffixes(const QString& fileName, QString* error = nullptr);
// The program's table (empty lists if its data file were broken, so every name warns rather than none).
const TEditorSuffixes& EditorSuffixes();

struct TTestCommand {
  QString Text;  // the list's line, "<name>;<code>"
  QString Code;  // four upper-case hex digits
};
// The same file holds the acknowledgement list ("ack<TAB><word>;<name>", the
// list's text), in its order.
// It also holds the checksum presets ("crc<TAB><value>;<caption><TAB><target>").
struct TCrcPreset {
  QString Text;    // the list's text, "<value>;<caption>"
  quint8 Value = 0;
  QString Target;  // the EEPROM symbol written
};
struct TTestCommandTable {
  QList<TTestCommand> Commands;
  QStringList Acks;  // "<word>;<name>"
  QList<TCrcPreset> CrcPresets;
};
// Refused: a line without ";" and name, a code or word that is not four
// upper-case hex digits, a name, code or word given twice, a preset value
// outside 0..255 or without caption or target, no command at all.
std::optional<TTestCommandTable> LoadEditorTestTable(const QString& fileName, QString* error = nullptr);
std::optional<QList<TTestCommand>> LoadEditorTestCommands(const QString& fileName, QString* error = nullptr);
// The program's lists (empty if its data file were broken).
const QList<TTestCommand>& EditorTestCommands();
const QStringList& EditorTestAcks();
const QList<TCrcPreset>& EditorCrcPresets();
// The entry of the acknowledgement list whose text holds the word read back
// (four upper-case hex digits); -1 when none does (no entry is chosen then).
int TestAckIndex(const QStringList& acks, const QString& word);

// The system statistics: the sixteen fault texts (bit j of a fault word), the
// captions of the system parameter rows (the byte EEA_LOCKOUT_SYSTEM + i) and
// of the decoded rows. Refused: an unknown kind, a text given twice within
// its kind, other than 16 faults, 37 rows or 12 results.
struct TSysStatTable {
  QStringList Faults;
  QStringList Rows;
  QStringList Results;
};
inline constexpr int SysFaultCount = 16, SysRowCount = 37, SysResultCount = 12;
std::optional<TSysStatTable> LoadSysStatTable(const QString& fileName, QString* error = nullptr);
// The program's table (empty lists if its data file were broken).
const TSysStatTable& SysStatTable();
