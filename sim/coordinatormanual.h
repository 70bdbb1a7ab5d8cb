#pragma once
// A coordinator's manual mode in a simulated info-number device, entered
// through the device's code registration (K8_COMMAND):
//
//  - [06][80][51][5B][01][m] switches manual mode on for m minutes: 3796
//    (the state) becomes 2, 3797 (the minutes left) m; [06][80][51][5B][00][00]
//    switches it off (both 0). Both are answered by the data telegram
//    [03][00][00].
//  - [0A][80][51][64][02][01][b1][b2][b3][b4] sets the outputs: taken only in
//    state 2 (refused, 0x82, otherwise); the four bytes go into bytes 1 to 4
//    of the coordinator's process image [04][41][02][01].
//
// A test sets another state or the minutes with SetInfoValue (3796, 3797).

class SimChipComState;

inline constexpr unsigned short SimManualStateNumber = 3796;
inline constexpr unsigned short SimManualMinutesNumber = 3797;

void RegisterSimCoordinatorManual(SimChipComState& device);
