#pragma once
// Version of the simulator's wire behaviour, printed in its banner. Raised whenever a device answers
// differently, so a log tells which behaviour a test ran against.
constexpr int kSimVersion = 2;
