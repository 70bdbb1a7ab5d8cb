#pragma once
// The statistics clears of a simulated info-number device, entered through
// the device's code registration: the maker statistics (K8_SERVICE 0x0AAA),
// the operator statistics (K8_COMMAND 0x0B52), the fault history (K8_COMMAND
// 0x0B6D) and the power-module counters (K8_SERVICE 0x8007). Each answers
// [03][status][00]: the start ([..][00][00]) and every poll ([..][00][01])
// answer status 1 (busy) SimStatisticsClears::BusyAnswers times in a row,
// then status 0, when the counters the clear covers are set to 0. Every
// telegram is recorded whole. Refusals, short answers and inverted CRCs
// come from the simulator's aimed faults. The same commands in the 8-byte
// form ([08][type][code hi][code lo][00][00][00][00]) are carried out at once
// and acknowledged, or refused (0x82) below SimResetLevel.
//
// The JNP 121 clears in the same status form: its maker statistics (K8_SERVICE
// 0x0B52), its JNP history (K8_COMMAND 0x0B6D with parameter 01; 00 is the
// fault history) and the JNP history's counters (K8_COMMAND 0x0AAA).

#include <QByteArray>
#include <QHash>
#include <QList>

class SimChipComState;

inline constexpr int SimResetLevel = 10;

struct SimStatisticsClears {
  int BusyAnswers = 0;           // busy answers before a clear is done
  QList<QByteArray> Telegrams;   // every clear and poll, whole, in order
  int Done = 0;                  // clears carried out
  QHash<quint16, int> Remaining; // code -> busy answers still to give for the clear running
  int AnswerStatus = -1;         // 0..255: every clear and poll answered with this status, nothing cleared
};

// The info numbers a clear sets to 0 (the counters of its page), by code.
QList<quint16> SimStatisticsClearNumbers(quint16 code);
// The same for a clear of a service and its parameter (the byte after the code), the JNP 121's included.
QList<quint16> SimStatisticsClearNumbers(quint8 service, quint16 code, quint8 parameter);

void RegisterSimStatisticsClears(SimChipComState& device);
