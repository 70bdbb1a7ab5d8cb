#include "core/symbols.h"

#include <algorithm>

namespace {

struct TKindTitle {
  char Kind;
  const char* Title;
};
constexpr TKindTitle kKindTitles[] = {
    {skBit, "Bit-Liste"},           {skConst, "Liste der Konstanten"},
    {skSfr, "SFR-Liste"},           {skCcCode, "Liste der CC-Codes"},
    {skRam, "Liste der RAM-Daten"}, {skXram, "Liste der XRAM-Daten"},
};

// A hash of name that ignores case the way QString::compare does (case
// folding per code point).
quint32 foldedHash(QStringView name) {
  quint32 h = 2166136261u;
  const qsizetype n = name.size();
  const QChar* c = name.data();
  for (qsizetype i = 0; i < n; ++i) {
    char32_t u = c[i].unicode();
    if (u < 0x80) {
      if (u >= 'A' && u <= 'Z') u += 'a' - 'A';
    } else if (c[i].isHighSurrogate() && i + 1 < n && c[i + 1].isLowSurrogate()) {
      u = QChar::toCaseFolded(QChar::surrogateToUcs4(c[i], c[i + 1]));
      ++i;
    } else {
      u = QChar::toCaseFolded(u);
    }
    h = (h ^ quint32(u)) * 16777619u;
  }
  return h ^ (h >> 15);
}

bool sameName(const QString& a, QStringView b) { return QStringView(a).compare(b, Qt::CaseInsensitive) == 0; }

// The first six UTF-16 units of a name, missing ones as 0, in two integers
// whose order is the names' ordinal order as far as those units decide it;
// sixteen bytes with the symbol's position.
struct TNameKey {
  quint64 High = 0;  // units 0..3
  quint32 Low = 0;   // units 4..5
  quint32 Pos = 0;   // the symbol's position before sorting
};

TNameKey NameKey(const QString& name, size_t pos) {
  TNameKey key;
  key.Pos = quint32(pos);
  const qsizetype n = name.size();
  const QChar* c = name.constData();
  auto unit = [&](qsizetype i) -> quint32 { return i < n ? c[i].unicode() : 0; };
  key.High = (quint64(unit(0)) << 48) | (quint64(unit(1)) << 32) | (quint64(unit(2)) << 16) | unit(3);
  key.Low = (unit(4) << 16) | unit(5);
  return key;
}

}  // namespace

QString SymbolListTitle(char kind) {
  for (const TKindTitle& row : kKindTitles)
    if (row.Kind == kind) return QString::fromLatin1(row.Title);
  return QString();
}

TSymbsColl::TSymbsColl(char kind) : Title(SymbolListTitle(kind)), Kind(kind) {}

void TSymbsColl::Add(const QString& name, quint16 value) { m_items.emplace_back(name, value); }
void TSymbsColl::Add(QString&& name, quint16 value) { m_items.emplace_back(std::move(name), value); }

void TSymbsColl::Clear() {
  m_items.clear();
  dropIndex();
}

void TSymbsColl::dropIndex() {
  m_slots.clear();
  m_indexed = 0;
}

// The index is extended lazily over the symbols added since the last lookup;
// only the first symbol of a name enters it, so lookups answer the first
// symbol in the current order. It is rebuilt whole when it grows.
void TSymbsColl::extendIndex() const {
  if (m_indexed == m_items.size()) return;
  if (m_slots.size() < 2 * m_items.size()) {
    size_t size = 16;
    while (size < 2 * m_items.size()) size *= 2;
    m_slots.assign(size, Slot());
    m_indexed = 0;
  }
  const size_t mask = m_slots.size() - 1;
  for (size_t i = m_indexed; i < m_items.size(); ++i) {
    const QString& name = m_items[i].Name;
    const quint32 hash = foldedHash(name);
    size_t at = hash & mask;
    while (m_slots[at].Pos >= 0) {
      if (m_slots[at].Hash == hash && sameName(m_items[size_t(m_slots[at].Pos)].Name, name)) break;
      at = (at + 1) & mask;
    }
    if (m_slots[at].Pos < 0) m_slots[at] = Slot{qint32(i), hash};
  }
  m_indexed = m_items.size();
}

int TSymbsColl::IndexOf(const QString& name) const {
  if (m_items.empty()) return -1;
  extendIndex();
  const quint32 hash = foldedHash(name);
  const size_t mask = m_slots.size() - 1;
  for (size_t at = hash & mask; m_slots[at].Pos >= 0; at = (at + 1) & mask)
    if (m_slots[at].Hash == hash && sameName(m_items[size_t(m_slots[at].Pos)].Name, name))
      return m_slots[at].Pos;
  return -1;
}

quint16 TSymbsColl::Find(const QString& name) const {
  const int i = IndexOf(name);
  return i < 0 ? 0 : m_items[size_t(i)].Value;
}

int TSymbsColl::IndexValue(const QString& name) const {
  const int i = IndexOf(name);
  return i < 0 ? -1 : m_items[size_t(i)].Value;
}

QString TSymbsColl::NameByAddr(int address) const {
  for (const TSymbs& s : m_items) {
    if (s.Name == QLatin1StringView("IRAEPKANF")) continue;
    if (s.Value == address || (s.Value & 0xFF) == address) return s.Name;
  }
  return QString();
}

QString TSymbsColl::EeaNameByAddr(int address) const {
  for (const TSymbs& s : m_items)
    if (s.Value == address && s.Name.startsWith(QLatin1StringView("EEA"), Qt::CaseInsensitive)) return s.Name;
  return QString();
}

void TSymbsColl::SortBy(char letter) {
  if (letter == 'A' || letter == 'a') {
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const TSymbs& a, const TSymbs& b) { return a.Value < b.Value; });
    SortOrder = 'A';
  } else {
    // Sorted as keys that hold each name's first units, so that most
    // comparisons touch neither the names nor the symbols; names that share
    // those units are compared whole, equal names keep their order.
    std::vector<TNameKey> keys;
    keys.reserve(m_items.size());
    for (size_t i = 0; i < m_items.size(); ++i) keys.push_back(NameKey(m_items[i].Name, i));
    std::sort(keys.begin(), keys.end(), [this](const TNameKey& a, const TNameKey& b) {
      if (a.High != b.High) return a.High < b.High;
      if (a.Low != b.Low) return a.Low < b.Low;
      const int c = QString::compare(m_items[a.Pos].Name, m_items[b.Pos].Name, Qt::CaseSensitive);
      return c != 0 ? c < 0 : a.Pos < b.Pos;
    });
    // The symbols are put in that order where they are, cycle by cycle: a
    // second list as long as this one would be fresh memory, and touching
    // fresh memory costs more than the moves.
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i].Pos == i) continue;
      TSymbs held = std::move(m_items[i]);
      size_t to = i;
      for (;;) {
        const size_t from = keys[to].Pos;
        keys[to].Pos = quint32(to);  // placed
        if (from == i) {
          m_items[to] = std::move(held);
          break;
        }
        m_items[to] = std::move(m_items[from]);
        to = from;
      }
    }
    SortOrder = 'N';
  }
  dropIndex();
}

void TSymbsColl::ToggleSort() { SortBy(SortOrder == 'N' ? 'A' : 'N'); }

void TSymbsColl::ToStrings(QStringList& strings) const {
  strings.reserve(strings.size() + qsizetype(m_items.size()));
  for (const TSymbs& s : m_items) strings.append(s.Name + QLatin1Char('/') + QString::number(s.Value));
}
