#pragma once
// The MRQ 7xx window opened on the simulated MRQ 780 over a pseudo-terminal, the HW list read and the pages
// free, with the helpers the page tests share.

#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "bus/chipcomcrc.h"
#include "core/widgets/editgroup.h"
#include "tests/devices/infonumber/openedwindowrig.h"

namespace mrqtest {

inline constexpr int WaitMs = 20000;

// A request with its CRC.
inline QByteArray Crc(const char* hex) {
  QByteArray t = QByteArray::fromHex(hex);
  ChipComAppendCrc(nullptr, t);
  return t;
}

struct TMrqWindow : TOpenedInfoWindow {
  explicit TMrqWindow(const QString& device = QStringLiteral("mrq780"), QList<QPair<quint16, quint16>> values = {})
      : TOpenedInfoWindow(device, 1, std::move(values)) {}
  bool Ready() {
    return Open() && QTest::qWaitFor([&] {
      return !Form || (Form->Pages()->isEnabled() && !Form->Core().Running(infojob::HW));
    }, WaitMs) && Form;
  }
  void Click(const QString& name) {
    if (auto* b = qobject_cast<QPushButton*>(Form->Control(name))) b->click();
  }
  TEditGroup* Group(const QString& name) const { return qobject_cast<TEditGroup*>(Form->Control(name)); }
  QString Row(const QString& group, int row) const {
    TEditGroup* g = Group(group);
    return g ? g->GetEditText(row).trimmed() : QString();
  }
  // Every job idle and the cursor given back.
  bool Idle() {
    return QTest::qWaitFor([&] { return !Form || (!Form->Core().AnyJobActive() && Form->Core().BusyCount() == 0); },
                           WaitMs) && Form;
  }
};

}  // namespace mrqtest
