#pragma once
// An access road in a stand-in main window, the ChipCom protocol talking to
// the device simulator, and scripted users for the dialogs: the sessions run
// as the dialogs would run them, without any widget.

#include <QCoreApplication>
#include <QTest>
#include <functional>

#include "core/accesscodes.h"
#include "core/windowhandles.h"
#include "shell/accessleveldlg.h"
#include "shell/accessroad.h"
#include "shell/pindlg.h"
#include "sim/chipcomdevice.h"
#include "tests/bus/chipcomrig.h"

// The main window: hands WM_ACCESS_REQUEST to its road.
class TMainStandIn : public QObject {
 public:
  TAccessRoad Road{this};
  int Requests = 0;
  bool event(QEvent* e) override {
    if (TWinMessage* m = AsWinMessage(e)) {
      if (m->Msg == WM_ACCESS_REQUEST) {
        ++Requests;
        Road.HandleAccessRequest(*m);
      }
      return true;
    }
    return QObject::event(e);
  }
};

// What the user does in the access-level dialog.
struct TAccessUser {
  int Item = 0;
  QString Pin;
  int WaitForRequesters = 0;  // wait until this many windows asked before clicking OK
  bool Cancel = false;        // cancel at once instead of clicking OK
};

// What the scripted user saw.
struct TAccessSeen {
  int Dialogs = 0;
  int ShownItem = -1;       // the item selected after the level query
  bool StayedOpen = false;  // after OK the dialog stayed open (it was then cancelled)
  bool PinGroupVisible = true;
  bool OkOffInFlight = false;  // OK was off while the request was under way
};

inline TAccessRoad::TAccessRunner ScriptedAccessUser(const TAccessUser& user, TAccessSeen& seen) {
  return [user, &seen](AccessLevelSession* s) {
    ++seen.Dialogs;
    seen.PinGroupVisible = s->PinGroupVisible();
    // The level query is answered (or there is nothing to send it over).
    (void)QTest::qWaitFor([&] { return s->OkEnabled() || !ChipComProtocolOpen(); }, 5000);
    seen.ShownItem = s->SelectedItem();
    if (user.Cancel) {
      s->Close();
      return;
    }
    s->SelectItem(user.Item);
    s->SetPinText(user.Pin);
    s->ClickOk();
    seen.OkOffInFlight = !s->Closed() && !s->OkEnabled();
    (void)QTest::qWaitFor([&] { return s->Closed() || s->OkEnabled(); }, 20000);
    if (!s->Closed()) {
      seen.StayedOpen = true;
      s->Close();
    }
  };
}

// A JNP 121 takes its levels by fixed codes.
inline void MakeJnpDevice(Simulator& sim) {
  sim.RegisterService(0x12, [](SimServiceContext& ctx) {
    const QByteArray& t = ctx.Request;
    if (quint8(t[0]) != 6) return SimReply::Nak();
    const int level = quint8(t[2]);
    const quint16 code = quint16(quint8(t[4]) << 8 | quint8(t[5]));
    if (level == 0) {
      ctx.Device->SetAccessLevel(0);
      return SimReply::Ack();
    }
    const std::optional<quint16> expected = FixedAccessCode(level);
    if (!expected || *expected != code) return SimReply::Nak();
    ctx.Device->SetAccessLevel(level);
    return SimReply::Ack();
  });
}

// The requests the device saw, without their CRC, as hex.
inline QStringList RequestsHex(const Simulator& sim) {
  QStringList list;
  for (const QByteArray& r : sim.Requests())
    list.append(QString::fromLatin1(r.left(r.size() - 1).toHex(' ')).toUpper());
  return list;
}
