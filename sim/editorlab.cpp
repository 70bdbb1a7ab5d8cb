/*
 * Reacts to the simulated device's memory accesses: a write can copy an EEPROM block onto its
 * redundant copy or answer a test-bench command, and a read can change the cell about to be read.
 * Cells are found by symbol name in the device's profile at each access, so a symbol missing from
 * the profile merely disables its behaviour. One mutex guards the log and the half-received
 * command word, which the write path changes while other threads may fetch the log.
 */
#include "sim/editorlab.h"

#include <mutex>

#include "sim/radi2memory.h"

namespace {

// The block runs from First through Crc inclusive; its length is not stored but follows from the
// two addresses.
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

// The test-bench command words the device knows. It answers a word written
// to init_order_byte (low byte first, the high byte completing it) with its
// acknowledgement, by a placeholder rule: the word's bitwise complement, or
// the general error FFFF for a word it does not know.
constexpr quint16 Commands[] = {0x01C7, 0x01F8, 0x064B, 0x0674, 0x078C, 0x07B3, 0x0A95, 0x0AAA, 0x0B52,
                                0x0B6D, 0x0CDE, 0x0CE1, 0x0D19, 0x0D26, 0x3056, 0x3069, 0x3191, 0x31AE,
                                0x361D, 0x3622, 0x37DA, 0x3AC3, 0x3AFC, 0x3B04, 0x3B3B};
constexpr quint16 GeneralError = 0xFFFF;

}  // namespace

class SimEditorLab::Private {
 public:
  Private(SimRadi2Memory& memory, SimEepromDevice& device) : Memory(memory), Device(device) {}

  // Gives -1 when the name is absent or of another class. Class 'R' goes through the device
  // because that lookup also accepts constants, which the INT_EEA_ names may be.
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
      // A Crc below First would give a length of zero or less. The request is already logged by
      // now.
      if (first < 0 || crc < first || copy < 0) return;
      Memory.SetBytes(SimRadi2Memory::Eeprom, copy, Memory.Bytes(SimRadi2Memory::Eeprom, first, crc - first + 1));
    }
  }

  // A byte written to the command word: its high byte completes a command.
  void Command(int offset, quint8 value, SimRadi2Memory::Area area, int address) {
    if (offset == 1) {
      LowWritten = true;
      return;
    }
    // A high byte with no low byte before it is ignored, and each low byte serves one command
    // only.
    if (!LowWritten) return;
    LowWritten = false;
    // The low byte is read back from memory, so it must be stored there already. Word 0x01C7 gives
    // 0xFE38: FE goes to address, 38 to address + 1.
    const quint16 word = quint16(value << 8 | Memory.Byte(area, address + 1));
    quint16 ack = GeneralError;
    for (quint16 c : Commands)
      if (c == word) ack = quint16(~word);
    Log << QStringLiteral("command %1").arg(word, 4, 16, QLatin1Char('0')).toUpper();
    Memory.SetByte(area, address, quint8(ack >> 8));
    Memory.SetByte(area, address + 1, quint8(ack));
  }

  SimRadi2Memory& Memory;
  SimEepromDevice& Device;
  bool LowWritten = false;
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
  const int command = d->Place("init_order_byte", 'D');
  // Without the check for a negative command, a missing symbol (-1) would make command + 1 match
  // address 0, the closing item's address.
  if (letter == 'S' && command >= 0 && (address == command || address == command + 1)) {
    std::lock_guard<std::mutex> lock(d->Mu);
    d->Command(address - command, value, SimRadi2Memory::Ram, command);
    return;
  }
  if (letter != 'Y' || address != d->Place("em_ee_redund", 'X')) return;
  std::lock_guard<std::mutex> lock(d->Mu);
  d->Redund(value);
}

// Takes no lock, as it touches neither the log nor LowWritten.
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
