/*
 * Opens the editor's device description and keeps what the window needs from it. Open works in a
 * fixed order: the symbol file choice yields the device, the device gets its table entry, and the
 * pages are built from it. The page queries then rest on that result, with a flag per page
 * recording that its first read was handed out.
 */
#include "tools/editor/editorframe.h"

#include "core/busdevice.h"
#include "core/prompt.h"
#include "shell/devicetable.h"
#include "tools/common/devsymbolfile.h"
#include "tools/editor/editorentry.h"

namespace {
constexpr int EntryTypeNameLength = 8;
}

TEditorFrame::TEditorFrame(TDeviceTable& table, QString workDir, const TEditorVariant& variant)
    : m_table(table), m_workDir(std::move(workDir)), m_variant(variant) {}

bool TEditorFrame::Open(const std::shared_ptr<TBusDevice>& current) {
  TDevSymbolFile file(m_variant.Tool, m_table, m_workDir);
  const TDevSymbolChoice choice = file.Choose(current);
  m_invalid = choice.Outcome == TDevSymbolOutcome::Invalid;
  if (m_invalid) {
    ShowMessage(choice.Path + QStringLiteral(":Not valid"));
    return false;
  }
  if (!choice.Device) return false;
  m_device = choice.Device;
  // The entry's type key: the first characters of the symbol file's text.
  const QString typeName = m_variant.EntryTypeName ? EditorEntryText(*m_device).left(EntryTypeNameLength) : QString();
  m_entry = EnterToolDevice(m_table, m_device, QString::fromLatin1(EditorEntryFormName), typeName);
  // Without an entry (-1) the caption stays empty and opening still goes on.
  if (m_entry >= 0) m_caption = m_table.Entry(m_entry)->Name;
  // A current description keeps the builders of the remembered file's kind.
  const QString kindPath = choice.Outcome == TDevSymbolOutcome::Current ? choice.Remembered : choice.Path;
  m_map = IsMapSymbolPath(kindPath);
  m_pages = BuildEditorPages(*m_device, m_map,
                             m_variant.Builders == TEditorBuilders::ReducedMap ? TMapRules::Reduced : TMapRules::Editor);
  for (const TBuiltPage& page : m_pages) m_warnings << page.Warnings;
  if (!m_warnings.isEmpty()) ShowMessage(m_warnings.join(QLatin1Char('\n')));
  return true;
}

const TBuiltPage* TEditorFrame::BuiltPage(int pageIndex) const {
  // The list is empty until Open has built the pages; positions differ from tab indexes, as MR is
  // tab 5 but item 3.
  if (m_pages.size() < 4) return nullptr;
  switch (pageIndex) {
    case EpFS: return &m_pages[0];
    case EpNFS: return &m_pages[1];
    case EpStat: return &m_pages[2];
    case EpMR: return &m_pages[3];
    default: return nullptr;
  }
}

bool TEditorFrame::TakeFirstRead(int pageIndex, bool online) {
  if (pageIndex < EpFS || pageIndex > EpStat || !online || Inert()) return false;
  const TBuiltPage* page = BuiltPage(pageIndex);
  if (!page || !page->Valid || m_readDone[size_t(pageIndex)]) return false;
  // The flag is set when the read is granted, not when it succeeds, so a second call for the page
  // answers false. An offline call returns earlier and leaves the first read due.
  m_readDone[size_t(pageIndex)] = true;
  return true;
}

bool TEditorFrame::PageReadDone(int pageIndex) const {
  return pageIndex >= 0 && pageIndex < int(m_readDone.size()) && m_readDone[size_t(pageIndex)];
}
