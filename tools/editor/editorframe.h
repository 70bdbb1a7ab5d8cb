#pragma once
// The EEPROM editor's frame without widgets: at creation the symbol-file
// choice, the device entry and the pages built from the description; the
// first read of the FS, NFS and statistics pages, once each per window.
// The window shows what this holds.
//
// Without a loaded description the editor is inert (its page control
// disabled, nothing sent). A file chosen that was not found or not loaded
// says "<path>:Not valid". The builders' warnings are collected and shown in
// one box per build.

#include <QList>
#include <QString>
#include <array>
#include <memory>

#include "tools/editor/editorvariant.h"
#include "tools/editor/pagebuilders.h"

class TBusDevice;
class TDeviceTable;

// The editor's pages by index, in tab order.
enum TEditorPageIndex : int {
  EpFS = 0,
  EpNFS = 1,
  EpStat = 2,
  EpFunc = 3,
  EpPVars = 4,
  EpMR = 5,
  EpKLSID = 6,
  EpLogger = 7,
  EpMemory = 8,
  EpIon = 9,
};
inline constexpr int EditorPageCount = 10;
// The page the editor opens on.
inline constexpr int EditorStartPage = EpFunc;

class TEditorFrame {
 public:
  TEditorFrame(TDeviceTable& table, QString workDir, const TEditorVariant& variant = EepromEditorVariant());

  // Creation: the choice (current: the description current when the window
  // opens), the entry, the pages. True when a description is loaded.
  bool Open(const std::shared_ptr<TBusDevice>& current);

  bool Inert() const { return !m_device; }
  // The last choice was a file that was not found or did not load.
  bool Invalid() const { return m_invalid; }
  const TEditorVariant& Variant() const { return m_variant; }
  const std::shared_ptr<TBusDevice>& Device() const { return m_device; }
  // The window's caption: the entry's name (empty while inert or without an entry).
  const QString& Caption() const { return m_caption; }
  int EntryIndex() const { return m_entry; }
  bool MapFile() const { return m_map; }
  // FS, NFS, statistics and MR pages as built (empty while inert).
  const QList<TBuiltPage>& Pages() const { return m_pages; }
  // The built page shown at a page index; null for pages that are not built.
  const TBuiltPage* BuiltPage(int pageIndex) const;
  // Every builder warning of the build, in build order.
  const QStringList& Warnings() const { return m_warnings; }

  // A page came to the front: true when its first read is due now (pages 0..2,
  // online, a description loaded, not read before); the flag is then set.
  bool TakeFirstRead(int pageIndex, bool online);
  bool PageReadDone(int pageIndex) const;

 private:
  TDeviceTable& m_table;
  QString m_workDir;
  const TEditorVariant& m_variant;
  bool m_invalid = false;
  std::shared_ptr<TBusDevice> m_device;
  QString m_caption;
  int m_entry = -1;
  bool m_map = false;
  QList<TBuiltPage> m_pages;
  QStringList m_warnings;
  std::array<bool, 8> m_readDone{};
};
