/*
 * Finds the text of a fault or warning code in one of four tables and can move a combo box to the
 * matching item. ShowCode builds on LookupCode, which picks model and table from the kind of
 * lookup.
 */
#include "devices/infonumber/vtk570hld500/paircodes.h"

#include <QComboBox>

#include "core/langtexts.h"

QChar CodeTableOf(TCodeLookup lookup) {
  switch (lookup) {
    case TCodeLookup::VtkFault:
    case TCodeLookup::VtkWarning: return QLatin1Char('A');
    case TCodeLookup::VtkPelmFault: return QLatin1Char('B');
    case TCodeLookup::HldFault: return QLatin1Char('C');
    // Leaves the switch for the 'D' behind it, which also serves as the result for a value outside
    // the enum.
    case TCodeLookup::HldWarning: break;
  }
  return QLatin1Char('D');
}

TCodeText LookupCode(TCodeLookup lookup, quint32 code, int language) {
  // 0x0105 is looked up as 0x05.
  if (lookup == TCodeLookup::VtkWarning) code &= 0xFF;
  const bool vtk = lookup == TCodeLookup::VtkFault || lookup == TCodeLookup::VtkWarning ||
                   lookup == TCodeLookup::VtkPelmFault;
  const TCodeTable* table = InfoCodeTexts(vtk ? TInfoModel::VTK570 : TInfoModel::HLD500).Table(CodeTableOf(lookup));
  const bool warning = lookup == TCodeLookup::VtkWarning || lookup == TCodeLookup::HldWarning;
  return LookupCodeIn(table, warning, code, language);
}

QString ShowCode(QComboBox* combo, TCodeLookup lookup, quint32 code) {
  const quint32 key = lookup == TCodeLookup::VtkWarning ? (code & 0xFF) : code;
  if (key == 0 && lookup == TCodeLookup::HldFault && combo) combo->setCurrentIndex(-1);
  // The German text is just the fallback; normally the item number matters and the combo supplies
  // the wording.
  const TCodeText found = LookupCode(lookup, key, LangGerman);
  if (found.Item < 0) return found.Text;
  // The combo shows the window's language; a combo without the item keeps its
  // selection and the table's text stands.
  if (!combo || found.Item >= combo->count()) return found.Text;
  combo->setCurrentIndex(found.Item);
  return combo->currentText();
}
