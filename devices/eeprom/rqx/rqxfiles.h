#pragma once
// The RQX window's files: one per page (adjustable *.EPK, analog *.EPA,
// factory *.EPB, statistics *.STA) and the save-all file (*.TXT) that strings
// the four sections together.
//
// A section is its header line (the kind's word and the window caption; the
// statistics add the date and time), an empty line and a fixed run of lines
// in the page's order: "label = value" lines at the width of the page's
// longest row label plus one, statistics lines "value x label" (the value
// padded and cut to eight characters). Every line of the run is written
// whatever the page shows, so a file always has the same lines.
//
// Loading checks line 1 (the kind's word, else "Wrong format of file"; the
// caption's first four characters and the number after "-Fw" equal to the
// window's, else "Different device! Scan,please"), then parses every line
// before anything applies: a missing line, a value that is no number, an
// item the control does not know or a statistics line without "x" refuses
// the whole file with "name:line: why". The values then go in the writer's
// order, each only where its control takes it at that moment (the mode
// first, so the rows it disables keep their values; rows and boxes of a
// hidden output group are skipped). Rows take their label from the file too.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class TEepromWindow;

namespace Rqx {

enum class TFileKind { Service, Analog, Factory, Statistics };

// The word line 1 of a file of the kind holds ("Service Parameters", ...).
QString FileWord(TFileKind kind);
// The kind of a file group of the layout; nullopt for none.
std::optional<TFileKind> FileKindOfGroup(const QString& group);

// A section: header line, empty line, the page's lines (now: the statistics' date and time).
QStringList SectionLines(const TEepromWindow& window, TFileKind kind, const QDateTime& now);
// The save-all file: "Parameter file " + caption, the adjustable section, the
// analog one while its page is shown, the factory and the statistics sections,
// each but the last followed by an empty line.
QStringList SaveAllLines(const TEepromWindow& window, const QDateTime& now);

// Reads a file of the kind into the window: nullopt when it loaded, else why ("name:line: why").
std::optional<QString> LoadSection(TEepromWindow& window, TFileKind kind, const QStringList& lines,
                                   const QString& name);

// The input logic the device runs with (RQ_LogicE, one read outside the
// queue): "Negative Logik aktiv!" when bit 0 or 1 is set. Nothing without
// usable symbols or an open protocol, or when the read fails.
void WarnNegativeLogic(TEepromWindow& window);

// The kind's hooks: the checks before a file group's dialog (the page's rows
// validated for a save, the input logic for the adjustable file), the
// group's file written whole and read, and the save-all button.
bool BeforeFileDialog(TEepromWindow& window, const QString& group, bool save);
bool SaveGroupFile(TEepromWindow& window, const QString& group, const QString& fileName);
bool LoadGroupFile(TEepromWindow& window, const QString& group, const QString& fileName);
void SaveAll(TEepromWindow& window);

}  // namespace Rqx
