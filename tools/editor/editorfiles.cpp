#include "tools/editor/editorfiles.h"

#include <QHash>
#include <QLocale>

#include "core/paramlines.h"

namespace {

constexpr int DevFileValueWidth = 10;
constexpr int HeaderLines = 2;

constexpr TDevFileSpec Specs[] = {
    {"Entwicklung: Brenner-Parameter", "Brenner-Parameter(*.EBP)|*.EBP", ".EBP", ".EBP", "FS-Byte"},
    {"Entwicklung: Kessel-Parameter", "Kessel-Parameter(*.EKP)|*.EKP", ".EKP", ".EKP", "NFS-Byte"},
    {"Entwicklung: MasterReset-Parameter", "MasterReset-Parameter(*.EMR)|*.EMR", "*.EMR", ".EMR", nullptr},
};

bool IsNumber(const QString& text) {
  bool ok = false;
  text.trimmed().toLongLong(&ok);
  return ok;
}

}  // namespace

const TDevFileSpec& DevFileSpec(TDevFileKind kind) { return Specs[int(kind)]; }

QString DevFilePadded(const QString& value) {
  return value.leftJustified(DevFileValueWidth, QLatin1Char(' '));
}

QStringList DevFileLines(TDevFileKind kind, const QString& caption, const QDateTime& when, const QString& byteText,
                         const QStringList& labels, const QStringList& values) {
  const QLocale locale;
  QStringList lines{caption + QLatin1Char(' ') + locale.toString(when.date(), QLocale::ShortFormat) +
                        QLatin1Char(' ') + locale.toString(when.time(), QLocale::LongFormat),
                    QString()};
  if (const char* byteLabel = DevFileSpec(kind).ByteLabel)
    lines << QString::fromLatin1(byteLabel) + QLatin1Char('=') + DevFilePadded(byteText);
  for (int i = 0; i < labels.size(); ++i) lines << labels[i] + QLatin1Char('=') + DevFilePadded(values.value(i));
  return lines;
}

TDevFileValues ParseDevFile(TDevFileKind kind, const QStringList& lines, const QStringList& labels) {
  TDevFileValues out;
  out.Rows = QList<std::optional<QString>>(labels.size());
  int i = HeaderLines;
  if (DevFileSpec(kind).ByteLabel && i < lines.size()) {
    const QString& line = lines[i];
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // The byte row's label is the file's: one longer than a label may be is no byte row.
    if (eq < 0 || eq > MaxFileLabelLength || !IsNumber(line.mid(eq + 1))) {
      out.ErrorLine = i + 1;
      return out;
    }
    out.ByteText = line.mid(eq + 1).trimmed();
    ++i;
  }
  // Rows may share a label (builder rows without a name, or with only their
  // "UI " or "2B " prefix): the n-th row of a label takes the n-th line of it.
  QHash<QString, int> taken;
  for (; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (line.trimmed().isEmpty()) continue;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0 || !IsNumber(line.mid(eq + 1))) {
      out.ErrorLine = i + 1;
      out.ByteText.reset();
      out.Rows = QList<std::optional<QString>>(labels.size());
      out.Skipped.clear();
      return out;
    }
    const QString label = line.left(eq);
    int& nth = taken[label];
    qsizetype row = -1;
    for (int seen = 0, r = 0; r < labels.size(); ++r)
      if (labels[r] == label && seen++ == nth) {
        row = r;
        break;
      }
    ++nth;
    // A label no row carries (a parameter another firmware revision has) is
    // left out and named; the rows the file lacks keep their values.
    if (row < 0) {
      if (!labels.contains(label) && !out.Skipped.contains(label)) out.Skipped << label;
      continue;
    }
    out.Rows[row] = line.mid(eq + 1).trimmed();
  }
  return out;
}
