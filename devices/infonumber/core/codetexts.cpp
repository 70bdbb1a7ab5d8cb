/*
 * Loads the tables that turn fault and warning codes into texts, one set per device model, and
 * looks codes up in them. InfoCodeTexts loads a model's set on first use through Load and Parse
 * and keeps it. Item numbers count from 1 within a table and link the code maps, the combo box
 * rows and the item list.
 */
#include "devices/infonumber/core/codetexts.h"

#include <map>

#include <QComboBox>

#include "core/langtexts.h"
#include "devices/infonumber/core/infofamily.h"

namespace {

bool ParseCodes(const QString& text, int base, quint32 max, QList<quint32>* codes) {
  // A lone "-" means no codes and leaves the list empty, while an empty field is refused because
  // its one part is not a number. In base 16, "1A,2F" gives 26 and 47.
  if (text == QLatin1String("-")) return true;
  for (const QString& part : text.split(QLatin1Char(','))) {
    bool ok = false;
    const uint v = part.toUInt(&ok, base);
    if (!ok || v > max) return false;
    codes->append(v);
  }
  return true;
}

}  // namespace

QStringList TCodeTable::ComboItems(int language) const {
  // The blank first entry makes the combo index equal to the item number: item 1 stands at index
  // 1.
  QStringList items{QString()};
  for (const TCodeItem& item : Items)
    items << (language != LangGerman && !item.English.isEmpty() ? item.English : item.German);
  return items;
}

bool TCodeTexts::Parse(const QString& name, const QString& content, TCodeTexts* texts, QStringList* errors) {
  bool good = true;
  for (const TDataLine& line : DataLines(content)) {
    const TRowReport fail(name, line, errors, &good);
    const QStringList& f = line.Fields;
    if (f.size() != 7 && !fail.HasFields(6)) continue;
    if (f[0].size() != 1 || f[0].at(0) < QLatin1Char('A') || f[0].at(0) > QLatin1Char('Z')) {
      fail(QStringLiteral("table \"%1\" is not a letter").arg(f[0]));
      continue;
    }
    TCodeTable& table = texts->Tables[f[0].at(0)];
    table.Name = f[0].at(0);
    TCodeItem item;
    item.Where = fail.Where();
    bool ok = false;
    item.Item = f[1].toInt(&ok);
    // Items must run 1, 2, 3 without a gap because LookupCodeIn takes entry item - 1. A rejected
    // row does not advance the count, so later rows of its table are reported too: after a bad
    // item 3, item 4 meets "item 3 expected".
    if (!ok || item.Item != table.Items.size() + 1) {
      fail(QStringLiteral("item %1 expected").arg(table.Items.size() + 1));
      continue;
    }
    item.German = UnescapeDataText(f[2]);
    item.English = f[3] == QLatin1String("-") ? QString() : UnescapeDataText(f[3]);
    if (f.size() == 7 && f[6] != QLatin1String("-")) item.Variant = UnescapeDataText(f[6]);
    if (item.German.isEmpty()) {
      fail(QStringLiteral("no text"));
      continue;
    }
    if (!ParseCodes(f[4], 16, 0xFFFF, &item.FaultCodes) || !ParseCodes(f[5], 10, 0xFF, &item.WarningCodes)) {
      fail(QStringLiteral("codes must be \"-\" or comma-separated (fault: hexadecimal, 16 bits; warning: "
                          "decimal, one byte)"));
      continue;
    }
    // Checked for the whole row before anything is inserted, so a rejected row leaves no codes
    // behind and no code is silently moved to a later item.
    bool twice = false;
    for (quint32 c : item.FaultCodes) twice |= table.m_fault.contains(c) || item.FaultCodes.count(c) > 1;
    for (quint32 c : item.WarningCodes) twice |= table.m_warning.contains(c) || item.WarningCodes.count(c) > 1;
    if (twice) {
      fail(QStringLiteral("a code of this row selects an item already"));
      continue;
    }
    for (quint32 c : item.FaultCodes) table.m_fault.insert(c, item.Item);
    for (quint32 c : item.WarningCodes) table.m_warning.insert(c, item.Item);
    table.Items.append(item);
  }
  return good;
}

bool TCodeTexts::Load(TInfoModel model, QStringList* errors) {
  Tables.clear();
  const TInfoFamily& family = InfoFamily(model);
  const bool shared = !family.CodeFile.isEmpty();
  const QString name = shared ? family.CodeFile : QStringLiteral("codes_%1.txt").arg(InfoModelKey(model));
  QString content, error;
  if (!ReadInfoData(name, &content, &error)) {
    if (errors) errors->append(error);
    return false;
  }
  const bool ok = Parse(name, content, this, errors);
  // The sharing family's texts are German only.
  for (TCodeTable& table : Tables)
    for (TCodeItem& item : table.Items)
      if (shared && !item.Variant.isEmpty()) {
        // The English text is cleared so that other languages fall back to this variant instead of
        // showing the text meant for the other family.
        item.German = item.Variant;
        item.English.clear();
      }
  return ok;
}

const TCodeTable* TCodeTexts::Table(QChar name) const {
  auto it = Tables.constFind(name);
  return it == Tables.constEnd() ? nullptr : &*it;
}

const TCodeTexts& InfoCodeTexts(TInfoModel model) {
  static std::map<int, TCodeTexts> texts;
  const int i = int(model);
  // The entry is created before loading, so a failed load is reported once and not tried again. A
  // std::map keeps its elements in place, so references handed out earlier stay valid when another
  // model is added.
  if (!texts.contains(i)) {
    texts[i];
    QStringList errors;
    if (!texts[i].Load(model, &errors))
      for (const QString& e : errors) qWarning("%s", qPrintable(e));
  }
  return texts[i];
}

TCodeText LookupCodeIn(const TCodeTable* table, bool warning, quint32 code, int language) {
  if (code == 0) return {-1, QStringLiteral("--")};
  const int item = !table ? -1 : warning ? table->WarningItem(code) : table->FaultItem(code);
  // A code without an item, or a missing table, is shown as its decimal number: fault 0x1A appears
  // as "26".
  if (item < 1) return {-1, QString::number(code)};
  const TCodeItem& entry = table->Items.at(item - 1);
  return {item, language != LangGerman && !entry.English.isEmpty() ? entry.English : entry.German};
}
