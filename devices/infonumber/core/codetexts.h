#pragma once
// Fault and warning codes to texts. Each window holds its code texts in combo
// boxes on its process page (item 0 empty); a fixed table maps a code to an
// item, and the text shown is that item's, so a language change of the items
// changes the texts and never the mapping. A code is never used as an index:
// 0 gives "--", a listed code its item, any other code its decimal number.
//
// Tables: A (VTK 570 CbBxFCode: fault words and one-byte warning codes), B
// (VTK 570 CbBxPelmFCode: the maker's detailed fault texts, German only), C
// (HLD 500 CbBxFCode: fault words), D (HLD 500 CbBxECode: warning codes).

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "devices/infonumber/core/infodata.h"

class QComboBox;

struct TCodeItem {
  int Item = 0;     // from 1
  QString German;
  QString English;  // empty: the German text serves every language
  QList<quint32> FaultCodes;
  QList<quint32> WarningCodes;
  QString Where;    // "file:line"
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
  // (a code listed twice in one column of a table included).
  bool Load(TInfoModel model, QStringList* errors);
  static bool Parse(const QString& name, const QString& content, TCodeTexts* texts, QStringList* errors);
  const TCodeTable* Table(QChar name) const;
  QMap<QChar, TCodeTable> Tables;
};

// The model's code tables, read on the first call (empty when unreadable).
const TCodeTexts& InfoCodeTexts(TInfoModel model);

// The five lookups of the windows.
enum class TCodeLookup {
  VtkFault,      // VTK 570 fault word, table A
  VtkWarning,    // VTK 570 one-byte warning code, table A
  VtkPelmFault,  // VTK 570 fault word, table B
  HldFault,      // HLD 500 fault word (process data below generation 3), table C
  HldWarning,    // HLD 500 warning code, table D
};
// The table a lookup uses: 'A'..'D'.
QChar CodeTableOf(TCodeLookup lookup);

struct TCodeText {
  int Item = -1;  // the item the code selects; -1: none
  QString Text;
};
// 0: no item, "--"; a listed code: its item and that item's text in language;
// any other code: no item, the code in decimal. A one-byte lookup takes the
// code's low byte.
TCodeText LookupCode(TCodeLookup lookup, quint32 code, int language);

// What the window does with its combo: selects the code's item and answers
// the selected item's text; 0 answers "--" (and the HLD 500 fault lookup
// clears the selection); any other code answers its decimal number with the
// selection kept.
QString ShowCode(QComboBox* combo, TCodeLookup lookup, quint32 code);
