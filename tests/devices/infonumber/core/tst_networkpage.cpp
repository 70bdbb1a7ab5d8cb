// The network page end to end (the real scan opens the window against the simulated device): info number
// 3958 on the access buffer and data block 1 read by the ChipCom kit's block transfer side by side, the name
// up to its zero byte with the whole block as its hint (plain text), the name check once both are in; every
// failure ends the read with the name empty, the cursor back and nothing queued.
#include <QComboBox>
#include <QLineEdit>
#include <QTextDocument>
#include <QTest>

#include "bus/chipcomcrc.h"
#include "core/langtexts.h"
#include "devices/infonumber/vtk570hld500/infomodels.h"
#include "devices/infonumber/vtk570hld500/infowindows.h"
#include "tests/devices/infonumber/modulerig.h"
#include "tests/support/devicewindowrig.h"

using namespace Qt::StringLiterals;
using modulerig::TOpened;
using modulerig::WaitMs;

class TestNetworkPage : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpInfoWindowTests(); }

  // The address switch: 3958 on the access buffer due 100 ms fills the edit; refused, it stays empty and
  // the name check reports the unknown switch.
  void switchAddressRead_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("shown");
    QTest::addRow("answered") << QString() << u"012"_s;
    QTest::addRow("refused") << u"nak@04510F76"_s << QString();
  }
  void switchAddressRead() {
    QFETCH(QString, fault);
    QFETCH(QString, shown);
    TOpened w(u"vtk570"_s, 2, {{3957, 1}});
    QVERIFY(w.Open());
    if (!fault.isEmpty()) QVERIFY(w.Rig.Sim()->InjectFault(fault));
    w.Edit(u"EdtSwitchAdr"_s)->setText(u"old"_s);
    auto* p80 = qobject_cast<QComboBox*>(w.Form->Control(u"CbBxP80"_s));
    QVERIFY(p80 && p80->count() > 1);
    p80->setCurrentIndex(1);
    // The check at the end of the read, and again by hand below.
    if (!fault.isEmpty()) w.Rig.Prompts.ExpectMessage(u"Address switch unknown!"_s);
    const int access = w.Form->Core().Config().RoleIndex(QLatin1String(inforole::Access));
    const int before = int(w.Form->Core().StartLog().size());
    w.Form->BtnReadNetworkSettingsClick();
    QCOMPARE(w.Edit(u"EdtSwitchAdr"_s)->text(), QString());
    const TInfoStartRecord start = w.Form->Core().StartLog().value(before);
    QCOMPARE(start.Role, access);
    QCOMPARE(start.DelayMs, 100);
    QByteArray t = QByteArray::fromHex("04510F76");
    ChipComAppendCrc(nullptr, t);
    QCOMPARE(start.Telegram, t);
    QTRY_VERIFY_WITH_TIMEOUT(w.Form->Core().Buffer(access)->State == xsIdle, WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Form->Modules().NetworkRunning(), WaitMs);
    QCOMPARE(w.Edit(u"EdtSwitchAdr"_s)->text(), shown);
    QCOMPARE(w.Form->Modules().SwitchKnown(), !shown.isEmpty());
    QCOMPARE(w.Form->Modules().BusyCount(), 0);
    QVERIFY(w.Rig.Prompts.AllAnswered());
    w.Form->Control(u"EdtNetzwerkname"_s)->setProperty("text", u"VARNIK-SIM-12"_s);
    if (!fault.isEmpty()) w.Rig.Prompts.ExpectMessage(u"Address switch unknown!"_s);
    QCOMPARE(w.Form->Modules().CheckNetworkName().isEmpty(), fault.isEmpty());
    QVERIFY(w.Rig.Prompts.AllAnswered());
    QCOMPARE(w.Form->Core().BusyCount(), 0);
  }

  // The network read: 3958 and K9 block 1 side by side, the name up to its zero byte, the whole block as
  // the hint (plain text), the name check at the end; every failure ends the read with the name empty,
  // the cursor back and nothing queued.
  void networkRead_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("block");  // served instead of the profile's block 1 (empty: the profile's)
    QTest::addColumn<int>("piece");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pieces");        // K9 read telegrams sent
    QTest::addColumn<QStringList>("messages");
    QTest::addRow("three pieces") << QString() << QByteArray() << 0 << u"VARNIK-SIM-12"_s << 3 << QStringList();
    QByteArray big = QByteArray("NET-12") + QByteArray(1, '\0') + QByteArray(293, 'A');
    QTest::addRow("300-byte block") << QString() << big << 100 << u"NET-12"_s << 3 << QStringList();
    QTest::addRow("piece size 0") << QString() << QByteArray("NET-12") << -1 << QString() << 0
                                  << QStringList{u"Error K9.0"_s};
    QTest::addRow("short information") << QString() << QByteArray("NET-12") << -2 << QString() << 0
                                       << QStringList{u"Error K9.0"_s};
    QTest::addRow("3958 refused") << u"nak@04510F76"_s << QByteArray() << 0 << u"VARNIK-SIM-12"_s << 3
                                  << QStringList{u"Address switch unknown!"_s};
    QTest::addRow("information refused") << u"nak@04900001"_s << QByteArray() << 0 << QString() << 0
                                         << QStringList{u"Error K9.0"_s};
    QTest::addRow("piece refused") << u"nak@07910001"_s << QByteArray() << 0 << QString() << 1
                                   << QStringList{u"Error K9.1"_s};
    QTest::addRow("address missing in the name") << QString() << QByteArray("NET-99") << 6 << u"NET-99"_s << 1
                                                 << QStringList{u"address-switch-number(12)"_s};
    QTest::addRow("markup") << QString() << QByteArray("<b>x</b>") << 20 << u"<b>x</b>"_s << 1
                            << QStringList{u"address-switch-number(12)"_s};
  }
  void networkRead() {
    QFETCH(QString, fault);
    QFETCH(QByteArray, block);
    QFETCH(int, piece);
    QFETCH(QString, name);
    QFETCH(int, pieces);
    QFETCH(QStringList, messages);
    TOpened w(u"vtk570"_s, 2, {{3957, 1}});
    QVERIFY(w.Open());
    if (!block.isEmpty()) {
      // The device's block 1 as the row wants it; piece -1: a piece size of 0, -2: an information of 5 bytes.
      w.Rig.Sim()->RegisterService(0x90, [block, piece](SimServiceContext&) {
        if (piece == -2) return SimReply::Of(QByteArray::fromHex("000B06"));
        QByteArray info;
        info.append(char(block.size() >> 8)).append(char(block.size() & 0xFF)).append(char(std::max(piece, 0))).append('\0');
        return SimReply::Of(info);
      });
      w.Rig.Sim()->RegisterService(0x91, [block](SimServiceContext& ctx) {
        const int offset = quint8(ctx.Request[4]) << 8 | quint8(ctx.Request[5]);
        return SimReply::Of(block.mid(offset, quint8(ctx.Request[6])));
      });
    }
    if (!fault.isEmpty()) QVERIFY(w.Rig.Sim()->InjectFault(fault));
    qobject_cast<QComboBox*>(w.Form->Control(u"CbBxP80"_s))->setCurrentIndex(1);
    for (const QString& m : messages) w.Rig.Prompts.ExpectMessage(m);
    w.Rig.Sim()->ClearRequests();
    const int before = int(w.Form->Core().StartLog().size());
    w.Click(u"BtnReadNetworkSettings"_s);
    QVERIFY(w.Form->Modules().NetworkRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!w.Form->Modules().NetworkRunning(), WaitMs);
    QVERIFY(w.Rig.Prompts.AllAnswered());
    QCOMPARE(w.Edit(u"EdtNetzwerkname"_s)->text(), name);
    QCOMPARE(w.Form->Modules().BusyCount(), 0);
    QVERIFY(w.Idle());
    const int role = w.Form->Core().Config().RoleIndex(QLatin1String(inforole::NetworkBlock));
    QCOMPARE(w.Form->Core().Buffer(role)->State, xsIdle);
    // The information 250 ms ahead, each piece 10 ms.
    QList<TInfoStartRecord> starts;
    for (const TInfoStartRecord& r : w.Form->Core().StartLog().mid(before))
      if (r.Role == role) starts << r;
    QVERIFY(!starts.isEmpty());
    QCOMPARE(starts.first().DelayMs, 250);
    QCOMPARE(starts.size(), 1 + pieces);
    for (int i = 1; i < starts.size(); ++i) QCOMPARE(starts[i].DelayMs, 10);
    if (block.size() == 300) {
      QCOMPARE(starts.last().Telegram.mid(0, 7), QByteArray::fromHex("0791000100C8") + char(100));
      QCOMPARE(w.Form->Control(u"EdtNetzwerkname"_s)->toolTip().isEmpty(), false);
    }
    if (name == u"<b>x</b>"_s) {
      QTextDocument hint;
      hint.setHtml(w.Form->Control(u"EdtNetzwerkname"_s)->toolTip());
      QCOMPARE(hint.toPlainText(), u"<b>x</b>"_s + QChar(0));
    }
    if (name == u"VARNIK-SIM-12"_s) {
      QTextDocument hint;
      hint.setHtml(w.Form->Control(u"EdtNetzwerkname"_s)->toolTip());
      QCOMPARE(hint.toPlainText(), u"VARNIK-SIM-12"_s + QChar(0) + u"X"_s);
    }
    QCOMPARE(w.Edit(u"EdtSwitchAdr"_s)->text(), fault.contains(u"0F76"_s) ? QString() : u"012"_s);
  }

};

QTEST_MAIN(TestNetworkPage)
#include "tst_networkpage.moc"
