#pragma once
// The data logger's text files, without widgets: the backup DL.tmp written
// while sampling, the protocol files *.LOG (TAB) and *.CSV (";") with a PNG
// of the chart beside them, and the reading of a LOG or DL.tmp file back into
// the chart, at once or replayed at its recorded pace.
//
// A row: date, two blanks, separator, time, separator, then one field per
// channel line shown in the legend, each followed by the separator; a line
// that has no value at that time gives an empty field, which reading takes
// as no point for that column. Dates use
// the locale's short date pattern with a four-digit year (Qt's short formats
// have two-digit years, which Qt reads back as 19xx); a protocol file carries
// that pattern on its second line so that a reader can parse its dates. Times
// are "hh:mm:ss,zzz" with the locale's time separator ("hh:mm:ss" when a
// recording at intervals of 1000 ms and above is saved; lines read from a
// file are saved with their times as the file wrote them). Relative times
// stand on the date-time zero date 1899-12-30.
//
// A protocol file has one row per point of the time base (line 0), its last
// one too: a row per answered request of a recording (per cycle for the
// process image and the symbol channels, the rows DL.tmp holds), and a row
// per row of a file read back, so that saving it again keeps all of them.
//
// Reading parses the whole file into a new line model first and swaps it in
// only when the file was taken: a refused file changes nothing. The replay
// plays the parsed rows on a timer, round(gap / TurboFactor) ms apart.

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "shell/linemodel.h"

class QTimer;
class TLoggerEngine;

// An analog field: one decimal, at most five significant digits, the
// exponent form from 99999.5 on; the locale's decimal separator.
QString LogValueText(double value);
// The locale's time separator.
QChar LogTimeSeparator();
// "hh:mm:ss,zzz" (withMs) or "hh:mm:ss" of the milliseconds since midnight.
QString LogTimeText(int msOfDay, bool withMs);
// Date, two blanks, sep, time, sep of a row at ms; relative rows count from
// zeroMs on the zero date 1899-12-30.
QString LogRowStart(qint64 ms, bool relative, qint64 zeroMs, bool withMs, QChar sep, const QString& datePattern);

// A column of the files: a channel line shown in the legend.
struct TLogColumn {
  int Line = 0;
  bool Digital = false;
  double Base = 0;  // a two-state line's band base (the value of state 0)
};
std::vector<TLogColumn> LogColumns(const TLineModel& lines);
// sep, sep, then every column's title followed by sep.
QString LogHeading(const TLineModel& lines, QChar sep);
// A column's field for value: the state of a two-state line, else the
// analog text.
QString LogField(const TLogColumn& column, double value);

// A date pattern as it stands on line 2 of an older file, in Qt's letters:
// month letters "m"/"mm" of either case become "M"/"MM".
QString QtDatePattern(const QString& pattern);
// Date text parsed by pattern; its separators may be any non-digit, a
// trailing one is accepted, two-digit years are 20yy. Invalid when it fails.
QDate ParseLogDate(const QString& text, const QString& pattern);

// A parsed file.
struct TLogRow {
  qint64 Ms = 0;
  int FileLine = 0;
  std::vector<std::pair<int, double>> Points;  // line index, value
};
struct TLogFile {
  QString Title;
  TLineModel Lines;  // Series1, Series2, then the columns
  std::vector<TLogRow> Rows;
  bool TimesWithMs = false;  // a row's time carried milliseconds
  QStringList Problems;  // "file:line" of every row cut short or skipped ("file:line: why" for some)
  QString Error;         // why the file was refused ("file:line: ...")
};
// Parses the lines of a LOG or DL.tmp file; false (Error set) when it has no
// TAB-separated heading, more heading columns than DlIniMaxChannels (checked
// before any column is made) or no data row. A row with more fields than the
// heading has columns is not taken and named in Problems with why. Memory
// grows with the fields the file holds, not with the heading's width times
// its rows. progress, when given, hears (line, lines) every ProgressLines lines.
inline constexpr qsizetype ProgressLines = 4096;
bool ParseLogFile(const QStringList& lines, const QString& fileName, int lineWidth, TLogFile& out,
                  const std::function<void(qsizetype, qsizetype)>& progress = {});
// The points of a row into the lines.
void ApplyLogRow(TLineModel& lines, const TLogRow& row);

class TLoggerFiles : public QObject {
  Q_OBJECT
 public:
  static constexpr int MaxLogLines = 1000;
  // Problem lines named in the report of a read.
  static constexpr int ProblemLinesNamed = 3;
  // Rows per progress step while saving.
  static constexpr int ProgressStep = 1000;

  // Installs itself in the engine's hooks.
  explicit TLoggerFiles(TLoggerEngine& engine, QObject* parent = nullptr);
  ~TLoggerFiles() override;

  // The chart as PNG bytes; empty when there is none.
  std::function<QByteArray()> ChartPicture;

  static QString TmpFileName();  // DL.tmp in WorkDir

  // ---- backup ----
  // Title, empty line and heading into DL.tmp; false with the reason.
  bool RecordingStarting(QString* why);
  // One row per sample cycle (an empty field for a line without a value),
  // appended every FlushLines rows.
  void WriteLogLine();
  // Appends the rows collected so far (every way out of sampling does, first).
  // A failure is said once (Warning) and the rows stay for the next attempt;
  // false then.
  bool FlushLogLines();
  QStringList LogLines;
  bool BackupFailing() const { return m_backupFailing; }

  // ---- protocol file ----
  // The whole dialogue: question, save dialog, relative question, file,
  // picture. True when a file was written.
  bool SaveLogFile();
  // Writes fileName (asks before overwriting) and its picture; IDS_35 on
  // an error. True when both were written.
  bool WriteProtocolFile(const QString& fileName, bool relative);
  static QString PictureName(const QString& fileName);

  // ---- reading and replay ----
  bool OpenGraphic();  // open dialog, then ReadLogFile
  bool ReadLogFile(const QString& fileName);
  bool Video();  // open dialog, then StartReplay
  bool StartReplay(const QString& fileName);
  void StopReplay();
  bool Replaying() const;
  // The waits of the current or last replay, in ms.
  QList<int> ReplayWaits;

 signals:
  // PrgBarDL: maximum 0 hides it.
  void Progress(int value, int maximum);
  void Warning(const QString& text);
  // A file's lines were swapped into the engine (chart to rebuild).
  void LinesReplaced();
  // A replayed row's points were added; the axis is StartTime .. + range.
  void ReplayStepped();
  void ReplayFinished();

 private:
  bool ReadInto(const QString& fileName, TLogFile& file);
  void SwapIn(TLogFile& file, bool withPoints);
  void ReplayNext();

  TLoggerEngine& m_engine;
  bool m_backupFailing = false;
  // The lines shown came from a file whose times had milliseconds (true) or
  // whole seconds (false); empty for a recording.
  std::optional<bool> m_fileTimesWithMs;
  QTimer* m_replayTimer = nullptr;
  std::vector<TLogRow> m_replayRows;
  size_t m_replayNext = 0;
  qint64 m_replayTime = 0;
};
