#include "devices/infonumber/jnp121/jnp121codes.h"

#include "core/langtexts.h"
#include "devices/infonumber/core/codetexts.h"

namespace {

const TCodeTexts& Codes() { return InfoCodeTexts(TInfoModel::JNP121); }

// The item whose text the second firmware level ends in "7".
constexpr int kFuseItem = 64;

}  // namespace

int JnpFaultItem(quint32 code, int variant) {
  // A variant's table names the item of table A in its text column ("=N").
  const QChar name = variant == 1 ? QLatin1Char('B') : variant == 2 ? QLatin1Char('C') : QChar();
  if (const TCodeTable* byVariant = name.isNull() ? nullptr : Codes().Table(name)) {
    const int row = byVariant->FaultItem(code);
    if (row > 0) {
      bool ok = false;
      const int item = byVariant->Items.at(row - 1).German.mid(1).toInt(&ok);
      return ok ? item : -1;
    }
  }
  const TCodeTable* table = Codes().Table(QLatin1Char('A'));
  return table ? table->FaultItem(code) : -1;
}

QString JnpFaultItemText(int item, int language) {
  const TCodeTable* table = Codes().Table(QLatin1Char('A'));
  if (!table || item < 1 || item > table->Items.size()) return QString();
  const TCodeItem& entry = table->Items.at(item - 1);
  return language != LangGerman && !entry.English.isEmpty() ? entry.English : entry.German;
}

QString JnpFCodeToError(quint32 code, int variant, bool fwLevel2, int language) {
  if (code == 0) return QStringLiteral("--");
  const int item = JnpFaultItem(code, variant);
  // No item, a variant-bound code for another variant included: the code itself, never another code's text.
  if (item < 1) return QStringLiteral("Unknown Error: ") + QString::number(code);
  QString text = JnpFaultItemText(item, language);
  if (fwLevel2 && item == kFuseItem && text.contains(QLatin1String("E.9")) && !text.isEmpty())
    text[text.size() - 1] = QLatin1Char('7');
  return text;
}
