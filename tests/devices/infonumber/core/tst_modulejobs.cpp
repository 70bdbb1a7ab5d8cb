// The test-bench, module-id, device-name and network pages. Pure rows: the device-name packer and
// unpacker with their one character set, the address-switch text and the network-name check. End to end
// (the real scan opens the window against the simulated device): the first showing of the test-bench tab
// reads it, the module writes go through access, their block confirmation and programming mode off, the
// device name is written without a block, the file buttons save and load; failures end with their
// message, no job pending, the cursor given back and programming mode off. (The network read end to end:
// tst_networkpage.)
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "bus/chipcomcrc.h"
#include "bus/chipcomservices.h"
#include "core/langtexts.h"
#include "core/textfile.h"
#include "core/widgets/editgroup.h"
#include "devices/infonumber/vtk570hld500/infomodels.h"
#include "devices/infonumber/vtk570hld500/infowindows.h"
#include "devices/infonumber/core/modulejobs.h"
#include "devices/infonumber/core/writesequence.h"
#include "tests/devices/infonumber/modulerig.h"
#include "tests/support/devicewindowrig.h"

using namespace Qt::StringLiterals;

namespace {

using modulerig::TOpened;
using modulerig::WaitMs;

QList<quint16> Words(std::initializer_list<int> w) {
  QList<quint16> out;
  for (int v : w) out << quint16(v);
  return out;
}

// The last programming-mode telegram among requests (empty when none). The
// open window's process poll may send after the job has ended, so the job's
// last word on programming mode is looked for, not the last telegram sent.
QByteArray LastProgModeRequest(const QList<QByteArray>& requests) {
  for (qsizetype i = requests.size(); i-- > 0;)
    if (requests[i] == CComProgMode(true) || requests[i] == CComProgMode(false)) return requests[i];
  return {};
}

}  // namespace

class TestModuleJobs : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpInfoWindowTests(); }

  // ---- pure rows -----------------------------------------------------------------------------

  void packName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<quint16>>("values");
    QTest::addColumn<QString>("bad");
    QList<quint16> ab = Words({0x4142});
    for (int i = 0; i < 9; ++i) ab << 0x2020;
    QTest::addRow("AB") << u"AB"_s << ab << QString();
    QList<quint16> full;
    for (int i = 0; i < 10; ++i) full << 0x615F;
    QTest::addRow("every allowed kind") << u"a_a_a_a_a_a_a_a_a_a_"_s << full << QString();
    QTest::addRow("( refused, not packed as a blank") << u"A(B"_s << QList<quint16>() << u"("_s;
    QTest::addRow("umlaut refused") << u"Kä"_s << QList<quint16>() << u"ä"_s;
    QTest::addRow("} refused") << u"}"_s << QList<quint16>() << u"}"_s;
  }
  void packName() {
    QFETCH(QString, name);
    QFETCH(QList<quint16>, values);
    QFETCH(QString, bad);
    QList<quint16> out;
    QChar refused;
    QCOMPARE(PackDeviceName(name, &out, &refused), bad.isEmpty());
    if (bad.isEmpty()) {
      QCOMPARE(out, values);
      // What is written reads back as typed.
      QCOMPARE(UnpackDeviceName(out), name.leftJustified(20, u' '));
    } else {
      QCOMPARE(QString(refused), bad);
    }
    // Check and packer share the set: every character it lets through packs to itself.
    for (char16_t c = 0x20; c < 0x100; ++c)
      if (DeviceNameCharAllowed(QChar(c))) QCOMPARE(UnpackDeviceName({quint16(c << 8 | c)}), QString(2, QChar(c)));
  }

  void unpackName() {
    QCOMPARE(UnpackDeviceName(Words({0x0041, 0x4200, 0})), u" AB   "_s);
  }

  void switchAddress_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::addRow("0x0012") << 0x0012 << u"012"_s;
    QTest::addRow("0x0007") << 0x0007 << u"007"_s;
    QTest::addRow("0xABCD") << 0xABCD << u"ABCD"_s;
  }
  void switchAddress() {
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(SwitchAddressText(quint16(value)), text);
  }

  void nameCheck_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("p80");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("message");
    QTest::addRow("empty name") << QString() << 1 << u"007"_s << true << u"No Networkname in Device!"_s;
    QTest::addRow("P80 not selected") << u"NET-07"_s << -1 << u"007"_s << true << u"Please read out P80!"_s;
    QTest::addRow("item 1, address in name") << u"NET-07"_s << 1 << u"007"_s << true << QString();
    QTest::addRow("item 1, address missing")
        << u"NET-99"_s << 1 << u"007"_s << true
        << u"Error: Networkname must contain address-switch-number(07)\r\nNET-99"_s;
    QTest::addRow("item 1, 3958 missing") << u"NET-07"_s << 1 << QString() << false << u"unknown"_s;
    QTest::addRow("item 0 checks nothing") << u"NET-99"_s << 0 << u"007"_s << true << QString();
    QTest::addRow("item 2 checks nothing") << u"NET-99"_s << 2 << QString() << false << QString();
  }
  void nameCheck() {
    QFETCH(QString, name);
    QFETCH(int, p80);
    QFETCH(QString, address);
    QFETCH(bool, known);
    QFETCH(QString, message);
    QCOMPARE(NetworkNameCheck(name, p80, address, known, u"unknown"_s), message);
  }

  // The block rows of the module writes: cell and the checksum start's delay.
  void moduleBlocks() {
    for (TInfoModel model : {TInfoModel::VTK570, TInfoModel::HLD500}) {
      const TWriteSequenceSpec spec = WriteSequenceSpec(model);
      QList<std::tuple<int, int, int, int>> rows;
      for (const TWriteBlockSpec& b : spec.Blocks)
        if (b.Job == infojob::TestBench || b.Job == infojob::KLSId || b.Job == infojob::PowerModId)
          rows << std::tuple<int, int, int, int>{b.Job, b.Block, b.Cell, b.ChecksumDelayMs};
      QCOMPARE(rows, (QList<std::tuple<int, int, int, int>>{{infojob::TestBench, 5, 3885, 100},
                                                             {infojob::KLSId, 7, 3935, 10},
                                                             {infojob::PowerModId, 9, 3936, 10}}));
      for (const TWriteBlockSpec& b : spec.Blocks) QVERIFY(b.Job != infojob::DeviceName);
    }
  }

  // ---- end to end ----------------------------------------------------------------------------

  // The first showing of "Prüfstand/KLS" reads the test-bench list after the identity chain.
  void testBenchReadOnFirstShowing_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("fw");
    QTest::addRow("VTK 570") << u"vtk570"_s << 2;
    QTest::addRow("HLD 500") << u"hld500"_s << 3;
  }
  void testBenchReadOnFirstShowing() {
    QFETCH(QString, device);
    QFETCH(int, fw);
    TOpened w(device, fw, {{3870, 4321}});
    QVERIFY(w.Open());
    const int tab = w.Form->Pages()->indexOf(w.Form->Control(u"TbShtPruef"_s));
    QVERIFY(tab > 0);
    QCOMPARE(w.Form->Pages()->tabText(tab), u"Prüfstand/KLS"_s);
    w.Form->Pages()->setCurrentIndex(tab);
    QVERIFY(w.Form->Core().Running(infojob::TestBench));
    QVERIFY(!w.Form->Control(u"BtnPruefWrite"_s)->isEnabled());
    QCOMPARE(w.Group(u"EgrpPruefParas"_s)->GetEditText(0), u" "_s);
    QVERIFY(w.Finish());
    QVERIFY(w.Form->Control(u"BtnPruefWrite"_s)->isEnabled());
    QCOMPARE(w.Form->Lists().TestBenchList.GetValue(3870), 4321.0);
    QCOMPARE(w.Group(u"EgrpPruefParas"_s)->GetEditText(0).trimmed(), u"4321"_s);
    QVERIFY(w.Form->PageRead[4]);
    QVERIFY(w.Rig.Prompts.AllAnswered());
  }

  // A changed KLS id at level 10: the access dialog (production, by the challenge), then the write, block 7
  // and its check cell 3935, then programming mode off; the device holds the value.
  void klsWriteThroughAccess() {
    TOpened w(u"vtk570"_s, 2, {});
    QVERIFY(w.Open());
    w.ProductionUser();
    w.Rig.Sim()->SetAccessLevel(10);
    w.Rig.Prompts.ExpectMessage(u"OK"_s);  // the dialog's answer to the granted level
    w.Form->Modules().Read(infojob::KLSId);
    QVERIFY(w.Finish());
    w.Group(u"EGrpKLS"_s)->SetEditText(0, u"77"_s);
    w.Click(u"BtnKLSWrite"_s);
    QTRY_COMPARE_WITH_TIMEOUT(w.Rig.Sim()->InfoValue(3929), quint16(77), WaitMs);
    QVERIFY(w.Finish());
    QCOMPARE(w.Dialogs, 1);
    QCOMPARE(w.Rig.Sim()->AccessLevel(), 100);
    const QList<SimCheckCellWrite> cells = w.Rig.Sim()->CheckCellWrites();
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells.first().Number, quint16(3935));
    QVERIFY(cells.first().Matches);
    QVERIFY(!w.Blocks().isEmpty());
    for (const SimBlockService& b : w.Blocks()) QCOMPARE(int(b.Block), 7);
    QVERIFY(!w.Rig.Sim()->ProgrammingMode());
    QCOMPARE(LastProgModeRequest(w.Rig.Sim()->Requests()), CComProgMode(false));
    QVERIFY(w.Rig.Prompts.AllAnswered());
  }

  // The test bench confirms block 5 (cell 3885), the power-module ids block 9 (cell 3936).
  void moduleWriteConfirmsItsBlock_data() {
    QTest::addColumn<int>("job");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("cell");
    QTest::addRow("test bench") << infojob::TestBench << u"EgrpPruefParas"_s << u"BtnPruefWrite"_s << 3870 << 5
                                << 3885;
    QTest::addRow("power module") << infojob::PowerModId << u"EGrpPowerMod"_s << u"BtnPowerModWrite"_s << 3932
                                  << 9 << 3936;
  }
  void moduleWriteConfirmsItsBlock() {
    QFETCH(int, job);
    QFETCH(QString, group);
    QFETCH(QString, button);
    QFETCH(int, number);
    QFETCH(int, block);
    QFETCH(int, cell);
    TOpened w(u"vtk570"_s, 2, {});
    QVERIFY(w.Open());
    w.Rig.Sim()->SetAccessLevel(100);
    w.Form->Modules().Read(job);
    QVERIFY(w.Finish());
    w.Group(group)->SetEditText(0, u"123"_s);
    w.Click(button);
    QTRY_COMPARE_WITH_TIMEOUT(w.Rig.Sim()->InfoValue(quint16(number)), quint16(123), WaitMs);
    QVERIFY(w.Finish());
    const QList<SimCheckCellWrite> cells = w.Rig.Sim()->CheckCellWrites();
    QCOMPARE(cells.size(), 1);
    QCOMPARE(int(cells.first().Number), cell);
    QVERIFY(cells.first().Matches);
    for (const SimBlockService& b : w.Blocks()) QCOMPARE(int(b.Block), block);
    QVERIFY(!w.Rig.Sim()->ProgrammingMode());
    QCOMPARE(w.Rig.AccessDialogs, 0);
  }

  // A write without a change asks first: No sends nothing, Yes writes every number of the list and
  // confirms the block.
  void unchangedWriteAsks() {
    TOpened w(u"vtk570"_s, 2, {});
    QVERIFY(w.Open());
    w.Rig.Sim()->SetAccessLevel(100);
    w.Form->Modules().Read(infojob::PowerModId);
    QVERIFY(w.Finish());
    const int before = int(w.Form->Core().StartLog().size());
    w.Rig.Prompts.ExpectMessage(u"No data changed. Transfer all data?"_s, PbNo);
    QVERIFY(!w.Form->Modules().Write(infojob::PowerModId));
    QVERIFY(w.Rig.Prompts.AllAnswered());
    QCOMPARE(int(w.Form->Core().StartLog().size()), before);
    w.Rig.Prompts.ExpectMessage(u"No data changed. Transfer all data?"_s, PbYes);
    QVERIFY(w.Form->Modules().Write(infojob::PowerModId));
    QVERIFY(w.Finish());
    int written = 0;
    for (const SimInfoWrite& wr : w.Rig.Sim()->InfoWrites()) written += wr.Number >= 3932 && wr.Number <= 3934;
    QCOMPARE(written, 3);
    QCOMPARE(w.Rig.Sim()->CheckCellWrites().size(), 1);
    QVERIFY(w.Rig.Sim()->CheckCellWrites().first().Matches);
  }

  // The name "AB": 3886 = 0x4142, the others two blanks, no block service, programming mode off; read
  // back it shows "AB" and 18 blanks.
  // The write's identity chain starts 50 ms after the click on a VTK 570; an HLD 500 first asks for its
  // process image (50 ms) and starts the chain after 500 ms.
  void deviceNameWriteAndRead_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("fw");
    QTest::addColumn<int>("gateDelay");
    QTest::addRow("VTK 570") << u"vtk570"_s << 2 << 50;
    QTest::addRow("HLD 500") << u"hld500"_s << 3 << 500;
  }
  void deviceNameWriteAndRead() {
    QFETCH(QString, device);
    QFETCH(int, fw);
    QFETCH(int, gateDelay);
    TOpened w(device, fw, {});
    QVERIFY(w.Open());
    w.Rig.Sim()->SetAccessLevel(10);
    w.Edit(u"EdtKundeName"_s)->setText(u"AB"_s);
    // Off the process page the poll stops after its next reply.
    w.Form->Pages()->setCurrentIndex(w.Form->Pages()->indexOf(w.Form->Control(u"TbShtPruef"_s)));
    const int process = w.Form->Core().Config().RoleIndex(QLatin1String(inforole::Process));
    QVERIFY(w.Finish());
    QTRY_VERIFY_WITH_TIMEOUT(w.Form->Core().Buffer(process)->State == xsIdle, WaitMs);
    const int clicked = int(w.Form->Core().StartLog().size());
    w.Click(u"BtnWriteKundeName"_s);
    const QList<TInfoStartRecord> starts = w.Form->Core().StartLog().mid(clicked);
    const int identityRole = w.Form->Core().Config().RoleIndex(QLatin1String(inforole::Identity));
    QVERIFY(!starts.isEmpty());
    if (gateDelay == 500) {
      QCOMPARE(starts.first().Role, process);
      QCOMPARE(starts.first().DelayMs, 50);
    }
    QCOMPARE(starts.last().Role, identityRole);
    QCOMPARE(starts.last().DelayMs, gateDelay);
    QTRY_COMPARE_WITH_TIMEOUT(w.Rig.Sim()->InfoValue(3886), quint16(0x4142), WaitMs);
    QVERIFY(w.Finish());
    for (quint16 n = 3887; n <= 3895; ++n) QCOMPARE(w.Rig.Sim()->InfoValue(n), quint16(0x2020));
    QVERIFY(w.Blocks().isEmpty());
    QVERIFY(!w.Rig.Sim()->ProgrammingMode());
    QCOMPARE(LastProgModeRequest(w.Rig.Sim()->Requests()), CComProgMode(false));

    // The read sends no identity chain.
    w.Edit(u"EdtKundeName"_s)->setText(u"x"_s);
    const int gate = int(w.Form->Core().StartLog().size());
    QVERIFY(w.Form->Modules().Read(infojob::DeviceName));
    QCOMPARE(w.Edit(u"EdtKundeName"_s)->text(), QString());
    QVERIFY(w.Finish());
    QCOMPARE(w.Edit(u"EdtKundeName"_s)->text(), u"AB"_s + QString(18, u' '));
    const int identity = w.Form->Core().Config().RoleIndex(QLatin1String(inforole::Identity));
    for (const TInfoStartRecord& s : w.Form->Core().StartLog().mid(gate)) QVERIFY(s.Role != identity);
    QVERIFY(w.Rig.Prompts.AllAnswered());
  }

  // A refused symbol sends nothing.
  void refusedSymbolSendsNothing() {
    TOpened w(u"vtk570"_s, 2, {});
    QVERIFY(w.Open());
    w.Rig.Sim()->SetAccessLevel(10);
    w.Edit(u"EdtKundeName"_s)->setText(u"A(B"_s);
    w.Rig.Prompts.ExpectMessage(u"Incorrect symbol :("_s);
    const int before = int(w.Form->Core().StartLog().size());
    QVERIFY(!w.Form->Modules().Write(infojob::DeviceName));
    QVERIFY(w.Rig.Prompts.AllAnswered());
    QCOMPARE(int(w.Form->Core().StartLog().size()), before);
    QVERIFY(!w.Form->Writes().Active());
    QCOMPARE(w.Rig.Sim()->InfoValue(3886), quint16(21353));
  }

  // Failures of the module writes end with the message, no job pending, the cursor back, mode off.
  void writeFailures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    // 3929 := 77 is [06][61][0F][59][00][4D]; the check cell 3935 is [06][61][0F][5F].
    QTest::addRow("write refused") << u"nak@06610F59"_s << u"Error Infonumber: 3929"_s;
    QTest::addRow("block refused") << u"nak@0684800407"_s << u"Error during data transfer!"_s;
    QTest::addRow("cell refused") << u"nak@06610F5F"_s << u"Error Infonumber: 3935"_s;
  }
  void writeFailures() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    TOpened w(u"vtk570"_s, 2, {});
    QVERIFY(w.Open());
    w.Rig.Sim()->SetAccessLevel(100);
    w.Form->Modules().Read(infojob::KLSId);
    QVERIFY(w.Finish());
    QVERIFY(w.Rig.Sim()->InjectFault(fault));
    w.Rig.Prompts.ExpectMessage(message);
    w.Group(u"EGrpKLS"_s)->SetEditText(0, u"77"_s);
    QVERIFY(w.Form->Modules().Write(infojob::KLSId));
    QTRY_VERIFY_WITH_TIMEOUT(w.Rig.Prompts.AllAnswered(), WaitMs);
    QVERIFY(w.Finish());
    QTRY_VERIFY_WITH_TIMEOUT(!w.Rig.Sim()->ProgrammingMode(), WaitMs);
    // Nothing of the block is confirmed after a failure before the cell.
    if (!fault.contains(u"0F5F"_s)) QVERIFY(w.Rig.Sim()->CheckCellWrites().isEmpty());
    QVERIFY(w.Form->Control(u"BtnKLSRead"_s)->isEnabled());
  }

  // The file buttons of a window: save through the dialog (an existing file only after Yes), a garbled
  // file refused with its line and nothing changed, the good file loaded back.
  void fileButtons() {
    TOpened w(u"vtk570"_s, 2, {});
    QVERIFY(w.Open());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"set.EPK"_s);
    auto* p78 = qobject_cast<QComboBox*>(w.Form->Control(u"CbbxP78"_s));
    p78->setCurrentIndex(1);
    w.Edit(u"EdtKundeName"_s)->setText(u"ON-FILE"_s);
    w.Rig.Prompts.ExpectSaveFile(path);
    w.Form->BtnParasSaveClick();
    QVERIFY(QFile::exists(path));
    w.Rig.Prompts.ExpectSaveFile(path).ExpectMessage(u"already exists"_s, PbYes);
    w.Form->BtnParasSaveClick();
    QVERIFY(w.Rig.Prompts.AllAnswered());

    TextFile in;
    QVERIFY(in.OpenRead(path));
    QStringList lines;
    QString line;
    while (in.ReadLine(line)) lines << line;
    in.Close();
    QVERIFY(lines.first().startsWith(u"Parameters VTK 570"_s));
    const QString garbledPath = dir.filePath(u"garbled.EPK"_s);
    QStringList garbled = lines;
    garbled[4] = u"P79 no separator"_s;
    QVERIFY(OpenTextFileWrite(garbledPath));
    for (const QString& l : garbled) SharedTextFile().WriteLine(l);
    QVERIFY(CloseTextFile());

    p78->setCurrentIndex(2);
    w.Edit(u"EdtKundeName"_s)->setText(u"CHANGED"_s);
    w.Rig.Prompts.ExpectOpenFile(garbledPath).ExpectMessage(garbledPath + u":5: no \" = \""_s);
    w.Form->BtnParasLoadClick();
    QVERIFY(w.Rig.Prompts.AllAnswered());
    QCOMPARE(p78->currentIndex(), 2);
    QCOMPARE(w.Edit(u"EdtKundeName"_s)->text(), u"CHANGED"_s);

    w.Rig.Prompts.ExpectOpenFile(path);
    w.Form->BtnParasLoadClick();
    QVERIFY(w.Rig.Prompts.AllAnswered());
    QCOMPARE(p78->currentIndex(), 1);
    QCOMPARE(w.Edit(u"EdtKundeName"_s)->text(), u"ON-FILE"_s);

    // The hardware file the same way.
    const QString hw = dir.filePath(u"hw.EPB"_s);
    auto* market = qobject_cast<QComboBox*>(w.Form->Control(u"CbBxMarkt"_s));
    const int shown = market->currentIndex();
    w.Rig.Prompts.ExpectSaveFile(hw);
    w.Form->BtnHWSaveClick();
    market->setCurrentIndex(shown == 1 ? 2 : 1);
    w.Rig.Prompts.ExpectOpenFile(hw);
    w.Form->BtnHWLoadClick();
    QVERIFY(w.Rig.Prompts.AllAnswered());
    QCOMPARE(market->currentIndex(), std::max(shown, 0));
  }
};

QTEST_MAIN(TestModuleJobs)
#include "tst_modulejobs.moc"
