// The lists of the VTK 570 and HLD 500 windows against the simulated devices, end to end: the program's bus
// scan identifies the device, every list the loader builds is read through the real ChipCom protocol two info
// numbers per telegram, every number answers a value and the 32-bit pairs combine, and the data blocks of
// the network name and the warning bitmap are read in pieces. The simulator's profiles are written from the
// device descriptions on their own, so a number one side lacks shows a transcription error.
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "bus/chipcomcrc.h"
#include "core/chipcomcodes.h"
#include "core/busdevice.h"
#include "core/langtexts.h"
#include "core/workdir.h"
#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/core/pagelayout.h"
#include "shell/devicetable.h"
#include "shell/scancontroller.h"
#include "sim/simprofile.h"
#include "tests/bus/chipcomrig.h"
#include "tests/shell/scanrig.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TInfoModel)

namespace {


QString DeviceOf(TInfoModel model) { return model == TInfoModel::VTK570 ? u"vtk570"_s : u"hld500"_s; }

class TOnline {
 public:
  TOnline(TInfoModel model, int gen)
      : m_rig({false, 0, false, 0}, 19200, [&](SimOptions& o) {
          o.DeviceProfile = DeviceOf(model);
          o.Firmware = gen;
        }) {}

  bool Start(QString* error) { return m_rig.Start(error); }
  TChipComRig& Rig() { return m_rig; }

  // One telegram (without its CRC) through the protocol; the reply, or empty when it failed.
  QByteArray Exchange(QByteArray telegram) {
    ChipComAppendCrc(nullptr, telegram);
    auto buffer = m_rig.Raw(telegram, ReplyKindData);
    if (!m_rig.Run(buffer.get()) || m_rig.Wnd.Count(WM_XCHG_DONE, buffer.get()) != 1) return {};
    Requests << telegram;
    m_last = std::move(buffer);
    return m_last->Reply;
  }
  const TXChgBytes_CCom* LastBuffer() const { return m_last.get(); }

  // A data block read as a window reads it: its size and piece size, then the pieces.
  QByteArray ReadBlock(int block, int* pieces) {
    QByteArray info;
    info.append(char(4)).append(char(K9_0_BLOCK_INFO)).append(char(0)).append(char(block));
    const QByteArray answer = Exchange(info);
    if (answer.size() < 6) return {};
    const int size = quint8(answer[1]) << 8 | quint8(answer[2]);
    const int piece = quint8(answer[3]);
    QByteArray data;
    *pieces = 0;
    for (int offset = 0; offset < size && piece > 0; offset += piece) {
      QByteArray read;
      read.append(char(7)).append(char(K9_1_BLOCK_READ)).append(char(0)).append(char(block));
      read.append(char(offset >> 8)).append(char(offset & 0xFF)).append(char(piece));
      const QByteArray part = Exchange(read);
      if (part.size() < 3) return {};
      data += part.mid(1, part.size() - 2);
      ++*pieces;
    }
    return data;
  }

  // Reads a whole list from its first info number, as the list jobs do.
  bool ReadList(TViewListCCom& list, int* telegrams) {
    *telegrams = 0;
    qint32 id = list.FirstId();
    for (int guard = 0; guard < 200; ++guard) {
      const QByteArray reply = Exchange(list.BuildReadTelegram(id));
      if (reply.size() <= 3) return false;
      ++*telegrams;
      bool ok = false;
      const qint32 last = list.StoreReadReply(LastBuffer(), &ok);
      if (!ok) return false;
      id = list.NextId(last);
      if (id == list.FirstId()) return true;
    }
    return false;
  }

  QList<QByteArray> Requests;

 private:
  TChipComRig m_rig;
  std::unique_ptr<TXChgBytes_CCom> m_last;
};

}  // namespace

class TestInfoListsOnline : public QObject {
  Q_OBJECT

  QTemporaryDir m_work;

 private slots:
  void initTestCase() {
    TLangTexts::Instance().SetLanguage(LangEnglish);
    QVERIFY(m_work.isValid());
    WorkDir = m_work.path();
    SetProgramDir(m_work.path());
  }
  void cleanup() { DeviceTable().Reset(); }

  void readsEveryList_data() {
    QTest::addColumn<TInfoModel>("model");
    QTest::addColumn<int>("gen");
    for (int gen : {0, 1, 2}) QTest::addRow("VTK 570 gen %d", gen) << TInfoModel::VTK570 << gen;
    for (int gen : {0, 1, 2, 3, 4}) QTest::addRow("HLD 500 gen %d", gen) << TInfoModel::HLD500 << gen;
  }
  void readsEveryList() {
    QFETCH(TInfoModel, model);
    QFETCH(int, gen);
    TOnline online(model, gen);
    QString error;
    QVERIFY2(online.Start(&error), qPrintable(error));

    // The real scan finds the device and its firmware.
    {
      DeviceTable().Reset();
      TScanHostStub host;
      TScanController scan(&host);
      scan.BusScanClick();
      QVERIFY(QTest::qWaitFor([] { return !DeviceTable().ScanActive; }, 20000));
      QCOMPARE(DeviceTable().DeviceCount(), 1);
      const TDeviceEntry& e = *DeviceTable().Entry(1);
      QCOMPARE(e.FormName, InfoModelFormName(model));
      const QString name = model == TInfoModel::VTK570 ? u"VTK 570 Fw %1"_s : u"HLD 500 Fw %1"_s;
      QCOMPARE(e.Name, name.arg(gen, 2, 10, QLatin1Char('0')));
    }

    TInfoListTables tables;
    TPageLayout layout;
    QStringList errors;
    QVERIFY(tables.Load(model, &errors) && layout.Load(model, &errors));
    QWidget parent;
    const TControlSet controls = BuildControlSet(layout, &parent, gen, LangGerman);
    TInfoLists lists;
    QVERIFY2(tables.Build(lists, gen, controls.Lookup(), &errors), qPrintable(errors.join(u'\n')));

    // A statistics list without warning rows gets them from the device's warning bitmap, in pieces.
    int pieces = 0;
    const QByteArray bitmap = online.ReadBlock(3, &pieces);
    QVERIFY(!bitmap.isEmpty());
    QVERIFY(pieces > 1);
    const QList<int> codes = WarningCodesOfBitmap(bitmap);
    QVERIFY(!codes.isEmpty());
    for (TInfoList which : {TInfoList::TotalStat, TInfoList::OperatorStat}) {
      TViewListCCom& list = lists[which];
      if (list.IdList) continue;
      for (int code : codes)
        TInfoListTables::AddWarningRow(list, which == TInfoList::TotalStat ? TotalWarningBase : OperatorWarningBase,
                                       code, nullptr);
      TInfoListTables::FinishList(list);
    }

    SimProfile profile;
    QVERIFY(SimProfile::Prepare(DeviceOf(model), {}, gen, {}, &profile, &error));
    for (int i = 0; i < InfoListCount; ++i) {
      TViewListCCom& list = lists[TInfoList(i)];
      const QString name = InfoListName(TInfoList(i));
      online.Requests.clear();
      int telegrams = 0;
      QVERIFY2(online.ReadList(list, &telegrams), qPrintable(name));
      QVERIFY(list.IdList.has_value());
      QCOMPARE(telegrams, (int(list.IdList->size()) + 1) / 2);
      for (const QByteArray& request : online.Requests)
        QVERIFY2(quint8(request[1]) == 0x51 || quint8(request[1]) == 0x52, qPrintable(name));
      for (int k = 0; k < list.Count(); ++k) {
        const TViewItemCCom* item = list[k];
        const QString what = u"%1 %2"_s.arg(name).arg(item->InfoNr);
        QVERIFY2(profile.Numbers.contains(quint16(item->InfoNr)), qPrintable(what + u" not in the device"_s));
        const quint16 raw = profile.Numbers.value(quint16(item->InfoNr)).Value;
        QVERIFY2(raw != 0x8000, qPrintable(what + u" answers no value"_s));
        if (item->ValueKind == cvLongHigh) {
          const quint16 low = profile.Numbers.value(quint16(list[k - 1]->InfoNr)).Value;
          QCOMPARE(item->RawValue, qint32(low) + qint32(raw) * 65536);
        } else {
          QCOMPARE(item->RawValue, qint32(raw));
        }
        // Values the device holds lie within the row's limits.
        if (item->LimitsOn) QVERIFY2(item->MinValue <= item->Value && item->Value <= item->MaxValue, qPrintable(what));
      }
    }

    // The network name in pieces.
    const QByteArray name = online.ReadBlock(1, &pieces);
    QCOMPARE(name, profile.Blocks.value(1).Data);
    QVERIFY(pieces > 1);
    QCOMPARE(bitmap, profile.Blocks.value(3).Data);
  }
};

QTEST_MAIN(TestInfoListsOnline)
#include "tst_infolistsonline.moc"
