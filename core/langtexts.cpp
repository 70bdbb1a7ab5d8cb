#include "core/langtexts.h"

TLangTexts& TLangTexts::Instance() {
  static TLangTexts* texts = new TLangTexts;  // lives as long as the program
  return *texts;
}

void TLangTexts::SetLanguage(int language) {
  if (language < 0 || language >= LanguageCount) return;
  m_language = language;
  emit LanguageChanged(language);
}

void TLangTexts::AddTexts(int language, const QHash<QString, QString>& texts) {
  if (language < 0 || language >= LanguageCount) return;
  for (auto it = texts.cbegin(); it != texts.cend(); ++it) m_texts[language].insert(it.key(), it.value());
}

void TLangTexts::AddText(int language, const QString& key, const QString& text) {
  if (language < 0 || language >= LanguageCount) return;
  m_texts[language].insert(key, text);
}

QString TLangTexts::Text(const QString& key, const QString& fallback) const {
  auto it = m_texts[m_language].constFind(key);
  if (it != m_texts[m_language].cend()) return *it;
  it = m_texts[LangGerman].constFind(key);
  if (it != m_texts[LangGerman].cend()) return *it;
  return fallback;
}

bool TLangTexts::Has(const QString& key) const {
  return m_texts[m_language].contains(key) || m_texts[LangGerman].contains(key);
}

QString TLangTexts::TextIn(int language, const QString& key) const {
  if (language < 0 || language >= LanguageCount) return QString();
  return m_texts[language].value(key);
}

QString LangText(const QString& key, const QString& fallback) {
  return TLangTexts::Instance().Text(key, fallback);
}

QString TransferErrorText() {
  return LangText(QStringLiteral("strcErrorDuringTranslation"), QStringLiteral("Error during data transfer!"));
}
