#pragma once
// The sections of a model's parameter file as data (data/sections_*.txt):
// per section the page whose caption heads it and whether it is optional,
// per row the control (or edit-group row), its label control and the
// parameter number written in front of it. The parameter file's writer and
// reader and the service report take their order from here, so the three
// cannot drift apart.
//
// A window with several files of this kind names them: a "file" line starts
// the sections of one file and gives the text its line 1 begins with; rows
// may be written only while shown, left out of the column width, and carry
// the marks by which older files of the window, shorter or with a line more,
// are still read.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "devices/infonumber/core/infodata.h"

struct TSectionRow {
  QString Control;  // combo box, edit, check box, edit group or check group
  int Row = -1;     // the edit group's row or the check group's box; -1: the control itself
  QString Label;    // the label control beside it; empty: the edit group's row label
  QString Prefix;   // the parameter number in front of the line; empty: none
  int SourceLine = 0;
  // Flags of a sectioned file's row (TSectionFile):
  bool WhenVisible = false;  // written and read only while its control (row, box) is shown
  bool NoWidth = false;      // its label does not count for the column width
  QString EarlyMark = {};         // a line holding this text ends the section's rows before this one early
  QString SkippedMark = {};       // a line holding this text in its place (an older file's) is skipped
};

struct TSection {
  QString Page;  // its caption is "<Page>.Caption"
  bool Optional = false;
  QList<TSectionRow> Rows;
  // An optional section is also known by this text in its caption line (empty: by its caption only).
  QString Mark;
  // The file of a window with several sectioned files it belongs to (empty: the parameter file).
  QString File = {};
  // An older file may end before this section: the load stops there.
  bool MayEnd = false;
  QString CaptionKey() const { return Page + QStringLiteral(".Caption"); }
};

class TSectionDescriptions {
 public:
  // Reads the model's file; false with a "file:line: reason" per bad line.
  bool Load(TInfoModel model, QStringList* errors);
  static bool Parse(const QString& name, const QString& content, QList<TSection>* sections, QStringList* errors);
  static QString FileName(TInfoModel model);

  const QList<TSection>& Sections() const { return m_sections; }
  // The sections of one file, in order, and the text its line 1 begins with (empty for an unknown file).
  QList<TSection> SectionsOf(const QString& file) const;
  QString Header(const QString& file) const { return m_headers.value(file); }
  static bool Parse(const QString& name, const QString& content, QList<TSection>* sections,
                    QHash<QString, QString>* headers, QStringList* errors);

 private:
  QList<TSection> m_sections;
  QHash<QString, QString> m_headers;
};
