/*
 * Simulates a polled check: a start telegram arms a countdown kept in the device state, and polls
 * answer busy until it runs out, then the end status.
 */
#include "sim/fsoecheck.h"

#include "sim/chipcomdevice.h"

namespace {

constexpr quint8 kService = 0x84;
constexpr int kLength = 6;
constexpr quint8 kStart = 0;
constexpr quint8 kPoll = 1;
constexpr quint8 kBusy = 1;

SimReply Status(quint8 status) {
  QByteArray data(1, char(status));
  data.append('\0');
  return SimReply::Of(data);
}

SimReply Answer(SimFSoECheck& check, const QByteArray& t) {
  // Recorded before validation, so refused telegrams are listed too.
  check.Telegrams.append(t);
  // The whole telegram: length byte, four bytes after the code, the CRC.
  if (t.size() != kLength + 1 || quint8(t[0]) != kLength || t[4] != 0) return SimReply::Nak();
  const quint8 flag = quint8(t[5]);
  if (flag == kStart) {
    check.Remaining = check.BusyAnswers;
    return Status(kBusy);
  }
  if (flag != kPoll) return SimReply::Nak();
  // With BusyAnswers 2, the start and two polls answer busy; the third poll gets EndStatus.
  if (check.Remaining > 0) {
    --check.Remaining;
    return Status(kBusy);
  }
  return Status(quint8(check.EndStatus));
}

}  // namespace

void RegisterSimFSoECheck(SimChipComState& device) {
  // The handler keeps this pointer, so the device must outlive it.
  SimChipComState* d = &device;
  d->RegisterServiceCode(kService, SimFSoECheckCode,
                         [d](SimServiceContext& c) { return Answer(d->FSoECheck, c.Request); });
}
