/*
 * Decodes the device's data blocks into info numbers and counter pairs, and finds the labels for
 * such numbers and for fault codes in lines already read from the name files. The lookups scan the
 * lines in order on every call and keep no state. Only the file reader at the end touches the
 * disk.
 */
#include "devices/infonumber/vtk5xx/vtk5xxrows.h"

#include <QDir>

#include "core/textfile.h"
#include "core/workdir.h"

namespace {

// The quint8 casts keep a byte of 0x80 or more from being sign-extended; bytes C7 01 give 0x01C7.
// The caller must check that i + 1 is inside the block.
quint16 WordAt(const QByteArray& b, int i) { return quint16(quint8(b[i]) | quint8(b[i + 1]) << 8); }

// The fields of a line that a ";" ends (the text after the last ";" is no field).
QStringList Fields(const QString& line) {
  QStringList f = line.split(QLatin1Char(';'));
  f.removeLast();
  return f;
}

}  // namespace

QList<quint16> Vtk5xxBlockNumbers(const QByteArray& block, bool skipPin) {
  QList<quint16> out;
  for (int i = 0; i + 1 < block.size(); i += 2) {
    const quint16 n = WordAt(block, i);
    if (n == 0 || (skipPin && n == Vtk5xxPinNumber)) continue;
    out.append(n);
  }
  return out;
}

QList<TVtk5xxCounterPair> Vtk5xxCounterPairs(const QByteArray& block) {
  QList<TVtk5xxCounterPair> out;
  for (int i = 0; i + 1 < block.size(); i += 4) {
    TVtk5xxCounterPair p;
    p.Low = WordAt(block, i);
    // A block that ends after a low word keeps High at 0, so 6 bytes give two pairs, the second
    // without a high word.
    if (i + 3 < block.size()) p.High = WordAt(block, i + 2);
    if (p.Low != 0) out.append(p);
  }
  return out;
}

QString Vtk5xxInfoNrName(const QStringList& lines, int number) {
  // The semicolon in the key keeps number 12 from matching a line "123;...".
  const QString key = QString::number(number) + QLatin1Char(';');
  for (const QString& line : lines) {
    if (!line.startsWith(key)) continue;
    const QStringList f = Fields(line);
    QString text = f.size() > 1 ? f[1] : QString();
    if (text.isEmpty() && f.size() > 2) text = f[2];
    if (text.isEmpty()) text = QStringLiteral("???");
    return text + QStringLiteral("(%1)").arg(number);
  }
  return key;
}

QString Vtk5xxFCodeToError(const QStringList& lines, int code) {
  if (code == 0) return QString();
  const QString key = QStringLiteral("%1;").arg(code, 3, 10, QLatin1Char('0'));
  for (const QString& line : lines) {
    if (!line.startsWith(key)) continue;
    QString text = line.mid(key.size());
    if (text.isEmpty()) text = QStringLiteral("???");
    return text + QStringLiteral("(%1)").arg(code);
  }
  return key;
}

QStringList Vtk5xxReadNameFile(const QString& fileName) {
  QStringList lines;
  if (!ReadTextFileLines(QDir(WorkDir).filePath(fileName), lines)) return {};
  for (QString& line : lines) line = FilterLineChars(line);
  return lines;
}
