#pragma once
// The data files of the info-number windows (VTK 570 and HLD 500): lists of
// info numbers, page layouts, code texts and language tables, compiled in
// under ":/infonumber/". Every file is text, one row per line, fields
// separated by tabs; empty lines and lines starting with "#" are skipped.
// Each loader reports a row it cannot take as "file:line: reason".

#include <QList>
#include <QString>
#include <QStringList>
#include <map>

// The models of the info-number families. What a model does and which files
// it reads is its family entry's (infofamily.h), filled by the family's own
// folder; a further family adds its model here and its entry there.
enum class TInfoModel : int { VTK570, HLD500, MRQ700, VTK5xx, MRZ,
  JNP121,
  UKN2xx };

// The part of the data file names that names the model ("vtk570"): its
// family entry's data key.
QString InfoModelKey(TInfoModel model);
// The window's form name ("frmVTK500"): its family entry's.
QString InfoModelFormName(TInfoModel model);

// Registers the compiled-in data files (idempotent).
void InitInfoNumberResources();
// The resource path of a data file: ":/infonumber/" + name.
QString InfoDataPath(const QString& name);
// Reads a data file as UTF-8; false with "name: cannot be read" in *error.
bool ReadInfoData(const QString& name, QString* content, QString* error);

// A model's file as T reads it with T::Load(model, errors), read on the first
// call and kept: the files are compiled in and never change while the program
// runs, so a window or a button need not parse them again. With errors the
// errors of that read are added to it at every call; without, they are warned
// once, when the read happens. ok (when given) is what that Load returned.
template <class T>
const T& LoadedOnce(TInfoModel model, QStringList* errors = nullptr, bool* ok = nullptr) {
  struct TEntry {
    bool Loaded = false;
    bool Ok = false;
    T Value;
    QStringList Errors;
  };
  static std::map<int, TEntry> entries;
  TEntry& e = entries[int(model)];
  if (!e.Loaded) {
    e.Loaded = true;
    e.Ok = e.Value.Load(model, &e.Errors);
    if (!errors)
      for (const QString& text : e.Errors) qWarning("%s", qPrintable(text));
  }
  if (errors) *errors << e.Errors;
  if (ok) *ok = e.Ok;
  return e.Value;
}

// One data line of a table file: its number (from 1) and its fields.
struct TDataLine {
  int Line = 0;
  QStringList Fields;
};
// The data lines of a table file (comment and empty lines skipped, a CR
// before the line end dropped); with skipBlank also lines of white space only.
QList<TDataLine> DataLines(const QString& content, bool skipBlank = false);

// What is wrong with one data line, reported as "file:line: reason" into
// errors (when given) and remembered in good, so a loader goes on to the
// next line and reports every bad row of a file at once.
class TRowReport {
 public:
  TRowReport(const QString& file, const TDataLine& line, QStringList* errors, bool* good);
  const QString& Where() const { return m_where; }
  void operator()(const QString& why) const;
  // False, and the line reported, when it has not exactly count fields.
  bool HasFields(int count) const;

 private:
  const TDataLine& m_line;
  QString m_where;
  QStringList* m_errors;
  bool* m_good;
};

// "\t", "\n", "\r" and "\\" resolved, as in the language tables.
QString UnescapeDataText(const QString& text);
