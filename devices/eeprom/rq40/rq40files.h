#pragma once
// The RQ 40 window's complete parameter file (*.EPC) and its service report.
//
// The file: line 1 the window caption, then the mode, inputs/outputs and
// factory sections, each after its page caption, 67 lines in all. A line is
// a label padded to the column width w + 1, " = " and the value (a row's
// value padded to its edit's length, then " " and an empty unit); a line of a
// control hidden when the file was written starts with "*" and is built with
// w - 1, so " = " keeps its column. A combo or radio line without a selection
// carries item 0's text (the control itself is not changed by saving).
//
// Reading: line 1 must hold the caption cut before " -Fw" (so a plain window
// takes the analog window's file, never the reverse); each section's page
// caption is looked for in every language of the window's table and its
// combo and radio values in that language's item lists. The whole file is
// checked before anything applies: another device, a section caption in no
// language, a line without " = ", an item no list holds or a file that ends
// early are refused with "file:line: why" and the controls stay as they were.
// Values then go only into enabled controls (the analog rows also only when
// shown), the mode first so the rows it disables keep their values. The
// parameter-set row is not read.
//
// The report: the three sections without the caption line, then the factory
// and customer statistics rows, all at one width.

#include <QString>
#include <QStringList>
#include <optional>

class TEepromWindow;

namespace Rq40 {

// The column width w of the file.
int FileWidth(const TEepromWindow& window);
// The 67 lines of the complete file in the current language.
QStringList CompleteFileLines(const TEepromWindow& window);
// Reads a complete file into the window; nullopt when it loaded, else the message.
std::optional<QString> LoadCompleteFile(TEepromWindow& window, const QStringList& lines, const QString& fileName);
// Reads an older single-page file: by its name's extension (".EPA" the
// inputs/outputs or the other window's analog file, ".EPB" the factory or its
// fail-safe file, any other the mode or its service file); line 1 by the
// "rq-older" header policy. The other window's files say which further page
// they change; its relay function "fault message" becomes "fault and warnings".
std::optional<QString> LoadOlderFile(TEepromWindow& window, const QStringList& lines, const QString& fileName);
// The report body and its width.
QStringList ReportBody(const TEepromWindow& window, int* width);

// The kind's hooks: the file written whole after the pages were validated; read and applied.
bool SaveFile(TEepromWindow& window, const QString& fileName);
bool LoadFile(TEepromWindow& window, const QString& fileName);

}  // namespace Rq40
