/*
 * Checks that the attached device still answers as expected, that a parameter image keeps the
 * device's value rules, and that an entered PIN matches the stored one. Device bytes come through
 * ReadByteWithRetry, whose -1 for silence the callers turn into a mismatch, a missing value or a
 * default. ReadVariant and CheckConfiguration both pass the variant byte through VariantTrusted,
 * so creation and later checks judge it alike. The PIN check fills the caller's image as it reads,
 * while the plausibility check works on an already filled image and reads no device.
 */
#include "devices/eeprom/vtk370/checks.h"

#include "core/func.h"
#include "devices/eeprom/core/eepromcomposer.h"
#include "devices/eeprom/core/eepromimage.h"

namespace Vtk370 {

// A silent address costs Tries waits: 10 tries of 200 ms make 2 s on top of the reads themselves.
// qMax keeps one attempt even when Tries is 0 or less. The mask limits an answer to 0..255, so -1
// stays unambiguous as failure.
int ReadByteWithRetry(const TByteRead& read, const TWait& wait, char cmd, int address) {
  if (!read) return -1;
  for (int attempt = 0; attempt < qMax(1, TRetry::Tries); ++attempt) {
    const int v = read(cmd, address);
    if (v >= 0) return v & 0xFF;
    if (wait) wait(TRetry::WaitMs);
  }
  return -1;
}

QString ReadIdentity(const TByteRead& read, const TWait& wait) {
  QString ident;
  for (int address : IdentityAddresses) {
    const int v = ReadByteWithRetry(read, wait, 'C', address);
    // The filler keeps the string at seven characters, so a silent byte cannot shift the ones
    // after it, and CheckIdentity compares place by place.
    ident += QChar(v < 0 ? 255 : v);
  }
  return ident;
}

bool CheckIdentity(const TByteRead& read, const TWait& wait, const QString& ident) {
  return ReadIdentity(read, wait) == ident;
}

namespace {

// With a block checksum fault reported, one of the EEPROM copies must hold
// the RAM's variant byte.
bool VariantTrusted(const TByteRead& read, const TWait& wait, const TConfigAddresses& at, int flags) {
  // An unknown address or a silent device gives -1, which matches neither fault code, so the RAM
  // byte is then accepted without consulting the EEPROM.
  const int code = at.FCode >= 0 ? ReadByteWithRetry(read, wait, 'D', at.FCode) : -1;
  if (code != FaultFixedParameters && code != FaultAdjustableParameters) return true;
  if (at.VarVtkEeprom < 0) return false;
  if (ReadByteWithRetry(read, wait, 'R', at.VarVtkEeprom) == flags) return true;
  // The second copy is read only after the first failed to match, so one matching copy is enough.
  return ReadByteWithRetry(read, wait, 'R', at.VarVtkEeprom + at.SecondCopyOffset) == flags;
}

}  // namespace

TVariantRead ReadVariant(const TByteRead& read, const TWait& wait, const TConfigAddresses& at, int firmware) {
  TVariantRead r;
  const int flags = at.VarVtk >= 0 ? ReadByteWithRetry(read, wait, 'D', at.VarVtk) : -1;
  // Returning before Flags is set keeps silence distinct from a variant byte of 0.
  if (flags < 0) return r;
  r.Flags = flags;
  r.Trusted = VariantTrusted(read, wait, at, flags);
  // The approval byte is fetched only for a trusted variant on firmware 3 or later. Silence leaves
  // FmCsa false here, while CheckConfiguration refuses it.
  if (r.Trusted && firmware > 2 && at.FremdlOnDmueA >= 0) {
    const int fm = ReadByteWithRetry(read, wait, 'D', at.FremdlOnDmueA);
    r.FmCsa = fm >= 0 && (fm & 1);
  }
  return r;
}

bool CheckConfiguration(const TByteRead& read, const TWait& wait, const TConfigAddresses& at, int firmware,
                        const TVariantBits& expected) {
  const int flags = at.VarVtk >= 0 ? ReadByteWithRetry(read, wait, 'D', at.VarVtk) : -1;
  if (flags < 0) return false;
  if (!VariantTrusted(read, wait, at, flags)) return false;
  if (flags != expected.Flags) return false;
  if (firmware > 2) {
    // An unknown address counts like silence and fails the check.
    const int fm = at.FremdlOnDmueA >= 0 ? ReadByteWithRetry(read, wait, 'D', at.FremdlOnDmueA) : -1;
    if (fm < 0 || bool(fm & 1) != expected.FmCsa) return false;
  }
  return true;
}

// Flags 5 on firmware 3 with the approval give " TC Pb FM/CSA"; flags 2 on firmware 1 give " TC
// KTV". P07Maximum searches a caption for the text FM/CSA, so the spelling must agree in both
// places.
QString CaptionSuffix(int flags, int firmware, bool fmCsa) {
  QString s;
  if ((flags & 1) || firmware == 1) s += QStringLiteral(" TC");
  if (flags & 2) s += QStringLiteral(" KTV");
  if (flags & 4) s += QStringLiteral(" Pb");
  if (firmware > 2 && fmCsa) s += QStringLiteral(" FM/CSA");
  return s;
}

namespace {

// The device's own rules, in the order it checks them. The first names the
// block's first byte through its mirror.
constexpr TPlausibilityRule Rules[] = {
    {"MB_0003", "0..127"},
    {"TCVSP", "0..250", true},
    {"TCSZA", "20,30,50,100"},
    {"TCNSP", "0..250"},
    {"TCVZZ", "1..51"},
    {"TCFLASTAB", "1,21,51,101,201"},
    {"MAXGFASTART", "1..4"},
    {"EPSZB", "7,8,17,18"},
    {"epIonNull", "30..70"},
    {"epIonTst0", "20..60"},
    {"epZ_IonOffdmueA", "10..200/10"},
    {"TCSZA_HB", "1,20,30,50,100"},
    {"TCFLASTAB_HB", "1,21,51,101,201"},
    {"tcGeblVlz", "0,1..251/10"},
    {"tcMinBrOn", "0..250"},
    {"tcMinBrOff", "0..250"},
    {"tcEinVerz", "0..250"},
    {"tcPruefTC", "3..123/5"},
    {"tcWarteTC", "3..123/5,5..125/5"},
    {"tcLupfTC", "2,3"},
    {"VAR_VTK", "0..31"},
    {"tcRegFrei", "0..250/10"},
    {"ep_LKZUVAR", "1..4", false, true},
};

}  // namespace

std::span<const TPlausibilityRule> PlausibilityRules() { return Rules; }

// Tries the parts in turn until one fits. Steps count from the lower bound, not from zero:
// "10..200/10" takes 30 but not 25, and "0,1..251/10" takes 0, 1 and 11 but not 10.
bool Accepts(const QString& accepted, int value) {
  for (const QString& part : accepted.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    QString range = part.trimmed();
    int step = 1;
    if (const int slash = int(range.indexOf(QLatin1Char('/'))); slash >= 0) {
      // The step must be cut off before the bounds are converted, since toInt gives 0 for text
      // such as "200/10". qMax keeps a zero or unreadable step out of the modulo below.
      step = qMax(1, range.mid(slash + 1).toInt());
      range.truncate(slash);
    }
    const int dots = int(range.indexOf(QLatin1String("..")));
    const int lo = (dots >= 0 ? range.left(dots) : range).toInt();
    const int hi = dots >= 0 ? range.mid(dots + 2).toInt() : lo;
    if (value >= lo && value <= hi && (value - lo) % step == 0) return true;
  }
  return false;
}

QString ImplausibleParameterText(int address, const QString& symbol) {
  const QString n = QString::number(address);
  return QStringLiteral("Parameter auf Adresse: ") + n + QStringLiteral(" (") + symbol + QStringLiteral(")") +
         QStringLiteral(" fehlerfhaft!") + QStringLiteral("\n\r") + QStringLiteral("Parameter on adress: ") + n +
         QStringLiteral(" (") + symbol + QStringLiteral(")") + QStringLiteral(" errorneous!");
}

TPlausibility CheckPlausibility(const TEepromImage& image, const TSymbolLookup& symbols) {
  TPlausibility result;
  if (!symbols.Find) return result;
  const std::optional<int> mirror = symbols.Find(QStringLiteral("MB_0003"));
  const std::optional<int> block = symbols.Find(QStringLiteral("EEA_CONST_ANF"));
  // Without both anchor symbols no parameter can be located, and the result stays Ok with no
  // message.
  if (!mirror || !block) return result;
  // The block and its RAM mirror are taken to have the same layout, so one distance converts every
  // symbol. With the mirror at 256 and the block at 32, d is 224, and a symbol at RAM 260 is
  // checked at EEPROM 36.
  const int d = *mirror - *block;
  for (const TPlausibilityRule& rule : Rules) {
    const std::optional<int> ram = symbols.Find(QString::fromLatin1(rule.Symbol));
    if (!ram) continue;
    const int address = *ram - d;
    if (rule.AboveZero && address <= 0) continue;
    const std::optional<quint8> value = image.At(address);
    // An address without a value in the image counts as a broken rule, just like a value that
    // Accepts refuses.
    if (value && Accepts(QString::fromLatin1(rule.Accepted), *value)) continue;
    result.Ok = false;
    // Ok can therefore be false while Messages is empty, so a caller has to test Ok.
    if (rule.Silent) continue;
    const QString name = symbols.NameByAddr ? symbols.NameByAddr(*mirror + address - *block) : QString();
    result.Messages << ImplausibleParameterText(address, name);
  }
  return result;
}

// Each nibble is one decimal digit: low 0x34 and high 0x12 give 1234.
int PinOfRecord(quint8 low, quint8 high) {
  return 1000 * (high >> 4) + 100 * (high & 0x0F) + 10 * (low >> 4) + (low & 0x0F);
}

namespace {

// One copy of the record read into the image; true when all three bytes
// answered and the checksum holds.
bool ReadPinCopy(const TByteRead& read, const TWait& wait, int first, TEepromImage& image) {
  for (int a = first; a < first + 3; ++a) {
    const int v = ReadByteWithRetry(read, wait, 'R', a);
    // The bytes are stored first because the checksum is computed from the image. A failed copy
    // thus leaves what it read in the caller's image.
    if (v < 0 || !image.Set(a, quint8(v))) return false;
  }
  const int sum = BlockChecksum(image.Data(), TEepromImage::Size, first, first + 2, false);
  return sum >= 0 && image.At(first + 2) == quint8(sum);
}

}  // namespace

std::optional<int> ReadStoredPin(const TByteRead& read, const TWait& wait, int passwordAddress, TEepromImage& image) {
  // The second copy is touched only when the first fails. The dereferences rely on ReadPinCopy
  // having stored both bytes before it returns true.
  for (int first : {passwordAddress, passwordAddress + 3})
    if (ReadPinCopy(read, wait, first, image)) return PinOfRecord(*image.At(first), *image.At(first + 1));
  return std::nullopt;
}

bool PinAccepted(const QString& entered, int pin) {
  // Length and digits are tested before the conversion because toInt would also turn "42" or
  // "+042" into 42; for a stored 42 the user has to enter "0042".
  if (entered == QLatin1String("****") || entered.size() != 4) return false;
  for (QChar c : entered)
    if (!c.isDigit()) return false;
  return entered.toInt() == pin;
}

TPinCheck CheckDevicePin(const TByteRead& read, const TWait& wait, int passwordAddress, TEepromImage& image,
                         const std::function<QString()>& askPin) {
  const std::optional<int> pin = ReadStoredPin(read, wait, passwordAddress, image);
  if (!pin) return TPinCheck::RecordInvalid;
  // Without a dialog callback the answer is Refused, the same as for a wrong PIN.
  return askPin && PinAccepted(askPin(), *pin) ? TPinCheck::Accepted : TPinCheck::Refused;
}

int DeviceDateYear(int nibble, const QDate& today) {
  // The device keeps only (year - 2000) mod 16: of the years that nibble stands for, the one a date written
  // by now can mean is the latest not after today's year (2000 + nibble when today lies before it).
  const int first = 2000 + (nibble & 0x0F);
  if (today.year() < first) return first;
  // The integer division counts whole 16-year cycles: nibble 9 gives 2009 while today is in 2024
  // (15 / 16 = 0) and 2025 from the next year on (16 / 16 = 1).
  return first + (today.year() - first) / 16 * 16;
}

// Month-year 0x79 and day 5 with a dot, read in 2026, give "05.07.25".
QString FormatDeviceDate(quint8 monthYear, quint8 day, QChar separator, const QDate& today) {
  const int month = monthYear >> 4;
  if (day < 1 || day > 31 || month < 1 || month > 12) return QStringLiteral("--");
  const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  return two(day) + separator + two(month) + separator + two(DeviceDateYear(monthYear & 0x0F, today) % 100);
}

std::pair<quint8, quint8> EncodeDeviceDate(const QDate& date) { return {PackedMonthYear(date), quint8(date.day())}; }

}  // namespace Vtk370
