#pragma once
// Fault and warning codes to texts. Each window holds its code texts in combo
// boxes on its process page (item 0 empty); a fixed table maps a code to an
// item, and the text shown is that item's, so a language change of the items
// changes the texts and never the mapping. A code is never used as an index:
// 0 gives "--", a listed code its item, any other code its decimal number.
//
// A model's code file holds its tables by letter; the lookups a family makes
// of them are its own.

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "devices/infonumber/core/infodata.h"

struct TCodeItem {
  int Item = 0;     // from 1
  QString German;
  QString English;  // empty: the German text serves every language
  QList<quint32> FaultCodes;
  QList<quint32> WarningCodes;
  QString Where;    // "file:line"
  // The optional seventh column: the text a family sharing the file shows instead (empty: the row's own).
  QString Variant;
};

struct TCodeTable {
  QChar Name;
  QList<TCodeItem> Items;
  // The combo items in a language: the empty item 0, then one per item.
  QStringList ComboItems(int language) const;
  // The item a code selects (-1: none).
  int FaultItem(quint32 code) const { return m_fault.value(code, -1); }
  int WarningItem(quint32 code) const { return m_warning.value(code, -1); }

 private:
  friend class TCodeTexts;
  QHash<quint32, int> m_fault;
  QHash<quint32, int> m_warning;
};

class TCodeTexts {
 public:
  // Reads the model's code file; false with "file:line: reason" per bad row
  // (a code listed twice in one column of a table included). A family that
  // shares another's file (TInfoFamily::CodeFile) reads it with the texts of
  // its variant column in place of the German ones where that column has one.
  bool Load(TInfoModel model, QStringList* errors);
  static bool Parse(const QString& name, const QString& content, TCodeTexts* texts, QStringList* errors);
  const TCodeTable* Table(QChar name) const;
  QMap<QChar, TCodeTable> Tables;
};

// The model's code tables, read on the first call (empty when unreadable).
const TCodeTexts& InfoCodeTexts(TInfoModel model);

struct TCodeText {
  int Item = -1;  // the item the code selects; -1: none
  QString Text;
};
// 0: no item, "--"; a listed code: its item in table's fault or warning
// column and that item's text in language; any other code: no item, the code
// in decimal.
TCodeText LookupCodeIn(const TCodeTable* table, bool warning, quint32 code, int language);
