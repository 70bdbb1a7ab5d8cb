#pragma once
// The UKN 2xx window opened on a simulated UKP 244 over a pseudo-terminal, with the helpers the UKN tests
// share.

#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "bus/chipcomcrc.h"
#include "core/widgets/editgroup.h"
#include "tests/devices/infonumber/openedwindowrig.h"

namespace ukntest {

inline constexpr int WaitMs = 20000;

// A request with its CRC.
inline QByteArray Crc(const char* hex) {
  QByteArray t = QByteArray::fromHex(hex);
  ChipComAppendCrc(nullptr, t);
  return t;
}

// The pages by index.
enum TUknPage { ProcessPage = 0, HWPage = 1, HistoryPage = 2, MakerPage = 3 };

struct TUknWindow : TOpenedInfoWindow {
  explicit TUknWindow(QList<QPair<quint16, quint16>> values = {}, int firmware = -1)
      : TOpenedInfoWindow(QStringLiteral("ukp244"), firmware, std::move(values)) {}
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
  // The HW page shown (it reads itself once) and its read ended.
  bool HWPageRead() {
    Form->Pages()->setCurrentIndex(HWPage);
    return QTest::qWaitFor([&] { return !Form || !Row(QStringLiteral("EGrpHWParas"), 0).isEmpty(); }, WaitMs) &&
           Idle();
  }
  // The device's requests without the process polls and the access dialog's own telegrams.
  QList<QByteArray> Requests() const {
    QList<QByteArray> out = Rig->Sim()->Requests();
    out.removeIf([](const QByteArray& t) {
      const quint8 service = t.size() > 1 ? quint8(t[1]) : 0;
      return service == 0x41 || service == 0x11 || service == 0x12 || service == 0x13;
    });
    return out;
  }
};

}  // namespace ukntest
