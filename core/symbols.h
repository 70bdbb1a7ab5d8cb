#pragma once
// Symbol lists of a device firmware: one list per memory class, each symbol a
// name with a 16-bit value (an address or a constant). Names keep their case;
// lookups ignore it and go through an index, rebuilt when the order changes,
// so "the first symbol of that name" always follows the current order.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

// One symbol.
struct TSymbs {
  TSymbs() = default;
  TSymbs(const QString& name, quint16 value) : Name(name), Value(value) {}
  QString Name;
  quint16 Value = 0;
};

// The kind letters of the lists.
constexpr char skBit = 'B';     // "Bit-Liste"
constexpr char skConst = 'C';   // "Liste der Konstanten"
constexpr char skSfr = 'D';     // "SFR-Liste"
constexpr char skCcCode = 'H';  // "Liste der CC-Codes"
constexpr char skRam = 'I';     // "Liste der RAM-Daten"
constexpr char skXram = 'X';    // "Liste der XRAM-Daten"

// The title of a kind letter; empty for other letters.
QString SymbolListTitle(char kind);

class TSymbsColl {
 public:
  // An empty, unsorted list with the title of its kind.
  explicit TSymbsColl(char kind);

  QString Title;
  char SortOrder = ' ';  // 'A' (by value) or 'N' (by name) once sorted
  char Kind = ' ';

  int Count() const { return int(m_items.size()); }
  bool IsEmpty() const { return m_items.empty(); }
  const TSymbs& operator[](int i) const { return m_items[size_t(i)]; }
  const TSymbs& At(int i) const { return m_items[size_t(i)]; }
  std::vector<TSymbs>::const_iterator begin() const { return m_items.begin(); }
  std::vector<TSymbs>::const_iterator end() const { return m_items.end(); }

  void Add(const QString& name, quint16 value);
  void Add(QString&& name, quint16 value);
  void Clear();
  // Keeps room for n symbols (readers that know their count).
  void Reserve(int n) { m_items.reserve(size_t(n)); }

  // The value of the first symbol whose name equals name ignoring case; 0 when
  // there is none, so a symbol of value 0 looks absent here: use IndexValue
  // where 0 is a valid value.
  quint16 Find(const QString& name) const;
  // The value, or -1 when there is no such symbol.
  int IndexValue(const QString& name) const;
  // True when the list holds a symbol of this name.
  bool Contains(const QString& name) const { return IndexOf(name) >= 0; }
  // Position of the first symbol of this name in the current order; -1 when none.
  int IndexOf(const QString& name) const;
  // Name of the first symbol whose value, or whose value's low byte, equals
  // address; a symbol named exactly "IRAEPKANF" is skipped. Empty when none.
  QString NameByAddr(int address) const;
  // Name of the first symbol whose value equals address and whose name begins
  // with "EEA" (case ignored). Empty when none.
  QString EeaNameByAddr(int address) const;
  // 'A' or 'a': by value (ascending, unsigned), SortOrder 'A'; any other
  // letter: by name (ordinal, case respected), SortOrder 'N'. Stable.
  void SortBy(char letter);
  // By value when sorted by name, else by name.
  void ToggleSort();
  // Appends "name/value" (value in decimal) per symbol in list order.
  void ToStrings(QStringList& strings) const;

 private:
  struct Slot {
    qint32 Pos = -1;   // position of the first symbol of a name; -1 = empty
    quint32 Hash = 0;  // hash of the name without regard to case
  };
  void extendIndex() const;
  void dropIndex();

  std::vector<TSymbs> m_items;
  // Open-addressing index over the first m_indexed symbols: one slot per name
  // (case ignored) holding the position of its first symbol. Names are hashed
  // and compared in place, so building it allocates no strings.
  mutable std::vector<Slot> m_slots;
  mutable size_t m_indexed = 0;
};

// The first variable of list whose Name equals text ignoring case; null when
// none. list is any container of (smart) pointers to variables.
template <typename List>
auto FindVarByName(const List& list, const QString& text) -> decltype(&**list.begin()) {
  for (const auto& var : list)
    if (var && var->Name.compare(text, Qt::CaseInsensitive) == 0) return &*var;
  return nullptr;
}
