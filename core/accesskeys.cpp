#include "core/accesskeys.h"

#include <QDir>
#include <QMutexLocker>
#include <QStringDecoder>

#include "core/regularfile.h"
#include "core/workdir.h"

namespace {

const char* const kDefaultFileName = "VarnikKeys.ini";

// Placeholder defaults. They are NOT the values any real device firmware
// shares; they only let the program and the simulator agree out of the box.
// A site that works with real devices supplies its values in the key file.
struct TDefault {
  const char* name;
  const char* value;
};
constexpr TDefault kDefaults[] = {
    {"Level20Key1", "0x2A5C"},   {"Level20Key2", "0x71E3"},  {"Level40Key1", "0x4B19"},
    {"Level40Key2", "0x0D6F"},   {"Level100Key1", "0x9C37"}, {"Level100Key2", "0x5E82"},
    {"Level255Key1", "0xF0A4"},  {"Level255Key2", "0x36D1"}, {"ManualModeCode", "0x5A3C"},
    {"WirelessIdent", "000000"}, {"InfoToolPin", "0x0000"},  {"TestModeCode", "0x6B2D"},
    {"ArchivePassword", "type_archive"},
};

std::optional<quint32> ParseNumber(QString text) {
  text = text.trimmed();
  bool ok = false;
  quint32 v = 0;
  if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    v = text.mid(2).toUInt(&ok, 16);
  else if (text.startsWith(QLatin1Char('$')))
    v = text.mid(1).toUInt(&ok, 16);
  else
    v = text.toUInt(&ok, 10);
  if (!ok) return std::nullopt;
  return v;
}

}  // namespace

QString TAccessKeys::LevelKeyName(int level, int which) {
  return QStringLiteral("Level%1Key%2").arg(level).arg(which);
}

TAccessKeys& TAccessKeys::Instance() {
  static TAccessKeys keys;
  return keys;
}

void TAccessKeys::SetFilePath(const QString& path) {
  QMutexLocker lock(&m_lock);
  m_path = path;
  m_values.clear();
  m_loaded = false;
}

QString TAccessKeys::FilePath() const {
  // m_path is only changed by SetFilePath from the user-interface thread.
  if (!m_path.isEmpty()) return m_path;
  return QDir(WorkDir).filePath(QString::fromLatin1(kDefaultFileName));
}

bool TAccessKeys::Reload() {
  QMutexLocker lock(&m_lock);
  return load();
}

bool TAccessKeys::load() {
  m_values.clear();
  m_loaded = true;
  const QString path = FilePath();
  if (FileKindOf(path) == TFileKind::Missing) return true;
  QByteArray bytes;
  // A FIFO, folder or device is never opened (a FIFO would block the
  // reading thread for ever); the refusal is warned about there.
  if (!ReadRegularFile(path, bytes)) {
    // The path is not secret; the contents are, and they are never logged.
    qWarning("Key file %s cannot be read; placeholder keys are used", qPrintable(path));
    return false;
  }
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) text = QString::fromLatin1(bytes);
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (QString line : lines) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')) ||
        line.startsWith(QLatin1Char('[')))
      continue;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0) continue;
    m_values.insert(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
  }
  return true;
}

void TAccessKeys::ensureLoaded() {
  if (!m_loaded) load();
}

QString TAccessKeys::valueLocked(const QString& name) {
  ensureLoaded();
  const auto it = m_values.constFind(name.toLower());
  if (it != m_values.constEnd()) return *it;
  for (const TDefault& d : kDefaults)
    if (name.compare(QLatin1String(d.name), Qt::CaseInsensitive) == 0) return QString::fromLatin1(d.value);
  return QString();
}

QString TAccessKeys::Value(const QString& name) {
  QMutexLocker lock(&m_lock);
  return valueLocked(name);
}

std::optional<quint32> TAccessKeys::Number(const QString& name) {
  QMutexLocker lock(&m_lock);
  return ParseNumber(valueLocked(name));
}

void TAccessKeys::SetValue(const QString& name, const QString& value) {
  QMutexLocker lock(&m_lock);
  ensureLoaded();
  m_values.insert(name.toLower(), value);
}

void TAccessKeys::Reset() {
  QMutexLocker lock(&m_lock);
  m_values.clear();
  m_loaded = false;
}

namespace {

// A 16-bit value of name: the key file's when it is a 16-bit number, else the
// placeholder default. Only the name is ever reported.
quint16 Number16(TAccessKeys& keys, const QString& name) {
  const std::optional<quint32> v = keys.Number(name);
  if (v && *v <= 0xFFFF) return quint16(*v);
  qWarning("Key %s is not a 16-bit number; its default is used", qPrintable(name));
  for (const TDefault& d : kDefaults)
    if (name.compare(QLatin1String(d.name), Qt::CaseInsensitive) == 0)
      return quint16(ParseNumber(QString::fromLatin1(d.value)).value_or(0));
  return 0;
}

}  // namespace

bool TAccessKeys::LevelKeys(int level, quint16& key1, quint16& key2) {
  if (level != 20 && level != 40 && level != 100 && level != 255) return false;
  key1 = Number16(*this, LevelKeyName(level, 1));
  key2 = Number16(*this, LevelKeyName(level, 2));
  return true;
}

quint16 TAccessKeys::ManualModeCode() { return Number16(*this, QString::fromLatin1(ManualModeCodeName)); }

quint16 TAccessKeys::TestModeCode() { return Number16(*this, QString::fromLatin1(TestModeCodeName)); }

QString TAccessKeys::WirelessIdent() { return Value(QString::fromLatin1(WirelessIdentName)); }
