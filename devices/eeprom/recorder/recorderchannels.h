#pragma once
// The line recorder's channel table and the record of what one window's
// recorder does its own way. The table is data per window
// ("<folder>/recorder.txt" among the EEPROM windows' data files); the policy
// is a record the window fills.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One channel: a box of the channel choice (or a threshold, which has none).
struct TRecorderChannel {
  QString Box;   // the choice's check box; empty for a threshold
  QString Name;  // the process symbol
  QColor Colour;
  bool Bit = false;  // a two-state trace; otherwise an analog value
  double Offset = 0;
  double Factor = 1;
};
using RecorderChannels = QList<TRecorderChannel>;

// Parses a channel table (see the data files for its columns); a row that
// does not fit stops the parse with "name:line: why" in *error.
std::optional<RecorderChannels> ParseRecorderChannels(const QByteArray& text, const QString& name, QString* error);
// The table of a data folder ("vtk", "vtk465"), read once; empty (and logged)
// when it is missing or refused.
const RecorderChannels& RecorderChannelsOf(const QString& folder);

// A text by its key in the window's language table, or a fixed one.
struct TRecorderText {
  QString Key;
  QString Fixed;
};

// A flame current and its dotted switch-off threshold.
struct TRecorderThreshold {
  int Current = 0;    // channel index
  int Threshold = 0;  // channel index
  // Captions that hold any of these record the current without a threshold.
  QStringList Without;
  TRecorderText Title;
  // The keyed title loses its last three characters (" ZB") unless the
  // caption holds any of FullOn (the two-burner models).
  bool Shorten = false;
  QStringList FullOn;
};

enum class TRecorderBackup {
  Blanks,        // "Time", blank and title; time, then two blanks and a value per item
  DateTimeTabs,  // "Date;Time" and a tab, blank and title; date;time, then a tab and a value per item
};
enum class TRecorderExport {
  Plain,   // an empty line, "Time" and a tab per title, a date-time column
  Headed,  // "Graphic Data " with caption and chart title, then "Date;Time", a date;time column
};
enum class TRecorderCrosshair {
  OnOffKeys,  // below zero the keyed texts for on and off
  BoxText,    // below zero the caption of the box whose trace band holds the value, ": On"/": Off"
};

struct TRecorderPolicy {
  QString Form;           // the language table's form ("frmVTK")
  QString ChannelFolder;  // the data folder of the channel table
  QString BackupName;     // the backup file's name in WorkDir
  QList<TRecorderThreshold> Thresholds;
  TRecorderText StartText;
  TRecorderText StopText;
  TRecorderText OnText;
  TRecorderText OffText;
  // The note of a picture saved as a PNG in place of a metafile, before the file's name.
  TRecorderText SavedAsText;
  TRecorderBackup Backup = TRecorderBackup::Blanks;
  TRecorderExport Export = TRecorderExport::Plain;
  TRecorderCrosshair Crosshair = TRecorderCrosshair::OnOffKeys;
  // The period a sample time that is no number leaves (-1: the one before).
  int BadTextPeriodMs = -1;
  // The series take their titles again when the language is switched.
  bool SwitchesLanguage = true;
};

// The text in the current language (fixed texts as they are).
QString RecorderText(const TRecorderPolicy& policy, const TRecorderText& text);
