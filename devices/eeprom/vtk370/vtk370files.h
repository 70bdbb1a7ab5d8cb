#pragma once
// The VTK 370's own files on the form model: the file of each parameter page
// (the air-control page's *.EPK read by parameter key, the burner page's
// *.EPB by position), the service report of five sections and the additional
// fault history's text file. Rows are written by ParamRowLine
// (eepromparamfile.h); every file is parsed whole before anything changes.

#include <QString>
#include <QStringList>
#include <optional>

#include "devices/eeprom/core/eepromform.h"
#include "devices/eeprom/core/eepromparamfile.h"

namespace Vtk370 {

// The column widths: the longest caption of the page's parameters, plus one.
int ServiceFileWidth(const TEepromForm& form, const TParamFileTexts& texts);
int FSFileWidth(const TEepromForm& form, const TParamFileTexts& texts);
// The rows of the air-control file after its two header lines (the rows of
// hidden controls left out; P20, P18, P19 and the modification date always),
// and of the burner file (the date always).
QStringList WriteServiceLines(const TEepromForm& form, int width, const TParamFileTexts& texts);
QStringList WriteFSLines(const TEepromForm& form, int width, const TParamFileTexts& texts);

// One line of an air-control file: it goes to the first control whose key
// ("P04", "P05", "P23", "P24", "P26", "P20", "P25", "P31", "P32", "P06",
// "P28", "P18", "P19", in this order) it holds; a line with none (the date
// row) and a line of a hidden control are passed over, and so are P05 and
// the edit rows while disabled. A P24 that would select an item the variant
// hides (POC; TC on a device without it) leaves P24 as it was. With apply
// false the line is only checked. False with *why for a line no control can take.
bool ReadAirLine(TEepromForm& form, const QString& line, const TParamFileTexts& texts, bool apply, QString* why);
// The rows of an air-control file from line 3 on: every line checked first,
// then applied line by line (each change runs the rule hooks). nullopt, or
// "name:line: why" with the form unchanged.
std::optional<QString> LoadAirRows(TEepromForm& form, const QStringList& lines, const QString& name,
                                   const TParamFileTexts& texts);

// The service report's lines (burner, air control, statistics, operator
// statistics, history, each after an empty line) and its column width.
QStringList ServiceReportLines(const TEepromForm& form, const TParamFileTexts& texts, int* width);
// The history rows of a report or file: the current hours (width 20), then
// each of the ten rows' code (width 20) and hours (width 5) on one line.
QStringList HistoryLines(const TEepromForm& form, const QString& hours, const QString& codes, const QString& times,
                        const TParamFileTexts& texts);
// The additional fault history's text file: the page caption, a blank, the
// window caption and the date and time; an empty line; the history rows;
// the three counters.
QStringList PelmHistoryLines(const TEepromForm& form, const QString& windowCaption, const QString& now,
                             const TParamFileTexts& texts);

}  // namespace Vtk370
