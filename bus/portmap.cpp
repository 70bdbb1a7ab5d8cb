#include "bus/portmap.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

#include "bus/buslog.h"
#include "core/func.h"
#include "core/inifile.h"
#include "core/ticks.h"

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

QMap<int, QString>& entries() {
  static QMap<int, QString> map;
  return map;
}

struct TPresence {
  qint64 Tick = 0;
  bool Present = false;
};

QHash<QString, TPresence>& presenceCache() {
  static QHash<QString, TPresence> cache;
  return cache;
}

constexpr qint64 PresenceMaxAgeMs = 1000;

// A location must look like a device: on Windows a plain name, elsewhere an
// absolute path. Control characters never belong to one.
bool PlausibleLocation(const QString& location) {
  if (location.isEmpty()) return false;
  for (const QChar c : location)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
#ifdef Q_OS_WIN
  return true;
#else
  return location.startsWith(QLatin1Char('/'));
#endif
}

}  // namespace

QString ComPortName(int port) { return QStringLiteral("COM") + QString::number(port); }

int ComPortNumber(const QString& name) {
  if (name.size() < 4 || !name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) return 0;
  bool ok = false;
  const int n = name.mid(3).toInt(&ok);
  for (const QChar c : name.mid(3))
    if (!c.isDigit()) return 0;
  return ok && n > 0 ? n : 0;
}

QString TPortMap::Location(int port) {
#ifdef Q_OS_WIN
  return port > 0 ? ComPortName(port) : QString();
#else
  if (port < 1 || port > MaxPort) return QString();
  if (!entries().contains(port)) MapSystemPorts();
  return entries().value(port);
#endif
}

int TPortMap::PortOf(const QString& location) {
#ifdef Q_OS_WIN
  return ComPortNumber(location);
#else
  for (auto it = entries().cbegin(); it != entries().cend(); ++it)
    if (it.value() == location) return it.key();
  return 0;
#endif
}

bool TPortMap::SetLocation(int port, const QString& location) {
  if (port < 1 || port > MaxPort || !PlausibleLocation(location)) return false;
  for (auto it = entries().begin(); it != entries().end();) {
    if (it.key() != port && it.value() == location)
      it = entries().erase(it);
    else
      ++it;
  }
  entries().insert(port, location);
  return true;
}

void TPortMap::Remove(int port) { entries().remove(port); }

void TPortMap::MapSystemPorts() {
  ListSerialPorts();
  QStringList locations;
  for (const TSerialPortName& p : SerialPortNames()) locations.append(p.Location);
  std::sort(locations.begin(), locations.end());
  for (const QString& location : std::as_const(locations)) {
    if (!PlausibleLocation(location) || PortOf(location) != 0) continue;
    int n = 1;
    while (n <= MaxPort && entries().contains(n)) ++n;
    if (n > MaxPort) break;
    entries().insert(n, location);
  }
}

QMap<int, QString> TPortMap::Entries() {
  MapSystemPorts();
  return entries();
}

void TPortMap::Clear() { entries().clear(); }

void TPortMap::Load(const TIniFile& ini) {
  const auto pairs = ini.ReadSectionPairs(QString::fromLatin1(Section));
  for (const auto& [key, value] : pairs) {
    const int port = ComPortNumber(key.trimmed());
    if (port < 1 || port > MaxPort || !SetLocation(port, value)) {
      qCWarning(lcBus) << "Tyn.Ini [Ports]: line" << key << "skipped: not COM1..COM255 with a device path";
    }
  }
}

void TPortMap::Save(TIniFile& ini) {
  const QString section = QString::fromLatin1(Section);
  ini.EraseSection(section);
  for (auto it = entries().cbegin(); it != entries().cend(); ++it)
    ini.WriteString(section, ComPortName(it.key()), it.value());
}

bool PortPresent(const QString& location) {
  const qint64 now = TickCount();
  auto& cache = presenceCache();
  const auto it = cache.constFind(location);
  if (it != cache.constEnd() && now - it->Tick < PresenceMaxAgeMs) return it->Present;
  bool present = !location.isEmpty();
#ifndef Q_OS_WIN
  // A device path that no longer exists is gone, whatever the system list says.
  if (present && location.startsWith(QLatin1Char('/'))) present = QFileInfo::exists(location);
#endif
  if (present) present = SerialPortPresent(location);
  cache.insert(location, {now, present});
  return present;
}

void InvalidatePortPresence() { presenceCache().clear(); }

bool PortNodeHeld(const QString& location, qintptr handle) {
  if (location.isEmpty() || handle < 0) return false;
#ifdef Q_OS_WIN
  // A COM name has no node to compare: the system's list answers.
  return SerialPortPresent(location);
#else
  struct stat held {};
  if (::fstat(int(handle), &held) != 0) return false;
  // Removed: unlinked from the file system, or a pseudo-terminal torn down.
  if (held.st_nlink == 0) return false;
  struct stat named {};
  if (::stat(QFile::encodeName(location).constData(), &named) != 0) return false;
  // The same node answers the same to both; a node made anew under the name
  // (even one that reuses the number of the old) was made later.
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino && held.st_rdev == named.st_rdev &&
         held.st_ctim.tv_sec == named.st_ctim.tv_sec && held.st_ctim.tv_nsec == named.st_ctim.tv_nsec;
#endif
}

void TPortNodeWatch::Opened(const QString& location) {
  m_location = location;
  m_lookedAt = TickCount();
  m_gone = false;
}

bool TPortNodeWatch::Present(qintptr handle) {
  if (m_gone) return false;
  if (TickCount() - m_lookedAt < IntervalMs) return true;
  return PresentNow(handle);
}

bool TPortNodeWatch::PresentNow(qintptr handle) {
  if (m_gone) return false;
  m_lookedAt = TickCount();
  m_gone = !PortNodeHeld(m_location, handle);
  return !m_gone;
}
