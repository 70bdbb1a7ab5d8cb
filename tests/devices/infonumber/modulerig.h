#pragma once
// A VTK 570 or HLD 500 window opened through the real scan against the simulated device, for the tests
// of the module and network pages: the window's controls by name, the production user for the access
// dialog and the waits for the window to settle.
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabWidget>
#include <QTest>

#include "core/widgets/editgroup.h"
#include "devices/infonumber/vtk570hld500/infomodels.h"
#include "devices/infonumber/infonumberwindows.h"
#include "devices/infonumber/vtk570hld500/infowindows.h"
#include "tests/devices/infonumber/openedwindowrig.h"
#include "tests/support/devicewindowrig.h"

namespace modulerig {

inline constexpr int WaitMs = 30000;

struct TOpened {
  explicit TOpened(const QString& device, int fw, QList<QPair<quint16, quint16>> values)
      : Rig(ChipComDevice(device, fw, values)) {
    RegisterInfoNumberWindows(Rig.Registry);
  }
  bool Open() {
    QString error;
    if (!Rig.Start(&error)) {
      qWarning("%s", qPrintable(error));
      return false;
    }
    if (!Rig.Scan()) return false;
    Sub = Rig.OpenDeviceWindow();
    Form = Sub ? qobject_cast<TInfoNumberForm*>(Sub->widget()) : nullptr;
    if (!Form) return false;
    return QTest::qWaitFor(
        [this] {
          // Settled: the hardware read and the warning list of the opening have ended.
          return !Form || (Form->Pages()->isEnabled() && !Form->Core().Running(infojob::HW) &&
                           !Form->Statistics().WarningListRunning());
        },
        modulerig::WaitMs);
  }
  // The production user: the access dialog's level 100 item, answered by the challenge.
  void ProductionUser() {
    Rig.Access.SetAccessRunner([this](AccessLevelSession* s) {
      ++Dialogs;
      (void)QTest::qWaitFor([&] { return s->OkEnabled(); }, modulerig::WaitMs);
      s->SelectItem(5);
      s->ClickOk();
      (void)QTest::qWaitFor([&] { return s->Closed() || s->OkEnabled(); }, modulerig::WaitMs);
      if (!s->Closed()) s->Close();
    });
  }
  TEditGroup* Group(const QString& name) const { return qobject_cast<TEditGroup*>(Form->Control(name)); }
  QLineEdit* Edit(const QString& name) const { return qobject_cast<QLineEdit*>(Form->Control(name)); }
  void Click(const QString& name) const {
    QWidget* w = Form->Control(name);
    QVERIFY2(w && w->isEnabled(), qPrintable(name));
    QMetaObject::invokeMethod(w, "click");
  }
  bool Idle() const { return !Form->Core().AnyJobActive() && Form->Core().BusyCount() == 0 && !Form->Writes().Active(); }
  bool Finish() {
    return QTest::qWaitFor([this] { return Idle(); }, modulerig::WaitMs);
  }
  QList<SimBlockService> Blocks() const { return Rig.Sim()->BlockServices(); }

  DeviceWindowRig Rig;
  QMdiSubWindow* Sub = nullptr;
  QPointer<TInfoNumberForm> Form;
  int Dialogs = 0;
};

}  // namespace modulerig
