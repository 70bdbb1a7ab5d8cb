#pragma once
// The rig of the RQ family's window tests (RQ 40, RQX): a simulated actuator
// by profile over a pseudo-terminal, its window opened by the real scan and
// dispatch with pages read, and the controls and the device's record of
// writes as the tests compare them.

#include <QAbstractButton>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>

#include "core/widgets/editgroup.h"
#include "devices/eeprom/rq/rqcommissioning.h"
#include "devices/eeprom/ui/eepromwindow.h"
#include "tests/devices/eeprom/windowrighelpers.h"

namespace rqwindowtest {

using eepromwindowtest::JobWaitMs;

// The simulated actuator by profile, its command scripts answering as scripts
// says, with the EEPROM window rigs' generous handshake quiet time.
inline std::unique_ptr<DeviceWindowRig> StartedRig(const QString& profileName, const SimScriptOptions& scripts = {}) {
  return eepromwindowtest::StartedEepromRig(profileName, scripts);
}

// No page of pages reads or writes.
inline bool Idle(TEepromWindow* w, const QStringList& pages) {
  for (const QString& page : pages)
    if (w->PageBusy(page)) return false;
  return true;
}

// Scanned and opened; each of read shown in turn and read, the window idle on
// the pages of idle (every page of read when idle is empty). Null when any
// step did not come.
inline TEepromWindow* OpenAndRead(DeviceWindowRig& rig, const QStringList& read, QStringList idle = {}) {
  if (idle.isEmpty()) idle = read;
  if (!rig.Scan()) return nullptr;
  TEepromWindow* window = eepromwindowtest::WindowOf(rig.OpenDeviceWindow());
  if (!window) return nullptr;
  for (const QString& page : read) {
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(page));
    if (!QTest::qWaitFor([&] { return window->PageReadOnce(page) && Idle(window, idle); }, JobWaitMs))
      return nullptr;
  }
  return window;
}

// A form control's text ("<none>" for a control the form lacks).
inline QString Text(TEepromWindow* w, const QString& control) {
  const TFormControl* c = w->Form().Control(control);
  return c ? c->Text : QStringLiteral("<none>");
}

// A row of an edit group typed as the user does.
inline void SetRow(TEepromWindow* w, const QString& group, int row, const QString& text) {
  auto* g = w->findChild<TEditGroup*>(group);
  QVERIFY2(g, qPrintable(group));
  g->GetEdit(row)->setText(text);
  g->GetEdit(row)->editingFinished();
  w->Form().SetText(group + QLatin1Char('/') + QString::number(row), text);
}

// A button or box of the window clicked; it must be there and enabled.
inline void Click(TEepromWindow* w, const QString& name) {
  auto* b = w->findChild<QAbstractButton*>(name);
  QVERIFY2(b && b->isEnabled(), qPrintable(name));
  b->click();
}

// The writes ("S128=5") of the record to letter's first..first+count-1, in
// record order.
inline QStringList WritesTo(const QStringList& wire, QChar letter, int first, int count) {
  QStringList out;
  for (const QString& item : wire) {
    if (item.isEmpty() || item.at(0) != letter || !item.contains(QLatin1Char('='))) continue;
    const int address = item.mid(1, item.indexOf(QLatin1Char('=')) - 1).toInt();
    if (address >= first && address < first + count) out << item;
  }
  return out;
}

// "S81=1": a write of the record.
inline QString Item(QChar letter, int address, int value) {
  return QStringLiteral("%1%2=%3").arg(letter).arg(address).arg(value);
}

// A commissioning command the device refuses (button clicked): one message,
// nothing sent again, the button usable again.
inline void RefusedCommandOnce(DeviceWindowRig& rig, TEepromWindow* w, const QString& button, int functionCode) {
  auto* c = w->findChild<Rq::TCommissioning*>();
  QVERIFY(c);
  QVERIFY(rig.Sim()->InjectFault(QStringLiteral("refuse:1000")));
  rig.Prompts.ExpectMessage(QStringLiteral("Error during data transfer"));
  Click(w, button);
  QTRY_VERIFY_WITH_TIMEOUT(rig.Prompts.AllAnswered() && !c->CommandBusy(), JobWaitMs);
  rig.Sim()->ClearFaults();
  rig.Sim()->ClearRadi2Items();
  QTest::qWait(200);
  QVERIFY(Radi2Wire(*rig.Sim()).filter(QStringLiteral("S%1=").arg(functionCode)).isEmpty());
  QCOMPARE(rig.Prompts.Shown().size(), 1);
  auto* b = w->findChild<QAbstractButton*>(button);
  QVERIFY(b && b->isEnabled());
}

}  // namespace rqwindowtest
