/*
 * Ties a tool's symbols, images, blocks, job engine and reader into one unit. Adopt hands the
 * device to the symbols and points the engine's link at its bus address, while AddBlock grows the
 * block list and the images together.
 */
#include "tools/common/toolcore.h"

#include "bus/busprot.h"
#include "core/busdevice.h"
#include "core/langtexts.h"
#include "core/prompt.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"

TToolCore::TToolCore(const TWindowContext& context, std::function<bool()> closing)
    : Engine(Images, Blocks), Reader(std::move(closing)),
      m_table(context.Table() ? context.Table() : &DeviceTable()) {
  Symbols.SetEepromSize(TEepromImage::Size);
  Engine.SetFailureText(QStringLiteral("Error during data transfer!"));
}

// The body runs before the members are destroyed, so the images and blocks still exist while the
// engine closes.
TToolCore::~TToolCore() { Engine.Close(); }

void TToolCore::Adopt(std::shared_ptr<TBusDevice> device) {
  CurrentBusDevice = device;
  Symbols.Adopt(std::move(device));
  if (Symbols.Device()) Engine.SetLink(Symbols.Device()->BusAddr);
}

int TToolCore::AddItemsPage(const QString& name, int delayMs) {
  TEepromPageSpec spec;
  spec.Name = name;
  spec.Verify = false;
  spec.DelayMs = delayMs;
  return Engine.AddPage(spec);
}

int TToolCore::AddBlock(const QString& name) {
  TBlockSpec b;
  b.Name = name;
  Blocks << b;
  Images.SetBlockCount(int(Blocks.size()));
  // The index of the block just added, 0 for the first.
  return int(Blocks.size()) - 1;
}

bool TToolCore::RefuseOffline() {
  return RefuseOffline(LangText(QString::fromLatin1(OfflineTextKey), QString::fromUtf8(ToolOfflineText)));
}

bool TToolCore::RefuseOffline(const QString& text) {
  if (ActiveProtocol) return false;
  ShowMessage(text);
  return true;
}
