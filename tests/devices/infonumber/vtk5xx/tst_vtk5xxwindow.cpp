// The VTK 5xx window end to end: the simulated device scanned over a pseudo-terminal, the window opened by
// the dispatch, the device's blocks read one after the other into the pages' rows (named from the name
// files in the work folder), the HW values read and the caption built from them; the failures of the chain.

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "bus/chipcomservices.h"
#include "core/chipcomcodes.h"
#include "shell/devicetable.h"
#include "shell/toolmenus.h"
#include "sim/namefiles.h"
#include "tests/shell/accessrig.h"
#include "tests/devices/infonumber/vtk5xx/vtk5xxrig.h"

using namespace Qt::StringLiterals;
using namespace vtk5xxtest;

class TestVtk5xxWindow : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpInfoWindowTests(); }

  // The scan names the device, the dispatch opens the window of its form; the chain's HW read gives the
  // caption (the WZE keeps the scan's name).
  void opensByDispatch_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("fw");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("caption");
    QTest::addRow("VTK 560") << u"vtk560"_s << 3 << u"VTK 560 Fw 03"_s << u"VTK 560  Fw03 Q C1 F1"_s;
    QTest::addRow("VTK 565") << u"vtk565"_s << 3 << u"VTK 565 Fw 03"_s << u"VTK 565  Fw03 Q C1 F1"_s;
    QTest::addRow("VTK 580 Fw 04") << u"vtk580"_s << 4 << u"VTK 580 Fw 04"_s << u"VTK 580  Fw04 Q C1 F1"_s;
    QTest::addRow("WZE 001") << u"wze001"_s << 1 << u"WZE 001 Fw 01"_s << u"WZE 001 Fw 01"_s;
  }
  void opensByDispatch() {
    QFETCH(QString, device);
    QFETCH(int, fw);
    QFETCH(QString, entry);
    QFETCH(QString, caption);
    TVtk5xxWindow w(device, fw);
    QVERIFY(w.OpenWith({}));
    QCOMPARE(DeviceTable().Current().Name, entry);
    QCOMPARE(DeviceTable().Current().FormName, u"frmVTK560"_s);
    QCOMPARE(w.Form->objectName(), u"frmVTKxxx"_s);
    QVERIFY(w.Window());
    QVERIFY(w.ChainEnded());
    QVERIFY(QTest::qWaitFor([&] { return w.Form->Caption() == caption; }, WaitMs));
    QVERIFY(w.Form->Pages()->isEnabled());
    QCOMPARE(w.Form->Pages()->currentIndex(), 0);
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
  }

  // The chain reads its blocks in order with their pauses, builds the rows named from the fixture files,
  // and reads the HW values 20 ms after the last block.
  void startChain() {
    TVtk5xxWindow w;
    QVERIFY(w.OpenWith({}));
    QVERIFY(w.ChainEnded());
    // Headers of the blocks in order, each after its pause; every piece 10 ms after the reply before.
    QList<QPair<QByteArray, int>> headers;
    for (const TInfoStartRecord& s : w.Form->Core().StartLog())
      if (s.Telegram.size() > 1 && quint8(s.Telegram[1]) == 0x90) headers.append({s.Telegram, s.DelayMs});
    const QList<QPair<QByteArray, int>> expected = {
        {CComBlockInfoRead(12), 10}, {CComBlockInfoRead(13), 10},  {CComBlockInfoRead(14), 10},
        {CComBlockInfoRead(3), 100}, {CComBlockInfoRead(9), 100}, {CComBlockInfoRead(10), 200},
        {CComBlockInfoRead(11), 300}};
    QCOMPARE(headers, expected);
    for (const TInfoStartRecord& s : w.Form->Core().StartLog())
      if (s.Telegram.size() > 1 && quint8(s.Telegram[1]) == 0x91) QCOMPARE(s.DelayMs, 10);
    const QList<TInfoStartRecord> hw = w.Starts(w.Role(inforole::HW));
    QVERIFY(!hw.isEmpty());
    QCOMPARE(hw.first().DelayMs, 20);

    // Parameters: 0 and the PIN left out, each row named by the file (the key when it has no line).
    QCOMPARE(w.Labels(u"EGrpParas"_s),
             (QStringList{u"Vorspuelzeit(3110)"_s, u"Zuendzeit(3116)"_s, u"3118;"_s, u"?\?\?(3122)"_s,
                          u"Luft min(3128)"_s, u"3129;"_s, u"3130;"_s, u"3131;"_s}));
    QVERIFY(!w.Group(u"EGrpParas"_s)->isHidden());
    QCOMPARE(w.Form->Lists().ParameterList.Count(), 8);
    // HW: the identity numbers, values read at once.
    QCOMPARE(w.Labels(u"EGrpHWParas"_s).value(1), u"Typ(3167)"_s);
    QVERIFY(QTest::qWaitFor([&] { return w.Row(u"EGrpHWParas"_s, 1) == u"560"_s; }, WaitMs));
    QCOMPARE(w.Labels(u"EgrpPruefParas"_s).size(), 5);
    // Counters: a row per pair, the high word on the same row.
    QCOMPARE(w.Labels(u"EgrpCounter"_s),
             (QStringList{u"Betriebsstunden(3010)"_s, u"3012;"_s, u"3014;"_s}));
    QCOMPARE(w.Form->Lists().TotalStatList.Count(), 6 + 3);
    QCOMPARE(w.Form->Lists().TotalStatList[1]->ValueKind, quint8(cvLongHigh));
    QCOMPARE(w.Labels(u"EGrpCustomCounter"_s).size(), 2);
    QCOMPARE(w.Labels(u"EGrpPowerModulCounter"_s).size(), 1);
    // Warnings 1, 3 and 9 on both statistics pages.
    const QStringList warnings{u"Flammenausfall(1)"_s, u"003;"_s, u"?\?\?(9)"_s};
    QCOMPARE(w.Labels(u"EGrpWarnings"_s), warnings);
    QCOMPARE(w.Labels(u"EGrpCustomWarnings"_s), warnings);
    QCOMPARE(w.Form->Lists().OperatorStatList.GetValue(3509), 0.0);
    QVERIFY(w.Form->Lists().OperatorStatList.IdList);
    // The name files as loaded, on the "Debug" page.
    auto* memo = qobject_cast<QPlainTextEdit*>(w.Form->Control(u"MemoCSVFile"_s));
    QVERIFY(memo && memo->toPlainText().startsWith(u"3110;Vorspuelzeit;Prepurge;x"_s));
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
  }

  // The WZE reads only its number blocks.
  void wzeChain() {
    TVtk5xxWindow w(u"wze001"_s, 1);
    QVERIFY(w.OpenWith({}));
    QVERIFY(w.ChainEnded());
    QList<QByteArray> headers;
    for (const TInfoStartRecord& s : w.Form->Core().StartLog())
      if (s.Telegram.size() > 1 && quint8(s.Telegram[1]) == 0x90) headers << s.Telegram;
    QCOMPARE(headers, (QList<QByteArray>{CComBlockInfoRead(9), CComBlockInfoRead(10), CComBlockInfoRead(11)}));
    QCOMPARE(w.Window()->DeviceCode(), quint8(6));
    // Its identity is the device and its type, read in one step; the box "Ohne Check der Variante" is ticked.
    QCOMPARE(w.Form->Core().Config().Gate.Steps, (QList<QList<quint16>>{{3166, 3167}}));
    QCOMPARE(w.Form->Core().VariantIdentity, QByteArray::fromHex("00000047"));
    QVERIFY(w.Form->Core().NoVariantCheck);
    QVERIFY(w.Labels(u"EgrpCounter"_s).isEmpty());
  }

  // Without the name files the rows carry their keys, after the open routine's message for each file.
  void missingNameFiles() {
    TVtk5xxWindow w(u"vtk560"_s, 3, false);
    w.Rig->Prompts.ExpectMessage(u"Infonummern_varnik.csv"_s).ExpectMessage(u"FCodes_varnik.csv"_s);
    QVERIFY(w.OpenWith({}));
    QVERIFY(w.ChainEnded());
    QCOMPARE(w.Labels(u"EGrpParas"_s).value(0), u"3110;"_s);
    QCOMPARE(w.Labels(u"EGrpWarnings"_s).value(0), u"001;"_s);
    QVERIFY(w.Rig->Prompts.AllAnswered());
  }

  // The simulator's sample name files for the device name every row the chain builds and every warning,
  // read by the window as a user's files are, umlauts included.
  void simulatorNameFiles() {
    TVtk5xxWindow w(u"vtk560"_s, 3, false);
    QString error;
    QCOMPARE(WriteSimNameFiles(w.Rig->WorkDirectory(), u"vtk560"_s, &error).size(), 2);
    QVERIFY(w.Ready());
    QVERIFY(w.Rig->Prompts.AllAnswered());
    for (const QString& group : {u"EGrpParas"_s, u"EGrpHWParas"_s, u"EgrpPruefParas"_s, u"EgrpCounter"_s,
                                 u"EGrpCustomCounter"_s, u"EGrpPowerModulCounter"_s, u"EGrpWarnings"_s})
      for (const QString& label : w.Labels(group))
        QVERIFY2(!label.endsWith(u';') && !label.contains(u"???"_s), qPrintable(group + u": "_s + label));
    QVERIFY(w.Labels(u"EGrpParas"_s).contains(u"Anlaufversuche Brenner 1(3116)"_s));
    QVERIFY(w.Labels(u"EGrpHWParas"_s).contains(u"Ventilüberwachungssystem(3827)"_s));
    QCOMPARE(w.Labels(u"EGrpWarnings"_s).value(0), u"Fremdlicht 01(1)"_s);
  }

  // A failing header or piece ends the chain with its message: the rows read so far stay, the pages are
  // enabled, nothing is pending and the cursor is back.
  void chainFailure_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("parameterRows");
    QTest::addRow("header refused") << u"nak@04900009"_s << u"Error K9.0"_s << 0;
    QTest::addRow("telegram size 0") << u"telsize=0@0490000A"_s << u"Error K9.0"_s << 8;
    QTest::addRow("piece refused") << u"nak@0791000C"_s << u"Error K9.1"_s << 0;
    QTest::addRow("piece without data") << u"nodata@0791000B"_s << u"Error K9.1"_s << 8;
    QTest::addRow("piece short") << u"short@0791000E"_s << u"Error K9.1"_s << 0;
    QTest::addRow("header silent") << u"silence:30@04900003"_s << u"Error during data transfer!"_s << 0;
  }
  void chainFailure() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(int, parameterRows);
    TVtk5xxWindow w;
    w.Rig->Prompts.ExpectMessage(message);
    QVERIFY(w.OpenWith({fault}));
    QVERIFY(w.ChainEnded());
    QVERIFY2(QTest::qWaitFor([&] { return w.Rig->Prompts.AllAnswered(); }, WaitMs),
             qPrintable(w.Rig->Prompts.Shown().join(u" | "_s)));
    QVERIFY(w.Form->Pages()->isEnabled());
    QCOMPARE(w.Labels(u"EGrpParas"_s).size(), parameterRows);
    QCOMPARE(w.Form->Core().BusyCount(), 0);
    // No HW read after a failed chain.
    QVERIFY(w.Starts(w.Role(inforole::HW)).isEmpty());
  }

  // A parameter write at level 0: the identity, programming mode refused, the user gives the PIN, the grant
  // writes: programming mode on, the value, the block CRC 16 bits wide (8 with the box unticked) polled while
  // busy, its check value into 3153, the copy, programming mode off. The device holds the value and a
  // matching cell; a read shows it.
  void parameterWrite_data() {
    QTest::addColumn<bool>("wide");
    QTest::addRow("CRC 16 bit") << true;
    QTest::addRow("CRC 8 bit") << false;
  }
  void parameterWrite() {
    QFETCH(bool, wide);
    TVtk5xxWindow w;
    QVERIFY(w.OpenWith({}));
    QVERIFY(w.ChainEnded());
    w.Form->Pages()->setCurrentIndex(1);
    auto* crc = qobject_cast<QCheckBox*>(w.Form->Control(u"CkBx16BitCRC"_s));
    QVERIFY(crc && crc->isChecked());
    crc->setChecked(wide);
    auto* read = qobject_cast<QPushButton*>(w.Form->Control(u"BtnParasRead"_s));
    auto* write = qobject_cast<QPushButton*>(w.Form->Control(u"BtnParasWrite"_s));
    QVERIFY(read && write);
    read->click();
    QVERIFY(QTest::qWaitFor([&] { return w.Row(u"EGrpParas"_s, 0) == u"5"_s && !w.Form->Core().AnyJobActive(); },
                            WaitMs));
    w.Rig->Sim()->SetAccessLevel(0);
    TAccessSeen seen;
    w.Rig->Access.SetAccessRunner(ScriptedAccessUser({2, u"1234"_s, 0, false}, seen));
    w.Group(u"EGrpParas"_s)->SetEditText(0, u"7"_s);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    write->click();
    QVERIFY(QTest::qWaitFor([&] { return finished.size() == 2; }, WaitMs));
    QCOMPARE(finished.at(0).first().toBool(), false);  // the access road
    QCOMPARE(finished.at(1).first().toBool(), true);
    QCOMPARE(seen.Dialogs, 1);
    QCOMPARE(w.Rig->Sim()->InfoValue(3110), quint16(7));
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    const QList<SimCheckCellWrite> cells = w.Rig->Sim()->CheckCellWrites();
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells.first().Number, quint16(3153));
    QVERIFY(cells.first().Matches);
    QList<quint16> codes;
    for (const SimBlockService& b : w.Rig->Sim()->BlockServices())
      if (b.Block == 3 && (codes.isEmpty() || codes.last() != b.Code)) codes << b.Code;
    QCOMPARE(codes, (QList<quint16>{quint16(wide ? 0x8014 : 0x8004), 0x8006}));
    QVERIFY(w.ChainEnded());

    w.Group(u"EGrpParas"_s)->SetEditText(0, u" "_s);
    read->click();
    QVERIFY(QTest::qWaitFor([&] { return w.Row(u"EGrpParas"_s, 0) == u"7"_s && !w.Form->Core().AnyJobActive(); },
                            WaitMs));
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
  }

  // The development item opens the window for the current entry: its type text picks the process request
  // the process page polls; an entry without one polls nothing. Neither device has the describing blocks.
  void developmentItem_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QByteArray>("poll");
    QTest::addRow("VTK 570") << u"vtk570"_s << QByteArray::fromHex("04410401");
    QTest::addRow("MRQ 780") << u"mrq780"_s << QByteArray();
  }
  void developmentItem() {
    QFETCH(QString, device);
    QFETCH(QByteArray, poll);
    TVtk5xxWindow w(device, 1);
    w.Rig->Prompts.ExpectMessage(u"Error K9.0"_s);
    QString error;
    QVERIFY(w.Rig->Start(&error));
    QVERIFY(w.Rig->Scan());
    w.Rig->Area().show();
    w.Sub = OpenToolWindow(&w.Rig->Area(), w.Rig->Registry, w.Rig->Services(), u"frmVTKxxx"_s, u"VTKxxx"_s, true);
    w.Form = w.Sub ? qobject_cast<TInfoNumberForm*>(w.Sub->widget()) : nullptr;
    QVERIFY(w.Window());
    QCOMPARE(w.Form->Caption(), DeviceTable().Current().Name);
    QVERIFY(w.ChainEnded());
    QVERIFY(w.Rig->Prompts.AllAnswered());
    w.Form->Pages()->setCurrentIndex(0);
    QTest::qWait(QuietMs);
    const int process = w.Role(inforole::Process);
    const QList<TInfoStartRecord> polls = w.Starts(process);
    if (poll.isEmpty()) {
      QVERIFY(polls.isEmpty());
    } else {
      QVERIFY(!polls.isEmpty());
      QCOMPARE(polls.first().Telegram.left(4), poll);
    }
  }

  // Closing the window midway ends the chain: nothing more goes out, nothing is shown.
  void closeMidChain() {
    TVtk5xxWindow w;
    QVERIFY(w.OpenWith({}));
    const int paramBlock = w.Role(vtk5xxrole::ParamBlock);
    QVERIFY(QTest::qWaitFor([&] { return !w.Starts(paramBlock).isEmpty(); }, WaitMs));
    w.Sub->close();
    QVERIFY(QTest::qWaitFor([&] { return w.Form.isNull(); }, WaitMs));
    const qsizetype sent = w.Rig->Sim()->Requests().size();
    QTest::qWait(QuietMs);
    QCOMPARE(w.Rig->Sim()->Requests().size(), sent);
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
  }
};

QTEST_MAIN(TestVtk5xxWindow)
#include "tst_vtk5xxwindow.moc"
