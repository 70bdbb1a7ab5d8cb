#include "sim/processstate.h"

namespace {

void Put(QByteArray& t, int at, quint8 v) {
  if (at >= 1 && at - 1 < t.size()) t[at - 1] = char(v);
}
void Put16(QByteArray& t, int at, quint16 v) {
  Put(t, at, quint8(v >> 8));
  Put(t, at + 1, quint8(v & 0xFF));
}

// The simulated inputs as the device's input bits: start, purge and remote reset.
quint8 InputBits(const SimProcessState& s, quint8 code, quint8 current) {
  if (s.Step != 4 || s.Mode < 3) return current;
  const quint8 in = s.SimulatedInputs & 0x07;
  if (code == 4) return quint8((current & ~0x07) | in);  // VTK 570: S9.0 start, .1 purge, .2 reset
  return quint8((current & ~0x70) | in << 4);            // HLD 500: S10.4 start, .5 purge, .6 reset
}

}  // namespace

int SimComAccessByte(quint8 code, quint8 layout) {
  if (code == 5) return 24;
  return code == 3 && layout >= 3 ? 23 : 22;
}

namespace {

void PutLow16(QByteArray& t, int at, quint16 v) {
  Put(t, at, quint8(v & 0xFF));
  Put(t, at + 1, quint8(v >> 8));
}

QByteArray Vtk5xxData(const SimProcessState& s, quint8 comAccess) {
  QByteArray t(33, '\0');
  for (int i = 0; i < 7; ++i) Put(t, 1 + i, s.Status[i]);
  Put(t, 3, InputBits(s, 4, s.Status[2]));
  Put16(t, 8, s.Mains);
  Put16(t, 10, s.ValveCheckTime);
  Put16(t, 12, s.FaultCode);
  Put16(t, 14, s.WarningCode);
  Put(t, 16, s.Step);
  Put(t, 17, s.Mode);
  Put(t, 18, s.Tens);
  Put(t, 19, s.Ones);
  Put(t, 20, s.DisplayMode);
  Put16(t, 21, s.RemainingTime);
  Put(t, 23, s.DeviceStatus);
  Put(t, 24, comAccess);
  Put(t, 25, s.OperatingStatus);
  Put(t, 26, s.StatusBits);
  Put16(t, 27, quint16(s.FlameCurrent));
  Put16(t, 29, quint16(s.FlameCurrent2));
  Put(t, 31, s.BusIn0);
  Put(t, 32, s.BusIn1);
  Put(t, 33, s.BusOut0);
  return t;
}

QByteArray WzeData(const SimProcessState& s, quint8 comAccess) {
  QByteArray t(s.ShortImage ? 15 : 22, '\0');
  PutLow16(t, 1, s.Mains);
  Put(t, 3, s.DeviceStatus);
  Put(t, 4, s.OperatingStatus);
  PutLow16(t, 5, s.Temp1);
  PutLow16(t, 7, s.FaultCode);
  Put(t, 9, s.Status[0]);
  Put(t, 10, s.Status[1]);
  const int flame = s.FlameCurrent < 0 ? 0 : s.FlameCurrent;
  Put(t, 11, quint8(qMin(flame / 1000, 255)));
  Put(t, 12, quint8(flame % 1000 / 100));
  for (int i = 0; i < 3; ++i) Put(t, 13 + i, (s.Status[2] >> i) & 1);
  Put(t, 22, comAccess);
  return t;
}

}  // namespace

QByteArray SimProcessData(const SimProcessState& s, quint8 code, quint8 layout, quint8 comAccess) {
  if (code == 5) return Vtk5xxData(s, comAccess);
  if (code == 6) return WzeData(s, comAccess);
  int length = 0;  // whole telegram
  if (code == 4) length = 31;
  if (code == 3) length = layout >= 3 ? 34 : 33;
  if (length == 0) return {};
  QByteArray t(length - 2, '\0');
  const bool hld = code == 3;
  const int up = hld && layout >= 3 ? 1 : 0;  // the HLD's fields from byte 6 on
  for (int i = 0; i < 5; ++i) Put(t, 1 + i, s.Status[i]);
  if (hld) Put(t, 4, InputBits(s, code, s.Status[3]));
  else Put(t, 3, InputBits(s, code, s.Status[2]));
  if (up) Put(t, 6, s.Status[5]);
  Put16(t, 6 + up, s.Mains);
  Put16(t, 8 + up, hld ? s.Temp1 : s.ValveCheckTime);
  Put16(t, 10 + up, s.FaultCode);
  Put16(t, 12 + up, s.WarningCode);
  Put(t, 14 + up, s.Step);
  Put(t, 15 + up, s.Mode);
  Put(t, 16 + up, s.Tens);
  Put(t, 17 + up, s.Ones);
  Put(t, 18 + up, s.DisplayMode);
  Put16(t, 19 + up, s.RemainingTime);
  Put(t, 21 + up, s.DeviceStatus);
  Put(t, 22 + up, comAccess);
  Put(t, 23 + up, s.OperatingStatus);
  Put(t, 24 + up, s.StatusBits);
  if (hld) {
    Put16(t, 25 + up, s.Temp2);
    Put16(t, 27 + up, s.ValveCheckTime);
    Put(t, 29 + up, s.BusOut0);
    Put(t, 30 + up, s.BusOut1);
    Put(t, 31 + up, s.BusIn0);
  } else {
    Put16(t, 25, quint16(s.FlameCurrent));
    Put(t, 27, s.BusOut0);
    Put(t, 28, s.BusOut1);
    Put(t, 29, s.BusIn0);
  }
  return t;
}

void SimManualTick(SimProcessState& s) {
  if (s.KeepAliveTimeoutMs <= 0 || s.Mode < 3) return;
  const auto quiet = std::chrono::steady_clock::now() - s.LastManual;
  if (quiet > std::chrono::milliseconds(s.KeepAliveTimeoutMs)) {
    s.Mode = 0;
    s.Step = 255;
  }
}

quint8 SimManualRequest(SimProcessState& s, const QByteArray& t, int accessLevel) {
  constexpr quint8 Ack = 0x81, Nak = 0x82;
  if (t.size() < 10 || quint8(t[0]) != 0x0A) return Nak;
  SimManualTick(s);
  const quint8 client = quint8(t[6]);
  const quint8 request = quint8(t[8]);
  const quint8 data = quint8(t[9]);
  s.LastSequence = quint8(t[7]);
  ++s.ManualTelegrams;
  s.LastManual = std::chrono::steady_clock::now();
  if (request == 2) {
    if (accessLevel < 5) return Nak;
    s.Mode = client == 4 ? 4 : 3;
    s.Step = 0;
    return Ack;
  }
  if (s.Mode < 3) return Nak;
  const bool adjusting = s.Step >= 10 && s.Step <= 23;
  switch (request) {
    case 0:
      if (s.Step == 4) s.SimulatedInputs = data;
      return Ack;
    case 1:
      s.Mode = 0;
      s.Step = 255;
      s.SimulatedInputs = 0;
      return Ack;
    case 3:
      s.Step = 0;
      s.SimulatedInputs = 0;
      return Ack;
    case 4:
      if (s.Step < 3) ++s.Step;
      return Ack;
    case 5:
    case 6:
    case 7:
      if (adjusting) s.Step = quint8(17 + request - 5);
      return Ack;
    case 8:
      if (adjusting) s.Step = 10;
      return Ack;
    case 9:
      s.Step = 10;
      return Ack;
    case 10:
    case 11:
    case 12:
      s.Step = quint8(20 + request - 10);
      return Ack;
    case 13:
      s.Step = 4;
      s.SimulatedInputs = data;
      return Ack;
    case 14:
      s.FaultCode = 0;
      return Ack;
    default:
      return Nak;
  }
}
