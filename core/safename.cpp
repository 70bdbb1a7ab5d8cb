#include "core/safename.h"

QString SafeFileNamePart(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    if (c.isLetterOrNumber() || c == u' ' || c == u'_' || c == u'-') out.append(c);
  }
  return out;
}
