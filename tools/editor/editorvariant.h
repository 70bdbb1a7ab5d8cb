#pragma once
// What tells the two editors of the symbol-name family apart, as one data
// row each: the full EEPROM editor and its reduced form for the quVell
// platform share the frame, the builders and the jobs; a row says which
// symbol-file choice they make, which builders they take, which pages read
// themselves when first shown, their texts and their failure delays, and
// which of the editor's controls the reduced form leaves out.

#include <span>
#include <utility>

#include "tools/common/devsymbolfile.h"
#include "tools/editor/editormemory.h"

enum class TEditorBuilders {
  ByFileKind,  // the linker-map family for ".MAP" files, the other family for the rest
  ReducedMap,  // the reduced linker-map rules whatever the file's kind
};

// The block an FS or NFS job works on.
enum class TEditorBlocks {
  BoundsTable,  // the block the rows were built from when their builder recorded it, else the
                // bounds table with "Redund" choosing the copy
  OfRows,       // the block the page's rows were built from; no copy
};

struct TEditorVariant {
  const char* Name;
  const char* FormName;  // the window's form name
  TDevTool Tool;         // the symbol-file choice's row
  TEditorBuilders Builders;
  TEditorBlocks Blocks;
  bool FirstReads;           // pages 0..2 read themselves when first shown
  const char* OfflineText;   // a job asked for without a protocol
  const char* CrcErrorText;  // a block whose checksum does not fit
  const char* FailureText;   // a job that failed on the line
  int ProcessRetryMs;        // the process poll after a failure
  int AccessRetryMs;         // the process poll after an access answer
  bool AccessResults;        // the window takes access answers (WM_ACCESS_RESULT)
  bool CloseOnInvalid;       // a chosen file that did not load closes the window
  bool EntryTypeName;        // the device entry's type: the first 8 characters of its text
  // Statistics: read only the rows' bytes; counters reset from EEA_FC_01/EEA_FC_11 + 2 on;
  // the system statistics at fixed EEPROM addresses.
  bool ReducedStatistics;
  // Memory page: dump addresses above 8191 lowered by the XRAM page; the dump checksum's form.
  bool LowerDump;
  TDumpChecksumForm DumpChecksum;
  // Functions page: the send string only over eBUS; a double click only copies the line.
  bool SendOnlyOverEbus;
  bool PlainVarDoubleClick;
  // P-variables: the seven reduced type choices, the process groups kept at their size, the
  // poll's items sorted only over eBUS.
  bool ReducedPVars;
  // The editor's controls this window does not have (hidden, their handlers never run).
  std::span<const char* const> LeftOut;
  // Controls of the editor this window names otherwise: {editor's name, this window's}.
  std::span<const std::pair<const char*, const char*>> Renamed;
  // The P-variables' precision edit's first text.
  const char* Precision;
  // The window's frame: not resizable (else resizable); both with system menu and minimise box only.
  bool FixedFrame;
  // The logger chart: 0 fills the "Logger" page (legend right of the lines
  // unless "Legende unten" asks otherwise); above 0 it stands at the top of
  // the page at that height, its legend below it.
  int ChartHeight;
};

// The EEPROM editor's row.
const TEditorVariant& EepromEditorVariant();
// The quVell platform editor's row.
const TEditorVariant& QuVellEditorVariant();
