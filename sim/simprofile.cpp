#include "sim/simprofile.h"

#include <QList>

#include "core/regularfile.h"

namespace {

bool ParseProfileNumber(const QByteArray& text, int max, int* out) {
  bool ok = false;
  int v = 0;
  if (text.startsWith("0x") || text.startsWith("0X"))
    v = text.mid(2).toInt(&ok, 16);
  else
    v = text.toInt(&ok, 10);
  if (!ok || v < 0 || v > max) return false;
  *out = v;
  return true;
}

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// Characters 3 and 4 of the ident as a generation; 0 when they are no digits.
int GenerationOf(quint16 firmwareDigits) {
  const int high = firmwareDigits >> 8, low = firmwareDigits & 0xFF;
  return IsDigit(high) && IsDigit(low) ? (high - '0') * 10 + (low - '0') : 0;
}

}  // namespace

// Resources of a static library must be registered by name from outside any
// namespace; the profiles are used without a Simulator too.
void EnsureSimResources() { Q_INIT_RESOURCE(sim); }

QString SimProfile::DefaultPath() {
  EnsureSimResources();
  return QStringLiteral(":/sim/chipcom_profile.txt");
}

QStringList SimProfile::BuiltinDevices() {
  return {QStringLiteral("vtk570"), QStringLiteral("hld500"), QStringLiteral("mrq748"), QStringLiteral("mrq760"),
          QStringLiteral("mrq780"), QStringLiteral("mrz700"), QStringLiteral("mrz710"), QStringLiteral("ukp244"),
          QStringLiteral("jnp121"), QStringLiteral("vtk560"), QStringLiteral("vtk565"), QStringLiteral("vtk580"),
          QStringLiteral("wze001")};
}

QString SimProfile::BuiltinPath(const QString& device) {
  EnsureSimResources();
  return BuiltinDevices().contains(device) ? QStringLiteral(":/sim/%1.txt").arg(device) : QString();
}

bool SimProfile::Load(const QString& path, QString* error) {
  QByteArray bytes;
  QString reason;
  if (!ReadRegularFile(path, bytes, &reason)) {
    if (error) *error = QStringLiteral("%1: cannot be read (%2)").arg(path, reason);
    return false;
  }
  return Parse(bytes, path, error);
}

bool SimProfile::Parse(const QByteArray& text, const QString& name, QString* error) {
  QList<SimProfileRow> rows;
  QMap<int, SimDataBlock> blocks;
  QMap<quint32, QByteArray> images;
  bool shortStatus = false;
  bool shortImage = false;
  bool fixedCodes = false;
  int checkBusy = SimFSoECheckBusyDefault, checkStatus = 0;
  QList<CrcQuery> crcQueries;
  const QList<QByteArray> lines = text.split('\n');
  for (int i = 0; i < lines.size(); ++i) {
    const QByteArray line = lines[i].simplified();
    if (line.isEmpty() || line.startsWith('#')) continue;
    auto fail = [&](const QString& why) {
      if (error) *error = QStringLiteral("%1:%2: %3").arg(name).arg(i + 1).arg(why);
      return false;
    };
    const QList<QByteArray> f = line.split(' ');
    if (f[0] == "image") {
      int service = 0, device = 0, layout = 0;
      if (f.size() < 4 || !ParseProfileNumber(f[1], 255, &service) || (service != 0x40 && service != 0x41) ||
          !ParseProfileNumber(f[2], 255, &device) || !ParseProfileNumber(f[3], 255, &layout))
        return fail(QStringLiteral("expected image 0x40|0x41 DEVICE LAYOUT HEX..."));
      QByteArray& image = images[SimImageKey(quint8(service), quint8(device), quint8(layout))];
      image.clear();
      for (int k = 4; k < f.size(); ++k) {
        bool ok = false;
        const uint byte = f[k].toUInt(&ok, 16);
        if (!ok || f[k].size() != 2) return fail(QStringLiteral("bad data byte \"%1\"").arg(QString::fromLatin1(f[k])));
        image.append(char(byte));
      }
      if (image.size() > 250) return fail(QStringLiteral("image longer than a telegram (250 bytes)"));
      continue;
    }
    if (f[0] == "processimage") {
      if (f.size() != 2 || (f[1] != "short" && f[1] != "long")) return fail(QStringLiteral("expected processimage short|long"));
      shortImage = f[1] == "short";
      continue;
    }
    if (f[0] == "access") {
      if (f.size() != 2 || (f[1] != "fixed" && f[1] != "challenge"))
        return fail(QStringLiteral("expected access fixed|challenge"));
      fixedCodes = f[1] == "fixed";
      continue;
    }
    if (f[0] == "blockstatus") {
      if (f.size() != 2 || (f[1] != "short" && f[1] != "long")) return fail(QStringLiteral("expected blockstatus short|long"));
      shortStatus = f[1] == "short";
      continue;
    }
    if (f[0] == "fsoecheck") {
      if ((f.size() != 3 && f.size() != 5) || f[1] != "busy" || !ParseProfileNumber(f[2], 255, &checkBusy) ||
          (f.size() == 5 && (f[3] != "status" || !ParseProfileNumber(f[4], 255, &checkStatus))))
        return fail(QStringLiteral("expected fsoecheck busy N [status S]"));
      continue;
    }
    if (f[0] == "crcquery" || f[0] == "reseal") {
      int service = 0, code = 0, block = 0;
      if (f.size() != 4 || !ParseProfileNumber(f[1], 255, &service) ||
          !ParseProfileNumber(f[2], 0xFFFF, &code) || !ParseProfileNumber(f[3], 255, &block))
        return fail(QStringLiteral("expected %1 SERVICE CODE BLOCK").arg(QString::fromLatin1(f[0])));
      crcQueries.append({quint8(service), quint16(code), quint8(block), f[0] == "reseal"});
      continue;
    }
    if (f[0] == "block") {
      int block = 0, piece = 0;
      if (f.size() < 5 || f[2] != "piece") return fail(QStringLiteral("expected block N piece P HEX..."));
      if (!ParseProfileNumber(f[1], 255, &block)) return fail(QStringLiteral("bad block number"));
      if (!ParseProfileNumber(f[3], 255, &piece) || piece < 1)
        return fail(QStringLiteral("bad piece size (1..255)"));
      SimDataBlock& b = blocks[block];
      if (b.Piece != 0 && b.Piece != piece) return fail(QStringLiteral("another piece size for this block"));
      b.Piece = piece;
      for (int k = 4; k < f.size(); ++k) {
        if (f[k].startsWith("read=") || f[k].startsWith("write=")) {
          int level = 0;
          const bool read = f[k].startsWith("read=");
          if (!ParseProfileNumber(f[k].mid(read ? 5 : 6), 255, &level))
            return fail(QStringLiteral("bad block level"));
          (read ? b.Access : b.WriteLevel) = level;
          continue;
        }
        bool ok = false;
        const uint byte = f[k].toUInt(&ok, 16);
        if (!ok || f[k].size() != 2 || byte > 0xFF) return fail(QStringLiteral("bad data byte \"%1\"").arg(QString::fromLatin1(f[k])));
        b.Data.append(char(byte));
      }
      if (b.Data.size() > 0xFFFF) return fail(QStringLiteral("block longer than 65535 bytes"));
      continue;
    }
    if (f.size() < 4) return fail(QStringLiteral("expected NUMBER VALUE WRITE-LEVEL BLOCK [cell] [anymode] [gen>=N] [gen<N]"));
    int number = 0, value = 0;
    if (!ParseProfileNumber(f[0], 0xFFFF, &number)) return fail(QStringLiteral("bad info number"));
    if (!ParseProfileNumber(f[1], 0xFFFF, &value)) return fail(QStringLiteral("bad value"));
    SimProfileRow row;
    row.Number = static_cast<quint16>(number);
    SimInfoNumber& n = row.Info;
    n.Value = static_cast<quint16>(value);
    if (f[2] != "-" && !ParseProfileNumber(f[2], 255, &n.WriteLevel))
      return fail(QStringLiteral("bad write level"));
    if (f[3] != "-" && !ParseProfileNumber(f[3], 255, &n.Block)) return fail(QStringLiteral("bad block"));
    for (int k = 4; k < f.size(); ++k) {
      int gen = 0;
      if (f[k] == "cell" && !n.Cell) {
        if (n.Block < 0) return fail(QStringLiteral("a check cell needs a block"));
        n.Cell = true;
      } else if (f[k] == "anymode" && !n.AnyMode) {
        if (n.WriteLevel < 0) return fail(QStringLiteral("a read-only number takes no writes in any mode"));
        n.AnyMode = true;
      } else if (f[k].startsWith("gen>=") && ParseProfileNumber(f[k].mid(5), 99, &gen)) {
        row.MinGen = qMax(row.MinGen, gen);
      } else if (f[k].startsWith("gen<") && ParseProfileNumber(f[k].mid(4), 100, &gen) && gen > 0) {
        row.MaxGen = qMin(row.MaxGen, gen - 1);
      } else {
        return fail(QStringLiteral("unknown flag \"%1\" (cell, anymode, gen>=N, gen<N)").arg(QString::fromLatin1(f[k])));
      }
    }
    if (row.MinGen > row.MaxGen) return fail(QStringLiteral("no generation has this line"));
    for (const SimProfileRow& other : rows) {
      const bool overlap = other.MinGen <= row.MaxGen && row.MinGen <= other.MaxGen;
      if (other.Number == row.Number && overlap) return fail(QStringLiteral("info number given twice"));
      if (n.Cell && other.Info.Cell && other.Info.Block == n.Block && overlap)
        return fail(QStringLiteral("block has a check cell already"));
    }
    rows.append(row);
  }
  Rows = rows;
  Blocks = blocks;
  Images = images;
  ShortBlockStatus = shortStatus;
  ShortProcessImage = shortImage;
  FixedAccessCodes = fixedCodes;
  FSoECheckBusy = checkBusy;
  FSoECheckStatus = checkStatus;
  CrcQueries = crcQueries;
  m_values.clear();
  Resolve();
  return true;
}

void SimProfile::Resolve() {
  // The generation comes from the firmware digits as served: a value set over the profile's counts.
  quint16 digits = 0;
  for (const SimProfileRow& row : Rows)
    if (row.Number == SimFirmwareNumber && row.MinGen == 0 && row.MaxGen == 99) digits = row.Info.Value;
  m_generation = GenerationOf(m_values.value(SimFirmwareNumber, digits));
  Numbers.clear();
  for (const SimProfileRow& row : Rows)
    if (m_generation >= row.MinGen && m_generation <= row.MaxGen) Numbers.insert(row.Number, row.Info);
  for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it) Numbers[it.key()].Value = it.value();
}

bool SimProfile::SetFirmware(int firmware) {
  if (firmware < 0 || firmware > 99) return false;
  SetValue(SimFirmwareNumber, quint16(('0' + firmware / 10) << 8 | ('0' + firmware % 10)));
  return true;
}

void SimProfile::SetValue(quint16 number, quint16 value) {
  m_values.insert(number, value);
  Resolve();
}

bool SimProfile::Prepare(const QString& device, const QString& path, int firmware,
                         const QList<QPair<quint16, quint16>>& values, SimProfile* profile, QString* error) {
  QString file = path.isEmpty() ? DefaultPath() : path;
  if (!device.isEmpty()) {
    file = BuiltinPath(device);
    if (file.isEmpty()) {
      if (error)
        *error = QStringLiteral("no built-in device \"%1\" (%2)").arg(device, BuiltinDevices().join(QStringLiteral(", ")));
      return false;
    }
  }
  if (!profile->Load(file, error)) return false;
  if (firmware >= 0 && !profile->SetFirmware(firmware)) {
    if (error) *error = QStringLiteral("firmware %1 is not 0..99").arg(firmware);
    return false;
  }
  for (const auto& [number, value] : values) profile->SetValue(number, value);
  return true;
}
