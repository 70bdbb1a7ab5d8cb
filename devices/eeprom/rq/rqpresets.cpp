/*
 * Turns the preset INI file into combo items and parameter sets, and finds mode items and pictures
 * by their code. The constructor walks the numbered entries of the Combo section and builds the
 * item texts. Preset() goes the other way, from an item's text back to its section, and reads the
 * values from the same parsed file. Missing keys take defaults, so a preset always has its nine
 * rows and two relays.
 */
#include "devices/eeprom/rq/rqpresets.h"

#include <QDir>
#include <QImageReader>

#include "core/inifile.h"
#include "core/paramlines.h"

namespace Rq {

namespace {

struct TPresetText {
  const char* Name;
  const char* Key;
};
constexpr TPresetText PresetTexts[] = {{"cStandard3St", "strcStandard3St"},   {"c3PunktS", "strc3PunktS"},
                                       {"c2PunktBetr", "strc2PunktBetr"},     {"c2PunktBetr2St", "strc2PunktBetr2St"},
                                       {"c2PunktBetr2Z", "strc2PunktBetr2Z"}, {"c2PunktBetrAn", "strc2PunktBetrAn"},
                                       {"cLFL", "strcLFL"}};
const QString Combo = QStringLiteral("Combo");
constexpr int DefaultHighestEntry = 2;
// Beyond this the file is not a preset list: a wrong number must not make a loop of millions.
constexpr int MaxEntries = 1000;
// The order is that of TPreset::Rows, whose readers go by index: 0..2 are the positions, 3..8 the
// times.
const QStringList RowKeys{QStringLiteral("ST1"), QStringLiteral("ST2"), QStringLiteral("ST3"),
                          QStringLiteral("T1"),  QStringLiteral("T2"),  QStringLiteral("T3"),
                          QStringLiteral("T4"),  QStringLiteral("T5"),  QStringLiteral("T6")};

// The prefix "A1" reads the keys A1_Pos, A1_Equ, A1_Min, A1_Max and A1_Fault. The default -1 marks
// a key as not given, which TPreset::Fault() needs to pass on to relay 2.
TPresetRelay ReadRelay(const TIniFile& ini, const QString& section, const QString& prefix) {
  TPresetRelay r;
  r.Function = ini.ReadInteger(section, prefix + QStringLiteral("_Pos"), -1);
  r.Compare = ini.ReadInteger(section, prefix + QStringLiteral("_Equ"), -1);
  r.Min = FixDecimalSeparator(ini.ReadString(section, prefix + QStringLiteral("_Min"), QStringLiteral("0")));
  r.Max = FixDecimalSeparator(ini.ReadString(section, prefix + QStringLiteral("_Max"), QStringLiteral("100")));
  r.Fault = ini.ReadInteger(section, prefix + QStringLiteral("_Fault"), -1);
  return r;
}

}  // namespace

QString FindStrConst(const QString& name) {
  for (const TPresetText& t : PresetTexts)
    if (name.compare(QLatin1String(t.Name), Qt::CaseInsensitive) == 0) return QString::fromLatin1(t.Key);
  return {};
}

TRqPresets::TRqPresets(const QString& workDir, std::function<QString(const QString&)> text)
    : m_ini(std::make_shared<const TIniFile>(QDir(workDir).filePath(QLatin1String(PresetFileName)))) {
  const TIniFile& ini = *m_ini;
  if (ini.ReadFailed()) {
    m_readable = false;
    m_error = ini.ErrorString();
    return;
  }
  // The number is the highest entry, not a count: 2 reads the entries 0, 1 and 2. A negative one
  // reads none.
  const int highest = qMin(ini.ReadInteger(Combo, QStringLiteral("Anzahl"), DefaultHighestEntry), MaxEntries);
  for (int i = 0; i <= highest; ++i) {
    const QString section = ini.ReadString(Combo, QString::number(i));
    // A gap in the numbering does not end the list; the entries after it are still read.
    if (section.isEmpty()) continue;
    const QString key = FindStrConst(ini.ReadString(section, QStringLiteral("Text")));
    if (key.isEmpty()) continue;
    m_items << section + QLatin1Char(' ') + (text ? text(key) : key);
  }
  m_items.sort();
}

TPreset TRqPresets::Preset(const QString& item) const {
  const TIniFile& ini = *m_ini;
  TPreset p;
  // This relies on section names of exactly six characters: "Para01 Text" gives back "Para01".
  p.Section = item.left(PresetSectionLength);
  p.Mode = ini.ReadInteger(p.Section, QStringLiteral("BA"), 0);
  for (const QString& key : RowKeys)
    p.Rows << FixDecimalSeparator(ini.ReadString(p.Section, key, QStringLiteral("0")));
  p.Relay1 = ReadRelay(ini, p.Section, QStringLiteral("A1"));
  p.Relay2 = ReadRelay(ini, p.Section, QStringLiteral("A2"));
  return p;
}

int PresetModeIndex(const QStringList& modeItems, int code) {
  if (modeItems.isEmpty()) return -1;
  // Just one character is cut off, so item 0 has to end in a one-digit code. The search compares
  // whole texts, letter case included.
  const QString wanted = modeItems.first().chopped(1) + QString::number(code);
  return modeItems.indexOf(wanted);
}

QString ModePictureFile(const QString& workDir, int code) {
  return QDir(workDir).filePath(QStringLiteral("OpMode%1.jpg").arg(code));
}

std::optional<QImage> LoadModePicture(const QString& fileName) {
  QImageReader reader(fileName);
  // A missing file has an empty format and ends here too. A damaged JPEG can pass this test, which
  // is why the image is checked again after reading.
  if (reader.format() != "jpeg") return std::nullopt;
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return image;
}

}  // namespace Rq
