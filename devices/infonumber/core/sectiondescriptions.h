#pragma once
// The sections of a model's parameter file as data (data/sections_*.txt):
// per section the page whose caption heads it and whether it is optional,
// per row the control (or edit-group row), its label control and the
// parameter number written in front of it. The parameter file's writer and
// reader and the service report take their order from here, so the three
// cannot drift apart.

#include <QList>
#include <QString>
#include <QStringList>

#include "devices/infonumber/core/infodata.h"

struct TSectionRow {
  QString Control;  // combo box, edit, or edit group
  int Row = -1;     // the edit group's row; -1: the control itself
  QString Label;    // the label control beside it; empty: the edit group's row label
  QString Prefix;   // the parameter number in front of the line; empty: none
  int SourceLine = 0;
};

struct TSection {
  QString Page;  // its caption is "<Page>.Caption"
  bool Optional = false;
  QList<TSectionRow> Rows;
  // An optional section is also known by this text in its caption line (empty: by its caption only).
  QString Mark;
  QString CaptionKey() const { return Page + QStringLiteral(".Caption"); }
};

class TSectionDescriptions {
 public:
  // Reads the model's file; false with a "file:line: reason" per bad line.
  bool Load(TInfoModel model, QStringList* errors);
  static bool Parse(const QString& name, const QString& content, QList<TSection>* sections, QStringList* errors);
  static QString FileName(TInfoModel model);

  const QList<TSection>& Sections() const { return m_sections; }

 private:
  QList<TSection> m_sections;
};
