#pragma once
// The statistics clears of a simulated info-number device, entered through
// the device's code registration: the maker statistics (K8_SERVICE 0x0AAA),
// the operator statistics (K8_COMMAND 0x0B52), the fault history (K8_COMMAND
// 0x0B6D) and the power-module counters (K8_SERVICE 0x8007). Each answers
// [03][status][00]: the start ([..][00][00]) and every poll ([..][00][01])
// answer status 1 (busy) SimStatisticsClears::BusyAnswers times in a row,
// then status 0, when the counters the clear covers are set to 0. Every
// telegram is recorded whole. Refusals, short answers and inverted CRCs
// come from the simulator's aimed faults.
//
// The same codes in the 8-byte form [08][type][code hi][code lo][4 bytes]
// (the MRQ 7xx's resets) clear at once and answer CCOM_ACK, or refuse (0x82)
// below the level of the clear (SimResetLevel); they also zero the MRQ 7xx's
// collective-fault counter 3200 with the maker statistics.

#include <QByteArray>
#include <QHash>
#include <QList>

class SimChipComState;

struct SimStatisticsClears {
  int BusyAnswers = 0;           // busy answers before a clear is done
  QList<QByteArray> Telegrams;   // every clear and poll, whole, in order
  int Done = 0;                  // clears carried out
  QHash<quint16, int> Remaining; // code -> busy answers still to give for the clear running
};

// The level an 8-byte reset needs: the maker statistics the maker's, the others the service's.
int SimResetLevel(quint16 code);

// The info numbers a clear sets to 0 (the counters of its page), by code.
QList<quint16> SimStatisticsClearNumbers(quint16 code);

void RegisterSimStatisticsClears(SimChipComState& device);
