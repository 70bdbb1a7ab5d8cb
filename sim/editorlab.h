#pragma once
// What the EEPROM editor's laboratory device (editor-lab) does besides
// answering bytes, on the hooks of its EEPROM device (sim/eepromdevice.h).
// It applies to a profile whose table has the XRAM cell em_ee_redund:
//   'Y' 16 to em_ee_redund   the master-reset block copied onto its copy
//                            (EEAEPDEFANF..EEAEPDEFCRC to EEAEPDEFANF2 on)
//   'Y' 64                   the HW block (EEAEPHW_ANF..EEAEPHW_CRC to EEAEPHW_ANF2 on)
//   'Y' 32                   the KLS-ID bytes (INT_EEA_ID_NR_KLS..INT_EEA_ID_CRC_KLS to
//                            INT_EEA_ID_NR_KLS_2 on)
// checksum bytes included. Every request is logged as "redund N"; one whose
// block the table lacks changes nothing.
// Test-bench commands: a word written with 'S' to init_order_byte, low byte
// (init_order_byte + 1) first, is taken when its high byte arrives and
// answered in the same two bytes with its acknowledgement, a placeholder
// rule: the word's bitwise complement for the 25 known commands, FFFF (the
// general error) for any other word; logged as "command XXXX".
// Values that move, so that a poll of them shows change: each read of the RAM
// cell labCount_uc over the wire counts it up by one first (255 wraps to 0),
// each read of labBits_un8_b3 toggles its bit 3 first.
//
// Thread-safe: the hooks run on the simulator's thread, Log() on any.

#include <QStringList>
#include <memory>

#include "sim/eepromdevice.h"

class SimRadi2Memory;

class SimEditorLab : public SimEepromHooks {
 public:
  SimEditorLab(SimRadi2Memory& memory, SimEepromDevice& device);
  ~SimEditorLab() override;

  static bool AppliesTo(const SimEepromProfile& profile);

  void Written(char letter, int address, quint8 value) override;
  void Reading(char letter, int address) override;

  QStringList Log() const;
  void ClearLog();

 private:
  class Private;
  std::unique_ptr<Private> d;
};
