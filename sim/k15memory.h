#pragma once
// Memory by address (the K15 services) of a simulated ChipCom device, entered
// through the device's service registration. Five areas of their own, each a
// window of the 24-bit address space; the logical services work on RAM:
//
//   area        type  addresses
//   SFR            0  0x000080 .. 0x0000FF
//   RAM            1  0x000000 .. 0x001FFF   (also the logical address space)
//   ROM            2  0x000000 .. 0x007FFF   (filled with the low byte of the address)
//   EEPROM         3  0x000000 .. 0x003FFF
//   flash          4  0x010000 .. 0x02FFFF
//
// A read answers [count + 2][data x count][status], a write [02][status]:
// status 0 when every byte lies inside the area, else 1 (a read then carries
// no data, a write changes nothing). A request whose length byte does not fit
// its count, a count of 0 or above the service's limit, or an unknown area is
// refused (0x82). Every request is recorded whole.

#include <QByteArray>
#include <QList>
#include <array>

class SimChipComState;

struct SimK15Area {
  quint32 Start = 0;
  QByteArray Bytes;
  bool Holds(quint32 address, int count) const {
    return address >= Start && quint64(address) + quint64(count) <= quint64(Start) + quint64(Bytes.size());
  }
};

struct SimK15Memory {
  SimK15Memory();
  std::array<SimK15Area, 5> Areas;
  QList<QByteArray> Telegrams;  // whole, CRC included, in order
  // count bytes of area at address; empty when they do not all lie inside it.
  QByteArray Read(int area, quint32 address, int count) const;
  // False, nothing changed, when the bytes do not all lie inside the area.
  bool Write(int area, quint32 address, const QByteArray& bytes);
};

// The area the logical services address.
inline constexpr int SimK15LogicalArea = 1;

void RegisterSimK15Memory(SimChipComState& device);
