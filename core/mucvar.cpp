#include "core/mucvar.h"

#include <array>
#include <bit>
#include <cmath>

#include "core/busdevice.h"
#include "core/prompt.h"
#include "core/xchgbyte.h"

namespace {

// Name, bytes, low byte first, signed, writable.
constexpr std::array<TDataTypInfo, DataTypeCount> kDataTypes = {{
    {"UChar", 1, false, false, true},
    {"SChar", 1, false, true, true},
    {"UInt", 2, false, false, true},
    {"SInt", 2, false, true, true},
    {"UMask", 1, false, false, true},
    {"SMask", 1, false, true, true},
    {"Bit", 1, false, false, true},
    {"U2Byte", 2, true, false, true},
    {"U3Byte", 3, true, false, true},
    {"UIntNEC", 2, true, false, true},
    {"SIntNEC", 2, true, true, true},
    {"UIntMask", 2, true, false, false},
    {"UI32", 4, true, true, true},
    {"SI32", 4, true, true, true},
}};
constexpr TDataTypInfo kUnknownType = {"", 1, false, false, false};

int trailingZeros(quint16 mask) { return mask ? std::countr_zero(mask) : 0; }

// Bit length of the field a mask selects (0x70 -> 3).
int fieldWidth(quint16 mask) {
  const quint16 field = quint16(mask >> trailingZeros(mask));
  return field ? 16 - std::countl_zero(field) : 0;
}

QString unknownText(const QString& name) {
  return QStringLiteral("Variable ") + name + QStringLiteral(" unknown");
}

QString doesNotFit(double value, const QString& name) {
  return QStringLiteral("Value %1 does not fit variable %2").arg(value).arg(name);
}

// The digit n (0..7) of the first place where name holds pattern + n; -1
// when none. *at receives that place.
int digitAfter(const QString& name, QLatin1StringView pattern, qsizetype* at) {
  qsizetype from = 0;
  while (true) {
    const qsizetype found = name.indexOf(pattern, from);
    if (found < 0) return -1;
    const qsizetype digit = found + pattern.size();
    if (digit < name.size()) {
      const QChar c = name.at(digit);
      if (c >= QLatin1Char('0') && c <= QLatin1Char('7')) {
        *at = found;
        return c.unicode() - '0';
      }
    }
    from = found + 1;
  }
}

}  // namespace

const TDataTypInfo& DataTypeInfo(int code) {
  return code >= 0 && code < DataTypeCount ? kDataTypes[size_t(code)] : kUnknownType;
}

TDataTyp DataTypeOfName(const QString& text) {
  for (int code = 0; code < DataTypeCount; ++code)
    if (text.compare(QLatin1StringView(kDataTypes[size_t(code)].Name), Qt::CaseInsensitive) == 0)
      return TDataTyp(code);
  return dtSChar;
}

QString DataTypeName(int code) { return QString::fromLatin1(DataTypeInfo(code).Name); }

TmueC_Var::TmueC_Var(const QString& title, const QString& unitText, const QString& name, TDataTyp dataTyp,
                     double offset, double factor)
    : Title(title), Name(name), UnitText(unitText), DataTyp(dataTyp), Offset(offset), Factor(factor) {}

TmueC_Var::~TmueC_Var() = default;

void TmueC_Var::setLetters(char read, char write) {
  CurCmd = read;
  ReadCmd = read;
  WriteCmd = write;
}

void TmueC_Var::setLastAddrByType() { LastAddr = quint16(Addr + ByteCount() - 1); }

// Searches the lists in a fixed order and stops at the first that yields the
// variable's place: CC codes, RAM, XRAM, bits, structure members, SFR, EEPROM.
// A symbol of value 0 counts as absent (bits excepted).
bool TmueC_Var::Resolve(const std::shared_ptr<TBusDevice>& device, bool report) {
  Device = device;
  Addr = 0;
  LastAddr = 0;
  XramAddr = 0;
  setLetters(' ', ' ');
  if (device) {
    const TBusDevice& d = *device;

    if (d.CcList) {
      if (const quint16 v = d.CcList->Find(Name)) {
        Addr = v;
        LastAddr = v;
        setLetters(xcReadCcCode, xcWriteCcCode);
        return true;
      }
    }

    if (const quint16 v = d.RamList.Find(Name)) {
      Addr = v;
      setLetters(xcReadRam, xcWriteRam);
      setLastAddrByType();
      return true;
    }
    // The modulation degree lives in internal RAM at 255 on devices that do
    // not list it, unless their XRAM does.
    if (Name.compare(QLatin1StringView("MODULATIONSGRAD"), Qt::CaseInsensitive) == 0 &&
        d.XramList.Find(Name) == 0) {
      Addr = 255;
      setLetters(xcReadRam, xcWriteRam);
      setLastAddrByType();
      return true;
    }

    if (const quint16 v = d.XramList.Find(Name)) {
      setLetters(xcReadXram, xcWriteXram);
      XramAddr = v;
      const int page = v >> 8;
      if (page == d.XramPage) {
        Addr = v & 0xFF;
        DataSelMask = BitMaskFromName(Name, DataSelMask);
      } else if (page > d.XramPage) {
        // NEC devices address the pages above the default page relative to it.
        Addr = d.ConstList.Find(QStringLiteral("NEC")) == 78 ? quint16(v - d.XramPage * 256) : v;
        DataSelMask = BitMaskFromName(Name, DataSelMask);
      } else {
        Addr = v;
      }
      setLastAddrByType();
      return true;
    }

    const int bit = d.BitList.IndexValue(Name);
    if (bit >= 0) {
      DataSelMask = quint16(1u << (bit & 7));
      const bool wholeRam = d.ConstList.Find(QStringLiteral("complete_Bit_Access_RAM")) != 0;
      const quint16 a = quint16(wholeRam ? bit >> 3 : (bit >> 3) + 0x20);
      if (DataTyp != dtBit) {
        ShowMessage(Name + QStringLiteral("DataType") + QString::number(int(DataTyp)) +
                    QStringLiteral(" changes to  \"dtBit\" !"));
        DataTyp = dtBit;
      }
      if (a != 0) {
        Addr = a;
        setLetters(xcReadRam, xcWriteRam);
        setLastAddrByType();
        return true;
      }
    }

    QString base, member;
    if (SplitMember(base, member)) {
      const quint16 mask = d.ConstList.Find(Name);
      quint16 a = d.RamList.Find(base);
      if (a == 0) a = d.XramList.Find(base);
      if (mask != 0 && a != 0) {
        DataSelMask = mask;
        Addr = a;
        setLetters(xcReadRam, xcWriteRam);
        setLastAddrByType();
        return true;
      }
    }

    if (const quint16 v = d.SfrList.Find(Name)) {
      Addr = v;
      setLetters(xcReadSfr, xcWriteSfr);
      setLastAddrByType();
      return true;
    }

    if (Name.startsWith(QLatin1StringView("EEA"), Qt::CaseInsensitive)) {
      if (const quint16 v = d.ConstList.Find(Name)) {
        Addr = quint16(v - d.EepromPage * 256);
        setLetters(xcReadEeprom, xcWriteEeprom);
        setLastAddrByType();
        return true;
      }
    }
  }

  Addr = 0;
  LastAddr = 0;
  setLetters(' ', ' ');
  if (report) ShowInfo(unknownText(Name));
  return false;
}

double TmueC_Var::toValue(const TXChgBytes* buffer, int i, bool* ok) const {
  if (ok) *ok = false;
  if (!buffer || i < 0 || i >= buffer->Count()) return 0;
  const int n = ByteCount();
  const int first = i - n + 1;
  if (first < 0) return 0;
  const TXChgByte* last = buffer->Items(i);
  if (!last) return 0;
  std::array<quint8, 4> bytes{};
  for (int k = 0; k < n; ++k) {
    const TXChgByte* item = buffer->Items(first + k);
    if (!item || item->Cmd != last->Cmd || item->Link != last->Link ||
        item->Addr != quint16(last->Addr - (n - 1 - k)))
      return 0;
    bytes[size_t(k)] = item->Value;
  }
  if (ok) *ok = true;
  return DecodeValue(std::span<const quint8>(bytes.data(), size_t(n)));
}

double TmueC_Var::DecodeValue(std::span<const quint8> bytes) const {
  const int n = ByteCount();
  if (int(bytes.size()) < n || DataTyp >= DataTypeCount) return 0;
  // b(k): the k-th byte counted back from the last one.
  auto b = [&](int k) -> quint32 { return bytes[size_t(n - 1 - k)]; };
  double raw = 0;
  switch (DataTyp) {
    case dtUChar:
      raw = b(0);
      break;
    case dtSChar:
      raw = qint8(b(0));
      break;
    case dtUInt:
      raw = b(1) * 256 + b(0);
      break;
    case dtSInt:
      raw = qint16(quint16(b(1) * 256 + b(0)));
      break;
    case dtUMask:
      if (DataSelMask == 0) {
        ShowMessage(QStringLiteral("% toValue: DataTyp=dtUMask has DataSelMask=$0 !?"));
        return 0;
      }
      raw = (b(0) & DataSelMask) >> trailingZeros(DataSelMask);
      break;
    case dtSMask: {
      if (DataSelMask == 0) {
        ShowMessage(QStringLiteral("% toValue: DataTyp=dtSMask has DataSelMask=$0 !?"));
        return Offset;
      }
      const quint8 m = quint8(DataSelMask & 0xFF);
      if (m == 0) break;
      const int shift = trailingZeros(m);
      quint8 field = quint8((b(0) & m) >> shift);
      const quint8 sign = quint8(0x80u >> std::countl_zero(m));
      if (b(0) & sign) field |= quint8(0xFF - (m >> shift));
      raw = qint8(field);
      break;
    }
    case dtBit:
      return (b(0) & DataSelMask) ? Offset + Factor : Offset;
    case dtU2Byte:
    case dtUIntNEC:
      raw = b(0) * 256 + b(1);
      break;
    case dtSIntNEC:
      raw = qint16(quint16(b(0) * 256 + b(1)));
      break;
    case dtU3Byte:
      raw = b(0) * 65536 + b(1) * 256 + b(2);
      break;
    case dtUIntMask:
      if (DataSelMask == 0) {
        ShowMessage(QStringLiteral("% toValue: DataTyp=dtUMask has DataSelMask=$0 !?"));
        return 0;
      }
      raw = ((b(0) * 256 + b(1)) & DataSelMask) >> trailingZeros(DataSelMask);
      break;
    case dtUI32:
    case dtSI32:
      raw = qint32(b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3));
      break;
  }
  return raw * Factor + Offset;
}

TEncodedValue TmueC_Var::Encode(double value, quint8 oldByte) const {
  TEncodedValue out;
  const TDataTypInfo& info = DataTypeInfo(DataTyp);
  if (!info.Writable) {
    out.Error = QStringLiteral("Undefined  datatype in fromValue !");
    return out;
  }
  const quint8 mask = quint8(DataSelMask & 0xFF);
  const bool masked = DataTyp == dtUMask || DataTyp == dtSMask;
  if (masked && mask == 0) {
    out.Error = QStringLiteral("% fromValue: DataTyp=dtUMask has DataSelMask=$0 !?");
    return out;
  }

  // Nearest integer, halves to even (the default rounding mode).
  const double raw = std::nearbyint((value - Offset) / Factor);
  double lo = 0, hi = 0;
  if (masked || DataTyp == dtBit) {
    const int width = DataTyp == dtBit ? 1 : fieldWidth(mask);
    lo = -std::ldexp(1.0, width - 1);
    hi = std::ldexp(1.0, width) - 1;
  } else {
    lo = -std::ldexp(1.0, 8 * info.Bytes - 1);
    hi = std::ldexp(1.0, 8 * info.Bytes) - 1;
  }
  if (!std::isfinite(raw) || raw < lo || raw > hi) {
    out.Error = doesNotFit(value, Name);
    return out;
  }
  const quint32 r = quint32(qint64(raw));

  QByteArray bytes(info.Bytes, '\0');
  auto put = [&](int k, quint32 v) { bytes[k] = char(quint8(v & 0xFF)); };
  switch (DataTyp) {
    case dtUChar:
    case dtSChar:
      put(0, r);
      break;
    case dtUMask:
    case dtSMask: {
      const int shift = trailingZeros(mask);
      put(0, (oldByte & ~mask) | ((r << shift) & mask));
      break;
    }
    case dtBit:
      put(0, (oldByte & ~mask) | ((r & 0xFF) == 1 ? mask : 0));
      break;
    default:
      // Multi-byte types: the table's byte order.
      for (int k = 0; k < info.Bytes; ++k) {
        const int shift = info.LowByteFirst ? 8 * k : 8 * (info.Bytes - 1 - k);
        put(k, r >> shift);
      }
      break;
  }
  out.Ok = true;
  out.Bytes = bytes;
  return out;
}

bool TmueC_Var::fromValue(std::span<quint8> image, int base, double value) const {
  if (!IsResolved()) {
    ShowInfo(unknownText(Name));
    return false;
  }
  qint64 offset = qint64(Addr) - base;
  if (ReadCmd == xcReadXram) {
    // The image is indexed by the full XRAM address.
    const auto device = Device.lock();
    if (!device) {
      ShowInfo(unknownText(Name));
      return false;
    }
    offset += qint64(device->XramPage) * 256;
  }
  const int n = ByteCount();
  if (offset < 0 || offset + n > qint64(image.size())) {
    ShowMessage(QStringLiteral("Variable %1: offset %2 lies outside the image").arg(Name).arg(offset));
    return false;
  }
  const TEncodedValue encoded = Encode(value, image[size_t(offset)]);
  if (!encoded.Ok) {
    ShowMessage(encoded.Error);
    return false;
  }
  for (int k = 0; k < n; ++k) image[size_t(offset + k)] = quint8(encoded.Bytes.at(k));
  return true;
}

bool TmueC_Var::fromValue(QByteArray& image, int base, double value) const {
  return fromValue(std::span<quint8>(reinterpret_cast<quint8*>(image.data()), size_t(image.size())), base,
                   value);
}

bool TmueC_Var::SplitMember(QString& base, QString& member) const {
  qsizetype at = Name.indexOf(QLatin1Char('.'));
  if (at < 0) at = Name.indexOf(QLatin1StringView("__"));
  if (at < 0) {
    base = Name;
    member.clear();
    return false;
  }
  base = Name.left(at);
  member = Name.mid(at + 1);
  return true;
}

quint16 TmueC_Var::BitMaskFromName(const QString& name, quint16 mask) {
  qsizetype at = -1, upperAt = -1, lowerAt = -1;
  int n = digitAfter(name, QLatin1StringView("_."), &at);
  if (n < 0) {
    const int upper = digitAfter(name, QLatin1StringView("_B."), &upperAt);
    const int lower = digitAfter(name, QLatin1StringView("_b."), &lowerAt);
    if (upper >= 0 && lower >= 0)
      n = upperAt < lowerAt ? upper : lower;
    else
      n = upper >= 0 ? upper : lower;
  }
  return n >= 0 ? quint16(1u << n) : mask;
}
