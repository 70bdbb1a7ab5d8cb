// The line recorder of the older-generation VTK window: every channel of a
// VTK 480 recorded for 24 hours at the shortest sample time (500 ms) and the
// chart's redraw of the whole day; and, against the simulated VTK 480 KTV at
// 2400 Bd, the time one sample of every channel takes on the line (the
// shortest sample period that could be kept) beside the wire's lower bound
// of its items.
#include <QDateTime>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTextStream>

#include "bench/benchrig.h"
#include "devices/eeprom/core/processpoller.h"
#include "devices/eeprom/recorder/recorderpage.h"
#include "devices/eeprom/vtk/vtk.h"
#include "devices/eeprom/vtk/vtkrecorder.h"
#include "shell/devicetable.h"
#include "shell/linechart.h"
#include "shell/scancontroller.h"
#include "shell/windowcontext.h"

#include "bench/quietscanhost.h"
#include "bench/silentprompts.h"

namespace {

constexpr int kBaud = 2400;
constexpr int kPort = 14;
constexpr int kWaitMs = 60000;
constexpr int kSamples = 5;

void benchRedraw(QTextStream& out) {
  TLineRecorder recorder(Vtk::RecorderPolicy());
  QList<int> all;
  for (int i = 0; i < recorder.Channels().size(); ++i) all << i;
  recorder.Setup(all, QStringLiteral("VTK 480"), {});
  constexpr qint64 kStart = 1'700'000'000'000;
  constexpr int kPeriodMs = TLineRecorder::MinPeriodMs;
  constexpr int kCount = 24 * 3600 * 1000 / kPeriodMs;
  recorder.SetPeriod(kPeriodMs);
  recorder.Begin(kStart, {});
  for (int s = 0; s < kCount; ++s) {
    const qint64 t = kStart + qint64(s) * kPeriodMs;
    for (int i = 0; i < int(recorder.Items().size()); ++i)
      recorder.AddValue(i, (s / (60 + 7 * i)) % 2 ? -2.0 * (i + 1) + 1 : 12.5 + (s % 100) * 0.1, t);
    recorder.SampleDone(t);
  }
  TLineChart chart;
  chart.resize(1200, 700);
  chart.SetModel(&recorder.Model());
  QElapsedTimer timer;
  timer.start();
  chart.SetRange(kStart, kStart + qint64(kCount) * kPeriodMs);
  out << "BENCH recorder_redraw_24h_500ms_all_channels " << BenchMs(timer) << " ms\n";
}

void benchSamplePeriod(QTextStream& out) {
  TEepromBenchRig rig(QStringLiteral("vtk480-ktv-fw12"), kBaud, kPort, QStringLiteral("vtkrecorder"));
  if (!rig.StartAndOpen(out, "recorder")) return;
  TSilentPrompts prompts;
  TQuietScanHost host;
  host.Protocol = QStringLiteral("SCom");
  TScanController scan(&host);
  scan.BusScanClick();
  if (!BenchWaitUntil([] { return !DeviceTable().ScanActive; }, kWaitMs) || DeviceTable().DeviceCount() != 1) {
    out << "BENCH recorder_sample_all_channels_2400bd failed: no device\n";
    return;
  }
  Vtk::TfrmVTK window(TWindowContext::ForDevice(DeviceTable(), DeviceTable().CurrentDevice(), Vtk::FormName, {}));
  window.show();
  window.Pages()->setCurrentWidget(window.Pages()->findChild<QWidget*>(Vtk::RecorderPage));
  auto* page = window.findChild<TRecorderPage*>();
  page->SelectAll(true);
  window.Form().SetText(QStringLiteral("EGrpSampleRate/0"), QStringLiteral("0.5"));
  page->StartStop();
  TLineRecorder& recorder = page->Recorder();
  // The first sample, then kSamples more: each is sent a period after the last answer.
  const auto samples = [&] { return recorder.Model().Count() > 1 ? int(recorder.Model().Line(1).Points.size()) : 0; };
  if (!recorder.Recording() || !BenchWaitUntil([&] { return samples() >= 1; }, kWaitMs)) {
    out << "BENCH recorder_sample_all_channels_2400bd failed: no sample\n";
    return;
  }
  const int first = samples();
  TBenchWire wire(rig.Sim(), kBaud);
  QElapsedTimer timer;
  timer.start();
  if (!BenchWaitUntil([&] { return samples() >= first + kSamples; }, kWaitMs)) {
    out << "BENCH recorder_sample_all_channels_2400bd failed: sampling stopped\n";
    return;
  }
  const double all = double(timer.nsecsElapsed()) / 1e6;
  const double perSample = all / kSamples - recorder.Period();
  out << "BENCH recorder_sample_all_channels_2400bd " << QString::number(perSample, 'f', 0) << " ms\n";
  // Each sample is sent a period after the last answer.
  BenchBoundLines(out, QStringLiteral("recorder_%1_samples_2400bd").arg(kSamples), all, wire,
                  {{QStringLiteral("sample period"), double(recorder.Period()) * kSamples}});
  page->Close();
  window.close();
  DeviceTable().Reset();
}

}  // namespace

void benchRecorder(QTextStream& out) {
  benchRedraw(out);
  benchSamplePeriod(out);
}
