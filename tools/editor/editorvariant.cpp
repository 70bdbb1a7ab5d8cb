/*
 * Holds one data row for each editor; the shared window code reads the row's fields instead of
 * asking which editor it serves. Each accessor returns a reference to a static built on its first
 * call, so callers can keep that reference for as long as the program runs.
 */
#include "tools/editor/editorvariant.h"

#include "tools/common/toolcore.h"

namespace {

// The quVell devices know no initialisation bytes, bus addresses, automatic
// type choice, logger pause or layout choices, valve-controller stream
// logging or ChipCom checksums.
constexpr const char* QuVellLeftOut[] = {
    "GrpInitcmds",   "RGrpInitcmds",  "btnReset",       "RGrpAdr",
    "ChkBxAutoType", "BtnPause",      "ChkBxTimeStamp", "ChkBxLegendBottom",
    "ChkBxLines",    "BtnDisplayAll", "btnOvrex",       "BtnStartStopOvrex",
    "edtCComStr",    "EdtCComCRC",    "BtnCalcCrc",     "ChkBxInvCRC",
};

// First the name in the editor's layout, then the name this window gives the same control.
constexpr std::pair<const char*, const char*> QuVellRenamed[] = {{"Label1", "LblVarList"}};

}  // namespace

const TEditorVariant& EepromEditorVariant() {
  // Designated initialisers must follow the order of the struct's members, so a new field goes
  // into the same place in both rows.
  static const TEditorVariant row{
      .Name = "editor",
      .FormName = "frmEEpromDyn",
      .Tool = TDevTool::Editor,
      .Builders = TEditorBuilders::ByFileKind,
      .Blocks = TEditorBlocks::BoundsTable,
      .FirstReads = true,
      .OfflineText = ToolOfflineText,
      .CrcErrorText = "CRC-Error!",
      .FailureText = "Error during data transfer!",
      .ProcessRetryMs = 5000,
      .AccessRetryMs = 1000,
      .AccessResults = true,
      .CloseOnInvalid = false,
      .EntryTypeName = false,
      .ReducedStatistics = false,
      .LowerDump = true,
      .DumpChecksum = TDumpChecksumForm::Editor,
      .SendOnlyOverEbus = false,
      .PlainVarDoubleClick = false,
      .ReducedPVars = false,
      .LeftOut = {},
      .Renamed = {},
      .Precision = "6,0",
      .FixedFrame = false,
      .ChartHeight = 0,
  };
  return row;
}

const TEditorVariant& QuVellEditorVariant() {
  // LeftOut and Renamed are spans that only point at the two arrays above, so those arrays need
  // static lifetime and must not become locals.
  static const TEditorVariant row{
      .Name = "quVell",
      .FormName = "frmQuVell",
      .Tool = TDevTool::QuVell,
      .Builders = TEditorBuilders::ReducedMap,
      .Blocks = TEditorBlocks::OfRows,
      .FirstReads = true,
      .OfflineText = ToolOfflineText,
      .CrcErrorText = "CRC-Error!",
      .FailureText = "Error during data transfer!",
      .ProcessRetryMs = 0,  // a failed poll goes out again at once
      .AccessRetryMs = 1000,
      .AccessResults = false,
      .CloseOnInvalid = true,
      .EntryTypeName = true,
      .ReducedStatistics = true,
      .LowerDump = false,
      .DumpChecksum = TDumpChecksumForm::Reduced,
      .SendOnlyOverEbus = true,
      .PlainVarDoubleClick = true,
      .ReducedPVars = true,
      .LeftOut = QuVellLeftOut,
      .Renamed = QuVellRenamed,
      .Precision = "4,0",
      .FixedFrame = true,
      .ChartHeight = 320,
  };
  return row;
}
