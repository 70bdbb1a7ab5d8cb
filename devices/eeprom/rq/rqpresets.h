#pragma once
// The preset parameter sets of the RQ 40 family, read from "Paras.Ini" in the
// working directory (read only, installation data), and the operating-mode
// pictures "OpMode<code>.jpg" beside it. Widget-free: the window hands in its
// texts and applies what it gets.

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class TIniFile;

namespace Rq {

inline constexpr char PresetFileName[] = "Paras.Ini";
// The first characters of a preset item name its section.
inline constexpr int PresetSectionLength = 6;

// The language key of a preset's "Text" value ("cStandard3St" -> "strcStandard3St",
// letter case ignored); empty for a name the table does not hold.
QString FindStrConst(const QString& name);

struct TPresetRelay {
  int Function = -1;   // relay function item
  int Compare = -1;    // comparison item
  QString Min = QStringLiteral("0");
  QString Max = QStringLiteral("100");
  int Fault = -1;      // warning display; negative: not given
};

struct TPreset {
  QString Section;
  int Mode = 0;        // operating-mode code
  QStringList Rows;    // the three positions and six times, decimal separator adapted
  TPresetRelay Relay1, Relay2;
  // The warning display of both relays: relay 1's, else relay 2's.
  int Fault() const { return Relay1.Fault >= 0 ? Relay1.Fault : Relay2.Fault; }
};

// The file is taken apart once, when the object is made; the items and their
// presets are read from that.
class TRqPresets {
 public:
  // text: the translated text of a language key.
  TRqPresets(const QString& workDir, std::function<QString(const QString& key)> text);

  // The items of the preset combo: section name, a blank, the translated text;
  // sorted. Entries whose text the table does not hold are left out; no file:
  // no items. Readable() is false when the file exists but could not be read
  // (too large, no permission), ErrorString() then says why.
  QStringList Items() const { return m_items; }
  bool Readable() const { return m_readable; }
  QString ErrorString() const { return m_error; }
  // The preset of an item (its first six characters name the section).
  TPreset Preset(const QString& item) const;

 private:
  std::shared_ptr<const TIniFile> m_ini;
  QStringList m_items;
  bool m_readable = true;
  QString m_error;
};

// The mode item of a preset: item 0's text without its last character
// followed by the code ("Betriebsart 1" and 21 give "Betriebsart 21"); -1
// when the combo holds no such item.
int PresetModeIndex(const QStringList& modeItems, int code);

// The picture file of an operating-mode code.
QString ModePictureFile(const QString& workDir, int code);
// The picture, when the file is there and a JPEG; nothing otherwise.
std::optional<QImage> LoadModePicture(const QString& fileName);

}  // namespace Rq
