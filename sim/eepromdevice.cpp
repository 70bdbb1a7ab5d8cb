#include "sim/eepromdevice.h"

#include <algorithm>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <mutex>

#include "core/func.h"
#include "core/safename.h"
#include "sim/radi2memory.h"
#include "sim/simprofile.h"

namespace {

// The order to clear the Kess bits (a data-RAM write to K_zust_bits) and how long the firmware takes.
constexpr quint8 KessOrder = 0x10;
constexpr int KessClearMs = 100;

std::optional<int> Number(const QString& text) {
  bool ok = false;
  const int v = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toInt(&ok, 16)
                                                                          : text.toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return v;
}

}  // namespace

QStringList SimEepromProfile::Names() {
  return {QStringLiteral("vtk460-fw13"), QStringLiteral("rq40-fw02"), QStringLiteral("ukn110"), QStringLiteral("ukp45x"),
          // the VTK 4xx family of the newer firmware, each on the VTK 460's layout
          QStringLiteral("vtk460l-fw13"), QStringLiteral("vtk440-fw13"), QStringLiteral("vtk460t-pb-fw14"),
          QStringLiteral("vtk460-ktv-fw13"), QStringLiteral("vtk480-fw16"), QStringLiteral("mrq798-fw13"),
          // the older-generation VTK 4xx family, address 0 before the fail-safe block
          QStringLiteral("vtk460-fw11"), QStringLiteral("vtk460l-fw12"), QStringLiteral("vtk480-ktv-fw12"),
          QStringLiteral("vtk440-fw09"), QStringLiteral("mrq798-fw12"), QStringLiteral("vtk460-z-pb-fw12"),
          // the VTK 460 and 440 of the earliest firmware, every parameter in the fail-safe block
          QStringLiteral("vtk2460"), QStringLiteral("vtk1440"),
          // the VTK 465 of firmware 01, plain and T by its variant bytes
          QStringLiteral("vtk465-fw01"), QStringLiteral("vtk465t-fw01"),
          // the VTK 465 of the newer firmware: both pages span both blocks
          QStringLiteral("vtk465-fw03"), QStringLiteral("vtk465-fw05"), QStringLiteral("vtk465t-pb-fw05"),
          // the firmwares around the first that offers "Energie über Phase L1" (VTK 465: 04, VTK 460: 16)
          QStringLiteral("vtk465-fw04"), QStringLiteral("vtk460-fw15"), QStringLiteral("vtk460-fw16"),
          // the compact windows' actuators and valve controls
          QStringLiteral("rq20"), QStringLiteral("rq50"), QStringLiteral("ovrex"), QStringLiteral("ovrex0"),
          // the Ovrex with the test data of its test bench
          QStringLiteral("ovrex-bench"),
          // the RQ 40 with its analog input (the factory flag byte's bit 2)
          QStringLiteral("rq40a-fw02"),
          // the RQX (ident 0001040), plain and 4-20 mA by its variant bytes
          QStringLiteral("rqx-fw01"), QStringLiteral("rqxa-fw01"),
          // the RQX on a drive of code 15, whose full travel is its own "Openpos" (1200 steps)
          QStringLiteral("rqx15-fw01"),
          // the VTK 370 with its order byte (sim/vtk370orders.h)
          QStringLiteral("vtk370-fw03"), QStringLiteral("vtk370-fw01"), QStringLiteral("vtk370-fw99"),
          // the VTK 370 of firmware 03 with its test-bench block 250 below its symbols
          QStringLiteral("vtk370-fw03-bench"),
          // the VTK 300 (the oil variant's bit in the first fail-safe byte)
          QStringLiteral("vtk300-fw01"), QStringLiteral("vtk300-fw02"), QStringLiteral("vtk300-fw04"),
          QStringLiteral("vtk300-oil-fw04"), QStringLiteral("vtk300-fw10"),
          // the EEPROM editor's laboratory device: every block and symbol its pages name; its variant
          // without the symbols that bound the statistics resets
          QStringLiteral("editor-lab"), QStringLiteral("editor-lab-sparse"),
          // the laboratory device of a controller that keeps its words low byte first
          QStringLiteral("editor-lab-nec"),
          // the laboratory device under a "351" firmware (the image file tool's hint before a read)
          QStringLiteral("editor-lab-351"),
          // the quVell platform's device for the reduced editor (a .MAP file), and its variant with the
          // CONST block
          QStringLiteral("editor-quvell"), QStringLiteral("editor-quvell-const")};
}

namespace {

// "include NAME" lines replaced by the compiled-in profile NAME's text (one
// level: an included profile includes nothing itself).
QByteArray ExpandIncludes(const QByteArray& text, QString* missing) {
  EnsureSimResources();
  QByteArray out;
  for (const QByteArray& raw : text.split('\n')) {
    const QByteArray line = raw.trimmed();
    if (!line.startsWith("include ")) {
      out += raw + '\n';
      continue;
    }
    const QString name = QString::fromLatin1(line.mid(8).trimmed());
    QFile file(QStringLiteral(":/sim/eeprom/%1.txt").arg(name));
    if (!SimEepromProfile::Names().contains(name) || !file.open(QIODevice::ReadOnly)) {
      *missing = name;
      return {};
    }
    for (const QByteArray& inner : file.readAll().split('\n'))
      if (!inner.trimmed().startsWith("include ")) out += inner + '\n';
  }
  return out;
}

}  // namespace

std::optional<SimEepromProfile> SimEepromProfile::Named(const QString& name, QString* error) {
  EnsureSimResources();
  // A profile of a test's own, by its file.
  if (!Names().contains(name) && name.endsWith(QLatin1String(".txt")) && QFile::exists(name)) {
    QFile own(name);
    if (!own.open(QIODevice::ReadOnly)) {
      if (error) *error = QStringLiteral("%1: cannot be read").arg(name);
      return std::nullopt;
    }
    return Parse(own.readAll(), name, error);
  }
  if (!Names().contains(name)) {
    if (error) *error = QStringLiteral("no EEPROM device profile \"%1\" (known: %2)").arg(name, Names().join(u", "));
    return std::nullopt;
  }
  QFile file(QStringLiteral(":/sim/eeprom/%1.txt").arg(name));
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("%1: cannot be read").arg(file.fileName());
    return std::nullopt;
  }
  return Parse(file.readAll(), name, error);
}

std::optional<SimEepromProfile> SimEepromProfile::Parse(const QByteArray& text, const QString& name,
                                                        QString* error) {
  SimEepromProfile p;
  p.Table.BaseName.clear();
  int lineNo = 0;
  auto fail = [&](const QString& why) {
    if (error) *error = QStringLiteral("%1:%2: %3").arg(name).arg(lineNo).arg(why);
    return std::nullopt;
  };
  // Line numbers count the included lines too.
  QString missing;
  const QByteArray expanded = ExpandIncludes(text, &missing);
  if (!missing.isEmpty()) return fail(QStringLiteral("no profile \"%1\" to include").arg(missing));
  for (const QByteArray& raw : expanded.split('\n')) {
    ++lineNo;
    const QString line = QString::fromLatin1(raw).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString key = f.at(0).toLower();
    if (key == QLatin1String("ident")) {
      if (f.size() != 2 || f.at(1).size() != 10) return fail(QStringLiteral("ident needs ten characters"));
      p.Table.Ident = f.at(1);
      // The program names a symbol file by the ident's digits ("0013AA460A" -> "0013460").
      p.Table.BaseName.clear();
      for (QChar c : f.at(1))
        if (c.isDigit()) p.Table.BaseName += c;
    } else if (key == QLatin1String("ram") || key == QLatin1String("bit") || key == QLatin1String("sfr") ||
               key == QLatin1String("const") || key == QLatin1String("xram")) {
      const std::optional<int> v = f.size() == 3 ? Number(f.at(2)) : std::nullopt;
      if (!v || *v < 0 || *v > 0xFFFF) return fail(QStringLiteral("a symbol needs a name and a 16-bit value"));
      QList<SimSymbol>& list = key == QLatin1String("ram")     ? p.Table.Ram
                               : key == QLatin1String("bit")   ? p.Table.Bit
                               : key == QLatin1String("sfr")   ? p.Table.Sfr
                               : key == QLatin1String("const") ? p.Table.Const
                                                               : p.Table.Xram;
      // A name given again (a variant after its include) takes the new value.
      const auto same = std::find_if(list.begin(), list.end(), [&](const SimSymbol& s) { return s.Name == f.at(1); });
      if (same != list.end())
        same->Value = quint16(*v);
      else
        list.append({f.at(1), quint16(*v)});
    } else if (key == QLatin1String("drop")) {
      // A variant without some of its include's symbols.
      if (f.size() != 2) return fail(QStringLiteral("drop needs a NAME"));
      bool found = false;
      for (QList<SimSymbol>* list : {&p.Table.Ram, &p.Table.Bit, &p.Table.Sfr, &p.Table.Const, &p.Table.Xram})
        found = list->removeIf([&](const SimSymbol& s) { return s.Name == f.at(1); }) > 0 || found;
      if (!found) return fail(QStringLiteral("no symbol %1 to drop").arg(f.at(1)));
    } else if (key == QLatin1String("symbolfile")) {
      // A firmware whose ident carries letters the program keeps in the file's name ("KS03AA370A" ->
      // "KS03370"): the name, without its extension, after the ident line.
      if (f.size() != 2 || SafeFileNamePart(f.at(1)) != f.at(1)) return fail(QStringLiteral("symbolfile needs a NAME"));
      p.Table.BaseName = f.at(1);
    } else if (key == QLatin1String("symbols")) {
      if (f.size() != 2 || (f.at(1) != QLatin1String("syc") && f.at(1) != QLatin1String("slw") &&
                            f.at(1) != QLatin1String("map78k0")))
        return fail(QStringLiteral("symbols is syc, slw or map78k0"));
      p.SymbolFormat = f.at(1) == QLatin1String("slw")       ? SimSymbolFormat::Slw
                       : f.at(1) == QLatin1String("map78k0") ? SimSymbolFormat::Map78K0
                                                             : SimSymbolFormat::Syc;
    } else if (key == QLatin1String("block")) {
      if (f.size() != 4) return fail(QStringLiteral("block needs FIRST CRC RAMCRC"));
      p.Blocks.append({f.at(1), f.at(2), f.at(3)});
    } else if (key == QLatin1String("mirror")) {
      if (f.size() != 4) return fail(QStringLiteral("mirror needs RAM EEPROM[+N] LENGTH"));
      SimEepromMirror m;
      m.Ram = f.at(1);
      const QStringList e = f.at(2).split(QLatin1Char('+'));
      m.Eeprom = e.at(0);
      const std::optional<int> off = e.size() > 1 ? Number(e.at(1)) : std::optional<int>(0);
      const std::optional<int> len = Number(f.at(3));
      if (!off || !len || *len <= 0) return fail(QStringLiteral("mirror needs a positive length"));
      m.Offset = *off;
      m.Length = *len;
      p.Mirrors.append(m);
    } else if (key == QLatin1String("script")) {
      if (f.size() < 2) return fail(QStringLiteral("script needs a key"));
      for (int i = 2; i < f.size(); ++i) {
        const QStringList e = f.at(i).split(QLatin1Char('+'));
        if (e.size() > 2 || (e.size() == 2 && !Number(e.at(1))))
          return fail(QStringLiteral("script operand %1 is no SYMBOL[+N]").arg(f.at(i)));
        if (!p.Table.PlaceOf(e.at(0)))
          return fail(QStringLiteral("script symbol %1 is not in the table").arg(e.at(0)));
      }
      p.Scripts.append(f.mid(1));
    } else if (key == QLatin1String("set")) {
      p.Memory += line.mid(3).trimmed().toLatin1() + '\n';
    } else {
      return fail(QStringLiteral("unknown entry \"%1\"").arg(f.at(0)));
    }
  }
  if (p.Table.Ident.isEmpty()) return fail(QStringLiteral("no ident"));
  // Every name the behaviour uses must be in the table.
  for (const SimEepromBlock& b : p.Blocks)
    for (const QString& n : {b.First, b.Crc, b.RamCrc})
      if (!p.Table.PlaceOf(n)) return fail(QStringLiteral("block symbol %1 is not in the table").arg(n));
  for (const SimEepromMirror& m : p.Mirrors)
    for (const QString& n : {m.Ram, m.Eeprom})
      if (!p.Table.PlaceOf(n)) return fail(QStringLiteral("mirror symbol %1 is not in the table").arg(n));
  return p;
}

namespace {

// The PIN record of the devices that keep one: two copies of two PIN bytes and their checksum, then the
// modification date.
const QString PinRecord = QStringLiteral("EEA_Password");
constexpr int PinCopyLength = 3;
constexpr int PinRecordLength = 2 * PinCopyLength;

}  // namespace

class SimEepromDevice::Private {
 public:
  Private(SimRadi2Memory& memory, const SimEepromProfile& profile) : Mem(memory), Prof(profile) {}

  SimRadi2Memory& Mem;
  SimEepromProfile Prof;
  mutable std::mutex Mu;
  int StaleClosings = 0;
  // stalecrc=SYMBOL: the block whose RAM checksum the next closings leave stale, and how many.
  int StaleBlock = -1;
  int StaleBlockClosings = 0;
  int Closings = 0;
  // What the PIN record held before badpincopy damaged it (empty: not damaged).
  QByteArray SavedPin;
  bool RamMismatched = false;
  // The Kess-bit reset: the firmware clears KESS_BITS a while after the order in K_zust_bits.
  std::optional<QDeadlineTimer> KessDue;
  bool KessStuck = false;
  std::function<void(int, quint8)> RamHook;
  std::shared_ptr<SimEepromHooks> Hooks;

  int Address(const QString& name, char cls) const {
    const std::optional<SimSymbolPlace> p = Prof.Table.PlaceOf(name);
    // A constant the profile names as a block's byte is an EEPROM address whatever its name
    // (the KLS-ID's INT_EEA_ names).
    if (p && cls == 'R' && p->Class == 'C') return p->Address;
    return p && p->Class == cls ? p->Address : -1;
  }
  QByteArray Eeprom() const {
    return Mem.Bytes(SimRadi2Memory::Eeprom, 0, SimRadi2Memory::kEepromSize);
  }
  int Computed(int block) const {
    const SimEepromBlock& b = Prof.Blocks.at(block);
    const int first = Address(b.First, 'R');
    const int crc = Address(b.Crc, 'R');
    if (first < 0 || crc < first) return -1;
    const QByteArray e = Eeprom();
    return BlockChecksum(reinterpret_cast<const quint8*>(e.constData()), int(e.size()), first, crc, false);
  }
  void Seal(int block) {
    const int sum = Computed(block);
    const int crc = Address(Prof.Blocks.at(block).Crc, 'R');
    if (sum >= 0) Mem.SetByte(SimRadi2Memory::Eeprom, crc, quint8(sum));
  }
  // Where a mirror's copy lives: data RAM or external RAM by its symbol's class.
  bool CopyPlace(const SimEepromMirror& m, SimRadi2Memory::Area* area, int* address) const {
    const std::optional<SimSymbolPlace> p = Prof.Table.PlaceOf(m.Ram);
    if (!p || (p->Class != 'D' && p->Class != 'X')) return false;
    *area = p->Class == 'D' ? SimRadi2Memory::Ram : SimRadi2Memory::Xram;
    *address = p->Address;
    return true;
  }
  void Refresh() {
    for (const SimEepromMirror& m : Prof.Mirrors) {
      SimRadi2Memory::Area area = SimRadi2Memory::Ram;
      int copy = -1;
      const int ee = Address(m.Eeprom, 'R');
      if (!CopyPlace(m, &area, &copy) || ee < 0) continue;
      Mem.SetBytes(area, copy, Mem.Bytes(SimRadi2Memory::Eeprom, ee + m.Offset, m.Length));
    }
    RefreshRamChecksums();
  }
  void TakeOverMirrors() {
    for (const SimEepromMirror& m : Prof.Mirrors) {
      SimRadi2Memory::Area area = SimRadi2Memory::Ram;
      int copy = -1;
      const int ee = Address(m.Eeprom, 'R');
      if (!CopyPlace(m, &area, &copy) || ee < 0) continue;
      Mem.SetBytes(SimRadi2Memory::Eeprom, ee + m.Offset, Mem.Bytes(area, copy, m.Length));
    }
    RefreshRamChecksums();
  }
  void RefreshRamChecksums() {
    for (int i = 0; i < Prof.Blocks.size(); ++i) {
      const int sum = Computed(i);
      const int cell = Address(Prof.Blocks.at(i).RamCrc, 'D');
      if (sum >= 0 && cell >= 0) Mem.SetByte(SimRadi2Memory::Ram, cell, quint8(sum));
    }
  }
  int BlockIndexOf(const QString& name) const {
    for (int i = 0; i < Prof.Blocks.size(); ++i) {
      const SimEepromBlock& b = Prof.Blocks.at(i);
      if (b.First.compare(name, Qt::CaseInsensitive) == 0 || b.Crc.compare(name, Qt::CaseInsensitive) == 0)
        return i;
    }
    return -1;
  }
  void OnWrite(char letter, int address, quint8 value) {
    std::function<void(int, quint8)> hook;
    std::shared_ptr<SimEepromHooks> hooks;
    {
      std::lock_guard<std::mutex> lock(Mu);
      hooks = Hooks;
    }
    if (letter != 'S') {
      if (hooks) hooks->Written(letter, address, value);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(Mu);
      if (value == KessOrder && address >= 0 && address == Address(QStringLiteral("K_zust_bits"), 'D') && !KessStuck)
        KessDue = QDeadlineTimer(KessClearMs);
      if (address == 0) {
        // The closing item: the firmware takes the new EEPROM contents into RAM.
        ++Closings;
        if (StaleClosings > 0) {
          --StaleClosings;
        } else {
          Refresh();
          if (StaleBlockClosings > 0) {
            // The firmware did not take this block over: its RAM checksum is one from before.
            --StaleBlockClosings;
            const int cell = Address(Prof.Blocks.at(StaleBlock).RamCrc, 'D');
            if (cell >= 0) Mem.SetByte(SimRadi2Memory::Ram, cell, quint8(Computed(StaleBlock) ^ 0x01));
          }
        }
      }
      hook = RamHook;
    }
    if (hook) hook(address, value);
    if (hooks) hooks->Written(letter, address, value);
  }
  void OnRead(char letter, int address) {
    std::shared_ptr<SimEepromHooks> hooks;
    {
      std::lock_guard<std::mutex> lock(Mu);
      hooks = Hooks;
      const int kess = Address(QStringLiteral("KESS_BITS"), 'D');
      if (letter == 'D' && kess >= 0 && address == kess && KessDue && KessDue->hasExpired()) {
        Mem.SetByte(SimRadi2Memory::Ram, kess, 0);
        KessDue.reset();
      }
    }
    if (hooks) hooks->Reading(letter, address);
  }
};

SimEepromDevice::SimEepromDevice(SimRadi2Memory& memory, const SimEepromProfile& profile)
    : d(std::make_unique<Private>(memory, profile)) {
  memory.Layout(profile.Table);
  QString error;
  if (!profile.Memory.isEmpty()) memory.ApplyProfile(profile.Memory, QStringLiteral("device values"), &error);
  for (int i = 0; i < profile.Blocks.size(); ++i) d->Seal(i);
  d->Refresh();
  memory.SetWriteHook([p = d.get()](char letter, int address, quint8 value) { p->OnWrite(letter, address, value); });
  memory.SetReadHook([p = d.get()](char letter, int address) { p->OnRead(letter, address); });
}

SimEepromDevice::~SimEepromDevice() {
  d->Mem.SetWriteHook({});
  d->Mem.SetReadHook({});
}

const SimEepromProfile& SimEepromDevice::Profile() const { return d->Prof; }

bool SimEepromDevice::IsDeviceFault(const QString& spec) {
  const QString name = spec.section(QLatin1Char('='), 0, 0).section(QLatin1Char(':'), 0, 0).toLower();
  return name == QLatin1String("otherident") || name == QLatin1String("stalecrc") ||
         name == QLatin1String("badblock") || name == QLatin1String("badpincopy") ||
         name == QLatin1String("rammismatch") || name == QLatin1String("kessstuck");
}

bool SimEepromDevice::InjectFault(const QString& spec) {
  const QString name = spec.section(QLatin1Char('='), 0, 0).section(QLatin1Char(':'), 0, 0).toLower();
  const QString arg = spec.contains(QLatin1Char('=')) ? spec.section(QLatin1Char('='), 1) : QString();
  if (name == QLatin1String("clear")) {
    std::lock_guard<std::mutex> lock(d->Mu);
    d->StaleClosings = 0;
    if (d->StaleBlock >= 0) d->RefreshRamChecksums();
    d->StaleBlock = -1;
    d->StaleBlockClosings = 0;
    d->Mem.SetBytes(SimRadi2Memory::Code, SimRadi2Memory::kIdentAddress, d->Prof.Table.Ident.toLatin1());
    if (!d->SavedPin.isEmpty()) d->Mem.SetBytes(SimRadi2Memory::Eeprom, d->Address(PinRecord, 'R'), d->SavedPin);
    d->SavedPin.clear();
    if (d->RamMismatched) d->Refresh();
    d->RamMismatched = false;
    d->KessStuck = false;
    return false;  // the simulator clears its own faults too
  }
  if (name == QLatin1String("otherident")) {
    QString other = arg;
    if (other.isEmpty()) {
      // The same firmware of another model: the last digit of the model number changed.
      other = d->Prof.Table.Ident;
      const QChar c = other.at(8);
      other[8] = c == QLatin1Char('9') ? QLatin1Char('0') : QChar(c.unicode() + 1);
    }
    QByteArray bytes = other.toLatin1().left(SimRadi2Memory::kIdentLength);
    bytes = bytes.leftJustified(SimRadi2Memory::kIdentLength, ' ');
    d->Mem.SetBytes(SimRadi2Memory::Code, SimRadi2Memory::kIdentAddress, bytes);
    return true;
  }
  if (name == QLatin1String("kessstuck")) {
    std::lock_guard<std::mutex> lock(d->Mu);
    d->KessStuck = true;
    d->KessDue.reset();
    return true;
  }
  if (name == QLatin1String("stalecrc")) {
    int count = 1;
    const QString c = spec.section(QLatin1Char(':'), 1, 1).section(QLatin1Char('='), 0, 0);
    if (!c.isEmpty()) {
      const std::optional<int> n = Number(c);
      if (!n || *n <= 0) return false;
      count = *n;
    }
    // With a block (by SYMBOL): only its RAM checksum stays stale, all else is renewed.
    const QString symbol = arg.section(QLatin1Char(':'), 0, 0);
    const int block = symbol.isEmpty() ? -1 : d->BlockIndexOf(symbol);
    if (!symbol.isEmpty() && block < 0) return false;
    std::lock_guard<std::mutex> lock(d->Mu);
    if (block < 0) {
      d->StaleClosings += count;
    } else {
      d->StaleBlock = block;
      d->StaleBlockClosings = count;
    }
    return true;
  }
  if (name == QLatin1String("badpincopy")) {
    // The checksum of the first PIN record broken, or of both copies.
    const int pin = d->Address(PinRecord, 'R');
    const bool both = arg.compare(QLatin1String("both"), Qt::CaseInsensitive) == 0;
    if (pin < 0 || !(arg.isEmpty() || both || arg.compare(QLatin1String("first"), Qt::CaseInsensitive) == 0))
      return false;
    std::lock_guard<std::mutex> lock(d->Mu);
    if (d->SavedPin.isEmpty()) d->SavedPin = d->Mem.Bytes(SimRadi2Memory::Eeprom, pin, PinRecordLength);
    for (int copy = 0; copy < (both ? 2 : 1); ++copy) {
      const int sum = pin + copy * PinCopyLength + PinCopyLength - 1;
      d->Mem.SetByte(SimRadi2Memory::Eeprom, sum, quint8(d->Mem.Byte(SimRadi2Memory::Eeprom, sum) ^ 0x5A));
    }
    return true;
  }
  if (name == QLatin1String("rammismatch")) {
    // The RAM copy of a block (by SYMBOL; default the first) differs from the EEPROM in its last byte,
    // and the RAM checksum is the copy's own: a copy that is sound in itself but not the block.
    const int block = arg.isEmpty() ? (d->Prof.Blocks.isEmpty() ? -1 : 0) : d->BlockIndexOf(arg);
    if (block < 0) return false;
    const SimEepromBlock& b = d->Prof.Blocks.at(block);
    const int first = d->Address(b.First, 'R'), crc = d->Address(b.Crc, 'R'), cell = d->Address(b.RamCrc, 'D');
    for (const SimEepromMirror& m : d->Prof.Mirrors) {
      SimRadi2Memory::Area area = SimRadi2Memory::Ram;
      int copy = -1;
      if (d->Address(m.Eeprom, 'R') + m.Offset != first || m.Length != crc - first || cell < 0 ||
          !d->CopyPlace(m, &area, &copy))
        continue;
      std::lock_guard<std::mutex> lock(d->Mu);
      const int last = copy + m.Length - 1;
      d->Mem.SetByte(area, last, quint8(d->Mem.Byte(area, last) ^ 0x01));
      const QByteArray bytes = d->Mem.Bytes(area, copy, m.Length);
      d->Mem.SetByte(SimRadi2Memory::Ram, cell,
                     quint8(BlockChecksum(reinterpret_cast<const quint8*>(bytes.constData()), int(bytes.size()), 0,
                                          int(bytes.size()), false)));
      d->RamMismatched = true;
      return true;
    }
    return false;
  }
  if (name == QLatin1String("badblock")) {
    const int block = d->BlockIndexOf(arg);
    if (block < 0) return false;
    const int crc = d->Address(d->Prof.Blocks.at(block).Crc, 'R');
    const int sum = d->Computed(block);
    d->Mem.SetByte(SimRadi2Memory::Eeprom, crc, quint8(sum ^ 0x5A));
    return true;
  }
  return false;
}

int SimEepromDevice::EepromAddress(const QString& name) const { return d->Address(name, 'R'); }

int SimEepromDevice::ComputedChecksum(int block) const {
  if (block < 0 || block >= d->Prof.Blocks.size()) return -1;
  return d->Computed(block);
}

int SimEepromDevice::StoredChecksum(int block) const {
  if (block < 0 || block >= d->Prof.Blocks.size()) return -1;
  return d->Mem.Byte(SimRadi2Memory::Eeprom, d->Address(d->Prof.Blocks.at(block).Crc, 'R'));
}

int SimEepromDevice::RamChecksum(int block) const {
  if (block < 0 || block >= d->Prof.Blocks.size()) return -1;
  return d->Mem.Byte(SimRadi2Memory::Ram, d->Address(d->Prof.Blocks.at(block).RamCrc, 'D'));
}

int SimEepromDevice::ClosingItems() const {
  std::lock_guard<std::mutex> lock(d->Mu);
  return d->Closings;
}

void SimEepromDevice::Refresh() {
  std::lock_guard<std::mutex> lock(d->Mu);
  d->Refresh();
}

void SimEepromDevice::TakeOverMirrors() {
  std::lock_guard<std::mutex> lock(d->Mu);
  d->TakeOverMirrors();
}

void SimEepromDevice::SetHooks(std::shared_ptr<SimEepromHooks> hooks) {
  std::lock_guard<std::mutex> lock(d->Mu);
  d->Hooks = std::move(hooks);
}

void SimEepromDevice::SetRamWriteHook(std::function<void(int address, quint8 value)> hook) {
  std::lock_guard<std::mutex> lock(d->Mu);
  d->RamHook = std::move(hook);
}

QString WriteEepromSymbolFile(const QString& dir, const SimEepromProfile& profile, const QStringList& names) {
  if (names.isEmpty()) return WriteSymbolFixtureFile(dir, profile.Table, profile.SymbolFormat);
  SimSymbolTable table = profile.Table;
  const auto unnamed = [&names](const SimSymbol& s) {
    return !s.Name.startsWith(QLatin1String("FW_")) && s.Name != QLatin1String("XRAM_PAGE_DEFAULT") &&
           !names.contains(s.Name, Qt::CaseInsensitive);
  };
  for (QList<SimSymbol>* list : {&table.Ram, &table.Bit, &table.Sfr, &table.Const, &table.Xram}) list->removeIf(unnamed);
  return WriteSymbolFixtureFile(dir, table, profile.SymbolFormat);
}
