#pragma once
// An info-number window as the program opens it: the simulated device by
// profile over a pseudo-terminal, the real scan, and the window opened
// through the registry with the device's process state set beforehand.
#include <QCheckBox>
#include <QComboBox>
#include <QList>
#include <QMdiSubWindow>
#include <QPair>
#include <QPointer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "core/langtexts.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/infonumberwindows.h"
#include "devices/infonumber/vtk570hld500/infowindows.h"
#include "tests/support/devicewindowrig.h"

// Once per test program: English texts, the window's first poll soon after opening.
inline void SetUpInfoWindowTests() {
  TLangTexts::Instance().SetLanguage(LangEnglish);
  TInfoNumberForm::PollStartDelayMs = 100;
}

// The requests (byte 8) of the manual telegrams the simulated device received, in order.
inline QList<int> ManualRequestsSeen(const Simulator& sim) {
  QList<int> out;
  for (const QByteArray& t : sim.Requests())
    if (t.size() >= 10 && quint8(t[1]) == 0x8A) out << quint8(t[8]);
  return out;
}

struct TOpenedInfoWindow {
  // turnaroundMs: how long the device takes before it answers a telegram.
  TOpenedInfoWindow(const QString& device, int fw, QList<QPair<quint16, quint16>> values, int turnaroundMs = 0) {
    TRigProfile profile = ChipComDevice(device, fw, values);
    profile.TurnaroundMs = turnaroundMs;
    Rig = std::make_unique<DeviceWindowRig>(profile);
    RegisterInfoNumberWindows(Rig->Registry);
  }
  // Started, the process state set, scanned and the window opened; false
  // (with the rig's error logged) when any step failed.
  bool StartAndOpen(const SimProcessState& state) { return Open(&state); }
  // The same with the process state the profile starts with when state is null.
  bool Open(const SimProcessState* state = nullptr) {
    QString error;
    if (!Rig->Start(&error)) {
      qWarning("%s", qPrintable(error));
      return false;
    }
    if (state) Rig->Sim()->SetProcessState(*state);
    if (!Rig->Scan()) return false;
    Sub = Rig->OpenDeviceWindow();
    Form = Sub ? qobject_cast<TInfoNumberForm*>(Sub->widget()) : nullptr;
    return Form != nullptr;
  }
  // The HW page's market set to index and the HW list written through the protected sequence, with
  // validation off (the parameter rules a validated HW write runs first need the unread parameter page):
  // the write's result, false when it never ended.
  bool WriteMarket(int index, int waitMs) {
    auto* market = qobject_cast<QComboBox*>(Form->Control(QStringLiteral("CbBxMarkt")));
    auto* validation = qobject_cast<QCheckBox*>(Form->Control(QStringLiteral("chkbxDefaultparas")));
    if (!market || !validation) return false;
    market->setCurrentIndex(index);
    validation->setChecked(false);
    QSignalSpy finished(&Form->Writes(), &TWriteSequence::Finished);
    Form->WriteClick(infojob::HW);
    if (!finished.wait(waitMs) && finished.isEmpty()) return false;
    return finished.first().first().toBool();
  }
  int Role(const char* name) const { return Form->Core().Config().RoleIndex(QLatin1String(name)); }
  // The role's buffer idle with its reply handled. The protocol marks a buffer idle before the window's
  // message about it is delivered, so a look in between sees "idle" while the window has not yet acted on
  // the reply (stopped its watchdog, taken the Com-Access byte); on a loaded machine that look happens.
  // The message is delivered before the buffer counts as idle here; a reply that queues the buffer again
  // keeps the wait going.
  bool Idle(int role) const {
    if (Form->Core().Buffer(role)->State != xsIdle) return false;
    QCoreApplication::sendPostedEvents();
    return Form && Form->Core().Buffer(role)->State == xsIdle;
  }
  // The window's job starts of the role, in order.
  QList<TInfoStartRecord> Starts(int role) const {
    QList<TInfoStartRecord> out;
    for (const TInfoStartRecord& s : Form->Core().StartLog())
      if (s.Role == role) out << s;
    return out;
  }

  std::unique_ptr<DeviceWindowRig> Rig;
  QMdiSubWindow* Sub = nullptr;
  QPointer<TInfoNumberForm> Form;
};
