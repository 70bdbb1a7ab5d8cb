#pragma once
// Secret settings: the key pairs that answer a device's access challenge,
// the code that takes a device's manual mode and the ident digits of the
// wireless adapter. They are named values read from a key file (by default
// "VarnikKeys.ini" in WorkDir); a value the file does not give keeps its
// placeholder default. The real values belong to the device firmware and are
// not shipped: a site puts them into its key file.
//
// The values are secrets: they are never logged, and nothing here writes
// them anywhere. The device simulator reads the same provider, so both ends
// of a link agree.
//
// Key file format: "Name=Value" lines; blank lines, lines starting with ';'
// or '#' and "[Section]" lines are ignored; names are case-insensitive.
// Numbers are decimal or "0x"/"$" hexadecimal.

#include <QHash>
#include <QMutex>
#include <QString>
#include <optional>

class TAccessKeys {
 public:
  // Names of the values the program uses.
  static constexpr const char* ManualModeCodeName = "ManualModeCode";
  static constexpr const char* WirelessIdentName = "WirelessIdent";
  // The two-byte PIN the info-number tool offers in its access telegram.
  static constexpr const char* InfoToolPinName = "InfoToolPin";
  // The code an info-number device takes in 4021 to start in test mode.
  static constexpr const char* TestModeCodeName = "TestModeCode";
  // The password of the production tool's type archive (a ZIP file).
  static constexpr const char* ArchivePasswordName = "ArchivePassword";
  // "Level<n>Key1" / "Level<n>Key2" for the access levels 20, 40, 100 and 255.
  static QString LevelKeyName(int level, int which);

  static TAccessKeys& Instance();

  // The key file read on first use; empty means "VarnikKeys.ini" in WorkDir
  // as it is at the time of reading. Setting a path drops values read before.
  void SetFilePath(const QString& path);
  QString FilePath() const;
  // Reads the key file now (again). A missing file is not an error: the
  // defaults stand. Answers false when the file exists but cannot be read.
  bool Reload();

  // The value of name: from the key file, else its placeholder default, else
  // an empty text.
  QString Value(const QString& name);
  // The value of name as a number; nullopt when it is not one.
  std::optional<quint32> Number(const QString& name);
  // Replaces a value for this run (tests, the simulator); not written anywhere.
  void SetValue(const QString& name, const QString& value);
  // Forgets values read or set; the next use reads the key file again.
  void Reset();

  // The key pair of an access level; false for levels without one.
  bool LevelKeys(int level, quint16& key1, quint16& key2);
  // The two-byte code that takes a device to access level 5 (manual mode).
  quint16 ManualModeCode();
  // The two-byte code that, written to 4021 with 2 in 4022, lets a device
  // warm-start in test mode.
  quint16 TestModeCode();
  // The wireless adapter's six ident digits.
  QString WirelessIdent();

 private:
  TAccessKeys() = default;
  void ensureLoaded();  // with m_lock held
  bool load();          // with m_lock held
  QString valueLocked(const QString& name);

  QMutex m_lock;  // the simulator may read the keys from its own thread
  QString m_path;
  bool m_loaded = false;
  QHash<QString, QString> m_values;  // keys lower-cased
};
