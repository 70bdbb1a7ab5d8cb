#pragma once
// A simulated RAdi2 EEPROM device on a pseudo-terminal and the SCom line to
// it, as the rigs of the EEPROM windows and tools set them up.
#include <QString>
#include <memory>

#include "bus/portmap.h"
#include "bus/protscom.h"
#include "sim/simulator.h"

// How long the simulated RAdi2 device of the EEPROM window rigs waits for the
// next byte of a handshake (the device's own time is SimOptions().IdleResetMs).
// A loaded test machine stalls the program for more than a second between two
// bytes at times; a device that dropped the handshake then would lose a write
// whose acknowledgement came late, unseen by the program (it takes any byte
// after its acknowledgement as the end). The windows' own waits are not what
// these tests measure; a row about the device's own time-out sets it itself.
inline constexpr int GenerousHandshakeQuietMs = 5000;

// The simulator's options to play the EEPROM profile at baud, its link at linkPath.
inline SimOptions Radi2SimOptions(const QString& profile, const QString& linkPath, int baud) {
  SimOptions o;
  o.Device = SimDeviceKind::Radi2;
  o.Baud = baud;
  o.EepromDevice = profile;
  o.LinkPath = linkPath;
  return o;
}

// The started simulator's link as the wired SCom port `port` at the
// simulator's baud, without echo, and a protocol for it made active (not
// opened: the caller opens it, or keeps it closed to test the offline road).
inline TSComProtocol* MakeRadi2SCom(int port, const Simulator& sim) {
  TPortMap::SetLocation(port, sim.DeviceLink());
  InvalidatePortPresence();
  auto* prot = new TSComProtocol();
  ActiveProtocol = prot;
  SComSettings = TPortSettings();
  SComSettings.Port = quint8(port);
  SComSettings.Baudrate = quint32(sim.Options().Baud);
  SComSettings.Echo = false;
  SComSettings.Bluetooth = false;
  return prot;
}
