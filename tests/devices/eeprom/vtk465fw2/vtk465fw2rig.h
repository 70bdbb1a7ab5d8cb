#pragma once
// The VTK 465 window of the newer firmware opened as the program opens it: a
// simulated VTK 465 by profile over a pseudo-terminal, its symbol file in the
// rig's WorkDir, the real scan and the dispatch through the registry.

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "core/langtexts.h"
#include "core/widgets/radiogroup.h"
#include "devices/eeprom/core/processpoller.h"
#include "devices/eeprom/core/syncreader.h"
#include "devices/eeprom/ui/eepromwindows.h"
#include "devices/eeprom/vtk465fw2/vtk465fw2.h"
#include "sim/eepromdevice.h"
#include "sim/radi2memory.h"
#include "tests/devices/eeprom/windowrighelpers.h"
#include "tests/support/devicewindowrig.h"
#include "tests/support/radi2wire.h"

using namespace Qt::StringLiterals;

namespace vtk465fw2test {

inline constexpr int JobWaitMs = 30000;
inline const QString BurnerPage = u"TbShtAutomat"_s;
inline const QString AirValvePage = u"TbShtLV"_s;

// Once per test program: English texts, no pause between the engine's reads
// and checks, one try per telegram.
inline void SetUpTestCase() {
  TLangTexts::Instance().SetLanguage(LangEnglish);
  TEepromJobEngine::ReadDelayMs = 0;
  TEepromJobEngine::VerifyDelayMs = 0;
  TSyncReader::Retries = 0;
}

inline TEepromWindow* WindowOf(QMdiSubWindow* sub) { return sub ? qobject_cast<TEepromWindow*>(sub->widget()) : nullptr; }

inline QStringList Wire(const Simulator& sim) { return Radi2Wire(sim); }

inline std::unique_ptr<DeviceWindowRig> StartedRig(const QString& profileName) {
  return eepromwindowtest::StartedEepromRig(profileName);
}

// Shows a page and waits until its first read ended.
inline bool ShowAndRead(TEepromWindow& window, const QString& page) {
  window.Pages()->setCurrentWidget(window.findChild<QWidget*>(page));
  return QTest::qWaitFor([&] { return window.PageReadOnce(page) && !window.PageBusy(page); }, JobWaitMs);
}

// Scanned, opened, and one page read once.
inline TEepromWindow* OpenAndRead(DeviceWindowRig& rig, const QString& page) {
  if (!rig.Scan()) return nullptr;
  TEepromWindow* window = WindowOf(rig.OpenDeviceWindow());
  if (!window || !ShowAndRead(*window, page)) return nullptr;
  return window;
}

// The device's byte of an EEPROM symbol.
inline int EepromByte(DeviceWindowRig& rig, const QString& symbol, int offset = 0) {
  return rig.Memory().Read('R', rig.Eeprom()->EepromAddress(symbol) + offset);
}

}  // namespace vtk465fw2test
