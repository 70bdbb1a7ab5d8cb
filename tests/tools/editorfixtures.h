#pragma once
// The symbol table of the editor's tests: the shared fixture table with an FS
// block behind the bit byte MB_0003, mirrored from EE_CONST_ANF.

#include "sim/eepromdevice.h"
#include "sim/symbolfixtures.h"

inline SimSymbolTable EditorLabTable() {
  using namespace Qt::StringLiterals;
  SimSymbolTable table = StandardSymbolTable();
  table.Const << SimSymbol{u"EEA_CONST_ANF"_s, 0x0200} << SimSymbol{u"EEA_CONST_CRC"_s, 0x0204};
  table.Ram << SimSymbol{u"MB_0003"_s, 0x20} << SimSymbol{u"EE_CONST_ANF"_s, 0x60} << SimSymbol{u"fsPara1"_s, 0x61}
            << SimSymbol{u"fsPara2"_s, 0x62} << SimSymbol{u"fsPara2_H"_s, 0x63} << SimSymbol{u"fsCrc"_s, 0x64};
  return table;
}

// The laboratory device's symbol file (editor-lab, or its variant name) written into dir; its path,
// empty (with the reason warned) when it could not be written.
inline QString WriteEditorLabSymbols(const QString& dir, const QString& name = QStringLiteral("editor-lab")) {
  QString error;
  const auto profile = SimEepromProfile::Named(name, &error);
  if (!profile) {
    qWarning("%s", qPrintable(error));
    return {};
  }
  return WriteEepromSymbolFile(dir, *profile);
}
