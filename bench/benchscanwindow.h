#pragma once
// From a bus scan that finds one simulated info-number device alone on the line at 19200 Bd until the window it
// opens is ready: every read button of buttons the window has enabled, ready(window) true and no job running.
// Prints "BENCH <name> <ms> ms" and "BENCH <telegrams> <n> telegrams" (the requests the device saw), or the
// name with "failed: ..." and why.

#include <QString>
#include <QStringList>
#include <functional>

class QTextStream;
class TInfoNumberForm;
class TWindowContext;

struct TScanToReady {
  const char* Name = "";
  const char* Telegrams = "";
  QString Profile;  // the simulator's built-in device
  int Firmware = 1;
  QString FormName;  // the form the scan must choose
  std::function<TInfoNumberForm*(const TWindowContext&)> Open;
  QStringList Buttons;
  std::function<bool(TInfoNumberForm&)> Ready = [](TInfoNumberForm&) { return true; };
};

void BenchScanToEnabledPages(QTextStream& out, const TScanToReady& bench);
