#pragma once
// A VTK 570 (or HLD 500) core with its lists and a write sequence against the simulated device over the
// real ChipCom protocol, as the write-sequence tests use it.
#include <QSignalSpy>
#include <QTest>

#include "bus/chipcomcrc.h"
#include "bus/chipcomservices.h"
#include "core/blockconfirm.h"
#include "core/langtexts.h"
#include "devices/infonumber/core/comaccess.h"
#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/vtk570hld500/infomodels.h"
#include "devices/infonumber/core/infowindowcore.h"
#include "devices/infonumber/core/pagelayout.h"
#include "devices/infonumber/core/writesequence.h"
#include "shell/windowcontext.h"
#include "tests/devices/infonumber/vtkcore.h"
#include "tests/support/devicewindowrig.h"

using namespace Qt::StringLiterals;

namespace writerig {

constexpr int WaitMs = 30000;

class TFakeView final : public IInfoWindowView {
 public:
  void EnableControl(const QString&, bool) override {}
  void ShowControl(const QString&, bool) override {}
  void Message(const QString& text) override { Messages << text; }
  int ActivePage() const override { return 1; }
  QStringList Messages;
};

class TFakeAccess final : public IAccessRequests {
 public:
  void RequestAccess(QObject* requester) override { Requesters << requester; }
  QList<QObject*> Requesters;
};

inline QByteArray Crc(QByteArray t) {
  ChipComAppendCrc(nullptr, t);
  return t;
}

// A model's core (VTK 570 unless told) with its lists and a write sequence, the device at level; its
// block services in the short status form when shortStatus is set.
class TWriteRig {
 public:
  explicit TWriteRig(int level, TWriteSequenceSpec spec = WriteSequenceSpec(TInfoModel::VTK570),
                     TInfoModel model = TInfoModel::VTK570, int gen = 2, bool shortStatus = false)
      : Rig(ChipComDevice(model == TInfoModel::HLD500 ? u"hld500"_s : u"vtk570"_s, gen, {{3176, 2}}, shortStatus)) {
    QString error;
    Started = Rig.Start(&error);
    if (!Started) qWarning("%s", qPrintable(error));
    Core = InfoCore(model, gen, &Parent, Controls, Lists, &View, &Access);
    Core->JobEnded = [this](int job, TInfoAction, bool ok) { Ended.append({job, ok}); };
    Sequence = std::make_unique<TWriteSequence>(Core.get(), spec);
    if (!Started) return;
    Rig.Sim()->SetAccessLevel(level);
    // The identity the gate reads: the device's own values, step by step.
    const TInfoGateSpec& gate = Core->Config().Gate;
    for (const QList<quint16>& step : gate.Steps) {
      QList<quint16> values;
      for (quint16 n : step) values << Rig.Sim()->InfoValue(n);
      Core->VariantIdentity += InfoIdentityBytes(step, values, gate.WideNumbers);
    }
  }
  // The HW list's number to be written as value.
  void Change(quint16 number, int value) { Change(Lists.HWList, number, value); }
  // list's number to be written as value; false when the list has no such number.
  bool Change(TViewListCCom& list, quint16 number, int value) {
    bool found = false;
    for (TXChgListItem& e : *list.IdList)
      if (e.InfoNr == number) {
        e.WriteValue = value;
        e.Changed = true;
        found = true;
      }
    return found;
  }
  QList<QByteArray> Requests() const { return Rig.Sim()->Requests(); }
  bool Idle() const { return !Core->AnyJobActive() && Core->BusyCount() == 0 && !Sequence->Active(); }

  DeviceWindowRig Rig;
  bool Started = false;
  QWidget Parent;
  TControlSet Controls;
  TInfoLists Lists;
  TFakeView View;
  TFakeAccess Access;
  std::unique_ptr<TInfoWindowCore> Core;
  std::unique_ptr<TWriteSequence> Sequence;
  QList<std::pair<int, bool>> Ended;
};

}  // namespace writerig

using namespace writerig;
