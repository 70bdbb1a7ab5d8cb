#include "sim/editorlab.h"

#include <mutex>

#include "sim/radi2memory.h"

namespace {

struct TRedundCopy {
  int Request;
  const char* First;
  const char* Crc;
  const char* Copy;
};

constexpr TRedundCopy Copies[] = {
    {16, "EEAEPDEFANF", "EEAEPDEFCRC", "EEAEPDEFANF2"},
    {64, "EEAEPHW_ANF", "EEAEPHW_CRC", "EEAEPHW_ANF2"},
    {32, "INT_EEA_ID_NR_KLS", "INT_EEA_ID_CRC_KLS", "INT_EEA_ID_NR_KLS_2"},
};

}  // namespace

class SimEditorLab::Private {
 public:
  Private(SimRadi2Memory& memory, SimEepromDevice& device) : Memory(memory), Device(device) {}

  int Place(const char* name, char cls) const {
    if (cls == 'R') return Device.EepromAddress(QString::fromLatin1(name));
    const std::optional<SimSymbolPlace> p = Device.Profile().Table.PlaceOf(QString::fromLatin1(name));
    return p && p->Class == cls ? p->Address : -1;
  }

  void Redund(int request) {
    Log << QStringLiteral("redund %1").arg(request);
    for (const TRedundCopy& c : Copies) {
      if (c.Request != request) continue;
      const int first = Place(c.First, 'R'), crc = Place(c.Crc, 'R'), copy = Place(c.Copy, 'R');
      if (first < 0 || crc < first || copy < 0) return;
      Memory.SetBytes(SimRadi2Memory::Eeprom, copy, Memory.Bytes(SimRadi2Memory::Eeprom, first, crc - first + 1));
    }
  }

  SimRadi2Memory& Memory;
  SimEepromDevice& Device;
  mutable std::mutex Mu;
  QStringList Log;
};

SimEditorLab::SimEditorLab(SimRadi2Memory& memory, SimEepromDevice& device)
    : d(std::make_unique<Private>(memory, device)) {}
SimEditorLab::~SimEditorLab() = default;

bool SimEditorLab::AppliesTo(const SimEepromProfile& profile) {
  const std::optional<SimSymbolPlace> redund = profile.Table.PlaceOf(QStringLiteral("em_ee_redund"));
  return redund && redund->Class == 'X';
}

void SimEditorLab::Written(char letter, int address, quint8 value) {
  if (letter != 'Y' || address != d->Place("em_ee_redund", 'X')) return;
  std::lock_guard<std::mutex> lock(d->Mu);
  d->Redund(value);
}

void SimEditorLab::Reading(char letter, int address) {
  if (letter != 'D') return;
  const int count = d->Place("labCount_uc", 'D'), bits = d->Place("labBits_un8_b3", 'D');
  if (address >= 0 && address == count)
    d->Memory.SetByte(SimRadi2Memory::Ram, address, quint8(d->Memory.Byte(SimRadi2Memory::Ram, address) + 1));
  else if (address >= 0 && address == bits)
    d->Memory.SetByte(SimRadi2Memory::Ram, address, quint8(d->Memory.Byte(SimRadi2Memory::Ram, address) ^ 0x08));
}

QStringList SimEditorLab::Log() const {
  std::lock_guard<std::mutex> lock(d->Mu);
  return d->Log;
}

void SimEditorLab::ClearLog() {
  std::lock_guard<std::mutex> lock(d->Mu);
  d->Log.clear();
}
