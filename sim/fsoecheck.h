#pragma once
// The check of the FSoE configuration on a simulated ChipCom device, entered
// through the device's code registration (K8_SERVICE 0x8013, block 0):
//
//   [06][84][80][13][00][00]  start     -> [03][01][00] (the check runs)
//   [06][84][80][13][00][01]  poll      -> [03][01][00] BusyAnswers times after the start,
//                                          then [03][status][00] with EndStatus (0: the check is through)
//
// A poll without a start finds the check through. Another length, block or
// last byte is refused (0x82). Every telegram is recorded whole. Refusals,
// silence and lost lines come from the simulator's aimed faults; a profile
// line "fsoecheck busy N [status S]" sets both numbers.

#include <QByteArray>
#include <QList>

class SimChipComState;

inline constexpr quint16 SimFSoECheckCode = 0x8013;
inline constexpr int SimFSoECheckBusyDefault = 2;

struct SimFSoECheck {
  int BusyAnswers = SimFSoECheckBusyDefault;  // busy answers to the polls after a start
  int EndStatus = 0;                          // the status the check ends with (0..255)
  int Remaining = 0;                          // busy answers still to give for the check running
  QList<QByteArray> Telegrams;                // every start and poll, whole, in order
};

void RegisterSimFSoECheck(SimChipComState& device);
