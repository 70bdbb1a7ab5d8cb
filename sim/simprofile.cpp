#include "sim/simprofile.h"

#include <QList>

#include "core/regularfile.h"

namespace {

bool ParseNumber(const QByteArray& text, int max, int* out) {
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

}  // namespace

// Resources of a static library must be registered by name from outside any
// namespace; the profiles are used without a Simulator too.
void EnsureSimResources() { Q_INIT_RESOURCE(sim); }

QString SimProfile::DefaultPath() {
  EnsureSimResources();
  return QStringLiteral(":/sim/chipcom_profile.txt");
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
  QMap<quint16, SimInfoNumber> numbers;
  const QList<QByteArray> lines = text.split('\n');
  for (int i = 0; i < lines.size(); ++i) {
    const QByteArray line = lines[i].simplified();
    if (line.isEmpty() || line.startsWith('#')) continue;
    auto fail = [&](const QString& why) {
      if (error) *error = QStringLiteral("%1:%2: %3").arg(name).arg(i + 1).arg(why);
      return false;
    };
    const QList<QByteArray> f = line.split(' ');
    if (f.size() < 4 || f.size() > 5)
      return fail(QStringLiteral("expected NUMBER VALUE WRITE-LEVEL BLOCK [cell]"));
    int number = 0, value = 0;
    if (!ParseNumber(f[0], 0xFFFF, &number)) return fail(QStringLiteral("bad info number"));
    if (!ParseNumber(f[1], 0xFFFF, &value)) return fail(QStringLiteral("bad value"));
    SimInfoNumber n;
    n.Value = static_cast<quint16>(value);
    if (f[2] != "-" && !ParseNumber(f[2], 255, &n.WriteLevel)) return fail(QStringLiteral("bad write level"));
    if (f[3] != "-" && !ParseNumber(f[3], 255, &n.Block)) return fail(QStringLiteral("bad block"));
    if (f.size() == 5) {
      if (f[4] != "cell") return fail(QStringLiteral("unknown flag (only \"cell\")"));
      if (n.Block < 0) return fail(QStringLiteral("a check cell needs a block"));
      n.Cell = true;
    }
    if (numbers.contains(static_cast<quint16>(number)))
      return fail(QStringLiteral("info number given twice"));
    if (n.Cell) {
      for (const SimInfoNumber& other : numbers)
        if (other.Cell && other.Block == n.Block)
          return fail(QStringLiteral("block has a check cell already"));
    }
    numbers.insert(static_cast<quint16>(number), n);
  }
  Numbers = numbers;
  return true;
}
