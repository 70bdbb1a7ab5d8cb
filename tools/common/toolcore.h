#pragma once
// What every developer tool that reads and writes a byte-addressed device by
// its symbol names holds: the description it works on (made the current
// one), the symbols over it, an image pair of its own, a job engine over
// them, a single-item reader and the device table it enters itself in.
//
// The tools face devices of any EEPROM size: their symbols take the image's
// whole 16 KiB. Their blocks carry no RAM checksum; a tool checks the echo of
// its writes itself. Offline (no protocol) a job says so and sends nothing.

#include <QList>
#include <QString>
#include <memory>

#include "devices/eeprom/core/eepromimage.h"
#include "devices/eeprom/core/eepromjobs.h"
#include "devices/eeprom/core/eepromsymbols.h"
#include "devices/eeprom/core/syncreader.h"

class TBusDevice;
class TDeviceTable;
class TWindowContext;

// Shown by a job asked for while no protocol exists: the text of the
// tools' table (toolcore.txt) under OfflineTextKey, this German one without it.
inline constexpr const char* ToolOfflineText = "Service kann wegen Offline-Mode nicht ausgeführt werden!";
inline constexpr const char* OfflineTextKey = "Tools.strcOfflineMode";

class TToolCore {
 public:
  // closing answers true once the tool's window is closing (the reader's check).
  explicit TToolCore(const TWindowContext& context, std::function<bool()> closing = {});
  ~TToolCore();
  TToolCore(const TToolCore&) = delete;
  TToolCore& operator=(const TToolCore&) = delete;

  // The table the tool's entry lies in: the context's, else the program's.
  TDeviceTable& Table() const { return *m_table; }

  // Takes device as the tool's description and makes it the current one.
  void Adopt(std::shared_ptr<TBusDevice> device);
  const std::shared_ptr<TBusDevice>& Device() const { return Symbols.Device(); }

  // An engine page for the tool's own items jobs (no spans, no verification), sent delayMs ahead.
  int AddItemsPage(const QString& name, int delayMs);

  // A block of the tool: its bounds are set by the tool before each job.
  int AddBlock(const QString& name);

  // True when no protocol exists: the offline text shown (in the user's
  // language), nothing to send.
  static bool RefuseOffline();
  // The same with a window's own text (a window whose texts are fixed).
  static bool RefuseOffline(const QString& text);

  TEepromSymbols Symbols;
  TEepromImagePair Images;
  QList<TBlockSpec> Blocks;
  TEepromJobEngine Engine;
  TSyncReader Reader;

 private:
  TDeviceTable* m_table = nullptr;
};
