#pragma once
// Version of the simulator's wire behaviour, printed in its banner.
constexpr int kSimVersion = 1;
