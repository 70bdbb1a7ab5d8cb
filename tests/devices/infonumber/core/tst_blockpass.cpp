// The device-wide block-CRC pass ("Init All") and its one-block form ("InitHW"): the successor tables walked
// by model, generation and Copy2KLS, and the pass against the simulated VTK 570 and HLD 500 over the real
// ChipCom protocol: the block services in order, every cell matching, programming mode off; a refusal ends it
// (VTK 570) or asks "Fast-Init abbrechen?" (HLD 500).
#include <QSignalSpy>
#include <QTest>

#include "bus/chipcomcrc.h"
#include "bus/chipcomservices.h"
#include "core/langtexts.h"
#include "devices/infonumber/core/blockpass.h"
#include "devices/infonumber/core/servicecommands.h"
#include "tests/support/devicewindowrig.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitMs = 30000;

// "8003:1 8006:1 ... off": the steps of a pass by the tables, walked here step by step.
QString Walk(const TBlockPassSpec& spec) {
  QStringList steps;
  TPassStep s{CComBlockPass, 1};
  for (int guard = 0; guard < 40; ++guard) {
    if (s.Code == 0) {
      steps << u"off"_s;
      break;
    }
    steps << QString::number(s.Code, 16) + u':' + QString::number(s.Block);
    std::optional<TPassStep> next;
    if (s.Code == CComBlockCopy)
      next = PassNextAfterCopy(spec, s.Block);
    else if (s.Block == 11 && !spec.HwOnly)
      next = spec.Copy ? TPassStep{CComBlockCopy, 11} : TPassStep{};
    else
      next = PassNextAfterCell(spec, PassCellOf(spec.Model, s.Block));
    if (!next) {
      steps << u"stop"_s;
      break;
    }
    s = *next;
  }
  return steps.join(u' ');
}

QString Trace(const QList<SimBlockService>& services) {
  QStringList steps;
  for (const SimBlockService& s : services)
    if (s.Flag == 0) steps << QString::number(s.Code, 16) + u':' + QString::number(s.Block);
  return steps.join(u' ');
}

}  // namespace

class TestBlockPass : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TLangTexts::Instance().SetLanguage(LangEnglish);
    TServiceCommands::SendDelayMs = 10;
    TBlockPass::StartDelayMs = 10;
    TBlockPass::PollMs = 10;
  }

  void successorTables_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("gen");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("hwOnly");
    QTest::addColumn<QString>("steps");
    const int vtk = int(TInfoModel::VTK570), hld = int(TInfoModel::HLD500);
    QTest::addRow("VTK") << vtk << 2 << false << false
                         << u"8003:1 8003:3 8003:5 8003:7 8003:9 8003:12 8003:14 8003:11 off"_s;
    QTest::addRow("VTK Copy2KLS")
        << vtk << 2 << true << false
        << u"8003:1 8006:1 8003:3 8006:3 8003:5 8003:7 8003:9 8003:12 8006:12 8003:14 8006:14 8003:11 8006:11 off"_s;
    QTest::addRow("HLD generation 2") << hld << 2 << false << false << u"8003:1 8003:3 8003:5 8003:7 8003:9 8003:11 off"_s;
    QTest::addRow("HLD generation 3") << hld << 3 << false << false
                                      << u"8003:1 8003:3 8003:5 8003:7 8003:9 8003:12 8003:14 8003:11 off"_s;
    QTest::addRow("HLD generation 4")
        << hld << 4 << false << false << u"8003:1 8003:3 8003:5 8003:7 8003:9 8003:12 8003:14 8003:15 8003:11 off"_s;
    QTest::addRow("HLD generation 4 Copy2KLS")
        << hld << 4 << true << false
        << u"8003:1 8006:1 8003:3 8006:3 8003:5 8003:7 8003:9 8003:12 8006:12 8003:14 8006:14 8003:15 8006:15 "
           u"8003:11 8006:11 off"_s;
    QTest::addRow("InitHW") << vtk << 2 << false << true << u"8003:1 8006:1 off"_s;
  }
  void successorTables() {
    QFETCH(int, model);
    QFETCH(int, gen);
    QFETCH(bool, copy);
    QFETCH(bool, hwOnly);
    QFETCH(QString, steps);
    QCOMPARE(Walk({TInfoModel(model), gen, copy, hwOnly}), steps);
    QVERIFY(!PassNextAfterCell({TInfoModel(model), gen, copy, false}, 519));
  }

  // The pass on the device: every block service in order, each block started once, every cell the
  // device's own check value, programming mode off at the end. The device is busy twice on every block
  // service, in the long status form ([03][01][00]) or the short one (busy [02][01], a copy done [02][00]).
  void passOnTheDevice_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("gen");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("hwOnly");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<bool>("shortStatus");
    for (const bool shortStatus : {false, true}) {
      const char* form = shortStatus ? ", short form" : "";
      QTest::addRow("VTK Init All%s", form) << u"vtk570"_s << 2 << false << false << false << shortStatus;
      QTest::addRow("VTK Init All Copy2KLS%s", form) << u"vtk570"_s << 2 << true << false << false << shortStatus;
      QTest::addRow("HLD 4 Init All%s", form) << u"hld500"_s << 4 << false << false << false << shortStatus;
      QTest::addRow("HLD 4 Init All Copy2KLS, two-byte CRC%s", form)
          << u"hld500"_s << 4 << true << false << true << shortStatus;
      QTest::addRow("VTK InitHW%s", form) << u"vtk570"_s << 2 << false << true << false << shortStatus;
      QTest::addRow("HLD 4 InitHW%s", form) << u"hld500"_s << 4 << false << true << false << shortStatus;
    }
    // A VTK 570 reports byte 2 alone: its two-byte answer is confirmed by the first byte.
    QTest::addRow("VTK InitHW, two-byte answer") << u"vtk570"_s << 2 << false << true << true << false;
  }
  void passOnTheDevice() {
    QFETCH(QString, device);
    QFETCH(int, gen);
    QFETCH(bool, copy);
    QFETCH(bool, hwOnly);
    QFETCH(bool, wide);
    QFETCH(bool, shortStatus);
    DeviceWindowRig rig(ChipComDevice(device, gen, {}, shortStatus));
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Sim()->SetAccessLevel(100);
    rig.Sim()->SetWideBlockCrc(wide);
    QObject owner;
    QStringList messages;
    TServiceCommands commands(&owner, [&](const QString& t) { messages << t; });
    QSignalSpy finished(&commands, &TServiceCommands::Finished);
    const TInfoModel model = device == u"vtk570"_s ? TInfoModel::VTK570 : TInfoModel::HLD500;
    QVERIFY(hwOnly ? commands.InitHW(model, gen) : commands.InitAll(model, gen, copy));
    QVERIFY(commands.Busy());
    QVERIFY(finished.wait(WaitMs) || finished.size() == 1);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'|')));
    QCOMPARE(finished.first().at(1).toBool(), true);
    QString expected = Walk({model, gen, copy, hwOnly});
    expected.chop(4);  // " off"
    QCOMPARE(Trace(rig.Sim()->BlockServices()), expected);
    const QList<SimCheckCellWrite> cells = rig.Sim()->CheckCellWrites();
    QVERIFY(!cells.isEmpty());
    const bool vtkWide = wide && model == TInfoModel::VTK570;
    for (const SimCheckCellWrite& c : cells) {
      if (!vtkWide) {
        QVERIFY2(c.Matches, qPrintable(QString::number(c.Number)));
        continue;
      }
      // The simulated device checks the two-byte value; the VTK 570 writes the complement of byte 2.
      QCOMPARE(c.Value, quint16(0xFF - (rig.Sim()->BlockChecksumOf(c.Block) >> 8)));
    }
    if (hwOnly) QCOMPARE(cells.size(), 1);
    if (hwOnly) QCOMPARE(cells.first().Number, quint16(3175));
    QVERIFY(!rig.Sim()->ProgrammingMode());
    const QList<QByteArray> all = rig.Sim()->Requests();
    QCOMPARE(all.first(), CComProgMode(true));
    QCOMPARE(all.last(), CComProgMode(false));
    QVERIFY(!commands.Busy());
  }

  // A refused block CRC: the VTK 570 gives up; the HLD 500 asks, No sends it again, Yes gives up. Either
  // way out ends with programming mode off.
  void refusedBlockService_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("ok");
    QTest::addRow("VTK") << u"vtk570"_s << QList<int>{} << false;
    QTest::addRow("HLD No") << u"hld500"_s << QList<int>{PbNo} << true;
    QTest::addRow("HLD Yes") << u"hld500"_s << QList<int>{PbYes} << false;
  }
  void refusedBlockService() {
    QFETCH(QString, device);
    QFETCH(QList<int>, answers);
    QFETCH(bool, ok);
    DeviceWindowRig rig(ChipComDevice(device, 2, {}));
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Sim()->SetAccessLevel(100);
    QVERIFY(rig.Sim()->InjectFault(u"nak@0684800303"_s));
    for (int a : answers) rig.Prompts.ExpectMessage(u"Fast-Init abbrechen?"_s, a);
    QObject owner;
    QStringList messages;
    TServiceCommands commands(&owner, [&](const QString& t) { messages << t; });
    QSignalSpy finished(&commands, &TServiceCommands::Finished);
    const TInfoModel model = device == u"vtk570"_s ? TInfoModel::VTK570 : TInfoModel::HLD500;
    QVERIFY(commands.InitAll(model, 2, false));
    QVERIFY(finished.wait(WaitMs) || finished.size() == 1);
    QVERIFY(rig.Prompts.AllAnswered());
    QCOMPARE(finished.first().at(1).toBool(), ok);
    QCOMPARE(messages, ok ? QStringList() : QStringList{u"Error during data transfer!"_s});
    QTRY_VERIFY_WITH_TIMEOUT(!rig.Sim()->ProgrammingMode(), WaitMs);
    QCOMPARE(rig.Sim()->Requests().count(CComProgMode(false)), 1);
    // Block 3 was asked for once more after No (the refused request is the fault's, not the device's).
    int starts = 0;
    for (const SimBlockService& s : rig.Sim()->BlockServices()) starts += s.Block == 3 && s.Flag == 0;
    QCOMPARE(starts, ok ? 1 : 0);
  }
};

QTEST_MAIN(TestBlockPass)
#include "tst_blockpass.moc"
