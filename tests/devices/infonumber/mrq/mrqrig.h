#pragma once
// The MRQ 7xx window opened on the simulated MRQ 780 over a pseudo-terminal, the HW list read and the pages
// free, with the helpers the page tests share.

#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "bus/chipcomcrc.h"
#include "bus/chipcomservices.h"
#include "core/widgets/editgroup.h"
#include "devices/infonumber/mrq/mrqfamily.h"
#include "tests/devices/infonumber/openedwindowrig.h"

namespace mrqtest {

inline constexpr int WaitMs = 20000;

// A request with its CRC.
inline QByteArray Crc(const char* hex) {
  QByteArray t = QByteArray::fromHex(hex);
  ChipComAppendCrc(nullptr, t);
  return t;
}

// The requests of a protected write at level 0 that the user's grant resumes: the variant check and
// programming mode on (refused), both again after the grant, the writes, the block CRC by the family's code
// (crcHex, without its two zero bytes), the check value into its cell, programming mode off.
inline QList<QByteArray> AccessRoadWrite(const QList<QByteArray>& writes, const char* crcHex, quint16 cell,
                                         quint16 checkValue) {
  const QByteArray check = CComRead(mrq::VariantNumbers);
  const TCComInfoValue value[] = {{cell, checkValue}};
  QList<QByteArray> out{check, Crc("0310FF"), check, Crc("0310FF")};
  out << writes << Crc((QByteArray(crcHex) + "0000").constData()) << CComWrite(value) << Crc("031000");
  return out;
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
