#pragma once
// The parameter files and the report body of the EEPROM-image windows, on the
// form model: one line per shown control, its caption padded, " = " and its
// value (LabelValueLine of core/paramlines.h), in the page order of the layout.
//
//   radio group, combo box  the chosen item's text (item 0 when none is chosen)
//   edit row                the edit's text, " ", the unit
//   check box               "1" or "0"
//
// The complete file: the window caption, an empty line, then per page its
// caption and its rows, pages after the first after an empty line. Reading
// takes the whole file first and changes the form only when every line
// passed: the header must hold the window caption up to its firmware part
// (" -Fw.."), each section caption a page caption, each row a " = " and a
// value its control knows (an item of its list in any of the window's
// languages or by its leading number, core/itemtexts.h; a number; "1"/"0"). A file
// that ends between sections still loads. The first line that does not pass
// refuses the file with "name:line: why" and the form stays as it was. Rows
// of disabled controls are read but not applied.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "devices/eeprom/core/eepromform.h"

struct TParamFileTexts {
  // The text of a caption key in the file's language.
  std::function<QString(const QString& key)> Caption;
  // The item texts of a radio group or combo box in the file's language.
  std::function<QStringList(const TFormControl& control)> Items;
  // Its item texts in the window's other languages, tried after Items (core/itemtexts.h); none: Items alone.
  std::function<QList<QStringList>(const TFormControl& control)> OtherItems = nullptr;
};

// Whether a control has a row in the files (shown, and a kind that carries a value).
bool HasFileRow(const TFormControl& control);
// The longest caption of the pages' rows, plus one.
int ParamFileWidth(const TEepromForm& form, const QStringList& pages, const TParamFileTexts& texts);
// The row of one control (whether shown or not).
QString ParamRowLine(const TFormControl& control, int width, const TParamFileTexts& texts);
// The rows of one page.
QStringList ParamSectionRows(const TEepromForm& form, const QString& page, int width, const TParamFileTexts& texts);
// The sections of the pages: caption and rows each, an empty line between.
QStringList ParamSections(const TEepromForm& form, const QStringList& pages, int width, const TParamFileTexts& texts);
// The complete file.
QStringList ParamFileLines(const TEepromForm& form, const QString& windowCaption, const QStringList& pages,
                           const TParamFileTexts& texts);

// The caption a file header must hold: the window caption cut before " -Fw".
QString CaptionWithoutFirmware(const QString& caption);

// Reads a complete file into the form; nullopt when it loaded, else why
// ("name:line: why"), the form unchanged. A header of another device answers
// "name:1: " + differentDevice.
std::optional<QString> LoadParamFile(TEepromForm& form, const QStringList& lines, const QString& name,
                                     const QString& windowCaption, const QStringList& pages,
                                     const TParamFileTexts& texts, const QString& differentDevice);
// The same for a file written in any of several languages (the current one
// first): each section is read in the first language whose page caption its
// caption line holds (case counts, as substrings), or else, in the same way,
// whose other caption of the page (the layout's alt=, the pilot burner's) it holds.
std::optional<QString> LoadParamFile(TEepromForm& form, const QStringList& lines, const QString& name,
                                     const QString& windowCaption, const QStringList& pages,
                                     const QList<TParamFileTexts>& languages, const QString& differentDevice);

// The pieces the loaders are made of, for files of other layouts.
// One row's value for its control as a loader takes it.
struct TParamRowValue {
  QString Control;
  TFormKind Kind = TFormKind::Edit;
  int Index = -1;
  QString Text;
  bool Checked = false;
};
// The item of a radio group or combo box a file's text names: in t's language, then its others; -1 for none.
int ItemOfText(const TFormControl& c, const QString& text, const TParamFileTexts& t);
// Parses line for control c (" = " and a value c knows); nullopt with *why.
std::optional<TParamRowValue> ParseParamRow(const TFormControl& c, const QString& line, const TParamFileTexts& texts,
                                            QString* why);
// Parses one row per file row of page from lines[i] on (empty lines skipped);
// i ends past them. nullopt, or why as "name:line: why". A line that is no row
// of its control but carries the caption of a control of the page this form
// hides (a variant's row in that place) is passed over: the control keeps its value.
std::optional<QString> ParsePageRows(const TEepromForm& form, const QString& page, const QStringList& lines, int& i,
                                     const QString& name, const TParamFileTexts& texts, QList<TParamRowValue>& rows);
// Applies parsed rows to the controls that are enabled (the rule hooks run as
// for the user's changes); rows of disabled controls are dropped.
void ApplyParamRows(TEepromForm& form, const QList<TParamRowValue>& rows);
// "name:line: why" with line counted from 1 (index from 0).
QString FileLineError(const QString& name, int index, const QString& why);
