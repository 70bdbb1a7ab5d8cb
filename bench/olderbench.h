#pragma once
// The benchmark of an older-generation VTK 4xx window against its simulated
// device at 2400 Bd: from the bus scan until the window's page buttons are
// enabled (with the telegrams it took), and the fail-safe write of one
// changed radio group until its re-read is done, beside the wire's lower
// bound for the bytes the program sent.
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTextStream>

#include "bench/benchrig.h"
#include "bench/silentprompts.h"
#include "devices/eeprom/ui/eepromwindow.h"
#include "shell/devicetable.h"
#include "shell/scancontroller.h"
#include "shell/windowcontext.h"

struct TOlderBench {
  const char* Profile;  // the simulated device
  int Port;
  const char* Link;     // the line's name
  const char* Name;     // the figures' prefix
  QString FormName;
  QString FailsafePage;
  QString Control;      // the radio group the write changes, to item 0
};

template <class Window>
void BenchOlderWindow(QTextStream& out, const TOlderBench& b) {
  constexpr int kBaud = 2400;
  constexpr int kWaitMs = 60000;
  const QString name = QString::fromLatin1(b.Name);
  TEepromBenchRig rig(QString::fromLatin1(b.Profile), kBaud, b.Port, QString::fromLatin1(b.Link));
  if (!rig.StartAndOpen(out, b.Name)) return;
  TEepromJobEngine::ReadDelayMs = 0;
  TEepromJobEngine::VerifyDelayMs = 0;
  TSilentPrompts prompts;
  QElapsedTimer timer;
  const bool scanned = rig.ScanOne(timer, kWaitMs);
  Window window(TWindowContext::ForDevice(DeviceTable(), DeviceTable().CurrentDevice(), b.FormName, {}));
  window.show();
  rig.ReportScanToEnabledPages(out, name, scanned, window, timer, kWaitMs);

  const QString page = b.FailsafePage;
  const QString figure = name + QStringLiteral("_failsafe_write_to_reread_2400bd");
  window.Pages()->setCurrentWidget(window.Pages()->template findChild<QWidget*>(page));
  if (!BenchWaitUntil([&] { return window.PageReadOnce(page) && !window.PageBusy(page); }, kWaitMs)) {
    out << "BENCH " << figure << " failed: the read did not end\n";
  } else {
    window.Form().SetIndex(b.Control, 0, TChangeSource::User);
    rig.ClearCounts();
    timer.restart();
    const bool started = window.WritePage(page) == TWriteStart::Started;
    if (started && BenchWaitUntil([&] { return !window.PageBusy(page); }, kWaitMs)) {
      const double ms = double(timer.nsecsElapsed()) / 1e6;
      out << "BENCH " << figure << " " << QString::number(ms, 'f', 0) << " ms\n";
      // The job's read and verify delays are set to 0 above: nothing is prescribed between the bytes.
      BenchBoundLines(out, name + QStringLiteral("_failsafe_write_2400bd"), ms, TBenchWire::Since(rig.Sim(), kBaud));
    } else {
      out << "BENCH " << figure << " failed: the write did not end\n";
    }
  }
  window.close();
  DeviceTable().Reset();
}
