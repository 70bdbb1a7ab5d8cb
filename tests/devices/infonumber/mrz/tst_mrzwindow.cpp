// The MRZ 700/710 window as the program opens it: the simulated coordinator scanned over a pseudo-terminal,
// the window opened by the dispatch, the HW list read at once with the pages held until it ends, the variant
// check against the caption's model, the HW write through the access road and the statistics pages.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "bus/chipcomservices.h"
#include "core/messages.h"
#include "core/paramlines.h"
#include "core/paramlines_editgroup.h"
#include "core/prompt.h"
#include "core/widgets/led.h"
#include "core/widgets/leddigit.h"
#include "core/widgets/ledgroup.h"
#include "devices/infonumber/mrz/mrzfamily.h"
#include "devices/infonumber/mrz/mrzprocess.h"
#include "devices/infonumber/mrz/mrzwindow.h"
#include "shell/devicetable.h"
#include "tests/devices/infonumber/mrz/mrzrig.h"
#include "tests/shell/accessrig.h"
#include "tests/support/filebytes.h"

using namespace Qt::StringLiterals;
using namespace mrztest;

namespace {

// Long enough for a queued request to go out.
constexpr int QuietMs = 400;

const QByteArray VariantCheck = CComRead(QList<quint16>{mrz::VariantNumber});

}  // namespace

class TestMrzWindow : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    SetUpInfoWindowTests();
    TMrzShutOffPoll::FirstDelayMs = 50;
    TMrzShutOffPoll::RepeatMs = 200;
  }

  // Scanned and opened by the dispatch: the HW list is read 2 ms after opening, fifteen numbers per telegram,
  // with the pages disabled until it ends; the caption stays the scan's and names the identity the check
  // compares.
  void opensByDispatchAndReadsHW_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("identity");
    QTest::addRow("MRZ 700") << u"mrz700"_s << u"MRZ 700 Fw 01"_s << u"0"_s << QByteArray::fromHex("0000");
    QTest::addRow("MRZ 710") << u"mrz710"_s << u"MRZ 710 Fw 01"_s << u"10"_s << QByteArray::fromHex("000A");
  }
  void opensByDispatchAndReadsHW() {
    QFETCH(QString, device);
    QFETCH(QString, caption);
    QFETCH(QString, type);
    QFETCH(QByteArray, identity);
    TMrzWindow w(device);
    QVERIFY(w.Open());
    QVERIFY(qobject_cast<TfrmMRZ*>(w.Form.data()));
    QCOMPARE(w.Form->objectName(), u"frmMRZ"_s);
    QTabWidget* pages = w.Form->Pages();
    QVERIFY(pages);
    QCOMPARE(pages->objectName(), u"PgeCtrlVTK"_s);
    QVERIFY(!w.Form->Core().Running(infojob::HW) || !pages->isEnabled());
    QVERIFY(QTest::qWaitFor([&] { return !w.Form || (pages->isEnabled() && !w.Form->Core().Running(infojob::HW)); },
                            WaitMs));
    QVERIFY(w.Form);
    QCOMPARE(w.Form->Caption(), caption);
    QCOMPARE(w.Form->FirmwareGen, 1);
    const QList<TInfoStartRecord> hw = w.Starts(w.Role(inforole::HW));
    QCOMPARE(hw.size(), 1);
    QCOMPARE(hw[0].Telegram, CComRead(QList<quint16>{3167, 4105}));
    QCOMPARE(hw[0].DelayMs, 2);
    QCOMPARE(w.Row(u"EGrpHWParas"_s, 0), type);
    QCOMPARE(w.Row(u"EGrpHWParas"_s, 1), u"4711"_s);
    QCOMPARE(w.Form->Core().VariantIdentity, identity);
    QCOMPARE(w.Form->Core().BusyCount(), 0);
  }

  // A HW write at level 0: the variant check passes, programming mode on is refused, the user gives the PIN,
  // the grant clicks the write again: the check, programming mode on, the write, the block CRC by the
  // family's code, its check value into 3175, programming mode off. The device holds the value and a
  // matching cell, and a new read shows it.
  void hwWriteThroughTheAccessRoad_data() {
    QTest::addColumn<QString>("device");
    QTest::addRow("MRZ 700") << u"mrz700"_s;
    QTest::addRow("MRZ 710") << u"mrz710"_s;
  }
  void hwWriteThroughTheAccessRoad() {
    QFETCH(QString, device);
    TMrzWindow w(device);
    QVERIFY(w.Ready());
    w.Rig->Sim()->SetAccessLevel(0);
    TAccessSeen seen;
    w.Rig->Access.SetAccessRunner(ScriptedAccessUser({2, u"1234"_s, 0, false}, seen));
    w.Group(u"EGrpHWParas"_s)->SetEditText(1, u"4712"_s);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    w.Rig->Sim()->ClearRequests();
    w.Click(u"BtnHWWrite"_s);
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 2, WaitMs);
    QCOMPARE(finished.at(0).first().toBool(), false);  // the access road
    QCOMPARE(finished.at(1).first().toBool(), true);
    QCOMPARE(seen.Dialogs, 1);
    QCOMPARE(w.Rig->Sim()->InfoValue(4105), quint16(4712));
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    const QList<SimCheckCellWrite> cells = w.Rig->Sim()->CheckCellWrites();
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells.first().Number, mrz::HWCell);
    QVERIFY(cells.first().Matches);

    const TCComInfoValue value[] = {{4105, 4712}};
    const TCComInfoValue cell[] = {{mrz::HWCell, cells.first().Value}};
    const QList<QByteArray> expected{VariantCheck,       Crc("0310FF"),         VariantCheck,
                                     Crc("0310FF"),      CComWrite(value),      Crc("06843AC30000"),
                                     CComWrite(cell),    Crc("031000")};
    QCOMPARE(w.Requests(), expected);
    QVERIFY(w.Idle());

    w.Group(u"EGrpHWParas"_s)->SetEditText(1, u" "_s);
    w.Click(u"BtnHWRead"_s);
    QVERIFY(w.Idle());
    QCOMPARE(w.Row(u"EGrpHWParas"_s, 1), u"4712"_s);
  }

  // The write's failures at level 10, each with its message, programming mode off, nothing half-written and
  // no job left pending: a device of the other model (nothing switched on), a silent or short variant check,
  // a block-CRC confirmation refused or short.
  void hwWriteFailures_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("modeOn");
    QTest::addColumn<bool>("written");
    QTest::addRow("MRZ 710 device under an MRZ 700 caption")
        << u"mrz700"_s << u"variant"_s << u"Different device! Scan,please"_s << false << false;
    QTest::addRow("variant check silent") << u"mrz700"_s << u"silence:9@04510C5F"_s
                                          << u"Error during data transfer!"_s << false << false;
    QTest::addRow("variant check short") << u"mrz710"_s << u"short@04510C5F"_s << u"Error during data transfer!"_s
                                         << false << false;
    QTest::addRow("confirmation refused") << u"mrz700"_s << u"nak@06843AC3"_s << u"Error during data transfer!"_s
                                          << true << true;
    QTest::addRow("other protocol on the variant check")
        << u"mrz700"_s << u"other@04510C5F"_s << u"Different protocol! Please scan."_s << false << false;
    QTest::addRow("confirmation short") << u"mrz700"_s << u"short@06843AC3"_s
                                        << u"Invalid Slaveanswer on Request 06 84 3A C3 00 00"_s << true << true;
  }
  void hwWriteFailures() {
    QFETCH(QString, device);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(bool, modeOn);
    QFETCH(bool, written);
    TMrzWindow w(device);
    QVERIFY(w.Ready());
    if (fault == u"variant"_s)
      w.Rig->Sim()->SetInfoValue(mrz::VariantNumber, 10);
    else
      QVERIFY(w.Rig->Sim()->InjectFault(fault));
    furthertest::HWWriteFails(w, VariantCheck, 1, u"4712"_s, {message}, modeOn);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(w.Rig->Sim()->InfoValue(4105), quint16(written ? 4712 : 4711));
    QCOMPARE(w.Rig->AccessDialogs, 0);
    QCOMPARE(w.Form->Core().Blocked(infojob::HW), fault == u"variant"_s);
  }

  // After another device's type the HW job stays blocked: its buttons start nothing and a grant does not run
  // it; a refused access frees it.
  void blockedUntilAccessIsRefused() {
    TMrzWindow w;
    QVERIFY(w.Ready());
    w.Rig->Sim()->SetInfoValue(mrz::VariantNumber, 10);  // an MRZ 710 where the scan found an MRZ 700
    w.Rig->Prompts.ExpectMessage(u"Different device! Scan,please"_s);
    QVERIFY(w.Form->Control(u"BtnHWRead"_s)->isEnabled());
    QCOMPARE(w.Form->Core().State(infojob::HW), TInfoJobState::Idle);
    w.Click(u"BtnHWRead"_s);
    QVERIFY(QTest::qWaitFor([&] { return w.Rig->Prompts.AllAnswered(); }, WaitMs));
    QVERIFY(w.Idle());
    QVERIFY(w.Form->Core().Blocked(infojob::HW));
    w.Rig->Sim()->ClearRequests();
    w.Click(u"BtnHWRead"_s);
    w.Click(u"BtnHWWrite"_s);
    PostMessage(&w.Form->Core(), WM_ACCESS_RESULT, 1);
    QTest::qWait(QuietMs);
    QVERIFY(w.Requests().isEmpty());
    QVERIFY(w.Form->Core().Blocked(infojob::HW));
    w.Rig->Prompts.ExpectMessage(u"No Access"_s);
    PostMessage(&w.Form->Core(), WM_ACCESS_RESULT, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Form->Core().Blocked(infojob::HW), WaitMs);
    w.Rig->Prompts.ExpectMessage(u"Different device! Scan,please"_s);
    w.Click(u"BtnHWRead"_s);
    QVERIFY(QTest::qWaitFor([&] { return w.Rig->Prompts.AllAnswered(); }, WaitMs));
    QCOMPARE(w.Requests().value(0), VariantCheck);
  }

  // The statistics and history pages read once when first shown, fifteen numbers per telegram, and show the
  // device's counters; a reset shows "0" only once the device has acknowledged it.
  void statisticsPages_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("row");
    QTest::addColumn<quint16>("number");
    QTest::addColumn<QString>("clear");
    QTest::addColumn<QByteArray>("reset");
    QTest::addRow("maker, fault 94") << int(MakerPage) << u"EGrpPelmErrors"_s << 7 << quint16(3294)
                                     << u"BtnStatisticPelmClear"_s << Crc("08840AAA00000000");
    QTest::addRow("operator, collective") << int(OperatorPage) << u"EGrpCustomErrors"_s << 15 << quint16(3500)
                                          << u"BtnStatisticCustomClear"_s << Crc("08800B5200000000");
    QTest::addRow("history, hours") << int(HistoryPage) << u"EgrpBetriebsstd"_s << 2 << quint16(560)
                                    << u"BtnHistClear"_s << Crc("08800B6D00000000");
  }
  void statisticsPages() {
    QFETCH(int, page);
    QFETCH(QString, group);
    QFETCH(int, row);
    QFETCH(quint16, number);
    QFETCH(QString, clear);
    QFETCH(QByteArray, reset);
    TMrzWindow w(u"mrz700"_s, {{number, 321}});
    QVERIFY(w.Ready());
    w.Rig->Sim()->SetAccessLevel(10);
    w.Form->Pages()->setCurrentIndex(page);
    QTRY_COMPARE_WITH_TIMEOUT(w.Row(group, row), u"321"_s, WaitMs);
    QVERIFY(w.Idle());
    w.Rig->Sim()->ClearRequests();
    w.Click(clear);
    QVERIFY(w.Idle());
    QVERIFY(w.Requests().contains(reset));
    QCOMPARE(w.Row(group, row), u"0"_s);
  }

  // A reset or a read the device refuses for lack of access waits for the access dialog: the grant runs the
  // reset once more, and a refused read reads again, never resetting.
  void refusedThenGranted_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("group");
    QTest::addColumn<quint16>("number");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("reset");  // empty: the page's read is refused
    QTest::addColumn<QString>("after");     // the row that shows the reset, and its text
    QTest::addColumn<QString>("text");
    QTest::addRow("maker reset") << int(MakerPage) << u"EGrpPelmCounter"_s << quint16(3456)
                                 << u"BtnStatisticPelmClear"_s << Crc("08840AAA00000000")
                                 << u"EGrpPelmCounter"_s << u"0"_s;
    QTest::addRow("operator reset") << int(OperatorPage) << u"EGrpCustomCounter"_s << quint16(3756)
                                    << u"BtnStatisticCustomClear"_s << Crc("08800B5200000000")
                                    << u"EGrpCustomCounter"_s << u"0"_s;
    QTest::addRow("history reset") << int(HistoryPage) << u"EGrpHist"_s << quint16(555) << u"BtnHistClear"_s
                                   << Crc("08800B6D00000000") << u"EGrpHistStr"_s << u"--"_s;
    QTest::addRow("history read") << int(HistoryPage) << u"EGrpHist"_s << quint16(555) << u"BtnHistRead"_s
                                  << QByteArray() << u"EGrpHist"_s << u"7"_s;
  }
  void refusedThenGranted() {
    QFETCH(int, page);
    QFETCH(QString, group);
    QFETCH(quint16, number);
    QFETCH(QString, button);
    QFETCH(QByteArray, reset);
    QFETCH(QString, after);
    QFETCH(QString, text);
    TMrzWindow w(u"mrz700"_s, {{number, 9}});
    QVERIFY(w.Ready());
    QVERIFY(w.Idle());
    furthertest::RefusedThenGranted(w, page, group, number, button, reset, after, text);
  }

  // The HW-parameter file: the HW tab's caption and the whole window caption, firmware included, then one line
  // per shown row in one column; loaded back it sets the rows and sends nothing. Another language's or page's
  // file, another firmware's or model's caption, a line without " = " and a file cut short are refused with
  // nothing changed.
  void hwFile_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");  // empty: loads
    QTest::addRow("as saved") << QString() << QString();
    QTest::addRow("German file") << u"german"_s << u"Wrong format of file"_s;
    QTest::addRow("parameter file") << u"page"_s << u"Wrong format of file"_s;
    QTest::addRow("firmware 02") << u"fw02"_s << u"Different device! Scan,please"_s;
    QTest::addRow("MRZ 710 file") << u"model"_s << u"Different device! Scan,please"_s;
    QTest::addRow("line without \" = \"") << u"malformed"_s << u"hw.EPB:4: no \" = \" in the line"_s;
    QTest::addRow("cut short") << u"short"_s << u"hw.EPB:4: a line is missing"_s;
  }
  void hwFile() {
    QFETCH(QString, change);
    QFETCH(QString, message);
    TMrzWindow w;
    QVERIFY(w.Ready());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"hw.EPB"_s);
    w.Rig->Prompts.ExpectSaveFile(path);
    w.Click(u"BtnHWSave"_s);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QStringList lines = ReadTextLines(path);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.value(0), u"HW parameters "_s + w.Form->Caption());
    QCOMPARE(lines.value(1), QString());
    TEditGroup* hw = w.Group(u"EGrpHWParas"_s);
    const int width = int(std::max(hw->GetLabelText(0).size(), hw->GetLabelText(1).size())) + 1;
    QCOMPARE(lines.value(3), LabelValueLine(hw->GetLabelText(1), width, EditGroupRowValue(hw, 1)));
    QVERIFY(lines.value(3).contains(u"4711"_s));

    lines[3].replace(u"4711"_s, u"4712"_s);
    if (change == u"german"_s) lines[0].replace(u"HW parameters"_s, u"HW-Parameter"_s);
    if (change == u"page"_s) lines[0].replace(u"HW parameters"_s, u"Manual mode parameters"_s);
    if (change == u"fw02"_s) lines[0].replace(u"Fw 01"_s, u"Fw 02"_s);
    if (change == u"model"_s) lines[0].replace(u"700"_s, u"710"_s);
    if (change == u"malformed"_s) lines[3].replace(u" = "_s, u" "_s);
    if (change == u"short"_s) lines = lines.mid(0, 3);
    QVERIFY(WriteTextLines(path, lines));
    w.Rig->Sim()->ClearRequests();
    w.Rig->Prompts.ExpectOpenFile(path);
    if (!message.isEmpty()) w.Rig->Prompts.ExpectMessage(message);
    w.Click(u"BtnHWLoad"_s);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QCOMPARE(w.Row(u"EGrpHWParas"_s, 1), message.isEmpty() ? u"4712"_s : u"4711"_s);
    QCOMPARE(w.Row(u"EGrpHWParas"_s, 0), u"0"_s);
    QTest::qWait(QuietMs);
    QVERIFY(w.Requests().isEmpty());
  }

  // Closing the window while the HW write waits for the variant check ends the chain: nothing more goes out,
  // no message, programming mode never on and the value unchanged.
  void closeMidChain() {
    TMrzWindow w;
    QVERIFY(w.Ready());
    w.Rig->Sim()->SetAccessLevel(10);
    QVERIFY(w.Rig->Sim()->InjectFault(u"late=800@"_s + QString::fromLatin1(VariantCheck.left(4).toHex().toUpper())));
    w.Group(u"EGrpHWParas"_s)->SetEditText(1, u"4712"_s);
    w.Rig->Sim()->ClearRequests();
    w.Click(u"BtnHWWrite"_s);
    QVERIFY(QTest::qWaitFor([&] { return w.Requests().contains(VariantCheck); }, WaitMs));
    w.Sub->close();
    QVERIFY(QTest::qWaitFor([&] { return w.Form.isNull(); }, WaitMs));
    QTest::qWait(1200);
    const QList<QByteArray> all = w.Requests();
    QCOMPARE(all, QList<QByteArray>{VariantCheck});
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    QCOMPARE(w.Rig->Sim()->InfoValue(4105), quint16(4711));
  }

  // The report button is free once the manual-parameter, statistics and history pages were shown (the HW page
  // need not be); the body holds the five sections, the history rows with their hours after a ";", and the
  // width the error, counter and HW labels give.
  void reportOncePagesOneToFourRead() {
    TMrzWindow w(u"mrz700"_s, {{555, 20}, {560, 321}});
    QVERIFY(w.Ready());
    QWidget* save = w.Form->Control(u"BtnProtocolSave"_s);
    QVERIFY(save);
    for (int page : {int(ManualPage), int(MakerPage), int(OperatorPage), int(HistoryPage)}) {
      QVERIFY(!save->isEnabled());
      w.Form->Pages()->setCurrentIndex(page);
      QVERIFY(w.Idle());
    }
    QVERIFY(save->isEnabled());
    w.Form->Pages()->setCurrentIndex(MakerPage);
    QVERIFY(w.Idle());
    w.Click(u"BtnProtocolSave"_s);
    QCOMPARE(w.Rig->Reports.Saved.size(), 1);
    const QStringList lines = w.Rig->Reports.Saved.first().Lines;
    const int width = w.Rig->Reports.Saved.first().CaptionWidth;
    qsizetype longest = 0;
    for (const QString& group : {u"EGrpPelmErrors"_s, u"EGrpPelmCounter"_s, u"EGrpHWParas"_s})
      for (int i = 0; i < w.Group(group)->RowCount(); ++i)
        longest = std::max(longest, w.Group(group)->GetLabelText(i).size());
    QCOMPARE(width, int(longest) + 1);
    // The manual-parameter page: the MRZ 700's P43 combo with its label, then P34.
    QCOMPARE(lines.mid(0, 2), (QStringList{QString(), u"Manual mode parameters"_s}));
    QVERIFY2(lines.value(2).startsWith(u"Operating mode (P43):"_s), qPrintable(lines.value(2)));
    QVERIFY2(lines.value(2).endsWith(u" = MRQ 760, All full load (1)"_s), qPrintable(lines.value(2)));
    QVERIFY2(lines.value(3).startsWith(u"Manual mode (P34):"_s), qPrintable(lines.value(3)));
    QVERIFY2(lines.value(3).endsWith(u" = (0) Unlimited"_s), qPrintable(lines.value(3)));
    QCOMPARE(lines.mid(4, 2), (QStringList{QString(), u"HW parameters"_s}));
    const qsizetype history = lines.indexOf(u"Fault history"_s);
    QVERIFY(history > 0);
    QVERIFY(lines.value(history + 1).startsWith(u"Fault\tOperating hours\t"_s));
    TEditGroup* hist = w.Group(u"EGrpHistStr"_s);
    QCOMPARE(lines.value(history + 2), LabelValueLine(hist->GetLabelText(0), 15, EditGroupRowValue(hist, 0)) +
                                           u";"_s + w.Group(u"EgrpBetriebsstd"_s)->GetEditTextPadded(0));
    QVERIFY(lines.value(history + 4).endsWith(u";"_s + w.Group(u"EgrpBetriebsstd"_s)->GetEditTextPadded(2)));
    QVERIFY(lines.value(history + 4).contains(u"321"_s));
    TEditGroup* hw = w.Group(u"EGrpHWParas"_s);
    QCOMPARE(lines.value(6), LabelValueLine(hw->GetLabelText(0), width, EditGroupRowValue(hw, 0)));
    QVERIFY(lines.indexOf(u"Statistics"_s) > history);
    QVERIFY(lines.indexOf(u"Operator statistics"_s) > lines.indexOf(u"Statistics"_s));
  }

  // The process image of the coordinator: bytes 1 to 11 onto the eleven LED groups, then the slave address,
  // the PNO number, the program status, the fault and warning texts and the digits.
  void processImage_data() {
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("warning");
    QTest::addRow("manual mode, Profibus standby") << QByteArray::fromHex("0102030405060708090A0B1112340314003031")
                                                   << 3 << u"Standby Profibus"_s << u"--"_s;
    QTest::addRow("status 8, code 3 and 100") << QByteArray::fromHex("8000000000000000000080FF00000803643939")
                                              << -1 << u"03"_s << QString();
  }
  void processImage() {
    QFETCH(QByteArray, image);
    QFETCH(int, status);
    QFETCH(QString, fault);
    QFETCH(QString, warning);
    TMrzWindow w;
    QVERIFY(w.Ready());
    w.Rig->Sim()->SetProcessImage(0x41, 2, 1, image);
    auto* pno = qobject_cast<QLineEdit*>(w.Form->Control(u"EdtPNO"_s));
    QVERIFY(pno);
    const QString expectedPno = QString::number(quint8(image[12]) << 8 | quint8(image[13]));
    QTRY_COMPARE_WITH_TIMEOUT(pno->text(), expectedPno, WaitMs);
    for (int g = 0; g < 11; ++g) {
      auto* group = qobject_cast<LedGroup*>(w.Form->Control(u"LEDGrpS%1"_s.arg(7 + g)));
      QVERIFY(group);
      QCOMPARE(group->Mask(), quint32(quint8(image[g])));
    }
    QCOMPARE(qobject_cast<QLineEdit*>(w.Form->Control(u"EdtSlaveAdr"_s))->text(),
             QString::number(quint8(image[11])));
    QCOMPARE(qobject_cast<QComboBox*>(w.Form->Control(u"cbBxStatus"_s))->currentIndex(), status);
    if (status == 3)
      QCOMPARE(qobject_cast<QComboBox*>(w.Form->Control(u"cbBxStatus"_s))->currentText(), u".. : Handbetrieb"_s);
    QCOMPARE(qobject_cast<QLineEdit*>(w.Form->Control(u"EdtFCodeStr"_s))->text(), fault);
    QCOMPARE(qobject_cast<QLineEdit*>(w.Form->Control(u"EdtWCodeStr"_s))->text(), warning);
    QCOMPARE(qobject_cast<LedDigit*>(w.Form->Control(u"LEDZehner"_s))->Text(), QString(QChar(image[17])));
    QCOMPARE(qobject_cast<LedDigit*>(w.Form->Control(u"LEDEiner"_s))->Text(), QString(QChar(image[18])));
  }

  // A short image (a reply of 20 bytes) or a damaged one is not shown; the image is asked for again.
  void badImagesAreNotShown_data() {
    QTest::addColumn<QString>("fault");
    QTest::addRow("20 bytes") << u"image"_s;
    QTest::addRow("wrong CRC") << u"invcrc:3@04410201"_s;
    QTest::addRow("refused") << u"nak:3@04410201"_s;
  }
  void badImagesAreNotShown() {
    QFETCH(QString, fault);
    TMrzWindow w;
    QVERIFY(w.Ready());
    auto* pno = qobject_cast<QLineEdit*>(w.Form->Control(u"EdtPNO"_s));
    QTRY_COMPARE_WITH_TIMEOUT(pno->text(), u"4711"_s, WaitMs);
    const int process = w.Role(inforole::Process);
    const QByteArray changed = QByteArray::fromHex("00000000000000000000000500010100003030");
    if (fault == u"image"_s)
      w.Rig->Sim()->SetProcessImage(0x41, 2, 1, changed.left(18));
    else {
      w.Rig->Sim()->SetProcessImage(0x41, 2, 1, changed);
      QVERIFY(w.Rig->Sim()->InjectFault(fault));
    }
    const qsizetype before = w.Starts(process).size();
    QTest::qWait(QuietMs);
    QTRY_VERIFY_WITH_TIMEOUT(w.Starts(process).size() >= before + 3, WaitMs);
    if (fault == u"image"_s) {
      QCOMPARE(pno->text(), u"4711"_s);
      QCOMPARE(w.Starts(process).last().DelayMs, 50);
      w.Rig->Sim()->SetProcessImage(0x41, 2, 1, changed);
    }
    // Once the device answers whole images again they are shown.
    QTRY_COMPARE_WITH_TIMEOUT(pno->text(), u"1"_s, WaitMs);
  }

  // 4030 = 0x0020: the coordinator is shut off: the process poll stops, the display is blanked and the
  // status tells what to do; another value lets the poll resume. Firmware 0 reads no 4030.
  void shutOffPoll_data() {
    QTest::addColumn<int>("firmware");
    QTest::addRow("firmware 01") << 1;
    QTest::addRow("firmware 00") << 0;
  }
  void shutOffPoll() {
    QFETCH(int, firmware);
    TMrzWindow w(u"mrz700"_s, {}, firmware);
    QVERIFY(w.Ready());
    auto* mrz = qobject_cast<TfrmMRZ*>(w.Form.data());
    QVERIFY(mrz);
    auto* pno = qobject_cast<QLineEdit*>(w.Form->Control(u"EdtPNO"_s));
    QTRY_COMPARE_WITH_TIMEOUT(pno->text(), u"4711"_s, WaitMs);
    const int shutOff = w.Role(mrz::ShutOffRole);
    if (firmware == 0) {
      QTest::qWait(QuietMs);
      QVERIFY(w.Starts(shutOff).isEmpty());
      return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(w.Starts(shutOff).size() >= 2, WaitMs);
    QCOMPARE(w.Starts(shutOff).first().DelayMs, 50);
    QCOMPARE(w.Starts(shutOff).first().Telegram, Crc("04510FBE"));

    w.Rig->Sim()->SetInfoValue(mrz::ShutOffNumber, mrz::ShutOffValue);
    QTRY_VERIFY_WITH_TIMEOUT(mrz->ShutOff().ShutOff(), WaitMs);
    auto* status = qobject_cast<QComboBox*>(w.Form->Control(u"cbBxStatus"_s));
    QCOMPARE(status->currentIndex(), -1);
    QCOMPARE(status->placeholderText(), u"Shut off! Try pushing Reset and ON/OFF-button for 5 seconds."_s);
    QVERIFY(pno->text().isEmpty());
    QWidget* picture = w.Form->findChild<QWidget*>(u"ImageShutOff"_s);
    QVERIFY(picture && !picture->isHidden());
    const int process = w.Role(inforole::Process);
    const qsizetype stopped = w.Starts(process).size();
    QTest::qWait(QuietMs);
    QCOMPARE(w.Starts(process).size(), stopped);
    QVERIFY(mrz->ShutOff().Running());  // 4030 is still read

    w.Rig->Sim()->SetInfoValue(mrz::ShutOffNumber, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!mrz->ShutOff().ShutOff(), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(pno->text(), u"4711"_s, WaitMs);
    QVERIFY(picture->isHidden());
    QVERIFY(w.Starts(process).size() > stopped);
  }

  // The process picture from the working directory by the caption's model, behind the picture LEDs of the
  // model's units; without a picture the LEDs stand alone and nothing is said. The LEDs mirror the groups.
  void processPicture_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("loaded");
    QTest::addRow("MRZ 700") << u"mrz700"_s << u"MRZ700.jpg"_s << true;
    QTest::addRow("MRZ 710") << u"mrz710"_s << u"MRZ710.jpg"_s << true;
    QTest::addRow("MRZ 700, the other model's picture only") << u"mrz700"_s << u"MRZ710.jpg"_s << false;
  }
  void processPicture() {
    QFETCH(QString, device);
    QFETCH(QString, file);
    QFETCH(bool, loaded);
    TMrzWindow w(device);
    QPixmap picture(40, 30);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(QDir(w.Rig->WorkDirectory()).filePath(file), "JPG"));
    QVERIFY(w.Ready());
    QWidget* box = w.Form->Control(u"GrpBxProcess"_s);
    QVERIFY(box);
    const QPixmap shown = box->palette().brush(QPalette::Window).texture();
    QCOMPARE(!shown.isNull(), loaded);
    if (loaded) QCOMPARE(shown.size(), QSize(40, 30));
    const bool is700 = device == u"mrz700"_s;
    QCOMPARE(!w.Form->Control(u"LedMRQ9_Th1"_s)->isHidden(), is700);
    QCOMPARE(!w.Form->Control(u"LedMRQ1_Th2"_s)->isHidden(), !is700);
    QCOMPARE(!w.Form->Control(u"LedMRQ1_Th1"_s)->isHidden(), true);
    // "Bereit MRQ 1" (byte 6, bit 0) and "Eingang Purge" (byte 9, bit 7) light their picture LEDs.
    w.Rig->Sim()->SetProcessImage(0x41, 2, 1, QByteArray::fromHex("00000000000100008000000500010100003030"));
    auto* ready = qobject_cast<Led*>(w.Form->Control(u"LedMRQ1_Stdby"_s));
    auto* purge = qobject_cast<Led*>(w.Form->Control(u"Led_Input_Purge"_s));
    QVERIFY(ready && purge);
    QTRY_VERIFY_WITH_TIMEOUT(ready->IsLit() && purge->IsLit(), WaitMs);
    QVERIFY(!qobject_cast<Led*>(w.Form->Control(u"LedMRQ2_Stdby"_s))->IsLit());
    QVERIFY(w.Rig->Prompts.AllAnswered());
    // "ShowRawData" swaps the picture and the raw LED groups.
    auto* raw = qobject_cast<QCheckBox*>(w.Form->Control(u"chkbxShowRaw"_s));
    QVERIFY(raw);
    QVERIFY(w.Form->Control(u"GrpBxBurner"_s)->isHidden());
    raw->click();
    QVERIFY(!w.Form->Control(u"GrpBxBurner"_s)->isHidden());
    QVERIFY(box->isHidden());
    raw->click();
    QVERIFY(!box->isHidden());
  }

  // The picture read as a technician reads it: every lamp of the model's units beside the text its LED group
  // gives the same signal (and that text as its tool tip), a unit's box only where the model has the unit, and
  // the slave address, PNO number, status, fault and warning texts shown in the picture and the raw view alike.
  void pictureReadable_data() {
    QTest::addColumn<QString>("device");
    QTest::addRow("MRZ 700") << u"mrz700"_s;
    QTest::addRow("MRZ 710") << u"mrz710"_s;
  }
  void pictureReadable() {
    QFETCH(QString, device);
    TMrzWindow w(device);
    QVERIFY(w.Ready());
    QWidget* box = w.Form->Control(u"GrpBxProcess"_s);
    QVERIFY(box && box->isVisibleTo(w.Form));
    int shown = 0;
    for (const TMrzPictureLed& signal : MrzPictureLeds()) {
      auto* lamp = qobject_cast<Led*>(w.Form->Control(signal.Led));
      auto* group = qobject_cast<LedGroup*>(w.Form->Control(u"LEDGrpS%1"_s.arg(7 + signal.Group)));
      QVERIFY2(lamp && group, qPrintable(signal.Led));
      QLabel* caption = nullptr;
      for (QLabel* label : box->findChildren<QLabel*>())
        if (label->buddy() == lamp) caption = label;
      QVERIFY2(caption, qPrintable(signal.Led));
      QCOMPARE(caption->isVisibleTo(w.Form), lamp->isVisibleTo(w.Form));
      if (!lamp->isVisibleTo(w.Form)) continue;
      ++shown;
      QCOMPARE(caption->text(), group->Caption(signal.Bit));
      QCOMPARE(lamp->toolTip(), caption->text());
    }
    // 9 units of five lamps and the 6 outputs and 6 inputs; the MRZ 710 without unit 9 but with two stages.
    QCOMPARE(shown, device == u"mrz700"_s ? 9 * 5 + 12 : 8 * 7 + 12);
    QCOMPARE(w.Form->Control(u"GrpBxMRQ9"_s)->isVisibleTo(w.Form), device == u"mrz700"_s);
    auto* raw = qobject_cast<QCheckBox*>(w.Form->Control(u"chkbxShowRaw"_s));
    QVERIFY(raw);
    for (bool rawView : {false, true}) {
      if (raw->isChecked() != rawView) raw->click();
      for (const QString& value : {u"LblSlaveAdr"_s, u"EdtSlaveAdr"_s, u"LblPNO"_s, u"EdtPNO"_s, u"cbBxStatus"_s,
                                   u"EdtFCodeStr"_s, u"EdtWCodeStr"_s, u"LEDZehner"_s, u"LEDEiner"_s})
        QVERIFY2(w.Form->Control(value)->isVisibleTo(w.Form), qPrintable(value));
    }
  }

  // Offline from the model menu: nothing asked, nothing sent; every read, reset and write button disabled; the
  // identity is the model the menu item names.
  void offlineWindows_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QByteArray>("identity");
    QTest::addRow("MRZ 700") << u"mnuMRZ700"_s << u"MRZ 700 -Fw01"_s << QByteArray::fromHex("0000");
    QTest::addRow("MRZ 710") << u"mnuMRZ710"_s << u"MRZ 710 -Fw01"_s << QByteArray::fromHex("000A");
  }
  void offlineWindows() {
    QFETCH(QString, item);
    QFETCH(QString, caption);
    QFETCH(QByteArray, identity);
    TMrzWindow w;
    QString error;
    QVERIFY(w.Rig->Start(&error));
    w.Rig->Prompts.ExpectMessage(u"No communication to device!"_s);
    w.Rig->Area().show();
    QVERIFY(TDeviceDispatch(&w.Rig->Area(), w.Rig->Registry, w.Rig->Services()).OpenOfflineItem(item));
    QVERIFY(w.Rig->Prompts.AllAnswered());
    auto* f = qobject_cast<TfrmMRZ*>(w.Rig->Area().subWindowList().value(0)->widget());
    QVERIFY(f);
    QCOMPARE(f->windowTitle(), caption);
    QCOMPARE(f->FirmwareGen, 0);
    QCOMPARE(f->Core().VariantIdentity, identity);
    for (const char* b : {"BtnHWRead", "BtnHWWrite", "BtnHistRead", "BtnHistClear", "BtnStatisticPelmRead",
                          "BtnStatisticPelmClear", "BtnStatisticCustomRead", "BtnStatisticCustomClear",
                          "BtnReadHBParas", "BtnWriteHBParas"})
      QVERIFY2(!f->Control(QLatin1String(b))->isEnabled(), b);
    QVERIFY(f->Control(u"BtnHWSave"_s)->isEnabled());
    QTest::qWait(QuietMs);
    QVERIFY(f->Core().StartLog().isEmpty());
    QCOMPARE(w.Rig->Sim()->RequestCount(), 0);
  }
};

QTEST_MAIN(TestMrzWindow)
#include "tst_mrzwindow.moc"
