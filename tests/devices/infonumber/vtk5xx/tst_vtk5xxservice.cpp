// The VTK 5xx window's K8 group end to end against the simulated VTK 560: the bytes each button sends (the
// outputs in the three-mask form, by boxes or raw rows), the test mode without a warm start, the number box's
// limits, a single write that goes down the access road and then "InitHW", and "Init All" over the device's
// blocks with and without the copies to the KLS module, and its failures.

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <array>

#include "bus/busprot.h"
#include "bus/chipcomcrc.h"
#include "bus/chipcomservices.h"
#include "core/accesskeys.h"
#include "core/widgets/checkgroup.h"
#include "devices/infonumber/core/blockpass.h"
#include "devices/infonumber/core/servicecommands.h"
#include "tests/devices/infonumber/vtk5xx/vtk5xxrig.h"
#include "tests/shell/accessrig.h"

using namespace Qt::StringLiterals;
using namespace vtk5xxtest;

namespace {

struct TServiceWindow : TVtk5xxWindow {
  template <typename T>
  T* Get(const QString& name) const { return qobject_cast<T*>(Form->Control(name)); }
  // Clicks the button and waits for the group's command to end; false when none ran or it did not end.
  bool Click(const QString& button, bool* ok = nullptr) {
    QSignalSpy finished(&Form->Service(), &TServiceCommands::Finished);
    auto* b = Get<QPushButton>(button);
    if (!b) return false;
    b->click();
    if (finished.isEmpty() && !finished.wait(WaitMs)) return false;
    if (ok) *ok = finished.first().at(1).toBool();
    return QTest::qWaitFor([&] { return Form->Core().BusyCount() == 0 && Get<QWidget>(u"GrpBxK8"_s)->isEnabled(); },
                           WaitMs);
  }
  // The requests but the process page's polls (the image and the flap read).
  qsizetype Sent() const {
    qsizetype n = 0;
    for (const QByteArray& t : Requests())
      n += t.startsWith(QByteArray::fromHex("0441")) || t.startsWith(QByteArray::fromHex("04510EE2")) ? 0 : 1;
    return n;
  }
  // The block services in order, polls and repeats of one left out.
  QList<QPair<quint16, int>> Services() const {
    QList<QPair<quint16, int>> out;
    for (const SimBlockService& b : Rig->Sim()->BlockServices())
      if (b.Flag == 0 && (out.isEmpty() || out.last() != QPair<quint16, int>{b.Code, b.Block}))
        out.append({b.Code, b.Block});
    return out;
  }
};

}  // namespace

class TestVtk5xxService : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    SetUpInfoWindowTests();
    TServiceCommands::WarmStartDelayMs = 50;
  }

  // Every button's telegram as the device took it; the outputs from the three check groups and the type,
  // or with "Rohdaten" from the raw rows "Data 0", "Data 1", "Mode", "Data 2".
  void bytesPerButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("m5");
    QTest::addColumn<int>("m6");
    QTest::addColumn<int>("m8");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("raw");  // empty: "Rohdaten" unticked
    QTest::addColumn<QByteArray>("telegram");
    const QStringList none;
    QTest::addRow("Kaltstart") << u"BtnKaltstart"_s << 0 << 0 << 0 << 0 << none
                               << QByteArray::fromHex("088001C700000000");
    QTest::addRow("Warmstart") << u"BtnWStart"_s << 0 << 0 << 0 << 0 << none
                               << QByteArray::fromHex("088037DA00000000");
    QTest::addRow("Display ON") << u"BtnDisplayON"_s << 0 << 0 << 0 << 0 << none
                                << QByteArray::fromHex("08840D2601000000");
    QTest::addRow("Display OFF") << u"BtnDisplayOFF"_s << 0 << 0 << 0 << 0 << none
                                 << QByteArray::fromHex("08840D2600000000");
    QTest::addRow("outputs M5 .0, M8 .7, COM_IMPULS") << u"BtnSetOutputs"_s << 0x01 << 0 << 0x80 << 2 << none
                                                      << QByteArray::fromHex("088A800101000280");
    QTest::addRow("outputs every mask") << u"BtnSetOutputs"_s << 0x21 << 0x42 << 0x04 << 1 << none
                                        << QByteArray::fromHex("088A800121420104");
    QTest::addRow("outputs raw") << u"BtnSetOutputs"_s << 0xFF << 0xFF << 0xFF << 0
                                 << QStringList{u"3"_s, u"4"_s, u"1"_s, u"255"_s}
                                 << QByteArray::fromHex("088A8001030401FF");
    QTest::addRow("reset, COM_AUSGANG") << u"BtnResetOutputs"_s << 0x0F << 0x0F << 0x01 << 1 << none
                                        << QByteArray::fromHex("088A800100000100");
    QTest::addRow("reset raw") << u"BtnResetOutputs"_s << 0 << 0 << 0 << 2
                               << QStringList{u"3"_s, u"4"_s, u"2"_s, u"5"_s}
                               << QByteArray::fromHex("088A800100000000");
  }
  void bytesPerButton() {
    QFETCH(QString, button);
    QFETCH(int, m5);
    QFETCH(int, m6);
    QFETCH(int, m8);
    QFETCH(int, type);
    QFETCH(QStringList, raw);
    QFETCH(QByteArray, telegram);
    TServiceWindow w;
    QVERIFY(w.Ready());
    w.Rig->Sim()->SetAccessLevel(100);
    const std::array<TCheckGroup*, 3> groups{w.Get<TCheckGroup>(u"ChkGrpPruefOutputsM5"_s),
                                             w.Get<TCheckGroup>(u"ChkGrpPruefOutputsM6"_s),
                                             w.Get<TCheckGroup>(u"ChkGrpPruefOutputsM8"_s)};
    QVERIFY(groups[0] && groups[1] && groups[2]);
    QCOMPARE(groups[0]->BoxCount(), 8);
    groups[0]->SetMask(m5);
    groups[1]->SetMask(m6);
    groups[2]->SetMask(m8);
    auto* combo = w.Get<QComboBox>(u"CbbxPruefType"_s);
    QVERIFY(combo);
    QCOMPARE(combo->count(), 3);
    combo->setCurrentIndex(type);
    auto* rawBox = w.Get<QCheckBox>(u"ChkBxRawPruef"_s);
    auto* rawRows = w.Group(u"EGrpPruefRaw"_s);
    QVERIFY(rawBox && rawRows);
    QCOMPARE(w.Labels(u"EGrpPruefRaw"_s), (QStringList{u"Data 0"_s, u"Data 1"_s, u"Mode"_s, u"Data 2"_s}));
    QVERIFY(rawRows->isHidden());
    rawBox->setChecked(!raw.isEmpty());
    QCOMPARE(rawRows->isHidden(), raw.isEmpty());
    QCOMPARE(groups[0]->isHidden(), !raw.isEmpty());
    for (int i = 0; i < raw.size(); ++i) rawRows->SetEditText(i, raw[i]);
    bool ok = false;
    QVERIFY(w.Click(button, &ok));
    QVERIFY(ok);
    QCOMPARE(w.Rig->Sim()->ServiceCommands().Telegrams.value(0), Crc(telegram));
    if (button == u"BtnResetOutputs"_s) {
      // The boxes cleared, every raw row "0".
      QCOMPARE(groups[0]->GetMask() | groups[1]->GetMask() | groups[2]->GetMask(), 0u);
      QCOMPARE(w.Row(u"EGrpPruefRaw"_s, 2), u"0"_s);
    }
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
  }

  // A raw row that is no byte: the group's limit message, nothing sent.
  void rawRowOutOfRange() {
    TServiceWindow w;
    QVERIFY(w.Ready());
    w.Get<QCheckBox>(u"ChkBxRawPruef"_s)->setChecked(true);
    w.Group(u"EGrpPruefRaw"_s)->SetEditText(1, u"256"_s);
    w.Rig->Prompts.ExpectMessage(u"Incorrect value"_s);
    const qsizetype before = w.Sent();
    w.Get<QPushButton>(u"BtnSetOutputs"_s)->click();
    QTest::qWait(300);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QCOMPARE(w.Sent(), before);
    QVERIFY(w.Rig->Sim()->ServiceCommands().Telegrams.isEmpty());
  }

  // "Pruef-Modus": 4021 := the key file's code, 4022 := 2, and no warm start after it.
  void testModeWithoutWarmStart() {
    TServiceWindow w;
    QVERIFY(w.Ready());
    w.Rig->Sim()->SetAccessLevel(40);
    bool ok = false;
    QVERIFY(w.Click(u"BtnPruefMod"_s, &ok));
    QVERIFY(ok);
    const quint16 code = TAccessKeys::Instance().TestModeCode();
    QByteArray t = QByteArray::fromHex("0A620FB5");
    t.append(char(code >> 8)).append(char(code & 0xFF)).append(QByteArray::fromHex("0FB60002"));
    QVERIFY(w.Requests().contains(Crc(t)));
    QTest::qWait(TServiceCommands::WarmStartDelayMs * 4);
    QCOMPARE(w.Rig->Sim()->ServiceCommands().WarmStarts, 0);
    QCOMPARE(w.Rig->Sim()->InfoValue(4022), quint16(2));
  }

  // The number box: anything but a whole number in 0..65535 sends nothing.
  void badNumbers_data() {
    QTest::addColumn<QString>("number");
    QTest::addRow("-1") << u"-1"_s;
    QTest::addRow("65536") << u"65536"_s;
    QTest::addRow("x") << u"x"_s;
  }
  void badNumbers() {
    QFETCH(QString, number);
    TServiceWindow w;
    QVERIFY(w.Ready());
    w.Get<QLineEdit>(u"EdtINr"_s)->setText(number);
    w.Get<QLineEdit>(u"EdtResultINr"_s)->setText(u"1"_s);
    w.Rig->Prompts.ExpectMessage(u" Value out of limits!"_s).ExpectMessage(u" Value out of limits!"_s);
    const qsizetype before = w.Sent();
    w.Get<QPushButton>(u"BtnReadINr"_s)->click();
    w.Get<QPushButton>(u"BtnWriteINr"_s)->click();
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QTest::qWait(300);
    QCOMPARE(w.Sent(), before);
  }

  // Write InfoNr at level 0: programming mode refused, the access dialog (the challenge grants 40), nothing
  // more sent. Pressed again: on, the write, "ON" ticked; read back. Then "InitHW": block 1's CRC (busy
  // first) into 3175, the copy of block 1, programming mode off, the caption built again.
  void singleWriteThenInitHW() {
    TServiceWindow w;
    QVERIFY(w.Ready());
    QVERIFY(QTest::qWaitFor([&] { return w.Form->Caption() == u"VTK 560  Fw03 Q C1 F1"_s; }, WaitMs));
    w.Rig->Sim()->SetAccessLevel(0);
    TAccessSeen seen;
    w.Rig->Access.SetAccessRunner(ScriptedAccessUser({4, QString(), 0, false}, seen));
    w.Rig->Prompts.ExpectMessage(u"OK"_s);
    w.Get<QLineEdit>(u"EdtINr"_s)->setText(u"3160"_s);
    w.Get<QLineEdit>(u"EdtResultINr"_s)->setText(u"9"_s);
    bool ok = true;
    QVERIFY(w.Click(u"BtnWriteINr"_s, &ok));
    QVERIFY(!ok);
    QVERIFY(QTest::qWaitFor([&] { return seen.Dialogs == 1 && w.Rig->Sim()->AccessLevel() == 40; }, WaitMs));
    QTest::qWait(300);
    QCOMPARE(w.Requests().count(CComProgMode(true)), 1);
    QVERIFY(w.Rig->Sim()->InfoWrites().isEmpty());
    QVERIFY(!w.Get<QCheckBox>(u"ChkBxProgModeON"_s)->isChecked());

    QVERIFY(w.Click(u"BtnWriteINr"_s, &ok));
    QVERIFY(ok);
    QCOMPARE(w.Rig->Sim()->InfoValue(3160), quint16(9));
    QVERIFY(w.Rig->Sim()->ProgrammingMode());
    QVERIFY(w.Get<QCheckBox>(u"ChkBxProgModeON"_s)->isChecked());
    w.Get<QLineEdit>(u"EdtResultINr"_s)->clear();
    QVERIFY(w.Click(u"BtnReadINr"_s, &ok));
    QCOMPARE(w.Get<QLineEdit>(u"EdtResultINr"_s)->text(), u"9"_s);

    w.Form->setWindowTitle(u"-"_s);
    w.Rig->Sim()->SetWideBlockCrc(true);
    w.Rig->Sim()->ClearRequests();
    QVERIFY(w.Click(u"BtnInitHW"_s, &ok));
    QVERIFY(ok);
    QCOMPARE(w.Services(), (QList<QPair<quint16, int>>{{0x8003, 1}, {0x8006, 1}}));
    QVERIFY(w.Requests().contains(Crc(QByteArray::fromHex("0684800301" "01"))));  // the busy poll
    const QList<SimCheckCellWrite> cells = w.Rig->Sim()->CheckCellWrites();
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells.first().Number, quint16(3175));
    QVERIFY(cells.first().Matches);
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    QVERIFY(!w.Get<QCheckBox>(u"ChkBxProgModeON"_s)->isChecked());
    QCOMPARE(w.Form->Caption(), u"VTK 560  Fw03 Q C1 F1"_s);
    QVERIFY(w.Rig->Prompts.AllAnswered());
  }

  // "Init All": programming mode on, the CRC of blocks 1, 3, 5, 7, 9, 12, 14, 15 each into its cell, block 11
  // recomputed, off; with "Copy2KLS" the copies of 1, 3, 12, 14, 15 and 11 right after theirs. The CRC width
  // follows the device's answer whatever "CRC: 16Bit" says.
  void initAll_data() {
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<bool>("box");
    QTest::addRow("unticked, 8-bit answers") << false << false << true;
    QTest::addRow("unticked, 16-bit answers, box off") << false << true << false;
    QTest::addRow("Copy2KLS") << true << false << false;
  }
  void initAll() {
    QFETCH(bool, copy);
    QFETCH(bool, wide);
    QFETCH(bool, box);
    TServiceWindow w;
    QVERIFY(w.Ready());
    w.Rig->Sim()->SetAccessLevel(100);
    w.Rig->Sim()->SetWideBlockCrc(wide);
    w.Get<QCheckBox>(u"CkBx16BitCRC"_s)->setChecked(box);
    w.Get<QCheckBox>(u"chkBxCopy2KLS"_s)->setChecked(copy);
    bool ok = false;
    QVERIFY(w.Click(u"BtnInitAll"_s, &ok));
    QVERIFY(ok);
    QList<QPair<quint16, int>> expected;
    for (int block : {1, 3, 5, 7, 9, 12, 14, 15, 11}) {
      expected.append({0x8003, block});
      if (copy && QList<int>{1, 3, 12, 14, 15, 11}.contains(block)) expected.append({0x8006, block});
    }
    QCOMPARE(w.Services(), expected);
    QList<quint16> cells;
    for (const SimCheckCellWrite& c : w.Rig->Sim()->CheckCellWrites()) {
      QVERIFY2(c.Matches, qPrintable(QString::number(c.Number)));
      cells << c.Number;
    }
    QCOMPARE(cells, (QList<quint16>{3175, 3153, 3885, 3935, 3936, 4205, 4237, 4356}));
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    QCOMPARE(w.Requests().count(CComProgMode(true)), 1);
    QCOMPARE(w.Requests().count(CComProgMode(false)), 1);
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
  }

  // Each way "Init All" fails: its message, programming mode off once, the group free again, no cursor.
  void initAllFailures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addRow("block service refused") << u"nak@0684800305"_s << -1 << u"Error during data transfer!"_s;
    QTest::addRow("state 2") << QString() << 2 << u"Invalid Slave answer on Request 06 84 80 03 01 00"_s;
    QTest::addRow("cell refused") << u"nak@0661106D"_s << -1 << u"Error during data transfer!"_s;
    QTest::addRow("copy silent") << u"silence:10@068480060B"_s << -1 << u"Error during data transfer!"_s;
    QTest::addRow("busy past the deadline") << u"busy"_s << -1 << u"Error during data transfer!"_s;
  }
  void initAllFailures() {
    QFETCH(QString, fault);
    QFETCH(int, status);
    QFETCH(QString, message);
    TServiceWindow w;
    QVERIFY(w.Ready());
    w.Rig->Sim()->SetAccessLevel(100);
    w.Get<QCheckBox>(u"chkBxCopy2KLS"_s)->setChecked(true);
    const int deadline = TBlockPass::BusyDeadlineMs;
    if (fault == u"busy"_s) {
      TBlockPass::BusyDeadlineMs = 300;
      w.Rig->Sim()->SetBlockBusyPolls(1000);
    } else if (!fault.isEmpty()) {
      QVERIFY(w.Rig->Sim()->InjectFault(fault));
    }
    if (status >= 0) w.Rig->Sim()->SetBlockServiceStatus(status);
    w.Rig->Prompts.ExpectMessage(message);
    bool ok = true;
    const bool ended = w.Click(u"BtnInitAll"_s, &ok);
    TBlockPass::BusyDeadlineMs = deadline;
    QVERIFY(ended);
    QVERIFY(!ok);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QTRY_VERIFY_WITH_TIMEOUT(!w.Rig->Sim()->ProgrammingMode(), WaitMs);
    QCOMPARE(w.Requests().count(CComProgMode(false)), 1);
    QVERIFY(w.Get<QWidget>(u"GrpBxK8"_s)->isEnabled());
    QCOMPARE(w.Form->Core().BusyCount(), 0);
    QVERIFY(!w.Get<QCheckBox>(u"ChkBxProgModeON"_s)->isChecked());
  }

  // Closing the window while "Init All" runs: the pass sends nothing more, programming mode goes off once,
  // nothing stays queued and nothing is shown.
  void closedMidInitAll() {
    TServiceWindow w;
    QVERIFY(w.Ready());
    w.Rig->Sim()->SetAccessLevel(100);
    w.Rig->Sim()->SetBlockBusyPolls(2);
    w.Get<QCheckBox>(u"chkBxCopy2KLS"_s)->setChecked(true);
    w.Get<QPushButton>(u"BtnInitAll"_s)->click();
    QVERIFY(QTest::qWaitFor([&] { return w.Services().size() >= 3; }, WaitMs));
    QVERIFY(w.Rig->Sim()->ProgrammingMode());
    w.Sub->close();
    QVERIFY(QTest::qWaitFor([&] { return w.Form.isNull(); }, WaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(!w.Rig->Sim()->ProgrammingMode(), WaitMs);
    QCOMPARE(w.Requests().count(CComProgMode(false)), 1);
    QCOMPARE(w.Requests().last(), CComProgMode(false));
    const qsizetype sent = w.Requests().size();
    QTest::qWait(QuietMs);
    QCOMPARE(w.Requests().size(), sent);
    QCOMPARE(QueueLength(), 0);
    QVERIFY(w.Services().size() < 15);  // the whole pass with its copies is 15
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
    QVERIFY(!QGuiApplication::overrideCursor());
  }
};

QTEST_MAIN(TestVtk5xxService)
#include "tst_vtk5xxservice.moc"
