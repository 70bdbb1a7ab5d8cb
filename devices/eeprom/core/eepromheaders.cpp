/*
 * Decides from the first line of a file whether a window may load it, under one of several named
 * policies. A layout names its policy as text, which HeaderPolicyNamed turns into the enum value
 * that CheckHeader switches on. CheckHeader compares the line with the facts about the window and
 * returns either a refusal text or a pass, for some policies with the language found. The firmware
 * helpers above it hold the rules for the "-Fw" part. Nothing is kept between calls.
 */
#include "devices/eeprom/core/eepromheaders.h"

#include "core/langtexts.h"
#include "devices/eeprom/core/eepromparamfile.h"

namespace {

struct TNamedPolicy {
  const char* Name;
  THeaderPolicy Policy;
};
// The one table behind both name lookups. A new policy needs a row here as well as a case in
// CheckHeader; without the row no layout can name it.
constexpr TNamedPolicy Policies[] = {{"captions", THeaderPolicy::Captions},
                                     {"caption-before-fw", THeaderPolicy::CaptionBeforeFw},
                                     {"typetext", THeaderPolicy::TypeText},
                                     {"page-language", THeaderPolicy::PageLanguage},
                                     {"vtk370", THeaderPolicy::Vtk370},
                                     {"rq-older", THeaderPolicy::RqOlder},
                                     {"rq-firmware", THeaderPolicy::RqFirmware}};

// The firmware generation of the older windows: 01..09, 10 and 11, 12.
bool FirmwareRefused(const QString& line, const THeaderFacts& f) {
  // The three flags nest: a line with "-Fw12" also has "-Fw1" and "-Fw", so each test below has to
  // say which narrower ones it leaves out.
  const int w = f.Firmware;
  const bool lineFw = line.contains(QLatin1String("-Fw"));
  const bool fw1 = line.contains(QLatin1String("-Fw1"));
  const bool fw12 = line.contains(QLatin1String("-Fw12"));
  if (f.FileKind == THeaderFileKind::Statistics) {
    // A caption without "-Fw" takes lines that have none either, or "-Fw12"; "-Fw09" is refused.
    if (!f.Caption.contains(QLatin1String("-Fw"))) return lineFw && !fw12;
    // Below 12 the line must have "-Fw" but not "-Fw12"; at 12 it must have "-Fw12".
    return (w < 12 && fw12) || (w == 12 && !fw12) || (w < 12 && !lineFw);
  }
  const bool typeFw = f.TypeText.contains(QLatin1String("-Fw"));
  // A line without "-Fw" is refused only if the type text has one and the firmware is below 12.
  if (!lineFw) return typeFw && w < 12;
  if (!typeFw) return !fw12;
  // With firmware 11, "-Fw10" passes, since both are in the 10 and 11 group, while "-Fw09" fails
  // for want of "-Fw1" and "-Fw12" fails the third test.
  return (w < 10 && fw1) || (w >= 10 && !fw1) || (w < 12 && fw12) || (w == 12 && !fw12);
}

// The firmware of an older RQ file: the number after "-Fw" must be the
// window's; a line without "-Fw" only has to hold the number somewhere (the
// oldest files wrote it bare).
bool RqFirmwareHeld(const QString& line, int firmware) {
  const int at = line.indexOf(QLatin1String("-Fw"));
  if (at < 0) return line.contains(QString::number(firmware));
  // The digits start three characters on, right after "-Fw". "-Fw09" is read as the number 9, so
  // leading zeros do not matter; with no digit there toInt fails and the line is refused.
  int end = at + 3;
  while (end < line.size() && line.at(end).isDigit()) ++end;
  bool ok = false;
  const int number = line.mid(at + 3, end - at - 3).toInt(&ok);
  return ok && number == firmware;
}

// The number after "-Fw" only, and a known firmware.
bool RqFirmwareAfterFw(const QString& line, int firmware) {
  return firmware >= 0 && line.contains(QLatin1String("-Fw")) && RqFirmwareHeld(line, firmware);
}

}  // namespace

// The comparison is exact and case-sensitive. LoadLayout uses it to refuse a header= it does not
// know.
std::optional<THeaderPolicy> HeaderPolicyNamed(const QString& name) {
  for (const TNamedPolicy& p : Policies)
    if (name == QLatin1String(p.Name)) return p.Policy;
  return std::nullopt;
}

QString HeaderPolicyName(THeaderPolicy policy) {
  for (const TNamedPolicy& p : Policies)
    if (p.Policy == policy) return QString::fromLatin1(p.Name);
  return {};
}

// m starts out with the English texts, and each is handed to LangText together with its key before
// being replaced.
THeaderMessages THeaderMessages::Current() {
  THeaderMessages m;
  m.WrongFormat = LangText(QStringLiteral("strcWrongFormatOfFile"), m.WrongFormat);
  m.DifferentDevice = LangText(QStringLiteral("strcDifferentDevice"), m.DifferentDevice);
  m.DifferentFirmware = LangText(QStringLiteral("strcDifferentFirmware"), m.DifferentFirmware);
  m.DifferentTypeAV = LangText(QStringLiteral("strcDifferentTypeAV"), m.DifferentTypeAV);
  m.DifferentTypeZID = LangText(QStringLiteral("strcDifferentTypeZID"), m.DifferentTypeZID);
  m.DifferentTypePb = LangText(QStringLiteral("strcDifferentTypePb"), m.DifferentTypePb);
  return m;
}

// A result of {} means passed: no refusal and Language -1. The order of the checks matters,
// because the first that fails picks the message.
THeaderCheck CheckHeader(THeaderPolicy policy, const QString& line, const THeaderFacts& f,
                         const THeaderMessages& m) {
  auto refuse = [](const QString& why) { return THeaderCheck{why, -1}; };
  // An empty text is never "held": a policy that needs one refuses without it.
  auto holds = [&line](const QString& text) { return !text.isEmpty() && line.contains(text); };
  switch (policy) {
    case THeaderPolicy::Captions:
      if (!holds(f.KindText)) return refuse(m.WrongFormat);
      if (!holds(f.Caption)) return refuse(m.DifferentDevice);
      return {};
    case THeaderPolicy::CaptionBeforeFw:
      // Here an empty kind text skips the check, whereas holds alone would refuse the file.
      if (!f.KindText.isEmpty() && !holds(f.KindText)) return refuse(m.WrongFormat);
      if (!holds(CaptionWithoutFirmware(f.Caption))) return refuse(m.DifferentDevice);
      return {};
    case THeaderPolicy::TypeText: {
      if (!holds(f.KindText)) return refuse(m.WrongFormat);
      // A statistics file is measured by the window caption, the others by the type text. left(7)
      // of a shorter text is the whole text, and an empty one refuses.
      const QString type = f.FileKind == THeaderFileKind::Statistics ? f.Caption : f.TypeText;
      if (!holds(type.left(7))) return refuse(m.DifferentDevice);
      // The firmware is compared only for service and statistics files, and not when the caption
      // holds "440".
      if (f.FileKind != THeaderFileKind::Other && !f.Caption.contains(QLatin1String("440")) &&
          FirmwareRefused(line, f))
        return refuse(m.DifferentFirmware);
      // A file without a variant loads into a device that has it, never the other way.
      if (line.contains(QLatin1Char('L')) && !f.Caption.contains(QLatin1Char('L')))
        return refuse(m.DifferentTypeAV);
      if (line.contains(QLatin1String("KTV")) && !f.Caption.contains(QLatin1String("KTV")))
        return refuse(m.DifferentTypeZID);
      if (line.contains(QLatin1String("Pb")) && !f.Caption.contains(QLatin1String("Pb")))
        return refuse(m.DifferentTypePb);
      return {};
    }
    case THeaderPolicy::PageLanguage: {
      // value() gives an empty string for a language outside the list, which holds rejects, so the
      // search below takes over.
      if (holds(f.PageCaptions.value(f.CurrentLanguage))) {
        if (!holds(CaptionWithoutFirmware(f.Caption))) return refuse(m.DifferentDevice);
        return {std::nullopt, f.CurrentLanguage};
      }
      // The first language whose caption is in the line settles it: if the type text or firmware
      // is then missing, the file is refused without trying the rest.
      for (int n = 0; n < f.PageCaptions.size(); ++n) {
        if (!holds(f.PageCaptions.at(n))) continue;
        if (!holds(f.TypeText) || !holds(QString::number(f.Firmware))) return refuse(m.DifferentDevice);
        return {std::nullopt, n};
      }
      return refuse(m.WrongFormat);
    }
    case THeaderPolicy::RqOlder: {
      if (holds(f.KindText)) {
        // The firmware counts here only when KindFirmware is set; the search by page caption below
        // always asks for it.
        if (!holds(f.TypeText) || (f.KindFirmware && !RqFirmwareHeld(line, f.Firmware)))
          return refuse(m.DifferentDevice);
        // A file recognised by its kind text is reported in the window's current language, as no
        // caption was matched to tell another.
        return {std::nullopt, f.CurrentLanguage};
      }
      for (int n = 0; n < f.PageCaptions.size(); ++n) {
        if (!holds(f.PageCaptions.at(n))) continue;
        if (!holds(f.TypeText) || !RqFirmwareHeld(line, f.Firmware)) return refuse(m.DifferentDevice);
        return {std::nullopt, n};
      }
      return refuse(m.WrongFormat);
    }
    case THeaderPolicy::RqFirmware:
      if (!holds(f.KindText)) return refuse(m.WrongFormat);
      // Stricter than rq-older: a bare number without "-Fw" is not enough.
      if (!holds(f.TypeText) || !RqFirmwareAfterFw(line, f.Firmware)) return refuse(m.DifferentDevice);
      return {};
    case THeaderPolicy::Vtk370:
      if (!holds(f.KindText)) return refuse(m.WrongFormat);
      if (!holds(QStringLiteral("VTK 370"))) return refuse(m.DifferentDevice);
      return {};
  }
  return {};
}
