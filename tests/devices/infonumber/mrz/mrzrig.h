#pragma once
// The MRZ window opened on a simulated MRZ 700 or 710 over a pseudo-terminal, the HW list read and the pages
// free, with the helpers the MRZ tests share.

#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "bus/chipcomcrc.h"
#include "core/widgets/editgroup.h"
#include "tests/devices/infonumber/openedwindowrig.h"

namespace mrztest {

inline constexpr int WaitMs = 20000;

// A request with its CRC.
inline QByteArray Crc(const char* hex) {
  QByteArray t = QByteArray::fromHex(hex);
  ChipComAppendCrc(nullptr, t);
  return t;
}

// The pages by index.
enum TMrzPage { ProcessPage = 0, ManualPage = 1, MakerPage = 2, OperatorPage = 3, HistoryPage = 4, HWPage = 5 };

struct TMrzWindow : TOpenedInfoWindow {
  explicit TMrzWindow(const QString& device = QStringLiteral("mrz700"), QList<QPair<quint16, quint16>> values = {},
                      int firmware = -1)
      : TOpenedInfoWindow(device, firmware, std::move(values)) {}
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
  // The device's requests without the polls and the access dialog's own telegrams.
  QList<QByteArray> Requests() const {
    QList<QByteArray> out = Rig->Sim()->Requests();
    out.removeIf([](const QByteArray& t) {
      const quint8 service = t.size() > 1 ? quint8(t[1]) : 0;
      const bool poll = t.size() > 3 && service == 0x51 && quint8(t[2]) == 0x0F && quint8(t[3]) == 0xBE;
      const bool state = t.size() > 3 && service == 0x52 && quint8(t[2]) == 0x0E && quint8(t[3]) == 0xD4;
      return poll || state || service == 0x41 || service == 0x11 || service == 0x12 || service == 0x13;
    });
    return out;
  }
};

}  // namespace mrztest
