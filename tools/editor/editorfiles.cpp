#include "tools/editor/editorfiles.h"

#include <QLocale>

#include "core/paramlines.h"

namespace {

constexpr int ValueWidth = 10;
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

QString DevFilePadded(const QString& value) { return value.leftJustified(ValueWidth, QLatin1Char(' ')); }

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
  for (; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (line.trimmed().isEmpty()) continue;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    const qsizetype row = eq < 0 ? -1 : labels.indexOf(line.left(eq));
    if (row < 0 || !IsNumber(line.mid(eq + 1))) {
      out.ErrorLine = i + 1;
      out.ByteText.reset();
      out.Rows.fill(std::nullopt);
      return out;
    }
    // The first line of a label holds.
    if (!out.Rows[row]) out.Rows[row] = line.mid(eq + 1).trimmed();
  }
  return out;
}
