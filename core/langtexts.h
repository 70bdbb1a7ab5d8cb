#pragma once
// Texts by key for the current language. The program-wide tables and each
// window's own table add their texts here; a key that the current language
// lacks is taken from German, and failing that the caller's default stands.
// Windows refresh their captions on LanguageChanged.

#include <QHash>
#include <QObject>
#include <QString>

enum TLanguage : int {
  LangGerman = 0,       // "Deutsch"
  LangEnglish = 1,      // "Englisch"
  LangUsEnglish = 2,    // "USA Englisch"
  LangFrench = 3,       // "Französisch"
  LangSpanish = 4,      // "Spanisch"
  LangItalian = 5,      // "Italienisch"
  LangCzech = 6,        // "Tschechisch"
  LangJapanese = 7,     // "Japanese"
  LanguageCount = 8,
};

class TLangTexts : public QObject {
  Q_OBJECT
 public:
  static TLangTexts& Instance();

  int Language() const { return m_language; }
  // Switches the language and tells every listener; out-of-range values are ignored.
  void SetLanguage(int language);

  // Adds (or replaces) texts of one language.
  void AddTexts(int language, const QHash<QString, QString>& texts);
  void AddText(int language, const QString& key, const QString& text);

  // The text of key in the current language, else German, else fallback.
  QString Text(const QString& key, const QString& fallback = QString()) const;
  bool Has(const QString& key) const;
  // The text of key in one language exactly (no German stand-in); empty when
  // that language lacks it. Readers of files written in another language use it.
  QString TextIn(int language, const QString& key) const;

 signals:
  void LanguageChanged(int language);

 private:
  TLangTexts() = default;
  int m_language = LangEnglish;
  QHash<QString, QString> m_texts[LanguageCount];
};

// Shortcut: TLangTexts::Instance().Text(key, fallback).
QString LangText(const QString& key, const QString& fallback = QString());
// The failed-transfer message ("strcErrorDuringTranslation") every device
// window shows.
QString TransferErrorText();
