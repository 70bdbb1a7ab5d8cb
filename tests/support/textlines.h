#pragma once
// A text file's lines as the program's own text files read and write them, for tests that look at a saved
// file or lay out a changed one.

#include <QString>
#include <QStringList>

#include "core/textfile.h"

// Every line; empty when the file cannot be read.
inline QStringList ReadLines(const QString& path) {
  TextFile in;
  QStringList lines;
  if (!in.OpenRead(path)) return lines;
  QString line;
  while (in.ReadLine(line)) lines << line;
  in.Close();
  return lines;
}

// The lines as the whole file; true when it was written.
inline bool WriteLines(const QString& path, const QStringList& lines) {
  TextFile out;
  if (!out.OpenWrite(path)) return false;
  for (const QString& l : lines) out.WriteLine(l);
  return out.Close();
}
