#pragma once
// A VTK 570 core with its lists and a write sequence against the simulated device over the real ChipCom
// protocol, as the write-sequence tests use it.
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

// A VTK 570 core with its lists and a write sequence, the device at level.
class TWriteRig {
 public:
  explicit TWriteRig(int level, TWriteSequenceSpec spec = WriteSequenceSpec(TInfoModel::VTK570))
      : Rig(ChipComDevice(u"vtk570"_s, 2, {{3176, 2}})) {
    QString error;
    Started = Rig.Start(&error);
    if (!Started) qWarning("%s", qPrintable(error));
    Core = VtkCore(2, &Parent, Controls, Lists, &View, &Access);
    Core->JobEnded = [this](int job, TInfoAction, bool ok) { Ended.append({job, ok}); };
    Sequence = std::make_unique<TWriteSequence>(Core.get(), spec);
    Core->VariantIdentity = QByteArray::fromHex("0000023A000300010001" "0002");
    if (Started) Rig.Sim()->SetAccessLevel(level);
  }
  // The HW list's 3176 to be written as value.
  void Change(quint16 number, int value) {
    for (TXChgListItem& e : *Lists.HWList.IdList)
      if (e.InfoNr == number) {
        e.WriteValue = value;
        e.Changed = true;
      }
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
