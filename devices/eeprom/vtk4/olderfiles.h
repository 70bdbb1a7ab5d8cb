#pragma once
// The parameter and statistics files of the older-generation VTK 4xx windows,
// one file per page, over a row table per window:
//
//   service file    "Service Parameters " + type; an empty line; one line per row
//   fail-safe file  "Failsafe Parameters " + type; an empty line; one line per row
//   statistics file "Statistic Data " + type + " " + date and time; one
//                   StatisticsLine per row (value to 8 characters, " x ", label)
//
// The type is the caption the window was opened with (a window may take its
// caption instead). A parameter line is the control's caption (one leading
// blank dropped; an edit row's label trimmed) padded to the file's width,
// " = " and the value: a radio group's chosen item (item 0 when none is
// chosen; the control stays unchosen), an edit's text and unit, a check box's
// "1" or "0". The width is the longest caption the table counts, plus one.
//
// Reading takes the whole file first: line 1 by the window's header policy
// (eepromheaders.h), then one line per row of the table as the controls stand
// now, line after line, each line known by its label (the row's caption): a
// line of a row the window writes no line for now (a file of a variant with
// more rows) is passed over; a row whose line the file lacks (a variant with
// fewer rows) keeps its value.
// A line without " = ", one of another row, an item the control lacks, an
// edit value that is no number, a statistics line without "x" refuses the
// file with "name:line: why" and nothing changes. Only then the rows are
// applied: rows marked "read, not applied" are only checked; rows of
// disabled controls are dropped; a blank edit value leaves the edit blank. A
// file may end after the row marked so; any row before it must be there.
// A statistics row's label becomes the label the line carries until the page
// is read again.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "devices/eeprom/core/eeprombindings.h"
#include "devices/eeprom/core/eepromheaders.h"
#include "devices/eeprom/core/eepromparamfile.h"
#include "devices/eeprom/vtk4/rules.h"

class TEepromWindow;
struct TEepromWindowKind;

namespace Vtk4 {

// When a row has a line.
enum class TOlderShown {
  Always,        // whatever the control's state
  Visible,       // while the control is shown
  FrameVisible,  // while its frame is shown (the control itself may be hidden)
};
// Whether a row's caption counts for the width.
enum class TOlderWidth { Written, Always, Never };

struct TOlderRow {
  const char* Control;
  TOlderShown Shown = TOlderShown::Always;
  TOlderWidth Width = TOlderWidth::Written;
  bool Applied = true;     // false: the line is read and checked, the control keeps its value
  bool EndMayFollow = false;  // the file may end after this row
};

enum class TOlderFileKind { Service, Failsafe, Statistics };

// A window's files: its pages and their row tables (an empty table: no such file).
struct TOlderFiles {
  QString ServicePage;
  QString FailsafePage;
  QString StatisticsPage;
  QList<TOlderRow> Service;
  QList<TOlderRow> Failsafe;
  QList<TOlderRow> Statistics;
  THeaderPolicy Policy = THeaderPolicy::TypeText;
  bool TypeIsCaption = false;  // the header's type: the window caption instead of the opening caption
  // The statistics file: an empty line after the header (passed over when
  // read), and its rows only while the window's symbols are usable (without
  // them the file is the header alone).
  bool StatisticsBlankLine = false;
  bool StatisticsNeedSymbols = false;
};

inline const QString ServiceHeader = QStringLiteral("Service Parameters");
inline const QString FailsafeHeader = QStringLiteral("Failsafe Parameters");
inline const QString StatisticHeader = QStringLiteral("Statistic Data");

// A control's caption as the files and the report write it: a label loaded
// from a statistics file when there is one.
QString OlderCaption(const TFormControl& control, const TParamFileTexts& texts);
// A control's value as a line carries it.
QString OlderValue(const TFormControl& control, const TParamFileTexts& texts);
// The controls of a table that have a line now, in order.
QList<const TFormControl*> OlderRowControls(const TEepromForm& form, const QList<TOlderRow>& rows);
// The longest caption the table counts (without the one the widths add).
int OlderCaptionWidth(const TEepromForm& form, const QList<TOlderRow>& rows, const TParamFileTexts& texts);
// One parameter line per row, at width.
QStringList OlderParamLines(const TEepromForm& form, const QList<TOlderRow>& rows, int width,
                            const TParamFileTexts& texts);

// The report's sections: per page an empty line, the page's caption and one
// parameter line per row of its table, all at one width.
struct TOlderSection {
  QString Page;
  QList<TOlderRow> Rows;
};
QStringList OlderReportLines(const TEepromForm& form, const QList<TOlderSection>& sections, int width,
                             const TParamFileTexts& texts);

int ServiceLabelWidth(const TEepromForm& form, const TOlderFiles& files, const TParamFileTexts& texts);
int FSLabelWidth(const TEepromForm& form, const TOlderFiles& files, const TParamFileTexts& texts);
QStringList WriteServiceLines(const TEepromForm& form, const TOlderFiles& files, const QString& type,
                              const TParamFileTexts& texts);
QStringList WriteFSLines(const TEepromForm& form, const TOlderFiles& files, const QString& type,
                         const TParamFileTexts& texts);
QStringList WriteStatisticLines(const TEepromForm& form, const TOlderFiles& files, const QString& type,
                                const QString& dateTime, const TParamFileTexts& texts);

// The header facts of a file kind for a window.
THeaderFacts OlderHeaderFacts(TOlderFileKind kind, const QString& caption, const QString& typeText, int firmware);
// Reads a file into the form; nullopt when it loaded, else "name:line: why" (the form unchanged).
std::optional<QString> LoadOlderFile(TEepromForm& form, const TOlderFiles& files, TOlderFileKind kind,
                                     const QStringList& lines, const QString& name, const THeaderFacts& facts,
                                     const THeaderMessages& messages, const TParamFileTexts& texts);

// The window's file of a page (nullopt: the page has none).
std::optional<TOlderFileKind> OlderFileOfPage(const TOlderFiles& files, const QString& page);
// Save and load through the window: the service file validates its page
// first; saving writes the file whole; loading shows the refusal. False with
// the user told why.
bool SaveOlderFile(TEepromWindow& window, const TOlderFiles& files, TOlderFileKind kind, const QString& fileName);
bool LoadOlderFile(TEepromWindow& window, const TOlderFiles& files, TOlderFileKind kind, const QString& fileName);
// The older windows' write: every bound control of the page's lists goes into
// the edit image, enabled or not; the first refusal answers.
std::optional<TEepromBindings::TRefusal> EveryRowToImage(TEepromWindow& window, const QString& page);

// A window kind's file groups take these files: each group the file of its page.
void UseOlderFiles(TEepromWindowKind& kind, const TOlderFiles& files);
// An older-generation window kind: no complete parameter file but a file per
// page (UseOlderFiles), and the shared parameter rules under the window's
// names run on every selection change. names must outlive the kind.
void UseOlderWindow(TEepromWindowKind& kind, const TOlderFiles& files, const TRuleNames& names);

}  // namespace Vtk4
