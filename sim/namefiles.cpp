#include "sim/namefiles.h"

#include <QDir>
#include <QFile>

#include "core/savefile.h"
#include "core/textcodec.h"
#include "sim/simprofile.h"

namespace {

// The block in which a device lists its parameter numbers.
constexpr int ParameterListBlock = 9;

QStringList TableLines(const char* file) {
  SimProfile::DefaultPath();  // registers the simulator's resources
  QFile table(QStringLiteral(":/sim/names/") + QLatin1String(file));
  if (!table.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(table.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

bool SimUsesNameFiles(const SimProfile& profile) { return profile.Blocks.contains(ParameterListBlock); }

QStringList SimNameFileLines(const SimProfile& profile) {
  QStringList lines;
  for (const QString& line : TableLines(SimNamesFileName)) {
    bool number = false;
    const uint key = line.section(QLatin1Char(';'), 0, 0).toUInt(&number);
    if (number && key <= 0xFFFF && profile.Numbers.contains(quint16(key))) lines << line;
  }
  return lines;
}

QStringList SimCodeFileLines() { return TableLines(SimCodesFileName); }

QStringList WriteSimNameFiles(const QString& dir, const QString& device, QString* error) {
  if (error) error->clear();
  SimProfile profile;
  if (!SimProfile::Prepare(device, QString(), -1, {}, &profile, error) || !SimUsesNameFiles(profile)) return {};
  QStringList written;
  for (const auto& [file, lines] :
       {std::pair{SimNamesFileName, SimNameFileLines(profile)}, std::pair{SimCodesFileName, SimCodeFileLines()}}) {
    const QString path = QDir(dir).filePath(QLatin1String(file));
    QString reason;
    if (!SaveFileWhole(path, EncodeWindows1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")),
                       &reason)) {
      if (error) *error = QStringLiteral("%1: %2").arg(path, reason);
      return {};
    }
    written << path;
  }
  return written;
}
