#pragma once
// The device service commands of a simulated info-number device, entered
// through the device's code registration: cold start (K8_COMMAND 0x01C7),
// warm start (K8_COMMAND 0x37DA), display test (K8_SERVICE 0x0D26), the
// outputs (K8_MANUAL 0x8001) and the test-mode write of 4021/4022; a
// coordinator's warm start (K8_COMMAND 0x3B3B), hardware reset (K8_COMMAND
// 0x3CB7) and four output groups (K8_SERVICE 0x3B04, the masks in the four
// data bytes). Each is recorded in the device's SimServiceCommandState.
//
//  - The test-mode write ([06][61] or [0A][62] starting with 4021) needs
//    level SimTestModeLevel and, in 4021, the key file's test-mode code
//    (core/accesskeys.h); otherwise it is refused (0x82). It needs no
//    programming mode.
//  - The warm start takes the device into test mode when 4021 holds the code
//    and 4022 holds 2; 4022 is cleared by it. Both starts end programming mode.
//  - While the K8 recorder is on, these telegrams are recorded and answered
//    as the recorder says instead.

class SimChipComState;

// The level the test-mode write needs.
inline constexpr int SimTestModeLevel = 40;

void RegisterSimServiceCommands(SimChipComState& device);
