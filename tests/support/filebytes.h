#pragma once
// A file's bytes as they are on disk, for tests that compare files byte for
// byte or lay out a fixture file.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include "core/textfile.h"

// The whole file; empty when it cannot be read.
inline QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes bytes as the whole file; true when every byte went out.
inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// The lines saved through the program's shared text file, as the bytes on disk; empty when the save failed.
inline QByteArray SavedTextLines(const QString& path, const QStringList& lines) {
  if (!OpenTextFileWrite(path)) return {};
  for (const QString& l : lines) SharedTextFile().WriteLine(l);
  if (!CloseTextFile()) return {};
  return ReadBytes(path);
}

// The lines of a text file as the program's text file reads them; empty when it cannot be read.
inline QStringList ReadTextLines(const QString& path) {
  TextFile in;
  QStringList lines;
  if (!in.OpenRead(path)) return lines;
  QString line;
  while (in.ReadLine(line)) lines << line;
  in.Close();
  return lines;
}

// Writes lines through the program's text file; true when the file was written whole.
inline bool WriteTextLines(const QString& path, const QStringList& lines) {
  TextFile out;
  if (!out.OpenWrite(path)) return false;
  for (const QString& l : lines) out.WriteLine(l);
  return out.Close();
}
