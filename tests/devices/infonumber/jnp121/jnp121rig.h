#pragma once
// The JNP 121 window opened against the simulated JNP 121 (real scan, dispatch), with the helpers its tests
// share: the page shown and read, a button clicked, the window idle again, and the device's telegrams named
// by step.

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "bus/chipcomcrc.h"
#include "core/accesscodes.h"
#include "core/viewlistccom.h"
#include "core/widgets/editgroup.h"
#include "devices/infonumber/jnp121/jnp121family.h"
#include "devices/infonumber/jnp121/jnp121window.h"
#include "tests/devices/infonumber/openedwindowrig.h"

namespace jnp121test {

constexpr int WaitMs = 20000;
constexpr int HWPage = 6;

inline QByteArray Crc(const char* hex) {
  QByteArray t = QByteArray::fromHex(hex);
  ChipComAppendCrc(nullptr, t);
  return t;
}

// The access request [06][12][level][00][code] with the fixed code of the level.
inline QByteArray FixedAccessRequest(int level) {
  const quint16 code = FixedAccessCode(level).value_or(0);
  QByteArray t = QByteArray::fromHex("0612");
  t.append(char(level));
  t.append(char(0));
  t.append(char(code >> 8));
  t.append(char(code & 0xFF));
  ChipComAppendCrc(nullptr, t);
  return t;
}

// A telegram the device got, named: "variant", "mode", "on", "off", "w<number>" for a write (its first
// number), "crc<block>" and "poll<block>" for the block CRC, "k8:<code hex>" for a service command, "r<number>"
// for any other read; the process image is left out.
inline QStringList Steps(const QList<QByteArray>& requests) {
  QStringList out;
  for (const QByteArray& t : requests) {
    if (t.size() < 2) continue;
    const quint8 service = quint8(t[1]);
    const auto word = [&](int at) { return t.size() > at + 1 ? quint8(t[at]) << 8 | quint8(t[at + 1]) : -1; };
    if (service == 0x41 || service == 0x40) continue;
    if (t == Crc("04510C5F")) out << QStringLiteral("variant");
    else if (t == Crc("0211")) out << QStringLiteral("mode");
    else if (t == Crc("0310FF")) out << QStringLiteral("on");
    else if (t == Crc("031000")) out << QStringLiteral("off");
    else if ((service & 0xF0) == 0x60) out << QStringLiteral("w%1").arg(word(2));
    else if ((service & 0xF0) == 0x50) out << QStringLiteral("r%1").arg(word(2));
    else if (service == 0x84 && word(2) == 0x8004)
      out << (t.size() > 5 && t[5] ? QStringLiteral("poll%1") : QStringLiteral("crc%1")).arg(quint8(t[4]));
    else if (service == 0x84 || service == 0x80) out << QStringLiteral("k8:%1").arg(word(2), 4, 16, QLatin1Char('0'));
    else out << QString::fromLatin1(t.toHex());
  }
  return out;
}

// A stand-in for a parameter page's list: one edit per number, the list given to the window's job.
struct TStandInList {
  explicit TStandInList(QList<quint16> numbers) {
    for (quint16 n : numbers) {
      Edits.push_back(std::make_unique<QLineEdit>());
      List.Add(TViewItemCComArgs{.InfoNr = n, .ValueKind = cvUInt, .Control = Edits.back().get(), .Precision = 8});
    }
    List.BuildIdList();
  }
  // The values typed and taken as changed.
  void Type(const QList<quint16>& values) {
    for (int i = 0; i < values.size() && i < int(Edits.size()); ++i) Edits[size_t(i)]->setText(QString::number(values[i]));
    List.ReadControls();
  }
  std::vector<std::unique_ptr<QLineEdit>> Edits;
  TViewListCCom List;
};

struct TJnpWindow : TOpenedInfoWindow {
  explicit TJnpWindow(QList<QPair<quint16, quint16>> values = {}, int fw = 2)
      : TOpenedInfoWindow(QStringLiteral("jnp121"), fw, std::move(values)) {}
  TfrmJNP121* Jnp() const { return qobject_cast<TfrmJNP121*>(Form.data()); }
  bool Identified() {
    return Open() && QTest::qWaitFor([&] { return !Form || Form->Variant != 0; }, WaitMs) && Form;
  }
  TEditGroup* HWRows() const { return qobject_cast<TEditGroup*>(Form->Control(QStringLiteral("EGrpHWParas"))); }
  // The HW page shown and read.
  bool HWRead() {
    Form->Pages()->setCurrentIndex(HWPage);
    return QTest::qWaitFor([&] {
      return !Form || (Form->Core().State(infojob::HW) == TInfoJobState::Idle &&
                       HWRows()->GetEditText(0).trimmed() != QString());
    }, WaitMs) && Form;
  }
  void Click(const QString& name) {
    if (auto* b = qobject_cast<QPushButton*>(Form->Control(name))) b->click();
  }
  bool Idle() {
    return QTest::qWaitFor([&] {
      return !Form || (!Form->Core().AnyJobActive() && Form->Core().BusyCount() == 0 && !Form->Writes().Active() &&
                       !Form->Service().Busy());
    }, WaitMs) && Form;
  }
};

// The window of a device of variant 1 unless told otherwise, with its parameter pages read.
struct TPagesWindow : TJnpWindow {
  static constexpr int ExpertPage = 1;
  explicit TPagesWindow(QList<QPair<quint16, quint16>> values = {{3167, 1}}) : TJnpWindow(std::move(values)) {}
  TEditGroup* Rows(const char* name) const { return qobject_cast<TEditGroup*>(Form->Control(QLatin1String(name))); }
  QString Text(const char* group, int row) const { return Rows(group)->GetEditText(row).trimmed(); }
  // Opened, identified, the expert page shown and both pages read.
  bool PagesRead() {
    if (!Identified()) return false;
    Form->Pages()->setCurrentIndex(ExpertPage);
    return QTest::qWaitFor([&] {
      return !Form || (Text("EGrpFSZeiten", 0) != QString() && Text("EGrpNFSITW", 0) != QString());
    }, WaitMs) && Form && Idle();
  }
  void Click(const char* name) { TJnpWindow::Click(QLatin1String(name)); }
  void Click(const QString& name) { TJnpWindow::Click(name); }
};

}  // namespace jnp121test
