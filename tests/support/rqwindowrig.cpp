/*
 * Opens an EEPROM window on a simulated device and drives its controls, so that tests can compare
 * the form's state with the writes the device recorded. A test starts the rig, has the window
 * opened and its pages read, then works the controls by object name. The recorded writes are then
 * picked out by memory letter and address range.
 */
#include "tests/support/rqwindowrig.h"

namespace rqwindowtest {

std::unique_ptr<DeviceWindowRig> StartedRig(const QString& profileName, const SimScriptOptions& scripts) {
  return eepromwindowtest::StartedEepromRig(profileName, scripts);
}

bool Idle(TEepromWindow* w, const QStringList& pages) {
  for (const QString& page : pages)
    if (w->PageBusy(page)) return false;
  return true;
}

TEepromWindow* OpenAndRead(DeviceWindowRig& rig, const QStringList& read, QStringList idle) {
  if (idle.isEmpty()) idle = read;
  if (!rig.Scan()) return nullptr;
  TEepromWindow* window = eepromwindowtest::WindowOf(rig.OpenDeviceWindow());
  if (!window) return nullptr;
  for (const QString& page : read) {
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(page));
    // Read once and idle must hold at the same moment; a timeout on one page gives up the whole
    // opening.
    if (!QTest::qWaitFor([&] { return window->PageReadOnce(page) && Idle(window, idle); }, JobWaitMs))
      return nullptr;
  }
  return window;
}

QString Text(TEepromWindow* w, const QString& control) {
  const TFormControl* c = w->Form().Control(control);
  return c ? c->Text : QStringLiteral("<none>");
}

void SetRow(TEepromWindow* w, const QString& group, int row, const QString& text) {
  auto* g = w->findChild<TEditGroup*>(group);
  QVERIFY2(g, qPrintable(group));
  g->GetEdit(row)->setText(text);
  // Setting text from code does not emit editingFinished, so it is emitted by hand.
  g->GetEdit(row)->editingFinished();
  w->Form().SetText(group + QLatin1Char('/') + QString::number(row), text);
}

void Click(TEepromWindow* w, const QString& name) {
  auto* b = w->findChild<QAbstractButton*>(name);
  QVERIFY2(b && b->isEnabled(), qPrintable(name));
  b->click();
}

QStringList WritesTo(const QStringList& wire, QChar letter, int first, int count) {
  QStringList out;
  for (const QString& item : wire) {
    if (item.isEmpty() || item.at(0) != letter || !item.contains(QLatin1Char('='))) continue;
    // For "S128=5" the '=' is at index 4, so three characters from index 1 give 128.
    const int address = item.mid(1, item.indexOf(QLatin1Char('=')) - 1).toInt();
    if (address >= first && address < first + count) out << item;
  }
  return out;
}

QString Item(QChar letter, int address, int value) {
  return QStringLiteral("%1%2=%3").arg(letter).arg(address).arg(value);
}

void RefusedCommandOnce(DeviceWindowRig& rig, TEepromWindow* w, const QString& button, int functionCode) {
  auto* c = w->findChild<Rq::TCommissioning*>();
  QVERIFY(c);
  QVERIFY(rig.Sim()->InjectFault(QStringLiteral("refuse:1000")));
  // Queued before the click, because a prompt that finds no expectation fails the test.
  rig.Prompts.ExpectMessage(QStringLiteral("Error during data transfer"));
  Click(w, button);
  QTRY_VERIFY_WITH_TIMEOUT(rig.Prompts.AllAnswered() && !c->CommandBusy(), JobWaitMs);
  rig.Sim()->ClearFaults();
  // With the fault gone and the record emptied, a command sent again during the wait below would
  // show up as a fresh write.
  rig.Sim()->ClearRadi2Items();
  QTest::qWait(200);
  QVERIFY(Radi2Wire(*rig.Sim()).filter(QStringLiteral("S%1=").arg(functionCode)).isEmpty());
  QCOMPARE(rig.Prompts.Shown().size(), 1);
  auto* b = w->findChild<QAbstractButton*>(button);
  QVERIFY(b && b->isEnabled());
}

}  // namespace rqwindowtest
