#pragma once
// Time for the program: a 64-bit monotonic millisecond tick, so that due
// times and time-outs never wrap (a 32-bit tick wraps after 24.8 days of
// uptime), and waits that keep window messages flowing.
//
// Every wait processes events: timers, protocol replies and user commands
// run inside it. A caller must re-check its own state (closing flag, buffer
// still current) after the wait returns.

#include <QtGlobal>

// Milliseconds since an arbitrary start, monotonic, never wrapping.
qint64 TickCount();

// Waits until more than ms milliseconds have passed, processing events at
// least once. May be nested.
void DelayMs(quint32 ms);

// The 16-bit twin of DelayMs.
void WaitMs(quint16 ms);
