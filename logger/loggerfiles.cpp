/*
 * Turns the chart's lines into text rows and back: for the running backup, for a protocol file
 * with its picture, and for showing or replaying a saved file. The formatting helpers at the top
 * serve both writers, so their rows share one layout, which ParseLogFile takes apart again into
 * lines and timed rows. TLoggerFiles works on the engine's own line model and hangs itself into
 * the engine's three recording hooks. A file is parsed completely into a TLogFile before SwapIn
 * replaces the shown lines, and nothing is swapped in while a recording runs or pauses. A replay
 * uses the same rows, applied one at a time by a single-shot timer.
 */
#include "logger/loggerfiles.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>
#include <QDir>
#include <cmath>

#include "core/paramlines.h"
#include "core/prompt.h"
#include "core/savefile.h"
#include "core/sinks.h"
#include "core/textfile.h"
#include "core/waitcursor.h"
#include "core/workdir.h"
#include "logger/dlini.h"
#include "logger/legends.h"
#include "logger/loggerengine.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 MsPerDay = 86'400'000;
// The date-time type's zero date, on which relative times stand.
const QDate ZeroDate(1899, 12, 30);

// The decimal sign follows the default locale. Group separators are left out because ParseValue
// turns a comma into a point, so "1,234.5" would become "1.234.5" and be refused.
QLocale NumberLocale() {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale;
}

QString Two(int v) { return QString::number(v).rightJustified(2, u'0'); }

// The digit groups of text, in order.
QList<int> DigitGroups(QStringView text, bool* ok) {
  // Any non-digit ends a group, so the kind and number of separators do not matter. A minus sign
  // is a separator too, hence no group is negative.
  QList<int> groups;
  int value = 0, digits = 0;
  *ok = true;
  auto flush = [&] {
    if (digits == 0) return;
    // A group of more than four digits makes the whole text bad but is still appended, so callers
    // must look at ok before they use the groups.
    if (digits > 4) *ok = false;
    groups.append(value);
    value = digits = 0;
  };
  for (const QChar c : text) {
    if (c >= u'0' && c <= u'9') {
      // The limit of five digits also keeps value from overflowing on a long run of digits.
      if (digits < 5) value = value * 10 + (c.unicode() - u'0');  // more is refused anyway
      ++digits;
    } else {
      flush();
    }
  }
  // The last group has no separator behind it and would be lost without this call.
  flush();
  return groups;
}

// "h:m:s" (any non-digit separators) as ms since midnight; -1 when bad.
int ParseTimeOfDay(QStringView text) {
  bool ok = false;
  const QList<int> g = DigitGroups(text, &ok);
  // Seconds may be missing: "12:30" gives ((12 * 60 + 30) * 60 + 0) * 1000 = 45000000.
  if (!ok || g.size() < 2 || g.size() > 3) return -1;
  const int h = g[0], m = g[1], s = g.size() > 2 ? g[2] : 0;
  if (h > 23 || m > 59 || s > 59) return -1;
  return ((h * 60 + m) * 60 + s) * 1000;
}

bool ParseValue(QStringView field, double* value) {
  const QStringView t = field.trimmed();
  bool ok = false;
  if (t.contains(u','))
    *value = t.toString().replace(u',', u'.').toDouble(&ok);
  else
    *value = t.toDouble(&ok);
  return ok && std::isfinite(*value);
}

// Declared ahead because ParseLogDate calls it before its definition further down.
QDate ParseDate(QStringView text, const QString& pattern);

QString Ids35() { return DataLoggerText(u"IDS_35"_s, u"Error while writing file!"_s); }

}  // namespace

// ---- formats ---------------------------------------------------------------------------

QString LogValueText(double value) {
  // One decimal is always shown. With a decimal comma, 12.34 gives "12,3" and 12345.6 gives
  // "12346,0", rounded to a whole number first. From 99999.5 on, where rounding would need a sixth
  // digit, the exponent form takes over. Values below 1 skip the logarithm, which has no finite
  // result for 0.
  const QLocale locale = NumberLocale();
  if (!std::isfinite(value)) return locale.toString(value);
  const double a = std::fabs(value);
  if (a >= 99999.5) return locale.toString(value, 'E', 4);
  // Five significant digits: a value with five whole digits loses its decimal.
  const int whole = a < 1 ? 1 : int(std::floor(std::log10(a))) + 1;
  double r = whole >= 5 ? std::round(value) : std::round(value * 10) / 10;
  if (r == 0) r = 0;  // no "-0,0"
  return locale.toString(r, 'f', 1);
}

QChar LogTimeSeparator() { return LocaleTimeSeparator(); }

// 3723045 ms gives 01, 02, 03 and, with withMs, ",045". The comma before the milliseconds is fixed
// and does not follow the locale. ParseLogFile relies on the two-digit padding, since it finds the
// milliseconds by their position.
QString LogTimeText(int msOfDay, bool withMs) {
  const QChar sep = LogTimeSeparator();
  const int s = msOfDay / 1000;
  QString text = Two(s / 3600) + sep + Two(s / 60 % 60) + sep + Two(s % 60);
  if (withMs) text += u',' + QString::number(msOfDay % 1000).rightJustified(3, u'0');
  return text;
}

// Builds the date and time part of a row. A relative time is the distance from zeroMs, not below
// 0, counted in days from ZeroDate: 25 hours give 1899-12-31 and 01:00:00. An absolute time is
// shown as local time. The two blanks after the date matter: together with a TAB they are the mark
// by which ParseLogFile joins date and time.
QString LogRowStart(qint64 ms, bool relative, qint64 zeroMs, bool withMs, QChar sep, const QString& datePattern) {
  QDate date;
  int msOfDay = 0;
  if (relative) {
    const qint64 off = qMax<qint64>(0, ms - zeroMs);
    date = ZeroDate.addDays(off / MsPerDay);
    msOfDay = int(off % MsPerDay);
  } else {
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(ms);
    date = when.date();
    msOfDay = when.time().msecsSinceStartOfDay();
  }
  return date.toString(datePattern) + u"  "_s + sep + LogTimeText(msOfDay, withMs) + sep;
}

std::vector<TLogColumn> LogColumns(const TLineModel& lines) {
  std::vector<TLogColumn> columns;
  for (int i = 1; i < lines.Count(); ++i) {
    const TChartLine& l = lines.Line(i);
    if (!l.InLegend || l.Tag == LineTagDesign || IsZeroLineTag(l.Tag)) continue;
    TLogColumn c;
    c.Line = i;
    c.Digital = l.Tag == LineTagDigital;
    // A digital line finds its base in the line directly after it, whose tag is the base value
    // itself. Whoever adds lines must therefore keep each zero line right behind its digital line.
    if (c.Digital && i + 1 < lines.Count() && IsZeroLineTag(lines.Line(i + 1).Tag)) c.Base = lines.Line(i + 1).Tag;
    columns.push_back(c);
  }
  return columns;
}

// The two leading separators stand above date and time. Each title is followed by a separator, the
// last one too, which is why the reader drops the text after the last TAB.
QString LogHeading(const TLineModel& lines, QChar sep) {
  QString heading = QString(sep) + sep;
  for (const TLogColumn& c : LogColumns(lines)) heading += lines.Line(c.Line).Title + sep;
  return heading;
}

// A digital value is stored shifted by its base, so the base is taken off again: a point at -3 on
// base -4 is written as 1.
QString LogField(const TLogColumn& column, double value) {
  if (column.Digital) return QString::number(qRound(value - column.Base));
  return LogValueText(value);
}

// In a Qt pattern a small m means minutes, so a month written as "mm" has to become "MM".
QString QtDatePattern(const QString& pattern) {
  QString p = pattern;
  p.replace(u'm', u'M');
  return p;
}

QDate ParseLogDate(const QString& text, const QString& pattern) { return ParseDate(text, pattern); }

namespace {
// Reads the numbers in the order of the pattern and ignores its separators. "dd.MM.yyyy" reduces
// to d, M, y, so "03.07.24" gives 3 July 2024. A pattern that does not reduce to three parts, or a
// text without exactly three groups, gives an invalid date. A day the calendar does not have also
// comes out invalid, so callers test isValid.
QDate ParseDate(QStringView text, const QString& pattern) {
  // The order of day, month and year as the pattern has them.
  QString order;

  for (const QChar c : pattern) {
    const QChar k = c == u'm' ? u'M' : c;
    if (k != u'd' && k != u'M' && k != u'y') continue;

    if (order.isEmpty() || order.back() != k) order += k;
  }
  if (order.size() != 3) return {};
  bool ok = false;
  const QList<int> g = DigitGroups(text, &ok);
  if (!ok || g.size() != 3) return {};
  int d = 0, m = 0, y = 0;
  for (int i = 0; i < 3; ++i) {
    if (order[i] == u'd') d = g[i];
    if (order[i] == u'M') m = g[i];
    if (order[i] == u'y') y = g[i];
  }
  // Two-digit years (old files, old patterns) are of this century.
  if (y < 100) y += 2000;
  return QDate(y, m, d);
}
}  // namespace

// ---- reading ---------------------------------------------------------------------------

bool ParseLogFile(const QStringList& lines, const QString& fileName, int lineWidth, TLogFile& out,
                  const std::function<void(qsizetype, qsizetype)>& progress) {
  // Clears the result first, so nothing of an earlier file remains. After a refusal out may hold a
  // title and some lines, but only Error is meant for use.
  out = TLogFile();
  const QString name = QFileInfo(fileName).fileName();
  auto refuse = [&](int line, const QString& why) {
    out.Error = name + u':' + QString::number(line) + u": "_s + why;
    return false;
  };
  if (lines.size() < 3)
    return refuse(qMax(1, int(lines.size())), DataLoggerText(u"strcLogNoHeading"_s, u"no heading with TAB separators"_s));
  out.Title = lines[0];
  // The backup file has an empty second line, see RecordingStarting. Its dates are written with
  // LogDatePattern, so the same pattern reads them.
  const QString pattern = lines[1].trimmed().isEmpty() ? LogDatePattern() : QtDatePattern(lines[1].trimmed());
  QString heading = lines[2];
  // Takes off what stands above date and time, so that title 0 belongs to the first field after
  // the time. The heading can have this part as " ; " or as two TABs.
  if (heading.contains(u" ; "_s)) heading.remove(0, 4);
  if (heading.contains(u"\t\t"_s)) heading.remove(0, 2);
  if (!heading.contains(u'\t'))
    return refuse(3, DataLoggerText(u"strcLogNoHeading"_s, u"no heading with TAB separators"_s));
  // Counted before a column is made: each column costs a line and its points.
  const qsizetype headingColumns = heading.count(u'\t');
  if (headingColumns > DlIniMaxChannels)
    return refuse(3, DataLoggerText(u"strcLogTooManyColumns"_s, u"%1 columns, more than the %2 channels of the logger"_s)
                         .arg(headingColumns)
                         .arg(DlIniMaxChannels));

  // Two hidden design lines take the indices 0 and 1, so the channel lines start at 2. The first
  // one receives the time base; LogColumns passes over the second because of its tag.
  TChartLine series1;
  series1.Tag = LineTagDesign;
  series1.Visible = false;
  series1.InLegend = false;
  out.Lines.Add(series1);
  TChartLine series2 = series1;
  series2.RightAxis = true;
  out.Lines.Add(series2);
  struct TColumn {
    int Line;
    int Zero;
    int Base;
  };
  std::vector<TColumn> columns;
  QStringList titles = heading.split(u'\t');
  titles.removeLast();  // the text after the last TAB
  int base = 0;
  for (int c = 0; c < titles.size(); ++c) {
    TChartLine line;
    line.Title = titles[c];
    line.Colour = QColor::fromRgba(LineColours[size_t(c % 13)]);
    line.Width = lineWidth;
    const bool digital = IsDigitalLegend(titles[c]);
    line.Tag = digital ? LineTagDigital : LineTagAnalog;
    line.Step = digital;
    TColumn column{out.Lines.Add(line), -1, 0};
    if (digital) {
      // Each digital line gets its own band below zero: the first has base -2 and shows 0 and 1 at
      // -2 and -1, the second has base -4 and shows them at -4 and -3. Signals of 0 and 1 thus do
      // not overlap.
      base -= 2;
      TChartLine zero;
      zero.Title = u"ZL "_s + titles[c];
      zero.Colour = line.Colour;
      zero.Width = 1;
      zero.Style = Qt::DotLine;
      zero.Tag = base;
      zero.Step = true;
      zero.InLegend = false;
      column.Zero = out.Lines.Add(zero);
      column.Base = base;
    }
    columns.push_back(column);
  }

  const QString tooManyFields =
      DataLoggerText(u"strcLogTooManyFields"_s, u"more fields than the heading has columns"_s);
  // Holds the last time read and carries over from row to row: a row without date and time gets
  // the time of the row before it, or the present time if there was none.
  qint64 s = QDateTime::currentMSecsSinceEpoch();
  for (qsizetype li = 3; li < lines.size(); ++li) {
    if (progress && li % ProgressLines == 0) progress(li, lines.size());
    QString text = lines[li];
    if (text.trimmed().isEmpty()) continue;
    // Makes one field of date and time, so "01.02.2024  TAB 10:00:00" is recognised below by its
    // semicolon and does not count as a column.
    const qsizetype group = text.indexOf(u"  \t"_s);
    if (group >= 0) text.replace(group, 3, u" ; "_s);
    TLogRow row;
    row.FileLine = int(li + 1);
    bool problem = false, skipped = false;
    QString why;  // said beside the line when it is not the plain "cut short or skipped"
    size_t column = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size() && !problem; ++i) {
      // A field ends at a TAB or an underscore. Text after the last separator is not read, so a
      // row whose writing broke off inside a number does not yield a wrong value.
      if (text[i] != u'\t' && text[i] != u'_') continue;
      const QStringView field = QStringView(text).mid(start, i - start);
      start = i + 1;
      const qsizetype semi = field.indexOf(u';');
      if (semi >= 0) {
        const QDate date = ParseDate(field.left(semi), pattern);
        const QStringView after = field.mid(semi + 1);
        // Milliseconds from the eleventh character on: " hh:mm:ss,zzz".
        int ms = 0;
        bool msOk = true;
        if (after.size() > 9) {
          ms = after.mid(10).trimmed().toInt(&msOk);
          out.TimesWithMs = true;
        }
        const int time = ParseTimeOfDay(after.size() > 9 ? after.left(9) : after);
        if (!date.isValid() || time < 0 || !msOk) {
          // With skipped set the whole row is dropped. With problem alone, as for a bad value, the
          // points gathered before it are kept.
          problem = skipped = true;
          break;
        }
        // Date and time are taken as local time, as LogRowStart writes them. The milliseconds are
        // added afterwards because the time of day was parsed in whole seconds.
        s = QDateTime(date, QTime::fromMSecsSinceStartOfDay(time)).toMSecsSinceEpoch() + ms;
        row.Ms = s;
        continue;
      }
      // An empty field is a line that had no value at that time (as the
      // logger writes it): no point, and the next field is the next column.
      const bool empty = field.trimmed().isEmpty();
      double value = 0;
      if (!empty && !ParseValue(field, &value)) {
        problem = true;  // a bad value ends its line
        break;
      }
      row.Ms = s;
      if (column >= columns.size()) {  // a field the heading has no column for: the row is not taken
        why = u": "_s + tooManyFields;
        problem = skipped = true;
        break;
      }
      {
        // The index is valid because a field beyond the heading's columns has left the loop above.
        const TColumn& c = columns[column];
        // The time base gets a point for every row, so that saving it again keeps the row.
        if (column == 0) row.Points.push_back({0, value});
        // Shifts a digital value into its band, the reverse of LogField: 1 on base -4 becomes a
        // point at -3, with a point at -4 on the zero line.
        if (!empty && c.Zero >= 0) {
          row.Points.push_back({c.Line, value + c.Base});
          row.Points.push_back({c.Zero, double(c.Base)});
        } else if (!empty) {
          row.Points.push_back({c.Line, value});
        }
      }
      ++column;
    }
    if (problem) out.Problems << name + u':' + QString::number(li + 1) + why;
    // A row without any field ending in a separator has no points and is left out, too. The rows
    // kept therefore each have at least the time base point.
    if (!skipped && !row.Points.empty()) out.Rows.push_back(std::move(row));
  }
  if (out.Rows.empty())
    return refuse(int(lines.size()), DataLoggerText(u"strcLogNoData"_s, u"no data line"_s));
  return true;
}

// Appends the row's points in the model's current state. Points for lines the model does not have
// are dropped.
void ApplyLogRow(TLineModel& lines, const TLogRow& row) {
  for (const auto& [line, value] : row.Points)
    if (line < lines.Count()) lines.Line(line).Append(row.Ms, value);
}

// ---- TLoggerFiles -----------------------------------------------------------------------

TLoggerFiles::TLoggerFiles(TLoggerEngine& engine, QObject* parent)
    : QObject(parent), m_engine(engine), m_replayTimer(new QTimer(this)) {
  // Single shot, because each wait has its own length: ReplayNext starts the timer again for the
  // next row.
  m_replayTimer->setSingleShot(true);
  connect(m_replayTimer, &QTimer::timeout, this, [this] {
    if (m_replayNext >= m_replayRows.size()) return;
    ApplyLogRow(m_engine.Lines(), m_replayRows[m_replayNext]);
    m_engine.Lines().Touch();
    ++m_replayNext;
    emit ReplayStepped();
    ReplayNext();
  });
  // The hooks capture this object, so the destructor has to empty them again. The engine is held
  // by reference and must outlive this object.
  m_engine.RecordingStarting = [this](QString* why) { return RecordingStarting(why); };
  m_engine.CycleCompleted = [this] { WriteLogLine(); };
  m_engine.RecordingEnding = [this] { FlushLogLines(); };
}

TLoggerFiles::~TLoggerFiles() {
  m_replayTimer->stop();
  m_engine.RecordingStarting = nullptr;
  m_engine.CycleCompleted = nullptr;
  m_engine.RecordingEnding = nullptr;
}

QString TLoggerFiles::TmpFileName() { return QDir(WorkDir).filePath(u"DL.tmp"_s); }

// Runs before the first sample. A replay is ended first, since its timer would go on adding points
// to the recording's lines. The heading is written at once, so a backup file that cannot be
// written refuses the start with a reason instead of showing up during sampling.
bool TLoggerFiles::RecordingStarting(QString* why) {
  StopReplay();
  // From here on the lines are no longer those of a file, so saving decides about milliseconds by
  // the sampling interval again.
  m_fileTimesWithMs.reset();
  LogLines.clear();
  m_backupFailing = false;
  TextFile file;
  const QString name = TmpFileName();
  bool ok = file.OpenWrite(name);
  if (ok) {
    file.WriteLine(m_engine.ChartTitle);
    // The line where a protocol file has its date pattern stays empty, which ParseLogFile reads as
    // LogDatePattern.
    file.WriteLine();
    file.WriteLine(LogHeading(m_engine.Lines(), u'\t'));
    ok = file.Close();
  }
  if (!ok && why) *why = SaveErrorText(name, file.ErrorString());
  return ok;
}

// Adds one row per finished cycle, stamped with the newest point of the time base. Each column
// shows its latest value, which may be older than this cycle if the channel has not answered
// since.
void TLoggerFiles::WriteLogLine() {
  if (m_engine.IsStopped || !m_engine.UseTmpFile) return;
  const TLineModel& lines = m_engine.Lines();
  if (lines.Count() <= 1 || lines.Line(0).Points.empty()) return;
  QString row = LogRowStart(lines.Line(0).Points.back().Ms, false, 0, true, u'\t', LogDatePattern());
  // A line without a value yet gives an empty field, as in a saved file: the
  // row of every cycle is kept.
  for (const TLogColumn& c : LogColumns(lines)) {
    const std::vector<TSample>& points = lines.Line(c.Line).Points;
    if (!points.empty()) row += LogField(c, points.back().Value);
    row += u'\t';
  }
  LogLines.append(row);
  if (LogLines.size() >= m_engine.FlushLines) FlushLogLines();
  // Rows pile up here only while appending fails. At MaxLogLines they are all given up, which
  // bounds the memory used during a long failure.
  if (LogLines.size() >= MaxLogLines) LogLines.clear();
}

// Rows are removed only after they have been appended, so a failed flush loses nothing and the
// next one tries the same rows again. An empty list counts as success and does not touch the file.
bool TLoggerFiles::FlushLogLines() {
  if (LogLines.isEmpty()) return true;
  QString reason;
  if (AppendTextLines(TmpFileName(), LogLines, &reason)) {
    LogLines.clear();
    // A success ends the failure, so a later one is reported anew.
    m_backupFailing = false;
    return true;
  }
  if (!m_backupFailing) {
    // Said once: the rows stay and are tried again at the next flush.
    m_backupFailing = true;
    emit Warning(DataLoggerText(u"strcBackupFailing"_s, u"The backup file is not being written:"_s) + u' ' +
                 TmpFileName() + u": "_s + reason);
  }
  return false;
}

// Only the last extension is replaced: "run.2.LOG" gives "run.2.png" in the same folder.
QString TLoggerFiles::PictureName(const QString& fileName) {
  const QFileInfo info(fileName);
  return QDir(info.path()).filePath(info.completeBaseName() + u".png"_s);
}

// False also means that the user declined or cancelled, not only that writing failed.
bool TLoggerFiles::SaveLogFile() {
  if (m_engine.Lines().Count() == 0 || LogColumns(m_engine.Lines()).empty()) return false;
  if (!AskYesNo(DataLoggerText(u"IDS_30"_s, u"Soll die Protokolldatei des Datenloggers gespeichert werden?"_s)))
    return false;
  QString name;
  // A name typed without an extension becomes a LOG file.
  if (!ExecuteSaveDialog(DataLoggerText(u"strcGraphikDateiSpeichern"_s, u"Graphik-Datei speichern"_s),
                         DataLoggerText(u"strcFilterLOG_CSV"_s, u"LOG-file (*.LOG;*.CSV)|*.LOG;*.CSV"_s), u"*.LOG"_s,
                         name))
    return false;
  const bool relative = AskYesNo(u"Relative Zeit in Datei?"_s);
  return WriteProtocolFile(name, relative);
}

bool TLoggerFiles::WriteProtocolFile(const QString& fileName, bool relative) {
  if (!OpenTextFileWrite(fileName)) return false;
  TextFile& file = SharedTextFile();
  const TLineModel& lines = m_engine.Lines();
  const QChar sep = fileName.toUpper().contains(u".CSV"_s) ? u';' : u'\t';
  const QString pattern = LogDatePattern();
  file.WriteLine(m_engine.ChartTitle);
  file.WriteLine(pattern);
  file.WriteLine(LogHeading(lines, sep));
  const std::vector<TLogColumn> columns = LogColumns(lines);
  const std::vector<TSample>& base = lines.Line(0).Points;
  const qsizetype n = qsizetype(base.size());
  // A recording's times carry milliseconds below a sampling interval of one
  // second; lines read from a file keep the times as the file wrote them,
  // whatever the rate set now.
  const bool withMs = m_fileTimesWithMs.value_or(m_engine.SampleInterval <= 999);
  // One row per point of the time base, the last one too: its values came
  // with it. Each column shows its latest point not later than the row's
  // time (its first point before that).
  std::vector<size_t> at(columns.size(), 0);
  emit Progress(0, int(n));
  for (qsizetype m = 0; m < n; ++m) {
    const qint64 t = base[size_t(m)].Ms;
    QString row = LogRowStart(t, relative, base.front().Ms, withMs, sep, pattern);
    // The position in at only moves forward from row to row, so every column is walked through
    // once; this needs points in rising time order. With points at 0, 1000 and 2500 ms, a row at
    // 2000 ms shows the one at 1000.
    for (size_t c = 0; c < columns.size(); ++c) {
      const std::vector<TSample>& points = lines.Line(columns[c].Line).Points;
      while (at[c] + 1 < points.size() && points[at[c] + 1].Ms <= t) ++at[c];
      if (!points.empty()) row += LogField(columns[c], points[at[c]].Value);
      row += sep;
    }
    file.WriteLine(row);
    if (m % ProgressStep == 0) emit Progress(int(m), int(n));
  }
  // A total of 0 marks the end of the progress display, here and after reading.
  emit Progress(0, 0);
  const bool written = file.Close();
  if (n == 0) {  // no time base: the file holds its heading only, no picture
    StatusSink().SetPanelText(3, QString());
    if (!written) ShowError(Ids35() + u"\r\n"_s + fileName + u"\r\n"_s + file.ErrorString());
    return written;
  }
  StatusSink().SetPanelText(3, QString());
  QString reason = file.ErrorString();
  bool ok = written;
  // The picture is made only once the text is written. If it fails, the result is false although
  // the protocol file itself is there.
  if (ok && ChartPicture) {
    const QByteArray png = ChartPicture();
    ok = !png.isEmpty() && SaveFileWhole(PictureName(fileName), png, &reason);
    if (!ok) {
      ShowError(Ids35() + u"\r\n"_s + PictureName(fileName) + u"\r\n"_s + reason);
      return false;
    }
  }
  if (!written) ShowError(Ids35() + u"\r\n"_s + fileName + u"\r\n"_s + reason);
  return ok;
}

// Reads into file only and leaves the engine alone, so a refused file does not change what is
// shown. The inner block ends the hourglass before an error message appears.
bool TLoggerFiles::ReadInto(const QString& fileName, TLogFile& file) {
  QStringList lines;
  if (!ReadTextFileLines(fileName, lines)) return false;
  bool parsed = false;
  {
    // A long recording takes a moment: the hourglass and the progress bar
    // (by lines) show it.
    const TWaitCursor hourglass;
    parsed = ParseLogFile(lines, fileName, m_engine.LineWidth, file,
                          [this](qsizetype done, qsizetype total) { emit Progress(int(done), int(total)); });
    emit Progress(0, 0);
  }
  if (!parsed) {
    ShowError(file.Error);
    return false;
  }
  return true;
}

// Needs at least one row, since the start time comes from the first; a successful ParseLogFile
// guarantees that. The lines are moved out of file, the rows stay in it for StartReplay.
void TLoggerFiles::SwapIn(TLogFile& file, bool withPoints) {
  TLineModel& lines = m_engine.Lines();
  // The new model brings its own generation count. It is raised above the old one, so that a
  // comparison of generations notices the exchange.
  const quint64 before = lines.Generation();
  lines = std::move(file.Lines);
  if (withPoints)
    for (const TLogRow& row : file.Rows) ApplyLogRow(lines, row);
  while (lines.Generation() <= before) lines.Touch();
  m_engine.ChartTitle = file.Title;
  m_fileTimesWithMs = file.TimesWithMs;
  m_engine.StartTime = file.Rows.front().Ms;
  m_engine.LastTime = withPoints ? file.Rows.back().Ms : m_engine.StartTime;
}

// Said once, after the new lines are shown: the rows cut short or skipped.
static void ReportProblems(const QStringList& problems) {
  if (problems.isEmpty()) return;
  // Names the first ProblemLinesNamed rows only, while the number in the message counts all of
  // them.
  QStringList named = problems.mid(0, TLoggerFiles::ProblemLinesNamed);
  if (problems.size() > TLoggerFiles::ProblemLinesNamed) named << u"..."_s;
  ShowWarning(DataLoggerText(u"strcLogLinesSkipped"_s, u"Lines cut short or skipped:"_s) + u' ' +
              QString::number(problems.size()) + u" ("_s + named.join(u", "_s) + u')');
}

// Showing a recording and replaying it open the same dialog.
static bool ChooseLogFile(QString& name) {
  return ExecuteOpenDialog(DataLoggerText(u"strcGraphikDateiOeffnen"_s, u"Graphik-Datei öffnen"_s),
                           DataLoggerText(u"strcFilterLOG"_s, u"LOG-Datei (*.LOG)|*.LOG"_s), u"*.LOG"_s, name);
}

bool TLoggerFiles::OpenGraphic() {
  QString name;
  return ChooseLogFile(name) && ReadLogFile(name);
}

bool TLoggerFiles::Video() {
  QString name;
  return ChooseLogFile(name) && StartReplay(name);
}

// A recording that runs or pauses keeps its lines: its channels point into them.
static bool Recording(const TLoggerEngine& engine) {
  return !engine.IsStopped || engine.LoggerState == TLoggerEngine::Running ||
         engine.LoggerState == TLoggerEngine::Paused;
}

bool TLoggerFiles::ReadLogFile(const QString& fileName) {
  if (Recording(m_engine)) return false;
  TLogFile file;
  if (!ReadInto(fileName, file)) return false;
  // Stopped only after the new file has been read, so a file that is refused lets a running replay
  // go on.
  StopReplay();
  emit Progress(0, int(file.Rows.size()));
  SwapIn(file, true);
  emit Progress(0, 0);
  m_engine.LoggerState = TLoggerEngine::Stopped;
  emit LinesReplaced();
  ReportProblems(file.Problems);
  return true;
}

bool TLoggerFiles::StartReplay(const QString& fileName) {
  if (Recording(m_engine)) return false;
  TLogFile file;
  if (!ReadInto(fileName, file)) return false;
  StopReplay();
  // The lines start without points. The rows can be moved away only after this call, because
  // SwapIn takes the start time from them.
  SwapIn(file, false);
  m_replayRows = std::move(file.Rows);
  m_replayNext = 0;
  ReplayWaits.clear();
  emit LinesReplaced();
  ReplayNext();
  ReportProblems(file.Problems);
  return true;
}

// Without a replay the rows are empty and the index is 0, so this is false then as well.
bool TLoggerFiles::Replaying() const { return m_replayNext < m_replayRows.size(); }

// Either starts the wait for the next row or, after the last one, ends the replay and reports it.
// The row itself is applied when the timer fires.
void TLoggerFiles::ReplayNext() {
  if (m_replayNext >= m_replayRows.size()) {
    m_replayRows.clear();
    m_replayNext = 0;
    m_engine.LoggerState = TLoggerEngine::Stopped;
    emit ReplayFinished();
    return;
  }
  const TLogRow& row = m_replayRows[m_replayNext];
  // Sets the reference time to the first row's own time, so its wait is 0 and it appears at once.
  if (m_replayNext == 0) m_engine.StartTime = m_replayTime = row.Ms;
  m_engine.LastTime = row.Ms;
  // The recorded gap shortened by the turbo factor (at least 1).
  const int turbo = qMax(1, m_engine.TurboFactor);
  // A recorded gap of 2000 ms at turbo factor 4 waits 500 ms. If the time goes backwards between
  // two rows, the difference is negative and the wait becomes 0.
  const int wait = int(qMax<qint64>(0, qRound64(double(m_engine.LastTime - m_replayTime) / turbo)));
  m_replayTime = m_engine.LastTime;
  ReplayWaits << wait;
  m_replayTimer->start(wait);
}

// Does nothing without a replay, so it can be called before every start or load. Otherwise it
// leaves the same state and sends the same signal as a replay that ran to its end.
void TLoggerFiles::StopReplay() {
  if (!Replaying()) return;
  m_replayTimer->stop();
  m_replayRows.clear();
  m_replayNext = 0;
  m_engine.LoggerState = TLoggerEngine::Stopped;
  emit ReplayFinished();
}
