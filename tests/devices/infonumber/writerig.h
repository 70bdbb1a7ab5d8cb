#pragma once
// A VTK 570 core with its lists and a write sequence against the simulated device over the real ChipCom
// protocol, as the write-sequence tests use it.
#include <QSignalSpy>
#include <QTest>

#include "bus/chipcomcrc.h"
#include "bus/chipcomservices.h"
#include "core/blockconfirm.h"
#include "core/langtexts.h"
#include "devices/infonumber/comaccess.h"
#include "devices/infonumber/infolisttables.h"
#include "devices/infonumber/infomodels.h"
#include "devices/infonumber/infowindowcore.h"
#include "devices/infonumber/pagelayout.h"
#include "devices/infonumber/writesequence.h"
#include "shell/windowcontext.h"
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
      : Rig(profile()) {
    QString error;
    Started = Rig.Start(&error);
    if (!Started) qWarning("%s", qPrintable(error));
    TInfoListTables tables;
    TPageLayout layout;
    QStringList errors;
    tables.Load(TInfoModel::VTK570, &errors);
    layout.Load(TInfoModel::VTK570, &errors);
    Controls = BuildControlSet(layout, &Parent, 2, LangGerman);
    tables.Build(Lists, 2, Controls.Lookup(), &errors);
    Core = std::make_unique<TInfoWindowCore>(InfoWindowConfig(TInfoModel::VTK570, 2), &View, &Access);
    for (int i = 0; i < InfoListCount; ++i) Core->SetList(i, &Lists[TInfoList(i)]);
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

  static TRigProfile profile() {
    TRigProfile p;
    p.DeviceProfile = u"vtk570"_s;
    p.Firmware = 2;
    p.Values = {{3176, 2}};
    return p;
  }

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
