/*
 * Holds the rules for the hardware options, without window or transfer: which family a caption
 * means, when the L1 box appears, where the option byte lies and how a block is changed and
 * sealed. HwOptionAddress() comes first, as the Apply functions refuse to touch an image without
 * an option address. The L1 rules are loaded once from an embedded table and then matched against
 * caption and ident.
 */
#include "tools/activatehw/activatehwdata.h"

#include "core/func.h"
#include "core/langtexts.h"
#include "devices/eeprom/core/eepromimage.h"
#include "tools/common/tablelines.h"

using namespace Qt::StringLiterals;

// Q_INIT_RESOURCE must not be used inside a namespace, hence a static function at file level.
static void InitActivateHwData() { Q_INIT_RESOURCE(toolsdata); }

QString ActivateHwText(const char* key, const char* fallback) {
  return LangText(u"frmActivateHW."_s + QLatin1String(key), QString::fromUtf8(fallback));
}

// The blank is part of the match: "VTK 460" gives Vtk4, while "VTK460" gives None.
THwFamily HwFamilyOf(const QString& caption) {
  if (caption.contains(u"VTK 4"_s)) return THwFamily::Vtk4;
  if (caption.contains(u"MRQ 7"_s)) return THwFamily::Mrq7;
  if (caption.contains(u"VTK 370"_s)) return THwFamily::Vtk370;
  return THwFamily::None;
}

std::optional<QList<TL1Rule>> LoadL1Rules(const QString& fileName, QString* error) {
  QList<TL1Rule> rules;
  // The callback returns the error text for a line, and an empty string accepts it.
  const bool ok = ForEachTableLine(fileName, error, [&](const QString& line) -> QString {
    const QStringList f = line.split(u'\t');
    if (f.size() != 2) return u"caption word and firmware number expected"_s;
    bool isNumber = false;
    const int from = f[1].trimmed().toInt(&isNumber);
    if (!isNumber || from < 0 || from > 99) return u"\"%1\" is no firmware number"_s.arg(f[1]);
    const QString word = f[0].trimmed();
    if (word.isEmpty()) return u"caption word expected"_s;
    for (const TL1Rule& r : std::as_const(rules))
      if (r.Word == word) return u"\"%1\" given twice"_s.arg(word);
    // "*" matches any caption and the first match decides, so it has to be the last rule.
    if (!rules.isEmpty() && rules.constLast().Word == u"*"_s) return u"a rule behind \"*\" is never reached"_s;
    rules << TL1Rule{word, from};
    return {};
  });
  if (!ok) return std::nullopt;
  if (rules.isEmpty() || rules.constLast().Word != u"*"_s) {
    if (error) *error = fileName + u": the last rule must be \"*\""_s;
    return std::nullopt;
  }
  return rules;
}

const QList<TL1Rule>& ActivateHwL1Rules() {
  static const QList<TL1Rule> rules = [] {
    // A firmware number has two characters and ends at 99, so the substitute rule's 100 is out of
    // reach.
    InitActivateHwData();
    // A broken table offers the box never: it cannot be ticked by mistake.
    return LoadL1Rules(u":/tools/activatehwl1.txt"_s).value_or(QList<TL1Rule>{{u"*"_s, 100}});
  }();
  return rules;
}

// Takes the third and fourth characters: "AB07" gives 7. An ident too short or without a number
// there gives none.
std::optional<int> FirmwareOfIdent(const QString& ident) {
  bool ok = false;
  const int f = ident.mid(2, 2).trimmed().toInt(&ok);
  return ok ? std::optional<int>(f) : std::nullopt;
}

// The first rule that fits the caption decides, even if a later one would show the box. An unknown
// firmware hides it.
bool L1BoxShown(const QList<TL1Rule>& rules, const QString& caption, const QString& ident) {
  const std::optional<int> f = FirmwareOfIdent(ident);
  for (const TL1Rule& r : rules)
    if (r.Word == u"*"_s || caption.contains(r.Word)) return f && *f >= r.FromFirmware;
  return false;
}

bool P33ItemEnabled(THwFamily family, int item) {
  if (item < 0 || item >= P33Items) return false;
  return family != THwFamily::Vtk4 || (item != 1 && item != 4);
}

THwAddresses HwOptionAddress(std::optional<int> a, std::optional<int> ac, std::optional<int> mirrorBase,
                             std::optional<int> optionRam, const QString& optionSymbol) {
  // A and Ac are filled even when the option cannot be placed, so the block can still be read.
  THwAddresses at;
  at.A = a.value_or(-1);
  at.Ac = ac.value_or(-1);
  QStringList missing;
  if (!a) missing << u"EEA_CONST_ANF"_s;
  if (!ac) missing << u"EEA_CONST_CRC"_s;
  if (!mirrorBase) missing << u"MB_0003"_s;
  if (!optionRam) missing << optionSymbol;
  if (!missing.isEmpty()) {
    at.Missing = missing.join(u", "_s);
    return at;
  }
  // Moves the option's RAM address into the EEPROM block by its distance from the mirror's start:
  // 0x412 - 0x400 + 0x100 gives 0x112. It may be the first byte but not the checksum byte at Ac.
  const int option = *optionRam - *mirrorBase + *a;
  if (*ac <= *a || *ac >= TEepromImage::Size || option < *a || option >= *ac) {
    at.Missing = optionSymbol;
    return at;
  }
  at.Option = option;
  return at;
}

namespace {

void Seal(TEepromImage& image, const THwAddresses& at) {
  image.Set(at.Ac, quint8(BlockChecksum(image.Data(), TEepromImage::Size, at.A, at.Ac, false)));
}

}  // namespace

// The checks come before the first change, so a refused call leaves the image as it was.
bool ApplyVtk4Options(TEepromImage& image, const THwAddresses& at, const TVtk4Options& options) {
  if (at.Option < 0) return false;
  if (options.P33 < 0 || options.P33 >= P33Items) return false;
  if (options.Bit460L && (*options.Bit460L < 0 || *options.Bit460L > 7)) return false;
  image.Set(at.Option, quint8(options.P33));
  // Fetched after the option byte is stored, so both changes survive if the option is the block's
  // first byte.
  quint8 a = image.At(at.A).value_or(0);
  if (options.L1) a = *options.L1 ? quint8(a | 0x80) : quint8(a & 0x7F);
  if (options.Bit460L) {
    const quint8 bit = quint8(1u << *options.Bit460L);
    // With bit 3, a byte of 0x85 becomes 0x8D when ticked and stays 0x85 when not.
    a = options.L460 ? quint8(a | bit) : quint8(a & ~bit);
  }
  image.Set(at.A, a);
  // Sealing comes last, as the checksum must cover the changed bytes.
  Seal(image, at);
  return true;
}

bool ApplyVtk370Options(TEepromImage& image, const THwAddresses& at, quint8 mask) {
  if (at.Option < 0) return false;
  image.Set(at.Option, mask);
  Seal(image, at);
  return true;
}

bool HwBlockRight(const TEepromImage& image, const THwAddresses& at) {
  if (at.A < 0 || at.Ac <= at.A || at.Ac >= TEepromImage::Size) return false;
  return BlockChecksum(image.Data(), TEepromImage::Size, at.A, at.Ac, false) == image.At(at.Ac).value_or(0);
}
