#pragma once
// The process side of a simulated VTK 570 or HLD 500: the state its process image (K1_1) is built from,
// and its manual operation (K8_MANUAL, 0x8A 80 02). No I/O and no locking; the device state owns one.
//
// Image layouts, telegram byte n (0 is the length byte, the checksum follows the last):
//   VTK 570 (code 4), 31 bytes: 1..5 S7..S11, 6/7 mains, 8/9 valve-check time, 10/11 fault, 12/13 warning,
//     14 manual step, 15 manual mode, 16/17 display characters, 18 display mode, 19/20 remaining time,
//     21 device status, 22 Com-Access, 23 operating status, 24 status bits, 25/26 flame current (signed),
//     27/28 bus outputs, 29 bus inputs.
//   HLD 500 (code 3), layouts 1 and 2, 33 bytes: as the VTK 570 up to 24, but 8/9 temperature 1; then
//     25/26 temperature 2, 27/28 valve-check time, 29/30 bus outputs, 31 bus inputs.
//   HLD 500 layout 3, 34 bytes: S12 at 6, every HLD field from 6 on one byte up.
//   VTK 5xx (code 5), 35 bytes: 1..7 S7..S13, 8/9 mains, 10/11 valve-check time, 12/13 fault, 14/15 warning,
//     16 manual step, 17 manual mode, 18/19 display characters, 20 display mode, 21/22 remaining time,
//     23 device status, 24 Com-Access, 25 operating status, 26 status bits, 27/28 flame current (signed),
//     29/30 second flame current (signed), 31/32 bus inputs, 33 bus outputs.
//   WZE 001 (code 6), 24 bytes (17 with ShortImage: up to byte 15): 1/2 mains, 3 device status,
//     4 operating status, 5/6 temperature, 7/8 fault, 9 S7 (inputs), 10 S8 (outputs), 11 flame current's
//     whole µA, 12 its tenths, 13..15 S9 bits 0..2 (operation, flame, fault lamps), 22 Com-Access; the WZE's
//     two-byte values low byte first.
// Two-byte values high byte first but for the WZE.
//
// Manual telegram [0A][8A][80][02][dev][01][client][seq][request][data]: request 2 (on) needs access level 5
// and sets the mode to the client (3 optical, 4 network; others 3) at step 0; 1 switches it off (mode 0,
// step 255); 3 back to step 0; 4 the next start-up step (up to 3); 9 the flap adjustment (step 10); 10, 11,
// 12 search the open, closed and ignition position (found at once: steps 20, 21, 22); 5, 6, 7 move the flap
// (steps 17, 18, 19) and 8 stops it (step 10) inside the adjustment; 13 simulates the inputs in the data
// byte (step 4; the keep-alive request 0 carries them on); 14 resets the fault code. Any request but 2
// while the device is not in manual mode 3 or 4 is refused (0x82); a known request is acknowledged (0x81).
// With a keep-alive time-out set, manual mode drops to 0 when no manual telegram came for that long.

#include <QByteArray>
#include <QtGlobal>
#include <chrono>

struct SimProcessState {
  quint8 Status[7] = {};  // S7..S13
  quint16 Mains = 0;
  quint16 ValveCheckTime = 0;
  quint16 Temp1 = 0, Temp2 = 0;  // 0.1 K
  quint16 FaultCode = 0, WarningCode = 0;
  quint8 Step = 0;
  quint8 Mode = 0;
  quint8 Tens = 0, Ones = 0;  // characters
  quint8 DisplayMode = 0;  // 2: blinking
  quint16 RemainingTime = 0;  // 0.1 s
  quint8 DeviceStatus = 0;
  quint8 OperatingStatus = 0;
  quint8 StatusBits = 0;
  qint16 FlameCurrent = 0;  // 1/1000 µA
  qint16 FlameCurrent2 = 0;  // the VTK 5xx's main flame, 1/1000 µA
  quint8 BusOut0 = 0, BusOut1 = 0, BusIn0 = 0, BusIn1 = 0;
  bool ShortImage = false;  // the WZE answers its 17-byte image (profile line "processimage short")
  quint8 SimulatedInputs = 0;  // the data byte of the last simulation request, shown while at step 4

  // Manual operation bookkeeping.
  int KeepAliveTimeoutMs = 0;  // 0: manual mode never drops by itself
  quint8 LastSequence = 0;
  int ManualTelegrams = 0;
  std::chrono::steady_clock::time_point LastManual{};
};

// The data bytes (telegram bytes 1.., no length byte, no checksum) of the image for device code and layout;
// empty for an unknown code.
QByteArray SimProcessData(const SimProcessState& state, quint8 code, quint8 layout, quint8 comAccess);

// The telegram byte of the Com-Access byte for code and layout (the short WZE image has none: past its end).
int SimComAccessByte(quint8 code, quint8 layout);

// Handles one manual telegram (CRC already checked); accessLevel is the device's level. Answers the status
// byte: 0x81 acknowledged, 0x82 refused.
quint8 SimManualRequest(SimProcessState& state, const QByteArray& telegram, int accessLevel);

// Drops manual mode when the keep-alive time-out has passed (called before the state is used).
void SimManualTick(SimProcessState& state);
