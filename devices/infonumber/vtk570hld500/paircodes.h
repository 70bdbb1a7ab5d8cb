#pragma once
// The code lookups of the VTK 570 and HLD 500 windows. Tables: A (VTK 570
// CbBxFCode: fault words and one-byte warning codes), B (VTK 570
// CbBxPelmFCode: the maker's detailed fault texts, German only), C (HLD 500
// CbBxFCode: fault words), D (HLD 500 CbBxECode: warning codes).

#include <QChar>
#include <QString>

#include "devices/infonumber/core/codetexts.h"

class QComboBox;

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

// 0: no item, "--"; a listed code: its item and that item's text in language;
// any other code: no item, the code in decimal. A one-byte lookup takes the
// code's low byte.
TCodeText LookupCode(TCodeLookup lookup, quint32 code, int language);

// What the window does with its combo: selects the code's item and answers
// the selected item's text; 0 answers "--" (and the HLD 500 fault lookup
// clears the selection); any other code answers its decimal number with the
// selection kept.
QString ShowCode(QComboBox* combo, TCodeLookup lookup, quint32 code);
