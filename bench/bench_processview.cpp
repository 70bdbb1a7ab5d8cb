// Benchmarks of the process page: decoding and the display model per image
// (µs, mean over many images), and the process images a VTK 570 window shows
// per second against the simulated device at 19200 Bd (the poll re-queued
// 150 ms after each reply).
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <functional>

#include "bus/idlerun.h"
#include "bus/portmap.h"
#include "bus/protchipcom.h"
#include "devices/infonumber/infowindows.h"
#include "devices/infonumber/processdisplay.h"
#include "devices/infonumber/processimage.h"
#include "devices/infonumber/processpage.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"
#include "sim/simulator.h"

namespace {

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < timeoutMs) {
    QEventLoop loop;
    QTimer::singleShot(1, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return done();
}

void benchDecodeAndDisplay(QTextStream& out) {
  const TProcessLayout* layout = ProcessLayouts().Find(TInfoModel::VTK570, 1);
  if (!layout) {
    out << "BENCH process_decode_display_vtk570 failed: no layout\n";
    return;
  }
  TProcessTexts texts;
  texts.DeviceStatus = layout->ItemsOf(QStringLiteral("CbbxGeraeteStatus"), 1);
  texts.OperatingStatus = layout->ItemsOf(QStringLiteral("cbBxBetriebsStatus"), 1);
  texts.ManualModes = layout->ItemsOf(QStringLiteral("CbbxHB_Modus"), 1);
  texts.ManualSteps = layout->ItemsOf(QStringLiteral("CbbxHB_Step"), 1);
  texts.FaultText = texts.WarningText = [](quint32 code) { return QString::number(code); };
  TProcessInputs in;
  in.Caption = QStringLiteral("VTK 570 W C1 F1 Fw02");
  in.Gen = 2;
  QByteArray image(31, '\0');
  image[0] = 30;
  constexpr int kImages = 20000;
  QElapsedTimer timer;
  timer.start();
  int lit = 0;
  for (int i = 0; i < kImages; ++i) {
    image[1] = char(i);
    image[18] = char(i % 3);
    image[25] = char(i >> 8);
    const TProcessView v = ProcessDisplay(DecodeProcessImage(layout, image), *layout, texts, in);
    in.BlinkPhase = v.BlinkPhase;
    lit += v.Leds.value(QStringLiteral("LEDV1")) ? 1 : 0;
  }
  const double us = timer.nsecsElapsed() / 1000.0 / kImages;
  out << "BENCH process_decode_display_vtk570 " << QString::number(us, 'f', 2) << " us\n";
  if (lit < 0) out << "";
}

void benchImagesPerSecond(QTextStream& out) {
  QTemporaryDir dir;
  SimOptions options;
  options.Baud = 19200;
  options.LinkPath = dir.filePath(QStringLiteral("chipcom"));
  options.DeviceProfile = QStringLiteral("vtk570");
  options.Firmware = 2;
  Simulator sim(options);
  if (!sim.Start()) {
    out << "BENCH process_images_per_s_19200bd failed: simulator\n";
    return;
  }
  constexpr int kPort = 23;
  TPortMap::SetLocation(kPort, sim.DeviceLink());
  auto* prot = new TChipComProtocol();
  ActiveProtocol = prot;
  CComSettings = TPortSettings();
  CComSettings.Port = kPort;
  CComSettings.Baudrate = 19200;
  CComSettings.Echo = false;
  TIdleRun idle;
  if (!prot->Open()) {
    out << "BENCH process_images_per_s_19200bd failed: protocol\n";
  } else {
    TDeviceTable table;
    const int index = table.AddDevice();
    table.Entry(index)->Name = QStringLiteral("VTK 570 Fw 02");
    table.Entry(index)->Ident = QStringLiteral("0102AA570A");
    table.Entry(index)->FormName = QStringLiteral("frmVTK500");
    TfrmVTK500 window(TWindowContext::ForDevice(table, index, QStringLiteral("frmVTK500"), {}));
    const bool released =
        WaitUntil([&] { return window.Pages()->isEnabled() && !window.Core().AnyJobActive(); }, 20000);
    window.PageControlChange();
    WaitUntil([&] { return window.Process().Images > 0; }, 5000);
    const int before = window.Process().Images;
    QElapsedTimer timer;
    timer.start();
    WaitUntil([] { return false; }, 3000);
    const double perSecond = (window.Process().Images - before) * 1000.0 / timer.elapsed();
    window.FormClose();
    if (!released || before == 0)
      out << "BENCH process_images_per_s_19200bd failed: no images\n";
    else
      out << "BENCH process_images_per_s_19200bd " << QString::number(perSecond, 'f', 1) << " images/s\n";
  }
  delete prot;
  ActiveProtocol = nullptr;
  TPortMap::Remove(kPort);
}

}  // namespace

void benchProcessView(QTextStream& out) {
  benchDecodeAndDisplay(out);
  benchImagesPerSecond(out);
}
