#pragma once
// Initialisation files (Tyn.Ini, DL.INI, TestBox.ini and the like) as the old
// Windows program wrote and read them. QSettings cannot be used: it re-escapes
// values and reorders keys, so existing files would not survive a save.
//
// Sections and keys are found regardless of letter case. Everything the class
// does not touch stays as it was: order of sections and keys, comments (lines
// starting with ';' or '#'), blank lines, unknown lines and the spelling of
// existing keys. Editing a value changes only that line. Lines are written with
// CR LF. A file is read as UTF-8 when its bytes are valid UTF-8, else as
// Windows-1252, and written back in the encoding it was read in (a new file is
// Windows-1252, a leading byte order mark is kept); text that Windows-1252
// cannot hold makes the file UTF-8 rather than lose characters.
//
// Writes change the file only in memory; Save() writes the whole file to a
// temporary file in the same folder and renames it over the old one, so a
// failed save leaves the old file whole.
//
// One object belongs to one thread: even reads update a lookup index.

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TIniFile {
 public:
  // Loads the file when it exists. When no file of that name exists but one
  // whose name differs only in letter case does ("tyn.ini" for "Tyn.Ini"),
  // that one is used: the old program ran on a case-insensitive file system.
  explicit TIniFile(const QString& fileName);
  // The lines of an ini text held in memory (a member read from an archive),
  // for reading: no file stands behind it, so Save refuses.
  static TIniFile FromText(const QString& text);

  QString FileName() const;
  // The file existed when it was loaded (or has been saved since).
  bool Exists() const;
  // Reads the file again, dropping unsaved changes. False when the file is
  // missing or could not be read.
  bool Reload();
  // Writes the whole file; false on failure (see ErrorString), the old file
  // then stays as it was. A file that exists but could not be read is never
  // overwritten.
  bool Save();
  // Why the last Reload or Save failed; empty after success.
  QString ErrorString() const;
  // The file is there but could not be read (too large, no permission): its
  // values read as their defaults and Save refuses.
  bool ReadFailed() const { return m_readFailed; }

  // Reads follow the old Windows ini class: the first section and the first key
  // of that name count; a value is the text after the first '=' with blanks
  // trimmed and one pair of enclosing quotes (" or ') removed; a missing key
  // reads as def, an empty value as empty text.
  QString ReadString(const QString& section, const QString& key, const QString& def = QString()) const;
  // Decimal, or hexadecimal after "$" or "0x" (up to 32 bits, "$FFFFFFFF" is -1),
  // with an optional sign; anything else, including overflow, reads as def.
  int ReadInteger(const QString& section, const QString& key, int def = 0) const;
  // ReadInteger(section, key, def ? 1 : 0) != 0.
  bool ReadBool(const QString& section, const QString& key, bool def = false) const;
  // A decimal number with '.' or ',' as separator and an optional exponent; else def.
  double ReadFloat(const QString& section, const QString& key, double def = 0.0) const;

  // Writes create the section (at the end of the file) and the key (at the end
  // of its section, before trailing blank lines) when missing. Line breaks in a
  // value become blanks. A section or key name that cannot be written as one
  // line of its kind (empty, line breaks, ']' in a section, '=' in a key, a key
  // starting with '[', ';' or '#') is refused with a warning.
  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int value);
  void WriteBool(const QString& section, const QString& key, bool value);  // "1"/"0"
  void WriteFloat(const QString& section, const QString& key, double value);

  // Key names of the section in file order (each once); empty if missing.
  QStringList ReadSection(const QString& section) const;
  // Section names in file order (each once).
  QStringList ReadSections() const;
  // Key and value (as ReadString reads it) for each key of ReadSection.
  QList<QPair<QString, QString>> ReadSectionPairs(const QString& section) const;
  // As the old class answered: the section holds at least one key.
  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;
  // The line number (from 1) of the key reads use; 0 when it is missing.
  int LineOf(const QString& section, const QString& key) const;
  // Removes every section of that name with all its lines.
  void EraseSection(const QString& section);
  // Removes the key (every line of that name) from the section reads use.
  void DeleteKey(const QString& section, const QString& key);

 private:
  enum class LineKind { Other, Blank, Comment, Section, Key };
  struct Line {
    QString Text;  // the line as in the file, without its line end
    LineKind Kind = LineKind::Other;
    QString Name;            // section or key name, trimmed
    qsizetype ValuePos = 0;  // keys: index just after the '='
  };

  static Line ParseLine(const QString& text);
  static QString RawValue(const Line& line);
  static QString ReadValue(const Line& line);
  void Clear();
  void setText(const QString& text);
  void ResolveFileName();
  void Invalidate() { m_indexValid = false; }
  qsizetype FindSection(const QString& section) const;  // header line, or -1
  qsizetype SectionEnd(qsizetype header) const;         // line after the section
  qsizetype FindKey(qsizetype header, const QString& key) const;
  QString Text() const;

  QString m_fileName;
  QString m_error;
  bool m_exists = false;
  bool m_readFailed = false;
  bool m_utf8 = false;
  bool m_bom = false;
  bool m_finalNewline = true;
  QList<Line> m_lines;
  mutable QHash<QString, qsizetype> m_sectionIndex;  // case-folded name -> first header line
  // Per section header read so far: the line after the section and its keys
  // (case-folded name -> first line), so that reading every key of a large
  // section is not a walk through it per key.
  struct KeyIndex {
    qsizetype End = 0;
    QHash<QString, qsizetype> Keys;
  };
  mutable QHash<qsizetype, KeyIndex> m_keyIndex;
  mutable bool m_indexValid = false;
};
