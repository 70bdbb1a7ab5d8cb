#pragma once
// What a VTK 370's firmware does with the orders the window gives through its order byte: 'S' the
// argument to init_order_byte + 1, then 'S' the code to init_order_byte. The reactions hang on the hooks
// of an EEPROM device (sim/eepromdevice.h) and apply to a profile whose table has init_order_byte.
//   199/1   parameter store: mirrors and RAM checksums renewed from the EEPROM
//   109/11  history clear: the fault-history ring zeroed, its pointer 0xFFFF (never written)
//   82/11   operator-statistics clear: EEA_FCODE_NOT + 2 - 256 .. EEA_BAUSTAND - 1 - 256 zeroed
// Any other pair is logged only. Log lines: "order A/C".
//
// Thread-safe: the hooks run on the simulator's thread, Log() on any.

#include <QStringList>
#include <memory>

#include "sim/eepromdevice.h"

class SimRadi2Memory;

class SimVtk370Orders : public SimEepromHooks {
 public:
  SimVtk370Orders(SimRadi2Memory& memory, SimEepromDevice& device);
  ~SimVtk370Orders() override;

  static bool AppliesTo(const SimEepromProfile& profile);

  void Written(char letter, int address, quint8 value) override;
  void Reading(char, int) override {}

  QStringList Log() const;

 private:
  class Private;
  std::unique_ptr<Private> d;
};
