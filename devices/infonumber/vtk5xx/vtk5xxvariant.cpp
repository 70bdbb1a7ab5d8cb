/*
 * Reads the variant table and picks the row that fits a window ident. Load fetches the text and
 * Parse checks it row by row, keeping the good rows and reporting the bad ones. Vtk5xxVariants
 * does this once and hands out the same table from then on, so one bad row costs only its own
 * variant.
 */
#include "devices/infonumber/vtk5xx/vtk5xxvariant.h"

#include "devices/infonumber/core/infodata.h"

namespace {
const QString kFile = QStringLiteral("variants_vtk5xx.txt");
}

bool TVtk5xxVariants::Load(QStringList* errors) {
  QString content, error;
  if (!ReadInfoData(kFile, &content, &error)) {
    if (errors) errors->append(error);
    return false;
  }
  return Parse(kFile, content, errors);
}

bool TVtk5xxVariants::Parse(const QString& name, const QString& content, QStringList* errors) {
  // A second Parse replaces the rows; a Load that cannot read the file leaves them as they were.
  Rows.clear();
  bool good = true;
  for (const TDataLine& line : DataLines(content, true)) {
    // The report clears good through the pointer, so each fail() call below also makes Parse
    // return false.
    const TRowReport fail(name, line, errors, &good);
    if (!fail.HasFields(5)) continue;
    TVtk5xxVariant v;
    v.Text = line.Fields[0].trimmed();
    bool codeOk = false, lengthOk = false;
    const uint code = line.Fields[1].trimmed().toUInt(&codeOk);
    v.MinImageLength = line.Fields[3].trimmed().toInt(&lengthOk);
    const QString hex = QString(line.Fields[2]).remove(QLatin1Char(' '));
    v.Request = QByteArray::fromHex(hex.toLatin1());
    const QString wze = line.Fields[4].trimmed();
    // An empty text occurs in every ident, so such a row would match any window in Of().
    if (v.Text.isEmpty()) {
      fail(QStringLiteral("no type text"));
      continue;
    }
    if (!codeOk || code < 1 || code > 255) {
      fail(QStringLiteral("the device code is no number 1..255"));
      continue;
    }
    // fromHex skips characters that are no hex digits, so the length comparison finds them:
    // "0451ZZE2" has 8 characters but yields only 3 bytes.
    if (hex.isEmpty() || hex.size() % 2 || v.Request.size() * 2 != hex.size() || v.Request.size() != 4 ||
        quint8(v.Request[2]) != code) {
      fail(QStringLiteral("the request is not four hexadecimal bytes with the device code third"));
      continue;
    }
    if (!lengthOk || v.MinImageLength < 1 || v.MinImageLength > 255) {
      fail(QStringLiteral("the shortest image is no number 1..255"));
      continue;
    }
    if (wze != QLatin1String("0") && wze != QLatin1String("1")) {
      fail(QStringLiteral("the WZE flag is not 0 or 1"));
      continue;
    }
    v.DeviceCode = quint8(code);
    v.Wze = wze == QLatin1String("1");
    Rows.append(v);
  }
  return good;
}

TVtk5xxVariant TVtk5xxVariants::Of(const QString& windowIdent) const {
  TVtk5xxVariant found;
  for (const TVtk5xxVariant& v : Rows)
    if (windowIdent.contains(v.Text)) found = v;
  return found;
}

const TVtk5xxVariants& Vtk5xxVariants() {
  static const TVtk5xxVariants table = [] {
    TVtk5xxVariants t;
    QStringList errors;
    InitInfoNumberResources();
    t.Load(&errors);
    for (const QString& e : errors) qWarning("%s", qPrintable(e));
    return t;
  }();
  return table;
}
