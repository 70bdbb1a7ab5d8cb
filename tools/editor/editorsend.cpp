/*
 * Turns the texts of the send controls into checked values: a send order by protocol, the repeat
 * interval, the countdown and the init byte. Numbers are decimal and range-checked before they are
 * narrowed, so an oversized value is refused instead of being cut off.
 */
#include "tools/editor/editorsend.h"

namespace {

std::optional<qint64> Whole(const QString& text, qint64 min, qint64 max) {
  bool ok = false;
  const qint64 v = text.trimmed().toLongLong(&ok);
  if (!ok || v < min || v > max) return std::nullopt;
  return v;
}

bool Capital(QChar c) { return c >= u'A' && c <= u'Z'; }

// "<letter>,<address>,<value>" from its third character on.
std::optional<TSendOrder> Item(const QString& text, TSendRoute route) {
  // "R,16,5" gives letter R, address 16 and value 5. A further comma ends up in the value text,
  // which then is no number, so the item is refused.
  if (text.size() < 3 || text[1] != u',') return std::nullopt;
  const QString rest = text.mid(2);
  const qsizetype comma = rest.indexOf(u',');
  if (comma < 0) return std::nullopt;
  const auto address = Whole(rest.left(comma), 0, 0xFFFF);
  const auto value = Whole(rest.mid(comma + 1), 0, 0xFF);
  if (!address || !value) return std::nullopt;
  return TSendOrder{route, char(text[0].unicode()), quint16(*address), quint8(*value)};
}

}  // namespace

TSendOrder ParseSendString(const QString& text, const QString& protocolName) {
  const QString name = protocolName.toUpper();
  const QString t = text.trimmed();
  const TSendOrder refused{TSendRoute::Refused};
  if (name == u"EBUS") {
    // Text not starting with a capital gives a default order; one that starts like an item but is
    // malformed is Refused.
    if (t.isEmpty() || !Capital(t[0])) return {};
    return Item(t, TSendRoute::Item).value_or(refused);
  }
  if (name == u"SCOM") {
    if (!t.isEmpty() && (t[0] == u':' || Capital(t[0]))) return Item(t, TSendRoute::Exchange).value_or(refused);
    // Any other SCOM text must be one decimal byte, 0 to 255.
    const auto byte = Whole(t, 0, 0xFF);
    if (!byte) return refused;
    return TSendOrder{TSendRoute::RawByte, 0, 0, quint8(*byte)};
  }
  return {};
}

std::optional<int> SendInterval(const QString& text) {
  // One second up to a day, 86400.
  const auto v = Whole(text, 1, 24 * 3600);
  if (!v) return std::nullopt;
  return int(*v);
}

std::optional<int> CountdownTick(const QString& count, bool* send) {
  bool ok = false;
  const int n = count.trimmed().toInt(&ok);
  // Written even when the text is no number, so the caller never reads an old flag. A count of 1
  // sets it and returns 0.
  if (send) *send = ok && n == 1;
  if (!ok) return std::nullopt;
  return n - 1;
}

std::optional<quint8> InitByte(int item) {
  static constexpr quint8 Bytes[] = {253, 85, 170};
  if (item < 0 || item >= int(std::size(Bytes))) return std::nullopt;
  return Bytes[item];
}
