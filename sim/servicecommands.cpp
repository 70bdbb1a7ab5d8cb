/*
 * Registers the handlers that let a simulated device react to service telegrams. Most handlers
 * first pass the telegram to the recorder check, then test its length where it carries data, and
 * then update the device's command state. Test mode takes two telegrams: a write stores 4021 and
 * 4022, and a following warm start evaluates them. The handlers keep a plain pointer to the
 * device, so it must outlive its registrations.
 */
#include "sim/servicecommands.h"

#include "core/accesskeys.h"
#include "sim/chipcomdevice.h"

namespace {

constexpr quint16 kColdStart = 0x01C7;
constexpr quint16 kWarmStart = 0x37DA;
// A coordinator's own: its warm start, its hardware reset and its four output groups.
constexpr quint16 kCoordinatorWarmStart = 0x3B3B;
constexpr quint16 kHWReset = 0x3CB7;
constexpr quint16 kOutputGroups = 0x3B04;
constexpr quint16 kDisplayTest = 0x0D26;
constexpr quint16 kServiceOutputs = 0x8001;
constexpr quint16 kTestModeNumber = 4021;
constexpr quint16 kTestModeKind = 4022;
constexpr quint16 kTestModeValue = 2;

// A byte past the end reads as 0, so a short telegram can be examined without a size check.
quint8 ServiceAt(const QByteArray& t, int i) { return i < t.size() ? static_cast<quint8>(t.at(i)) : 0; }
quint16 ServiceWord(const QByteArray& t, int i) {
  // High byte first: 0x37, 0xDA gives 0x37DA.
  return static_cast<quint16>(ServiceAt(t, i) << 8 | ServiceAt(t, i + 1));
}

// Records the telegram; answers the recorder's reply while it is on.
bool Recorded(SimChipComState& d, const QByteArray& t, SimReply& reply) {
  // On true the caller returns the reply at once, leaving the device state as it was; the telegram
  // is then not added to ServiceCommands.Telegrams.
  if (d.K8Recording) {
    d.K8Telegrams.append(t);
    reply = d.K8Answer;
    return true;
  }
  d.ServiceCommands.Telegrams.append(t);
  return false;
}

SimReply TestModeWrite(SimChipComState& d, const QByteArray& t) {
  // Logged before the checks, so refused writes are listed too.
  d.ServiceCommands.Telegrams.append(t);
  // The low four bits of byte 1 count the number/value pairs of four bytes each, and byte 0 must
  // match: 0x61 needs 2 + 4 = 6, 0x62 needs 2 + 8 = 10.
  const int n = ServiceAt(t, 1) & 0x0F;
  if (n == 0 || ServiceAt(t, 0) != 2 + 4 * n) return SimReply::Nak();
  if (d.AccessLevel() < SimTestModeLevel) return SimReply::Nak();
  // Every pair is checked before the first is stored, so a refused telegram changes no value.
  for (int i = 0; i < n; ++i) {
    const quint16 number = ServiceWord(t, 2 + 4 * i), value = ServiceWord(t, 4 + 4 * i);
    if (number == kTestModeNumber && value != TAccessKeys::Instance().TestModeCode()) return SimReply::Nak();
    if (number != kTestModeNumber && number != kTestModeKind) return SimReply::Nak();
  }
  for (int i = 0; i < n; ++i) d.SetInfoValue(ServiceWord(t, 2 + 4 * i), ServiceWord(t, 4 + 4 * i));
  return SimReply::Ack();
}

}  // namespace

void RegisterSimServiceCommands(SimChipComState& device) {
  SimChipComState* d = &device;
  d->RegisterServiceCode(0x80, kColdStart, [d](SimServiceContext& c) {
    SimReply reply = SimReply::Ack();
    if (Recorded(*d, c.Request, reply)) return reply;
    ++d->ServiceCommands.ColdStarts;
    d->ServiceCommands.TestMode = false;
    d->SetProgrammingMode(false);
    return reply;
  });
  const auto warmStart = [d](SimServiceContext& c) {
    SimReply reply = SimReply::Ack();
    if (Recorded(*d, c.Request, reply)) return reply;
    ++d->ServiceCommands.WarmStarts;
    // Assigned rather than only set, so a warm start without the right values ends test mode.
    // Asking for the number first avoids reading 4022 on a device that lacks it.
    d->ServiceCommands.TestMode = d->HasInfoNumber(kTestModeKind) &&
                                  d->InfoValue(kTestModeKind) == kTestModeValue &&
                                  d->InfoValue(kTestModeNumber) == TAccessKeys::Instance().TestModeCode();
    // Must follow the evaluation above. With 4022 back at 0 the next warm start leaves test mode,
    // while 4021 keeps its value.
    if (d->HasInfoNumber(kTestModeKind)) d->SetInfoValue(kTestModeKind, 0);
    d->SetProgrammingMode(false);
    return reply;
  };
  d->RegisterServiceCode(0x80, kWarmStart, warmStart);
  d->RegisterServiceCode(0x80, kCoordinatorWarmStart, warmStart);
  d->RegisterServiceCode(0x80, kHWReset, [d](SimServiceContext& c) {
    SimReply reply = SimReply::Ack();
    if (Recorded(*d, c.Request, reply)) return reply;
    ++d->ServiceCommands.HWResets;
    d->ServiceCommands.TestMode = false;
    d->SetProgrammingMode(false);
    return reply;
  });
  d->RegisterServiceCode(0x84, kOutputGroups, [d](SimServiceContext& c) {
    SimReply reply = SimReply::Ack();
    if (Recorded(*d, c.Request, reply)) return reply;
    // Checked after recording, so a telegram of the wrong length is logged but leaves the groups
    // unchanged.
    if (ServiceAt(c.Request, 0) != 8) return SimReply::Nak();
    d->ServiceCommands.OutputGroups = c.Request.mid(4, 4);
    return reply;
  });
  d->RegisterServiceCode(0x84, kDisplayTest, [d](SimServiceContext& c) {
    SimReply reply = SimReply::Ack();
    if (Recorded(*d, c.Request, reply)) return reply;
    if (ServiceAt(c.Request, 0) != 8) return SimReply::Nak();
    d->ServiceCommands.DisplayTest = ServiceAt(c.Request, 4) != 0;
    return reply;
  });
  d->RegisterServiceCode(0x8A, kServiceOutputs, [d](SimServiceContext& c) {
    SimReply reply = SimReply::Ack();
    if (Recorded(*d, c.Request, reply)) return reply;
    if (ServiceAt(c.Request, 0) != 8) return SimReply::Nak();
    // Data bytes 01 02 03 04 give Outputs 0x0102, OutputType 3 and OutputsLast 4.
    d->ServiceCommands.Outputs = ServiceWord(c.Request, 4);
    d->ServiceCommands.OutputType = ServiceAt(c.Request, 6);
    d->ServiceCommands.OutputsLast = ServiceAt(c.Request, 7);
    return reply;
  });
  // Both forms are registered under 4021; the pair count in the service byte tells TestModeWrite
  // how much to read.
  d->RegisterServiceCode(0x61, kTestModeNumber, [d](SimServiceContext& c) { return TestModeWrite(*d, c.Request); });
  d->RegisterServiceCode(0x62, kTestModeNumber, [d](SimServiceContext& c) { return TestModeWrite(*d, c.Request); });
}
