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
std::unique_ptr<DeviceWindowRig> StartedRig(const QString& profileName, const SimScriptOptions& scripts = {});

// No page of pages reads or writes.
bool Idle(TEepromWindow* w, const QStringList& pages);

// Scanned and opened; each of read shown in turn and read, the window idle on
// the pages of idle (every page of read when idle is empty). Null when any
// step did not come.
TEepromWindow* OpenAndRead(DeviceWindowRig& rig, const QStringList& read, QStringList idle = {});

// A form control's text ("<none>" for a control the form lacks).
QString Text(TEepromWindow* w, const QString& control);

// A row of an edit group typed as the user does.
void SetRow(TEepromWindow* w, const QString& group, int row, const QString& text);

// A button or box of the window clicked; it must be there and enabled.
void Click(TEepromWindow* w, const QString& name);

// The writes ("S128=5") of the record to letter's first..first+count-1, in
// record order.
QStringList WritesTo(const QStringList& wire, QChar letter, int first, int count);

// "S81=1": a write of the record.
QString Item(QChar letter, int address, int value);

// A commissioning command the device refuses (button clicked): one message,
// nothing sent again, the button usable again.
void RefusedCommandOnce(DeviceWindowRig& rig, TEepromWindow* w, const QString& button, int functionCode);

}  // namespace rqwindowtest
