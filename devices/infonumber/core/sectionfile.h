#pragma once
// A parameter file written group by group, one of the "file" entries of the
// model's section description (data/sections_<key>.txt):
//
//   <header> <window caption>
//   (empty line)
//   <caption of section 1>
//   <label padded to the column> = <value>     one line per row
//   <caption of section 2>
//   ...
//
// Rows are edit-group rows (the edit's text and the unit), combos (the
// selected item's text; a combo without a selection writes nothing after
// " = " and is left as it is by a load), check boxes and check-group boxes
// (1 ticked, 0 not). A row flagged "visible" is written, and expected, only
// while it is shown; the column is the longest label of the rows not flagged
// "nowidth", plus one. Captions are written in the window's language and
// read back without a check: they only keep their place.
//
// Reading runs in two passes, strictly in the writer's order. The first
// takes the whole file without touching a control: line 1 must hold the
// header (else "Wrong format of file") and the window caption (else
// "Different device! Scan,please"); a row line without " = ", an edit-group
// value that is no number, a combo item text that names none of its items in
// any of the window's languages (core/itemtexts.h) or a file ending
// before its last section (unless the section may be left out) refuses it
// with one "<file>:<line>: <reason>". The second applies the values to the
// controls that are enabled, a row by its own edit (a disabled group box
// around it does not count). A refused file changes nothing.
//
// Older files of a window keep loading through the row marks: a line holding
// a row's early mark ends the rows before that row (a file without the
// newest row), a line holding a row's skipped mark in its place is passed
// over (a row that files no longer carry), and a "mayend" section may be
// missing at the end.

#include <QString>
#include <QStringList>

#include "devices/infonumber/core/paramfiles.h"
#include "devices/infonumber/core/sectiondescriptions.h"

class TSectionFile {
 public:
  TSectionFile(TParamFileWindow window, QString file);

  // False with the reasons when the description lacks the file or names a control the window lacks.
  bool Ready(QStringList* errors = nullptr) const;
  int ColumnWidth() const;
  QStringList Lines() const;
  TParamFileRead Read(const QString& fileName, const QStringList& lines) const;
  void Apply(const TParamFileRead& read) const;

 private:
  QString label(const TSectionRow& row) const;
  QString rowLine(const TSectionRow& row, int width) const;
  bool shown(const TSectionRow& row) const;

  TParamFileWindow m_window;
  QString m_file;
  QStringList m_errors;
  QString m_header;
  QList<TSection> m_sections;
};
