#pragma once
// The number of pages of a PDF file the program printed: its page objects
// ("/Type /Page", not the "/Type /Pages" tree). -1 when it cannot be read.

#include <QFile>
#include <QRegularExpression>
#include <QString>

inline int PdfPageCount(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QString text = QString::fromLatin1(file.readAll());
  static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![A-Za-z])"));
  return int(text.count(page));
}
