#pragma once
// What tells the two editors of the symbol-name family apart, as one data
// row each: the full EEPROM editor and its reduced form for another
// platform share the frame, the builders and the jobs; a row says which
// symbol-file choice they make, which builders they take, which pages read
// themselves when first shown, their texts and their failure delays.

#include "tools/common/devsymbolfile.h"

enum class TEditorBuilders {
  ByFileKind,  // the linker-map family for ".MAP" files, the other family for the rest
};

struct TEditorVariant {
  const char* Name;
  TDevTool Tool;             // the symbol-file choice's row
  TEditorBuilders Builders;
  bool FirstReads;           // pages 0..2 read themselves when first shown
  const char* OfflineText;   // a job asked for without a protocol
  const char* CrcErrorText;  // a block whose checksum does not fit
  const char* FailureText;   // a job that failed on the line
  int ProcessRetryMs;        // the process poll after a failure
  int AccessRetryMs;         // the process poll after an access answer
};

// The EEPROM editor's row.
const TEditorVariant& EepromEditorVariant();
