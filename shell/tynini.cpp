/*
 * Ties each key of the configuration file to a typed member through one compile-time table, and
 * runs all reading and writing through that table. The constructor loads the file and fills
 * Settings. Callers then change Settings, pass the changed keys to Write, which updates the loaded
 * text, and call Save to reach the disk. The free functions at the end turn settings into serial
 * port values and language numbers, and StartLanguage runs the whole cycle once at program start.
 */
#include "shell/tynini.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <climits>
#include <variant>

#include "bus/portsettings.h"
#include "core/langtexts.h"
#include "shell/anycasefile.h"

Q_LOGGING_CATEGORY(lcTynIni, "varnik.shell.tynini")

namespace {
using Field =
    std::variant<QString TTynSettings::*, int TTynSettings::*, bool TTynSettings::*, QChar TTynSettings::*>;

struct Entry {
  TTynKey Key;
  const char* Section;
  const char* Name;
  Field Member;
};

// A single name token yields the enumerator, the key text in the file and the member pointer, so
// the three cannot drift apart. Renaming a member therefore also renames its key in the file.
#define TYN_KEY(section, name) \
  Entry { TTynKey::name, section, #name, &TTynSettings::name }

// The one list of the file's keys: section, name and the setting it fills,
// in the order of TTynKey.
constexpr Entry kEntries[] = {
    TYN_KEY("Statusbar", Logo),
    TYN_KEY("Statusbar", Name),
    TYN_KEY("Interface", Protocol),
    TYN_KEY("Interface", Inst),
    TYN_KEY("Interface", Port),
    TYN_KEY("Interface", Baudrate),
    TYN_KEY("Interface", Echo),
    TYN_KEY("Interface", DTR),
    TYN_KEY("Interface", RTS),
    TYN_KEY("Interface", Parity),
    TYN_KEY("Interface", USB),
    TYN_KEY("Interface", Bluetooth),
    TYN_KEY("Interface", PC_Adr),
    TYN_KEY("Interface", ConnectionType),
    TYN_KEY("Interface", StopCntr),
    TYN_KEY("Language", SelectLang),
    TYN_KEY("Language", SetupLang),
    TYN_KEY("Language", InstLang),
    TYN_KEY("Language", Lang),
    TYN_KEY("Web", Home),
    TYN_KEY("Web", Mail),
    TYN_KEY("Dlgs", PWPara),
    TYN_KEY("Dlgs", HWPara),
    TYN_KEY("Extras", DL),
    TYN_KEY("Extras", PBMaster),
    TYN_KEY("UDP", RemoteHost),
    TYN_KEY("UDP", SchalterAdr),
    TYN_KEY("Entwicklung", M51),
    TYN_KEY("Entwicklung", MAP),
    TYN_KEY("ParaFile", ServiceNo_Pelm),
    TYN_KEY("ParaFile", ServiceName_Pelm),
    TYN_KEY("ParaFile", Builder),
    TYN_KEY("ParaFile", ServiceNo_Builder),
    TYN_KEY("ParaFile", Contact_Builder),
    TYN_KEY("ParaFile", Customer),
    TYN_KEY("ParaFile", ServiceNo_Customer),
    TYN_KEY("ParaFile", Contact_Customer),
    TYN_KEY("ParaFile", Plant_Customer),
    TYN_KEY("ParaFile", IDBurner),
    TYN_KEY("ParaFile", TypeCode),
    TYN_KEY("ParaFile", IDNo),
    TYN_KEY("ParaFile", ConstStage),
    TYN_KEY("ParaFile", SerialNo),
    TYN_KEY("ParaFile", Info1),
    TYN_KEY("ParaFile", Info2),
};

#undef TYN_KEY

// EntryOf and Info index by enumerator value, so row i must hold key number i. Swapping the rows
// of Inst (3) and Port (4) makes the check fail at i = 3 and stops the build. The length test
// counts from Info2, which has to stay the last enumerator.
constexpr bool EveryKeyInOrder() {
  for (size_t i = 0; i < std::size(kEntries); ++i) {
    if (size_t(kEntries[i].Key) != i) return false;
  }
  return std::size(kEntries) == size_t(TTynKey::Info2) + 1;
}
static_assert(EveryKeyInOrder(), "every key once, in the order of TTynKey");

const Entry& EntryOf(TTynKey key) { return kEntries[size_t(key)]; }

QString TynText(const char* text) { return QString::fromLatin1(text); }

// A record nobody changes, so the member initialisers of TTynSettings are the single source of
// defaults for Read.
const TTynSettings& Defaults() {
  static const TTynSettings defaults;
  return defaults;
}
}  // namespace

const QList<TTynIni::KeyInfo>& TTynIni::Keys() {
  static const QList<KeyInfo> keys = [] {
    QList<KeyInfo> list;
    for (const Entry& entry : kEntries) {
      // The variant's index is cast straight to Kind, so the alternatives of Field and the
      // enumerators of Kind must keep the same order: QString 0 is Text, int 1 Integer, bool 2
      // Boolean, QChar 3 Character.
      list.append({entry.Key, entry.Section, entry.Name, Kind(entry.Member.index())});
    }
    return list;
  }();
  return keys;
}

TTynIni::KeyInfo TTynIni::Info(TTynKey key) { return Keys().at(qsizetype(key)); }

QString TTynIni::Locate(const QString& dir) { return FindFileAnyCase(dir, TynText(FileName)); }

TTynIni::TTynIni(const QString& dir) : m_dir(dir), m_ini(QDir(dir).filePath(TynText(FileName))) { Read(); }

bool TTynIni::Exists() const {
  // The file found at loading, or any spelling that appeared since.
  return QFileInfo(m_ini.FileName()).isFile() || !Locate(m_dir).isEmpty();
}

QString TTynIni::FilePath() const { return m_ini.FileName(); }

void TTynIni::Read() {
  for (const Entry& entry : kEntries) Read(entry.Key);
}

void TTynIni::Read(TTynKey key) {
  const Entry& entry = EntryOf(key);
  const QString section = TynText(entry.Section);
  const QString name = TynText(entry.Name);
  // The member pointer's type picks the reader at compile time. A new alternative in Field would
  // fall into the last branch, which handles characters, so it needs its own branch here and in
  // ValueText.
  std::visit(
      [&](auto member) {
        using T = std::remove_reference_t<decltype(Settings.*member)>;
        const T& def = Defaults().*member;
        if constexpr (std::is_same_v<T, QString>) {
          Settings.*member = m_ini.ReadString(section, name, def);
        } else if constexpr (std::is_same_v<T, int>) {
          Settings.*member = m_ini.ReadInteger(section, name, def);
        } else if constexpr (std::is_same_v<T, bool>) {
          Settings.*member = m_ini.ReadBool(section, name, def);
        } else {
          // One character: the first of the text; an empty value keeps the default.
          const QString text = m_ini.ReadString(section, name, QString(def));
          // "Even" gives 'E'; the rest of the text is dropped and is lost from the file once the
          // key is written.
          Settings.*member = text.isEmpty() ? def : text.at(0);
        }
      },
      entry.Member);
}

void TTynIni::Read(std::initializer_list<TTynKey> keys) {
  for (TTynKey key : keys) Read(key);
}

QString TTynIni::ValueText(TTynKey key) const {
  return std::visit(
      [&](auto member) -> QString {
        const auto& value = Settings.*member;
        using T = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<T, QString>) {
          return value;
        } else if constexpr (std::is_same_v<T, int>) {
          return QString::number(value);
        } else if constexpr (std::is_same_v<T, bool>) {
          return value ? QStringLiteral("1") : QStringLiteral("0");
        } else {
          return QString(value);
        }
      },
      EntryOf(key).Member);
}

// Takes the value from Settings, so the member must be set before the call; a member changed
// without a Write never reaches the file.
void TTynIni::Write(TTynKey key) {
  const Entry& entry = EntryOf(key);
  m_ini.WriteString(TynText(entry.Section), TynText(entry.Name), ValueText(key));
}

void TTynIni::Write(std::initializer_list<TTynKey> keys) {
  for (TTynKey key : keys) Write(key);
}

void TTynIni::Reload() {
  // Assigned in place, so a reference obtained earlier from Ini() stays valid and sees the newly
  // loaded content.
  m_ini = TIniFile(QDir(m_dir).filePath(TynText(FileName)));
  Read();
}

bool TTynIni::Save() {
  if (m_ini.Save()) return true;
  qCWarning(lcTynIni) << "could not write" << m_ini.FileName() << ":" << m_ini.ErrorString();
  return false;
}

QString TTynIni::ErrorString() const { return m_ini.ErrorString(); }

TPortSettings TTynIni::SerialSettings() const { return SerialSettingsOf(Settings); }

TPortSettings SerialSettingsOf(const TTynSettings& s) {
  TPortSettings settings;
  // The range is tested before narrowing, because a plain cast keeps only the low eight bits: 258
  // would turn into port 2.
  settings.Port = (s.Port >= 1 && s.Port <= 255) ? quint8(s.Port) : quint8(0);
  // Without the test, -1 would wrap to 4294967295.
  settings.Baudrate = s.Baudrate >= 0 ? quint32(s.Baudrate) : 0u;
  // Only ASCII fits the single char of the record unchanged; other characters become 'N', no
  // parity.
  settings.Parity = s.Parity.unicode() < 0x80 ? char(s.Parity.unicode()) : 'N';
  settings.DTR = s.DTR;
  settings.RTS = s.RTS;
  settings.Echo = s.Echo;
  settings.USB = s.USB;
  settings.Bluetooth = s.Bluetooth;
  return settings;
}

// Changes Settings only. To keep the values, Write(TynSerialKeys) and then Save must follow.
void TTynIni::SetSerialSettings(const TPortSettings& settings) {
  TTynSettings& s = Settings;
  s.Port = settings.Port;
  // The record holds an unsigned rate, the setting a signed one: 3000000000 is capped at
  // 2147483647 instead of turning negative.
  s.Baudrate = int(qMin<quint32>(settings.Baudrate, quint32(INT_MAX)));
  s.Parity = QChar::fromLatin1(settings.Parity);
  s.DTR = settings.DTR;
  s.RTS = settings.RTS;
  s.Echo = settings.Echo;
  s.USB = settings.USB;
  s.Bluetooth = settings.Bluetooth;
}

QString TTynIni::ValidProtocolText(const QString& protocol) {
  static const QStringList known = {QStringLiteral("SCOM"), QStringLiteral("CCOM"), QStringLiteral("EBUS"),
                                    QStringLiteral("FENK")};
  // Only the comparison ignores case; a known text comes back as spelled, so "ebus" stays "ebus"
  // and callers must compare without regard to case.
  return known.contains(protocol.toUpper()) ? protocol : QStringLiteral("SCom");
}

// Returns 0 as the mark for an unknown id, which StartLanguage tests to leave Lang alone. No id
// maps to 3.
int LangOfSetupLang(int setupLang) {
  switch (setupLang) {
    case 1029:
      return 7;  // Czech
    case 1031:
      return 1;  // German
    case 1033:
      return 2;  // English (United States) is shown in English
    case 1034:
      return 5;  // Spanish
    case 1036:
      return 4;  // French
    case 1040:
      return 6;  // Italian
    default:
      return 0;
  }
}

int ValidLang(int lang) { return (lang >= 1 && lang <= 7) ? lang : 2; }

int LangOfChoiceIndex(int index) { return (index >= 0 && index <= 6) ? index + 1 : 2; }

// The installer's language is applied first and the user's choice second, so the choice wins:
// SetupLang 1031 sets Lang to 1, then picking item 3 makes it 4, and 4 is saved.
int StartLanguage(TTynIni& tyn, const std::function<int()>& chooseIndex) {
  TTynSettings& s = tyn.Settings;
  bool written = false;
  if (s.SetupLang != 0) {
    if (const int lang = LangOfSetupLang(s.SetupLang)) {
      s.Lang = lang;
      tyn.Write(TTynKey::Lang);
      written = true;
    }
  }
  if (!s.InstLang) {
    // Without a callback the index is -1, which gives 2, and the question still counts as
    // answered.
    s.Lang = LangOfChoiceIndex(chooseIndex ? chooseIndex() : -1);
    s.InstLang = true;
    tyn.Write({TTynKey::Lang, TTynKey::InstLang});
    written = true;
  }
  // A failed save leaves the file missing (the start then quits) or, when it
  // exists, asks again next time; either way nothing here is lost for good.
  if (written) tyn.Save();
  // The correction stays local: a stored Lang of 9 runs as 2, while Settings and the file keep 9.
  const int lang = ValidLang(s.Lang);
  // The texts count languages from 0, so Lang 1 to 7 becomes 0 to 6.
  TLangTexts::Instance().SetLanguage(lang - 1);
  return lang;
}
