#pragma once
// The guards of the VTK 370 window: before every read and write it proves,
// byte by byte and outside the protocol queue, that the same device in the
// same configuration is still attached; it refuses parameter sets that break
// the device's own rules; it asks for the device's four-digit PIN before a
// write. Everything here reads through a TByteRead (the protocol's TelXchg in
// the window, a small memory in tests) and shows nothing: the window shows
// the texts these functions answer.
//
// The PIN is the device's: read from its EEPROM and compared here, so the
// check keeps a user from a slip, it is no security boundary. The PIN is held
// only for the comparison and never logged or shown.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <span>
#include <utility>

class TEepromImage;

namespace Vtk370 {

// One byte of the memory of cmd ('C', 'D', 'R') at address; negative: no answer.
using TByteRead = std::function<int(char cmd, int address)>;
// A wait that keeps window messages flowing (DelayMs in the window).
using TWait = std::function<void(int ms)>;

// The synchronous read: up to Tries calls, the wait after every failed one
// (the last included); the first answer, or -1. Tests may shorten the wait.
struct TRetry {
  static inline int Tries = 10;
  static inline int WaitMs = 200;
};
int ReadByteWithRetry(const TByteRead& read, const TWait& wait, char cmd, int address);

// The seven identity characters in code memory, in reading order.
inline constexpr int IdentityAddresses[] = {239, 240, 241, 242, 245, 246, 247};
// The identity as read; an unanswered character is the character 255.
QString ReadIdentity(const TByteRead& read, const TWait& wait);
bool CheckIdentity(const TByteRead& read, const TWait& wait, const QString& ident);

// Where the configuration lives (-1: the symbol file lacks it).
struct TConfigAddresses {
  int VarVtk = -1;          // RAM: the variant bits
  int FCode = -1;           // RAM: the fault code shown
  int VarVtkEeprom = -1;    // EEPROM: the byte VAR_VTK mirrors in the fail-safe block
  int SecondCopyOffset = 0; // EEA_CONST_ANF2 - EEA_CONST_ANF
  int FremdlOnDmueA = -1;   // RAM: bit 0 the FM/CSA approval variant
};
// The fault codes of the two parameter-block checksum faults: the RAM copy is not trusted then.
inline constexpr int FaultFixedParameters = 60;
inline constexpr int FaultAdjustableParameters = 61;

// The variant as the window found it at creation.
struct TVariantBits {
  int Flags = 0;       // VAR_VTK
  bool FmCsa = false;  // EP_FREMDL_ONDMUEA bit 0 (firmware above 2)
};
// What the creation read: nullopt when VAR_VTK went unanswered (an error, not
// "every bit set"); Trusted false when the device reports a block checksum
// fault and neither EEPROM copy holds the RAM's variant byte (no suffixes).
struct TVariantRead {
  std::optional<int> Flags;
  bool Trusted = false;
  bool FmCsa = false;
};
TVariantRead ReadVariant(const TByteRead& read, const TWait& wait, const TConfigAddresses& at, int firmware);
// The configuration still the one read at creation. An unanswered byte fails it.
bool CheckConfiguration(const TByteRead& read, const TWait& wait, const TConfigAddresses& at, int firmware,
                        const TVariantBits& expected);

// The caption's suffixes: " TC" (bit 0, or firmware 1), " KTV" (bit 1), " Pb"
// (bit 2), " FM/CSA" (firmware above 2 and the approval bit).
QString CaptionSuffix(int flags, int firmware, bool fmCsa);

// The plausibility rules: the parameter's byte (its EEPROM address found from
// its RAM mirror symbol) must be one of Accepted: comma-separated values or
// ranges "a..b", a range stepped by "/n". Silent: a break answers false
// without a message. AboveZero: the rule applies only to an address above 0.
struct TPlausibilityRule {
  const char* Symbol;
  const char* Accepted;
  bool Silent = false;
  bool AboveZero = false;
};
std::span<const TPlausibilityRule> PlausibilityRules();
bool Accepts(const QString& accepted, int value);

// What the rules need of the symbol file.
struct TSymbolLookup {
  std::function<std::optional<int>(const QString& name)> Find;  // any list
  std::function<QString(int ramAddress)> NameByAddr;              // the RAM list
};
struct TPlausibility {
  bool Ok = true;
  QStringList Messages;  // one per broken rule that speaks
};
TPlausibility CheckPlausibility(const TEepromImage& image, const TSymbolLookup& symbols);
// The message of a broken rule (both languages, as the device's documents spell it).
QString ImplausibleParameterText(int address, const QString& symbol);

// The PIN record at A = EEA_Password: A tens|units, A+1 thousands|hundreds,
// A+2 their checksum, A+3..A+5 the copy, A+6 month|year, A+7 day.
int PinOfRecord(quint8 low, quint8 high);
// The stored PIN, read into image (first copy, else the second); nullopt when
// both copies are damaged or unanswered.
std::optional<int> ReadStoredPin(const TByteRead& read, const TWait& wait, int passwordAddress, TEepromImage& image);
// What the PIN dialog gives: "****" when cancelled or short.
bool PinAccepted(const QString& entered, int pin);
enum class TPinCheck { Accepted, RecordInvalid, Refused };
// The whole check: record, then the question (asked only with a valid record).
TPinCheck CheckDevicePin(const TByteRead& read, const TWait& wait, int passwordAddress, TEepromImage& image,
                         const std::function<QString()>& askPin);

// The year a stored year nibble ((year - 2000) mod 16) means read on today: the
// latest such year not after today's (2000 + nibble before that year).
int DeviceDateYear(int nibble, const QDate& today);
// The modification date: "dd<sep>mm<sep>yy" with yy the last two digits of
// DeviceDateYear, or "--" for a month outside 1..12 or a day outside 1..31.
QString FormatDeviceDate(quint8 monthYear, quint8 day, QChar separator, const QDate& today);
// Today's date as stored: month in the high nibble, (year - 2000) mod 16 in
// the low one (the month is never overwritten by a later year); the day.
std::pair<quint8, quint8> EncodeDeviceDate(const QDate& date);

}  // namespace Vtk370
