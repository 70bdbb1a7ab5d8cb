/*
 * Parses semicolon-separated table lines into polled rows, combo box items, bus error codes and
 * button commands, and looks values up in the result. Each line is checked against what earlier
 * lines stored, so order matters: a row comes before the items of its combo box, and the "*" bus
 * error before the numbered ones. SpiTables loads the built-in resource on its first call and
 * keeps that copy, on which BusErrorIndex relies.
 */
#include "tools/spi/spitables.h"

#include "tools/common/tablelines.h"

using namespace Qt::StringLiterals;

// Q_INIT_RESOURCE has to stand in a function outside any namespace; it registers the resource even
// when it is linked in from a static library.
static void InitSpiTableData() { Q_INIT_RESOURCE(toolsdata); }

std::optional<TSpiTables> LoadSpiTables(const QString& fileName, QString* error) {
  TSpiTables t;
  const bool ok = ForEachTableLine(fileName, error, [&](const QString& line) -> QString {
    const QStringList f = line.split(u';');
    if (f[0] == u"row"_s) {
      if (f.size() != 4 || f[1].isEmpty() || f[2].isEmpty()) return u"\"row;<variable>;<edit>;<combo>\" expected"_s;
      t.Rows << TSpiRow{f[1], f[2], f[3] == u"-"_s ? QString() : f[3]};
      return {};
    }
    if (f[0] == u"item"_s) {
      if (f.size() != 3) return u"\"item;<combo box>;<text>\" expected"_s;
      bool named = false;
      for (const TSpiRow& r : t.Rows) named = named || r.Combo == f[1];
      if (!named) return u"no row has the combo box \"%1\""_s.arg(f[1]);
      t.Items[f[1]] << f[2];
      return {};
    }
    if (f[0] == u"buserror"_s) {
      if (f.size() != 3) return u"\"buserror;<code>;<text>\" expected"_s;
      if (f[1] == u"*"_s) {
        if (!t.BusErrorTexts.isEmpty()) return u"the item of any other code comes first"_s;
        t.BusErrorTexts << f[2];
        return {};
      }
      bool okCode = false;
      const int code = f[1].toInt(&okCode);
      if (!okCode || code < 0 || code > 255 || t.BusErrorCodes.contains(code)) return u"code \"%1\" refused"_s.arg(f[1]);
      if (t.BusErrorTexts.isEmpty()) return u"the item of any other code comes first"_s;
      t.BusErrorCodes << code;
      t.BusErrorTexts << f[2];
      return {};
    }
    if (f[0] == u"command"_s) {
      bool okValue = false;
      const int value = f.value(3).toInt(&okValue);
      if (f.size() != 4 || f[1].isEmpty() || f[2].isEmpty() || !okValue || value < 0 || value > 255)
        return u"\"command;<button>;<variable>;<byte>\" expected"_s;
      t.Commands << TSpiCommand{f[1], f[2], quint8(value)};
      return {};
    }
    return u"unknown kind \"%1\""_s.arg(f[0]);
  });
  if (!ok) return std::nullopt;
  return t;
}

const TSpiTables& SpiTables() {
  static const TSpiTables tables = [] {
    InitSpiTableData();
    QString error;
    auto t = LoadSpiTables(u":/tools/spitables.txt"_s, &error);
    // A refused table is only logged: the callers then work with empty tables, and later calls do
    // not try again.
    if (!t) qWarning("%s", qPrintable(error));
    return t.value_or(TSpiTables{});
  }();
  return tables;
}

// The "*" text holds item 0, so the first listed code, found at index 0, gives item 1; an unlisted
// one, found at -1, gives 0.
int BusErrorIndex(int code) {
  const int i = int(SpiTables().BusErrorCodes.indexOf(code));
  return i < 0 ? 0 : i + 1;
}

int ComboIndexOfValue(int value, int count) { return value >= 0 && value < count ? value : -1; }
