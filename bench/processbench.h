#pragma once
// What the process-page benchmarks share: the page's code texts from a layout, and the images a window shows
// per second once its poll runs.
#include <QElapsedTimer>

#include "bench/benchrig.h"
#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/core/processimage.h"
#include "devices/infonumber/core/processpage.h"

// The layout's code lists in a language; codes shown as their number.
inline TProcessTexts BenchProcessTexts(const TProcessLayout& layout, int language) {
  TProcessTexts texts;
  texts.DeviceStatus = layout.ItemsOf(QStringLiteral("CbbxGeraeteStatus"), language);
  texts.OperatingStatus = layout.ItemsOf(QStringLiteral("cbBxBetriebsStatus"), language);
  texts.ManualModes = layout.ItemsOf(QStringLiteral("CbbxHB_Modus"), language);
  texts.ManualSteps = layout.ItemsOf(QStringLiteral("CbbxHB_Step"), language);
  texts.FaultText = texts.WarningText = [](quint32 code) { return QString::number(code); };
  return texts;
}

// The page shown, the images per second over three seconds after the first; -1 when none came.
inline double BenchProcessImagesPerSecond(TInfoNumberForm& window) {
  window.PageControlChange();
  BenchWaitUntil([&] { return window.Process().Images > 0; }, 5000);
  const int before = window.Process().Images;
  if (before == 0) return -1;
  QElapsedTimer timer;
  timer.start();
  BenchWaitUntil([] { return false; }, 3000);
  return (window.Process().Images - before) * 1000.0 / timer.elapsed();
}
