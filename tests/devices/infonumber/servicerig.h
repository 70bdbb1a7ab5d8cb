#pragma once
// The K8 group's commands on a simulated device over the real ChipCom
// protocol, with a family's rows: the messages they show, the requests the
// device saw, and a command run to its end.

#include <QSignalSpy>
#include <span>

#include "devices/infonumber/core/servicecommands.h"
#include "tests/support/devicewindowrig.h"

class TServiceRig {
 public:
  static constexpr int WaitMs = 30000;

  TServiceRig(const TRigProfile& profile, int level,
              std::span<const TServiceCommandRow> rows = ServiceCommandTable())
      : Rig(profile) {
    QString error;
    Started = Rig.Start(&error);
    if (!Started) qWarning("%s", qPrintable(error));
    Commands = std::make_unique<TServiceCommands>(&Owner, [this](const QString& t) { Messages << t; });
    Commands->SetRows(rows);
    if (Started) Rig.Sim()->SetAccessLevel(level);
  }
  // Runs a command to its end; false when it was not started or did not end.
  bool Run(const std::function<bool()>& command, bool* ok = nullptr) {
    QSignalSpy finished(Commands.get(), &TServiceCommands::Finished);
    if (!command()) return false;
    if (finished.isEmpty() && !finished.wait(WaitMs)) return false;
    if (ok) *ok = finished.first().at(1).toBool();
    return true;
  }
  QList<QByteArray> Requests() const { return Rig.Sim()->Requests(); }

  DeviceWindowRig Rig;
  bool Started = false;
  QObject Owner;
  QStringList Messages;
  std::unique_ptr<TServiceCommands> Commands;
};
