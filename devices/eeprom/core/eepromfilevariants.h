#pragma once
// The other file layouts of the EEPROM-image windows, on the same form model
// and row rules as the complete parameter file (eepromparamfile.h). Each is
// parsed whole and changes the form only when every line passed; the first
// line that does not pass refuses the file with "name:line: why".
//
//   single page   page caption, " ", window caption; an empty line; the
//                 page's rows. Line 1 must hold the page caption and the
//                 whole window caption, firmware part included.
//   keyed         each line goes to the first control whose key ("P04") it
//                 holds; lines with no key (a date row) are passed over, and
//                 so are lines of hidden controls.
//   statistics    "Statistic Data ", the type text, " ", date and time; an
//                 empty line; per shown row StatisticsLine (value to 8,
//                 " x ", label). Reading gives each row the characters
//                 before the first " x " (blanks kept).
// Texts in another language: ParamFileTextsIn gives the captions and item
// lists of one language of the tables, for LoadParamFile's language list.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

#include "devices/eeprom/core/eepromparamfile.h"

// The texts of one language exactly: captions by key, a control's items from
// "<form>.<control>.items". A list that language lacks (or that does not
// hold the control's item count) is taken from currentItems: untranslated
// lists stand in every language.
TParamFileTexts ParamFileTextsIn(int language, const QString& formName,
                                 std::function<QStringList(const TFormControl& control)> currentItems);
// A control's item lists "<form>.<control>.items" in every language of the tables that has one holding its
// item count: the lists a file's item text may come from.
QList<QStringList> FormItemsInLanguages(const QString& formName, const TFormControl& c);

// A file of one section (any but a complete *.EPC file, which LoadParamFile
// reads): the page whose caption its line 3 holds and the index of the
// language in languages - the pages in the first language, in order, then
// each page in every further language, then its other captions (the
// layout's alt=, the pilot burner's) in every further language, before the
// next page. nullopt when none fits ("Loading of Parameters not possible").
struct TSectionFit {
  QString Page;
  int Language = 0;
};
std::optional<TSectionFit> FindOneSection(const TEepromForm& form, const QStringList& lines,
                                          const QStringList& pages, const QList<TParamFileTexts>& languages);

// A header of texts of its own: line 1 must hold each text, checked in order;
// the first it lacks refuses the file with its refusal ("name:1: refusal").
// The ready-made policies are in eepromheaders.h.
using THeaderRule = std::pair<QString, QString>;  // text, refusal
std::optional<QString> CheckFileHeader(const QStringList& lines, const QString& name,
                                       const QList<THeaderRule>& rules);

QStringList SinglePageFileLines(const TEepromForm& form, const QString& page, const QString& windowCaption,
                                const TParamFileTexts& texts);
std::optional<QString> LoadSinglePageFile(TEepromForm& form, const QStringList& lines, const QString& name,
                                          const QString& page, const QString& windowCaption,
                                          const TParamFileTexts& texts, const QString& wrongFormat,
                                          const QString& differentDevice);

// The rows of a single-page file without its header (checked by a header
// policy, eepromheaders.h): from line 3 on, parsed whole, applied only when
// every line passed.
std::optional<QString> LoadSinglePageRows(TEepromForm& form, const QStringList& lines, const QString& name,
                                          const QString& page, const TParamFileTexts& texts);

struct TKeyedRow {
  QString Key;      // "P04"
  QString Control;  // the control (or edit row) it sets
};
// Lines from index first on, by key.
std::optional<QString> LoadKeyedRows(TEepromForm& form, const QStringList& lines, int first, const QString& name,
                                     const QList<TKeyedRow>& keys, const TParamFileTexts& texts);

QStringList StatisticsFileLines(const TEepromForm& form, const QString& page, const QString& typeText,
                                const QString& dateTime, const TParamFileTexts& texts);
// Line 1 must hold "Statistic Data" (else wrongFormat) and the type text
// (else differentDevice); rows of disabled controls are read, not applied.
std::optional<QString> LoadStatisticsFile(TEepromForm& form, const QStringList& lines, const QString& name,
                                          const QString& page, const QString& typeText,
                                          const QString& wrongFormat, const QString& differentDevice);
// The same without the header (checked by a header policy).
std::optional<QString> LoadStatisticsRows(TEepromForm& form, const QStringList& lines, const QString& name,
                                          const QString& page);
// The statistics file's own header text.
QString StatisticsFileHeader();
