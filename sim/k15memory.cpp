/*
 * Answers the four memory services of a simulated device from one byte array per area. The
 * registered handlers pass the whole request to one read or one write function, with a flag that
 * fixes the area for the logical services. That function records the telegram and checks its form
 * before memory is touched; Read and Write then check the address range themselves. The CRC byte
 * counts towards the length but is not compared here.
 */
#include "sim/k15memory.h"

#include "sim/chipcomdevice.h"

namespace {

constexpr quint8 kLogicalRead = 0xF0;
constexpr quint8 kLogicalWrite = 0xF1;
constexpr quint8 kPhysicalRead = 0xF2;
constexpr quint8 kPhysicalWrite = 0xF3;
constexpr int kMaxRead = 15;
constexpr int kMaxWrite = 5;

// A byte past the end reads as 0, so the services can pick out fields before the length is known;
// their size check then refuses the short telegram.
quint8 K15At(const QByteArray& t, int i) { return i < t.size() ? quint8(t.at(i)) : 0; }
quint32 Address(const QByteArray& t) {
  // The high byte comes first: 01 00 05 gives 0x010005, which is index 5 of the flash area.
  return quint32(K15At(t, 4)) << 16 | quint32(K15At(t, 5)) << 8 | K15At(t, 6);
}

SimReply ReadService(SimK15Memory& m, const QByteArray& t, bool logical) {
  m.Telegrams.append(t);
  const int area = logical ? SimK15LogicalArea : K15At(t, 2);
  const int count = K15At(t, 3);
  // [07][F0|F2][area][count][A2][A1][A0] and the CRC.
  if (K15At(t, 0) != 7 || t.size() != 8 || area >= int(m.Areas.size()) || (logical && K15At(t, 2) != 0) ||
      count < 1 || count > kMaxRead)
    return SimReply::Nak();
  const QByteArray data = m.Read(area, Address(t), count);
  // The area and a count of at least 1 are already checked, so empty data can only mean that the
  // range left the area.
  if (data.isEmpty()) return SimReply::Of(QByteArray(1, '\x01'));
  return SimReply::Of(data + QByteArray(1, '\0'));
}

SimReply WriteService(SimK15Memory& m, const QByteArray& t, bool logical) {
  m.Telegrams.append(t);
  const int area = logical ? SimK15LogicalArea : K15At(t, 2);
  // A logical write carries one byte, a physical one up to kMaxWrite. With n = 3 the length byte
  // must be 10 and the telegram 11 bytes long.
  const int n = K15At(t, 3);
  // [n+7][F1|F3][area][n][A2][A1][A0][data x n] and the CRC.
  if (n < 1 || n > (logical ? 1 : kMaxWrite) || K15At(t, 0) != n + 7 || t.size() != n + 8 ||
      area >= int(m.Areas.size()) || (logical && K15At(t, 2) != 0))
    return SimReply::Nak();
  const bool inside = m.Write(area, Address(t), t.mid(7, n));
  return SimReply::Of(QByteArray(1, inside ? '\0' : '\x01'));
}

}  // namespace

SimK15Memory::SimK15Memory() {
  Areas[0] = {0x80, QByteArray(0x80, '\0')};
  Areas[1] = {0, QByteArray(0x2000, '\0')};
  QByteArray rom(0x8000, '\0');
  for (int i = 0; i < rom.size(); ++i) rom[i] = char(quint8(i));
  Areas[2] = {0, rom};
  Areas[3] = {0, QByteArray(0x4000, '\0')};
  Areas[4] = {0x10000, QByteArray(0x20000, '\xFF')};
}

QByteArray SimK15Memory::Read(int area, quint32 address, int count) const {
  if (area < 0 || area >= int(Areas.size()) || count < 1 || !Areas[size_t(area)].Holds(address, count)) return {};
  const SimK15Area& a = Areas[size_t(area)];
  return a.Bytes.mid(qsizetype(address - a.Start), count);
}

bool SimK15Memory::Write(int area, quint32 address, const QByteArray& bytes) {
  if (area < 0 || area >= int(Areas.size()) || bytes.isEmpty() || !Areas[size_t(area)].Holds(address, int(bytes.size())))
    return false;
  SimK15Area& a = Areas[size_t(area)];
  a.Bytes.replace(qsizetype(address - a.Start), bytes.size(), bytes);
  return true;
}

void RegisterSimK15Memory(SimChipComState& device) {
  SimChipComState* d = &device;
  d->RegisterService(kLogicalRead, [d](SimServiceContext& c) { return ReadService(d->K15, c.Request, true); });
  d->RegisterService(kPhysicalRead, [d](SimServiceContext& c) { return ReadService(d->K15, c.Request, false); });
  d->RegisterService(kLogicalWrite, [d](SimServiceContext& c) { return WriteService(d->K15, c.Request, true); });
  d->RegisterService(kPhysicalWrite, [d](SimServiceContext& c) { return WriteService(d->K15, c.Request, false); });
}
