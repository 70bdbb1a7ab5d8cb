/*
 * Keeps a device's memory as five fixed-size byte arrays and gives access to them by wire letter,
 * by area or by symbol name. One mutex guards the arrays and the symbol table that names places in
 * them, and a new table rebuilds the whole image. Write and ServeRead also run a hook, each under
 * a mutex of its own and with the memory mutex released; the other accessors bypass the hooks.
 * Profile text is parsed and checked in full into a list of entries before the first byte is
 * stored.
 */
#include "sim/radi2memory.h"

#include <QList>
#include <QRegularExpression>
#include <mutex>

#include "core/regularfile.h"
#include "sim/simprofile.h"

namespace {

// The whole text must be a number: "0x1F" gives 31 and "010" gives 10, while "1F" and "0x" fail. A
// minus sign is accepted, so callers check the range themselves.
std::optional<int> ParseRadi2Number(const QString& text) {
  bool ok = false;
  const int v = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toInt(&ok, 16)
                                                                          : text.toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return v;
}

// Splits a profile line into fields; a quoted text stays one field (quotes kept).
QStringList SplitFields(const QString& line, bool* ok) {
  QStringList out;
  *ok = true;
  int i = 0;
  const int n = int(line.size());
  while (i < n) {
    while (i < n && line.at(i).isSpace()) ++i;
    if (i >= n) break;
    int start = i;
    if (line.at(i) == QLatin1Char('"')) {
      // There is no escape for a quote inside a text: the next quote ends the field, even with no
      // space after it, so "AB"7 splits into two fields.
      const int close = int(line.indexOf(QLatin1Char('"'), i + 1));
      if (close < 0) {
        *ok = false;
        return out;
      }
      i = close + 1;
    } else {
      while (i < n && !line.at(i).isSpace()) ++i;
    }
    out << line.mid(start, i - start);
  }
  return out;
}

}  // namespace

// Mu guards Areas, Table and XramPage. The methods here take no lock, so callers hold Mu already;
// locking again inside them would deadlock.
class SimRadi2Memory::Private {
 public:
  mutable std::mutex Mu;
  QByteArray Areas[5];
  SimSymbolTable Table;
  int XramPage = 0;
  std::mutex HookMu;  // held while the hook runs, so a new hook never races a running one
  WriteHook Hook;
  std::mutex ReadHookMu;
  ReadHook OnRead;

  QByteArray& Of(Area a) { return Areas[int(a)]; }
  const QByteArray& Of(Area a) const { return Areas[int(a)]; }

  // Table must be set before this runs, because the ident comes from it. A longer ident is cut to
  // ten characters, a shorter one leaves zeros after it, and replacing as many bytes as are put in
  // keeps the area's size.
  void Reset() {
    for (int a = 0; a < 5; ++a) Areas[a] = QByteArray(SizeOf(Area(a)), '\0');
    const QByteArray ident = Table.Ident.toLatin1().left(kIdentLength);
    Areas[int(Code)].replace(kIdentAddress, int(ident.size()), ident);
  }

  // Where a symbol's bytes start: area and address; for a bit symbol also its mask.
  bool Locate(const QString& name, Area* area, int* address, quint8* mask) const {
    const std::optional<SimSymbolPlace> place = Table.PlaceOf(name);
    if (!place) return false;
    // A symbol whose class letter has no area fails just like an unknown name, and the outputs
    // stay unset.
    const std::optional<Area> a = AreaOf(place->Class);
    if (!a) return false;
    *area = *a;
    *address = place->Address;
    *mask = place->BitMask;
    return true;
  }
};

// Layout gives the arrays their full size; until then they are empty and the range checks against
// SizeOf would not protect an access.
SimRadi2Memory::SimRadi2Memory() : d(std::make_unique<Private>()) { Layout(StandardSymbolTable()); }

SimRadi2Memory::~SimRadi2Memory() = default;

std::optional<SimRadi2Memory::Area> SimRadi2Memory::AreaOf(char letter) {
  switch (letter) {
    case 'R':
    case 'W':
      return Eeprom;
    case 'D':
    case 'S':
      return Ram;
    case 'G':
    case 'P':
      return Sfr;
    case 'X':
    case 'Y':
      return Xram;
    case 'C':
    case 'Z':
      return Code;
    default:
      return std::nullopt;
  }
}

int SimRadi2Memory::SizeOf(Area area) {
  switch (area) {
    case Eeprom:
      return kEepromSize;
    case Ram:
      return kRamSize;
    case Sfr:
      return kSfrSize;
    case Xram:
      return kXramSize;
    case Code:
      return kCodeSize;
  }
  return 0;
}

int SimRadi2Memory::Read(char letter, int address) const {
  const std::optional<Area> area = AreaOf(letter);
  // The sizes are constants, so the range can be checked before the lock is taken.
  if (!area || address < 0 || address >= SizeOf(*area)) return -1;
  std::lock_guard<std::mutex> lock(d->Mu);
  return quint8(d->Of(*area).at(address));
}

bool SimRadi2Memory::Write(char letter, int address, quint8 value) {
  const std::optional<Area> area = AreaOf(letter);
  if (!area || address < 0 || address >= SizeOf(*area)) return false;
  {
    // The inner block releases Mu before the hook runs. The mutex is not recursive, so a hook
    // calling Read or SetByte would otherwise deadlock.
    std::lock_guard<std::mutex> lock(d->Mu);
    d->Of(*area)[address] = char(value);
  }
  std::lock_guard<std::mutex> hookLock(d->HookMu);
  // The hook also runs when the value equals the byte already held.
  if (d->Hook) d->Hook(letter, address, value);
  return true;
}

// Waits for a running hook to return, so the old hook is no longer in use once this is done.
void SimRadi2Memory::SetWriteHook(WriteHook hook) {
  std::lock_guard<std::mutex> hookLock(d->HookMu);
  d->Hook = std::move(hook);
}

void SimRadi2Memory::SetReadHook(ReadHook hook) {
  std::lock_guard<std::mutex> hookLock(d->ReadHookMu);
  d->OnRead = std::move(hook);
}

int SimRadi2Memory::ServeRead(char letter, int address) {
  {
    std::lock_guard<std::mutex> hookLock(d->ReadHookMu);
    // The hook is run only for an address that exists; the trial Read takes and releases Mu before
    // the hook is called.
    if (d->OnRead && Read(letter, address) >= 0) d->OnRead(letter, address);
  }
  // The byte is read after the hook, so a change the hook made is what the master gets.
  return Read(letter, address);
}

quint8 SimRadi2Memory::Byte(Area area, int address) const {
  if (address < 0 || address >= SizeOf(area)) return 0;
  std::lock_guard<std::mutex> lock(d->Mu);
  return quint8(d->Of(area).at(address));
}

void SimRadi2Memory::SetByte(Area area, int address, quint8 value) {
  if (address < 0 || address >= SizeOf(area)) return;
  std::lock_guard<std::mutex> lock(d->Mu);
  d->Of(area)[address] = char(value);
}

// The result has count bytes even at the edge of the area: four bytes from EEPROM address 2046 are
// the last two stored bytes and two zeros. One lock covers the run, so no write lands in the
// middle of it.
QByteArray SimRadi2Memory::Bytes(Area area, int address, int count) const {
  QByteArray out;
  std::lock_guard<std::mutex> lock(d->Mu);
  const QByteArray& mem = d->Of(area);
  for (int i = 0; i < count; ++i) {
    const int a = address + i;
    out.append(a >= 0 && a < mem.size() ? mem.at(a) : '\0');
  }
  return out;
}

void SimRadi2Memory::SetBytes(Area area, int address, const QByteArray& bytes) {
  std::lock_guard<std::mutex> lock(d->Mu);
  QByteArray& mem = d->Of(area);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const qsizetype a = address + i;
    if (a >= 0 && a < mem.size()) mem[a] = bytes.at(i);
  }
}

void SimRadi2Memory::Clear() {
  std::lock_guard<std::mutex> lock(d->Mu);
  d->Reset();
}

void SimRadi2Memory::Layout(const SimSymbolTable& table) {
  std::lock_guard<std::mutex> lock(d->Mu);
  // The table goes in before Reset, which writes that table's ident. All three steps share one
  // lock, so no reader sees the new table over the old bytes.
  d->Table = table;
  d->XramPage = table.XramPage();
  d->Reset();
}

SimSymbolTable SimRadi2Memory::Symbols() const {
  std::lock_guard<std::mutex> lock(d->Mu);
  return d->Table;
}

int SimRadi2Memory::XramPage() const {
  std::lock_guard<std::mutex> lock(d->Mu);
  return d->XramPage;
}

// Taken from the image, not from the table, so bytes written over the ident in code memory show up
// here.
QByteArray SimRadi2Memory::Ident() const { return Bytes(Code, kIdentAddress, kIdentLength); }

std::optional<SimSymbolPlace> SimRadi2Memory::PlaceOf(const QString& name) const {
  std::lock_guard<std::mutex> lock(d->Mu);
  return d->Table.PlaceOf(name);
}

int SimRadi2Memory::SymbolByte(const QString& name, int offset) const {
  std::lock_guard<std::mutex> lock(d->Mu);
  Area area;
  int address = 0;
  quint8 mask = 0;
  if (!d->Locate(name, &area, &address, &mask)) return -1;
  const QByteArray& mem = d->Of(area);
  // A bit symbol has offset 0 only: with mask 0x04, a byte of 0x06 reads as 1.
  if (mask) return offset == 0 ? ((quint8(mem.at(address)) & mask) ? 1 : 0) : -1;
  const int a = address + offset;
  // Only the end of the area limits the offset; a symbol's own length is not checked, so a large
  // offset reads its neighbours.
  return a >= 0 && a < mem.size() ? quint8(mem.at(a)) : -1;
}

// The result may be shorter than count: it ends at the first byte SymbolByte refuses, so a bit
// symbol gives one byte and an unknown name none. Each byte is read under its own lock.
QByteArray SimRadi2Memory::SymbolBytes(const QString& name, int count) const {
  QByteArray out;
  for (int i = 0; i < count; ++i) {
    const int b = SymbolByte(name, i);
    if (b < 0) break;
    out.append(char(b));
  }
  return out;
}

bool SimRadi2Memory::SetSymbol(const QString& name, const QByteArray& bytes, int offset) {
  std::lock_guard<std::mutex> lock(d->Mu);
  Area area;
  int address = 0;
  quint8 mask = 0;
  if (!d->Locate(name, &area, &address, &mask)) return false;
  QByteArray& mem = d->Of(area);
  if (mask) {
    if (offset != 0 || bytes.size() != 1) return false;
    // Only the value's lowest bit counts, and the neighbouring bits are kept. With mask 0x04,
    // setting turns 0x13 into 0x17 and clearing turns it back.
    mem[address] = char(bytes.at(0) & 1 ? quint8(mem.at(address)) | mask : quint8(mem.at(address)) & ~mask);
    return true;
  }
  const qsizetype start = address + offset;
  // Bytes that do not fit are refused whole, not clipped as in SetBytes. A replace past the end
  // would make the array grow beyond its fixed size.
  if (start < 0 || start + bytes.size() > mem.size()) return false;
  mem.replace(start, bytes.size(), bytes);
  return true;
}

bool SimRadi2Memory::SetSymbolBit(const QString& name, bool on) {
  // PlaceOf releases the lock before SetSymbol takes it again. A symbol without a mask is refused,
  // as its whole byte would be overwritten with 0 or 1.
  const std::optional<SimSymbolPlace> place = PlaceOf(name);
  if (!place || place->BitMask == 0) return false;
  return SetSymbol(name, QByteArray(1, on ? '\x01' : '\x00'));
}

QString SimRadi2Memory::DefaultProfilePath() {
  EnsureSimResources();
  return QStringLiteral(":/sim/radi2_profile.txt");
}

bool SimRadi2Memory::LoadProfile(const QString& path, QString* error) {
  QByteArray bytes;
  QString reason;
  if (!ReadRegularFile(path, bytes, &reason)) {
    if (error) *error = QStringLiteral("%1: cannot be read (%2)").arg(path, reason);
    return false;
  }
  return ApplyProfile(bytes, path, error);
}

// Works in two passes, so an error in the last line still leaves the memory untouched. *error is
// written only on failure.
bool SimRadi2Memory::ApplyProfile(const QByteArray& text, const QString& name, QString* error) {
  struct TEntry {
    QString Symbol;  // empty: by area
    Area Where = Eeprom;
    int Address = 0;  // offset for a symbol
    QByteArray Bytes;
  };
  QList<TEntry> entries;
  static const QRegularExpression symbolRe(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)(?:\\+(\\S+))?$"));
  static const QRegularExpression areaRe(QStringLiteral("^([A-Za-z]):(\\S+)$"));
  const QList<QByteArray> lines = text.split('\n');
  const SimSymbolTable table = Symbols();
  for (int n = 0; n < lines.size(); ++n) {
    // Trimming also removes the carriage return of a CRLF line.
    const QString line = QString::fromLatin1(lines[n]).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    auto fail = [&](const QString& why) {
      if (error) *error = QStringLiteral("%1:%2: %3").arg(name).arg(n + 1).arg(why);
      return false;
    };
    bool ok = false;
    const QStringList fields = SplitFields(line, &ok);
    if (!ok) return fail(QStringLiteral("unterminated text"));
    if (fields.size() < 2) return fail(QStringLiteral("a place and at least one byte expected"));
    TEntry e;
    if (const QRegularExpressionMatch m = areaRe.match(fields[0]); m.hasMatch()) {
      // The letter is raised to upper case first, so "r:16" and "R:16" name the same byte.
      const std::optional<Area> area = AreaOf(m.captured(1).at(0).toUpper().toLatin1());
      const std::optional<int> address = ParseRadi2Number(m.captured(2));
      if (!area) return fail(QStringLiteral("\"%1\" is no memory letter").arg(m.captured(1)));
      if (!address || *address < 0 || *address >= SizeOf(*area))
        return fail(QStringLiteral("address \"%1\" outside the memory").arg(m.captured(2)));
      e.Where = *area;
      e.Address = *address;
    } else if (const QRegularExpressionMatch s = symbolRe.match(fields[0]); s.hasMatch()) {
      e.Symbol = s.captured(1);
      if (!table.PlaceOf(e.Symbol)) return fail(QStringLiteral("unknown symbol \"%1\"").arg(e.Symbol));
      if (!s.captured(2).isEmpty()) {
        const std::optional<int> offset = ParseRadi2Number(s.captured(2));
        if (!offset || *offset < 0) return fail(QStringLiteral("bad offset \"%1\"").arg(s.captured(2)));
        e.Address = *offset;
      }
    } else {
      return fail(QStringLiteral("\"%1\" is neither a symbol nor LETTER:ADDRESS").arg(fields[0]));
    }
    for (int i = 1; i < fields.size(); ++i) {
      const QString& f = fields[i];
      if (f.startsWith(QLatin1Char('"'))) {
        // Drops the two quotes. The line was decoded as Latin-1, so each character turns back into
        // the byte it had in the file.
        e.Bytes += f.mid(1, f.size() - 2).toLatin1();
        continue;
      }
      const std::optional<int> v = ParseRadi2Number(f);
      if (!v || *v < 0 || *v > 0xFF) return fail(QStringLiteral("\"%1\" is no byte").arg(f));
      e.Bytes += char(*v);
    }
    if (e.Symbol.isEmpty()) {
      // Ending exactly at the last byte is allowed: R:2046 takes two bytes (2046 + 2 = 2048), but
      // not three.
      if (e.Address + e.Bytes.size() > SizeOf(e.Where))
        return fail(QStringLiteral("the bytes run past the end of the memory"));
    } else {
      // The name was looked up in this same table copy above, so the place is there to
      // dereference.
      const SimSymbolPlace place = *table.PlaceOf(e.Symbol);
      const std::optional<Area> area = AreaOf(place.Class);
      if (!area) return fail(QStringLiteral("symbol \"%1\" has no memory place").arg(e.Symbol));
      // SetSymbol would reduce the value to its lowest bit, so a 2 has to be caught here.
      if (place.BitMask && (e.Address != 0 || e.Bytes.size() != 1 || quint8(e.Bytes.at(0)) > 1))
        return fail(QStringLiteral("bit symbol \"%1\" takes one 0 or 1").arg(e.Symbol));
      if (place.Address + e.Address + e.Bytes.size() > SizeOf(*area))
        return fail(QStringLiteral("the bytes run past the end of the memory"));
    }
    entries << e;
  }
  // Entries go in file order, so where two overlap the later one wins.
  for (const TEntry& e : entries) {
    if (e.Symbol.isEmpty())
      SetBytes(e.Where, e.Address, e.Bytes);
    else
      SetSymbol(e.Symbol, e.Bytes, e.Address);
  }
  return true;
}
