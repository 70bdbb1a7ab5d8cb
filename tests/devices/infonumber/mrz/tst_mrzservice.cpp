// The MRZ's Kxx group against the simulated MRZ 700 over the real ChipCom protocol: the coordinator's own
// buttons (warm start, hardware reset, the four output groups in one telegram with "Alle", test mode with the
// warm start only after its acknowledgement) and what a refusal shows.

#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "bus/chipcomcrc.h"
#include "bus/chipcomservices.h"
#include "core/accesskeys.h"
#include "core/langtexts.h"
#include "core/widgets/checkgroup.h"
#include "devices/infonumber/mrz/mrzservice.h"
#include "tests/devices/infonumber/mrz/mrzrig.h"
#include "tests/devices/infonumber/servicerig.h"

using namespace Qt::StringLiterals;
using namespace mrztest;

namespace {

struct TMrzK8Rig : TServiceRig {
  explicit TMrzK8Rig(int level) : TServiceRig(ChipComDevice(u"mrz700"_s, -1, {}), level, MrzServiceRows()) {}
};

QByteArray TestModeWrite() {
  const TCComInfoValue v[] = {{4021, TAccessKeys::Instance().TestModeCode()}, {4022, 2}};
  return CComWrite(v);
}

}  // namespace

class TestMrzService : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    SetUpInfoWindowTests();
    TServiceCommands::SendDelayMs = 10;
    TServiceCommands::WarmStartDelayMs = 50;
  }

  // The coordinator's buttons: each telegram as the device takes it.
  void coordinatorCommands_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QByteArray>("telegram");
    QTest::addRow("warm start") << int(TServiceButton::WarmStart) << Crc("08803B3B00000000");
    QTest::addRow("hardware reset") << int(TServiceButton::HWReset) << Crc("08803CB700000000");
    QTest::addRow("output groups") << int(TServiceButton::SetOutputGroups) << Crc("08843B04010200FF");
  }
  void coordinatorCommands() {
    QFETCH(int, button);
    QFETCH(QByteArray, telegram);
    TMrzK8Rig r(0);
    QVERIFY(r.Started);
    const auto b = TServiceButton(button);
    bool ok = false;
    QVERIFY(r.Run([&] {
      return b == TServiceButton::WarmStart ? r.Commands->WarmStart()
             : b == TServiceButton::HWReset ? r.Commands->HWReset()
                                            : r.Commands->SetOutputGroups({0x01, 0x02, 0x00, 0xFF});
    }, &ok));
    QVERIFY(ok);
    QVERIFY2(r.Messages.isEmpty(), qPrintable(r.Messages.join(u'|')));
    const SimServiceCommandState s = r.Rig.Sim()->ServiceCommands();
    QCOMPARE(s.Telegrams, QList<QByteArray>{telegram});
    QCOMPARE(s.WarmStarts, b == TServiceButton::WarmStart ? 1 : 0);
    QCOMPARE(s.HWResets, b == TServiceButton::HWReset ? 1 : 0);
    if (b == TServiceButton::SetOutputGroups) QCOMPARE(s.OutputGroups, QByteArray::fromHex("010200FF"));
  }

  // Test mode: 4021 := the key file's code, 4022 := 2; the warm start only after the acknowledgement. A
  // refused write shows its message and starts nothing.
  void testMode_data() {
    QTest::addColumn<int>("level");
    QTest::addRow("acknowledged") << 40;
    QTest::addRow("refused") << 0;
  }
  void testMode() {
    QFETCH(int, level);
    TMrzK8Rig r(level);
    QVERIFY(r.Started);
    bool ok = false;
    QVERIFY(r.Run([&] { return r.Commands->TestMode(); }, &ok));
    QCOMPARE(ok, level >= 40);
    QTest::qWait(200);  // a warm start would go out now
    const SimServiceCommandState s = r.Rig.Sim()->ServiceCommands();
    QCOMPARE(s.Telegrams.value(0), TestModeWrite());
    QCOMPARE(s.WarmStarts, level >= 40 ? 1 : 0);
    QCOMPARE(s.TestMode, level >= 40);
    if (level < 40) QCOMPARE(r.Messages, QStringList{u"Service can not be executed!"_s});
    QVERIFY(!QGuiApplication::overrideCursor());
  }

  // In the window: the four check groups' masks go out with "Ausgänge setzen"; "Alle" ticks or clears them
  // all. Ticking "Luft Ein GFA9" and "Relais Vorspülung" sends 00 00 0A 00.
  void outputGroupsInTheWindow() {
    TMrzWindow w;
    QVERIFY(w.Ready());
    w.Rig->Sim()->SetAccessLevel(10);
    auto* third = qobject_cast<TCheckGroup*>(w.Form->Control(u"ChkGrpOutputs3"_s));
    auto* all = qobject_cast<QCheckBox*>(w.Form->Control(u"ChkBxAll"_s));
    QVERIFY(third && all);
    QCOMPARE(third->BoxCount(), 8);
    third->SetMask(0x0A);
    w.Click(u"BtnSetOutputs"_s);
    QTRY_COMPARE_WITH_TIMEOUT(w.Rig->Sim()->ServiceCommands().OutputGroups, QByteArray::fromHex("00000A00"), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Form->Service().Busy(), WaitMs);
    all->click();
    w.Click(u"BtnSetOutputs"_s);
    QTRY_COMPARE_WITH_TIMEOUT(w.Rig->Sim()->ServiceCommands().OutputGroups, QByteArray::fromHex("FFFFFFFF"), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Form->Service().Busy(), WaitMs);
    all->click();
    w.Click(u"BtnSetOutputs"_s);
    QTRY_COMPARE_WITH_TIMEOUT(w.Rig->Sim()->ServiceCommands().OutputGroups, QByteArray::fromHex("00000000"), WaitMs);
  }
};

QTEST_MAIN(TestMrzService)
#include "tst_mrzservice.moc"
