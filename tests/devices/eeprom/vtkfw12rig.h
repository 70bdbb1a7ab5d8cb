#pragma once
// The newer-firmware VTK window opened as the program opens it: a simulated
// VTK 4xx by profile over a pseudo-terminal, its symbol file in the rig's
// WorkDir, the real scan and the dispatch through the registry.

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/led.h"
#include "core/widgets/leddigit.h"
#include "core/widgets/ledgroup.h"
#include "core/widgets/radiogroup.h"
#include "devices/eeprom/core/processpoller.h"
#include "devices/eeprom/core/syncreader.h"
#include "devices/eeprom/ui/eepromwindows.h"
#include "devices/eeprom/vtkfw12/vtkfw12.h"
#include "sim/eepromdevice.h"
#include "sim/radi2memory.h"
#include "tests/devices/eeprom/windowrighelpers.h"
#include "tests/support/devicewindowrig.h"
#include "tests/support/radi2wire.h"

using namespace Qt::StringLiterals;

namespace vtkfw12test {

inline constexpr int JobWaitMs = 30000;

// Once per test program: English texts, no pause between the engine's reads
// and checks, one try per telegram.
inline void SetUpTestCase() {
  TLangTexts::Instance().SetLanguage(LangEnglish);
  TEepromJobEngine::ReadDelayMs = 0;
  TEepromJobEngine::VerifyDelayMs = 0;
  TSyncReader::Retries = 0;
}

// Before each test: the process poll's period and blank time.
inline void SetUpTest() {
  TProcessPoller::PeriodMs = 500;
  TProcessPoller::BlankMs = 3000;
}

inline TEepromWindow* WindowOf(QMdiSubWindow* sub) { return sub ? qobject_cast<TEepromWindow*>(sub->widget()) : nullptr; }

inline QStringList Wire(const Simulator& sim) { return Radi2Wire(sim); }

inline std::unique_ptr<DeviceWindowRig> StartedRig(const QString& profileName) {
  return eepromwindowtest::StartedEepromRig(profileName);
}

// Scanned, opened, and the burner page read once.
inline TEepromWindow* OpenAndReadBurner(DeviceWindowRig& rig) {
  if (!rig.Scan()) return nullptr;
  TEepromWindow* window = WindowOf(rig.OpenDeviceWindow());
  if (!window) return nullptr;
  window->Pages()->setCurrentWidget(window->findChild<QWidget*>(u"TbShtZB"_s));
  if (!QTest::qWaitFor([&] { return window->PageReadOnce(u"TbShtZB"_s) && !window->PageBusy(u"TbShtZB"_s); },
                       JobWaitMs))
    return nullptr;
  return window;
}

}  // namespace vtkfw12test
