#include "core/func.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSet>

#include "core/accesskeys.h"
#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/ticks.h"
#include "core/workdir.h"

// ---------------------------------------------------------------------------
// Checksum

int BlockChecksum(const quint8* image, int imageSize, int first, int end, bool check) {
  if (imageSize < 0 || imageSize > EepromImageSize || first < 0 || first > end || end > imageSize ||
      (imageSize > 0 && image == nullptr)) {
    qWarning("BlockChecksum: block %d..%d does not lie within an image of %d bytes", first, end, imageSize);
    return -1;
  }
  int c = 0;
  for (int i = first; i < end; ++i) {
    c *= 2;
    if (c > 255) c = (c - 256) ^ 0x21;
    c ^= image[i];
  }
  const int result = 255 - c;
  // The stored check byte sits directly behind the block; a block that ends
  // at the end of the image has none.
  if (check && end < imageSize && result != image[end]) ShowMessage(QStringLiteral("CRC-Error!"));
  return result;
}

// ---------------------------------------------------------------------------
// Current device

namespace {
IDeviceSelection* g_selection = nullptr;
}

void SetDeviceSelection(IDeviceSelection* selection) { g_selection = selection; }

IDeviceSelection* DeviceSelection() { return g_selection; }

void SelectActiveWindowDevice() {
  if (!g_selection) return;
  const std::optional<QString> caption = g_selection->ActiveChildCaption();
  // An unused entry has an empty name: it never stands for a window.
  if (!caption || caption->isEmpty()) return;
  const int count = g_selection->EntryCount();
  for (int i = 0; i < count; ++i) {
    if (g_selection->EntryName(i) == *caption) {
      g_selection->SelectEntry(i);
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// Ignition cycle time

namespace {
// Rows: transformer choice 0..8; columns: safety time 3 s, 5 s, 10 s, other.
constexpr int kCycleTimes[9][4] = {
    {9, 9, 9, 9},      // 0
    {10, 10, 20, 10},  // 1
    {20, 30, 60, 0},   // 2
    {10, 15, 30, 0},   // 3
    {0, 0, 0, 0},      // 4
    {0, 0, 0, 0},      // 5
    {0, 0, 0, 0},      // 6
    {0, 0, 0, 0},      // 7
    {15, 20, 30, 0},   // 8
};
}  // namespace

int IgnitionCycleTime(int transformer, int safetySeconds) {
  if (transformer < 0 || transformer > 8) return 0;
  int column = 3;
  if (safetySeconds == 3)
    column = 0;
  else if (safetySeconds == 5)
    column = 1;
  else if (safetySeconds == 10)
    column = 2;
  return kCycleTimes[transformer][column];
}

// ---------------------------------------------------------------------------
// Access challenge

quint16 AccessResponse(quint16 challenge, int level) {
  quint16 key1 = 0;
  quint16 key2 = 0;
  if (!TAccessKeys::Instance().LevelKeys(level, key1, key2)) return 0;
  // PLACEHOLDER transformation: the devices' real one is not available to
  // this program. It mixes the challenge with the level's key pair (xor, a
  // key-dependent rotation, an odd multiplier and an addition), so every
  // challenge has exactly one answer per key pair. Program and simulator both
  // use this routine, so they agree; real devices will refuse the answer
  // until the real transformation and keys are supplied.
  quint32 x = quint16(challenge ^ key1);
  const int r = (key2 & 0x0F) | 1;
  x = ((x << r) | (x >> (16 - r))) & 0xFFFF;
  x = (x * (quint32(key2) | 1u)) & 0xFFFF;
  x = (x + key2) & 0xFFFF;
  return quint16(x);
}

// ---------------------------------------------------------------------------
// Symbol file hint

namespace {

bool IsNameDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool IsPlainIdent(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (!((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))) return false;
  }
  return true;
}

}  // namespace

void SymbolFileHint(const QString& ident) {
  if (ident.isEmpty()) return;
  const QString syc = QStringLiteral(".syc");
  const QString name = ident.contains(syc) ? ident : ident + syc;
  const QString missing = LangText(QStringLiteral("IDS_2"), QStringLiteral("The file ")) + name +
                          LangText(QStringLiteral("IDS_10"), QStringLiteral(" is missing!")) +
                          QLatin1Char('\n') +
                          LangText(QStringLiteral("IDS_4"), QStringLiteral("No communication to device!"));

  // The ident comes from the device: it is only used to look for files when
  // it is a plain name, never as a pattern or a path.
  QString stem = name;
  if (stem.endsWith(syc)) stem.chop(syc.size());
  if (!IsPlainIdent(stem)) {
    ShowMessage(missing);
    return;
  }

  const QStringList files =
      QDir(WorkDir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
  for (const QString& f : files) {
    if (f.compare(name, Qt::CaseInsensitive) == 0) {
      ShowMessage(LangText(QStringLiteral("IDS_2"), QStringLiteral("The file ")) + name +
                  LangText(QStringLiteral("IDS_3"), QStringLiteral(" is not valid!")) + QLatin1Char('\n') +
                  LangText(QStringLiteral("IDS_4"), QStringLiteral("No communication to device!")));
      return;
    }
  }

  QStringList symbolFiles;
  for (const QString& f : files)
    if (f.endsWith(syc, Qt::CaseInsensitive)) symbolFiles << f;
  if (symbolFiles.isEmpty()) {
    ShowMessage(LangText(QStringLiteral("IDS_17"), QStringLiteral("No Syc-files found!")));
    return;
  }

  ShowMessage(missing);
  const int count = int(symbolFiles.size());
  if (count >= 6) {
    // The same device type with any firmware: the name ends in the ident's
    // type part; the firmware is characters 3 and 4 of the name. Names whose
    // characters 3 and 4 are not digits are not symbol files of a firmware.
    const QString typeSuffix = stem.mid(4) + syc;
    int latest = -1;
    for (const QString& f : symbolFiles) {
      if (!f.endsWith(typeSuffix, Qt::CaseInsensitive) || f.size() < 4) continue;
      if (!IsNameDigit(f.at(2)) || !IsNameDigit(f.at(3))) continue;
      latest = qMax(latest, f.mid(2, 2).toInt());
    }
    if (latest >= 0)
      ShowMessage(LangText(QStringLiteral("IDS_14"), QStringLiteral("Latest Firmware found: Fw")) +
                  QString::number(latest) + QLatin1Char('\n') + QStringLiteral("Firmware: Fw") +
                  name.mid(2, 2) + LangText(QStringLiteral("IDS_16"), QStringLiteral(" needed!")));
  } else {
    ShowMessage(QString::number(count) +
                LangText(QStringLiteral("IDS_12"), QStringLiteral(" Syc-files found!")) + QLatin1Char('\n') +
                LangText(QStringLiteral("IDS_13"), QStringLiteral("Special version!")));
  }
}

// ---------------------------------------------------------------------------
// Serial ports

namespace {
QList<TSerialPortName> g_ports;
std::optional<QStringList> g_testPorts;
// Reading the system's list takes milliseconds (it walks every serial
// device of the system): SerialPortPresent reuses a list younger than this
// when a dialog asks about several ports in a row. Open ports are not
// watched through it.
constexpr qint64 kPortListMaxAgeMs = 1000;
qint64 g_portsReadAt = -1;  // TickCount of the last read; -1 = none
int g_portListReads = 0;

// A pseudo-terminal (or a link to one) that exists: no system list names it.
bool IsExistingPseudoTerminal(const QString& name) {
  if (!name.startsWith(QLatin1Char('/'))) return false;
  const QString target = QFileInfo(name).canonicalFilePath();  // empty when it does not exist
  if (!target.startsWith(QLatin1String("/dev/pts/"))) return false;
  const QString number = target.mid(9);
  if (number.isEmpty()) return false;
  for (const QChar c : number)
    if (!IsNameDigit(c)) return false;
  return true;
}
}  // namespace

int ListSerialPorts() {
  ++g_portListReads;
  g_portsReadAt = TickCount();
  g_ports.clear();
  if (g_testPorts) {
    for (const QString& p : *g_testPorts) {
      const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
      g_ports.append({slash >= 0 ? p.mid(slash + 1) : p, p});
    }
  } else {
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports) g_ports.append({info.portName(), info.systemLocation()});
  }
  return int(g_ports.size());
}

QList<TSerialPortName> SerialPortNames() { return g_ports; }

bool SerialPortPresent(const QString& name) {
  // No list, or no ports: a system without a readable list never blocks a port.
  if (g_portsReadAt < 0 || TickCount() - g_portsReadAt >= kPortListMaxAgeMs) ListSerialPorts();
  if (g_ports.isEmpty()) return true;
  if (name.isEmpty()) return false;
  for (const TSerialPortName& p : std::as_const(g_ports))
    if (p.Name == name || p.Location == name) return true;
  return IsExistingPseudoTerminal(name);
}

void SetSerialPortListForTest(const std::optional<QStringList>& ports) {
  g_testPorts = ports;
  g_portsReadAt = -1;
}

int SerialPortListReads() { return g_portListReads; }

// ---------------------------------------------------------------------------
// Bit by name suffix

quint32 BitByNameSuffix(quint32 value, const QString& name) {
  bool hasSuffix = false;
  for (int n = 0; n <= 15 && !hasSuffix; ++n)
    hasSuffix = name.contains(QLatin1Char('.') + QString::number(n));
  if (!hasSuffix) return value;
  const QString upper = name.toUpper();
  for (int n = 15; n >= 0; --n)
    if (upper.contains(QLatin1Char('B') + QString::number(n))) return (value >> n) & 1u;
  return (value >> 31) & 1u;
}

// ---------------------------------------------------------------------------
// Listed device numbers

// Outside any namespace: the resource's init function is a global one.
static void InitDeviceNumberResource() { Q_INIT_RESOURCE(devicenumbers); }

namespace {
std::optional<QSet<QString>> g_listedNumbers;  // lazily read

QSet<QString> ReadListedNumbers() {
  InitDeviceNumberResource();
  QSet<QString> numbers;
  QFile file(QStringLiteral(":/core/data/listed_device_numbers.txt"));
  if (!file.open(QIODevice::ReadOnly)) {
    qWarning("The list of listed device numbers cannot be read");
    return numbers;
  }
  const QList<QByteArray> lines = file.readAll().split('\n');
  for (const QByteArray& raw : lines) {
    const QString line = QString::fromLatin1(raw).trimmed();
    if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) numbers.insert(line);
  }
  return numbers;
}
}  // namespace

bool IsListedDeviceNumber(int number) {
  if (!g_listedNumbers) g_listedNumbers = ReadListedNumbers();
  return g_listedNumbers->contains(QString::number(number));
}

void SetListedDeviceNumbers(const std::optional<QStringList>& numbers) {
  if (numbers) {
    QSet<QString> set;
    for (const QString& n : *numbers) set.insert(n.trimmed());
    g_listedNumbers = set;
  } else {
    g_listedNumbers.reset();
  }
}

// ---------------------------------------------------------------------------
// Formatters

QString FormatModuleFaultCode(quint16 code) {
  return QStringLiteral("M%1:FC%2").arg(code / 256).arg(code % 256);
}

QString SwapCharPairs(const QString& text) {
  QString out = text;
  for (qsizetype i = 0; i + 1 < out.size(); i += 2) std::swap(out[i], out[i + 1]);
  return out;
}
