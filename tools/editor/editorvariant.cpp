#include "tools/editor/editorvariant.h"

#include "tools/common/toolcore.h"

const TEditorVariant& EepromEditorVariant() {
  static const TEditorVariant row{"editor",   TDevTool::Editor, TEditorBuilders::ByFileKind,
                                  true,       ToolOfflineText,  "CRC-Error!",
                                  "Error during data transfer!", 5000, 1000};
  return row;
}
