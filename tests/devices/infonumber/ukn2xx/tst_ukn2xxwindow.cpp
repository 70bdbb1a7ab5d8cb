// The UKN 2xx window as the program opens it: the simulated UKP 244 scanned over a pseudo-terminal, the window
// opened by the dispatch with nothing read, the HW page reading itself through the variant check, the HW write
// through the protected sequence with its limits and phase-angle presets, another device blocking the HW job,
// and the process page.

#include <QCheckBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "bus/chipcomservices.h"
#include "core/paramlines.h"
#include "core/paramlines_editgroup.h"
#include "core/widgets/checkgroup.h"
#include "core/widgets/ledgroup.h"
#include "core/widgets/radiogroup.h"
#include "devices/infonumber/ukn2xx/ukn2xxfamily.h"
#include "devices/infonumber/ukn2xx/ukn2xxwindow.h"
#include "shell/devicetable.h"
#include "tests/support/filebytes.h"
#include "tests/support/fulldisk.h"
#include "tests/devices/infonumber/ukn2xx/ukn2xxrig.h"
#include "tests/shell/accessrig.h"

using namespace Qt::StringLiterals;
using namespace ukntest;

namespace {

// Long enough for a queued request to go out.
constexpr int QuietMs = 400;

const QByteArray VariantCheck = CComRead(QList<quint16>{ukn::VariantNumber});

// Info numbers with the values the device holds.
using TValues = QList<QPair<quint16, quint16>>;

}  // namespace

class TestUknWindow : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpInfoWindowTests(); }

  // Scanned and opened by the dispatch: the caption is the scan's and names the identity the check compares;
  // nothing is read at opening and the pages are free.
  void opensByDispatchWithNothingRead() {
    TUknWindow w;
    QVERIFY(w.Open());
    QVERIFY(qobject_cast<TfrmUKN2xx*>(w.Form.data()));
    QCOMPARE(w.Form->objectName(), u"frmUKN2xx"_s);
    QCOMPARE(w.Form->Caption(), u"UKP 244 Fw 01"_s);
    QCOMPARE(w.Form->Pages()->objectName(), u"PgeCtrlVTK"_s);
    QCOMPARE(w.Form->Pages()->count(), 4);
    QVERIFY(w.Form->Pages()->isEnabled());
    QCOMPARE(w.Form->Core().VariantIdentity, QByteArray::fromHex("002C"));
    // Only the process page's poll goes out.
    QTest::qWait(QuietMs);
    const int process = w.Role(inforole::Process);
    for (const TInfoStartRecord& s : w.Form->Core().StartLog()) QCOMPARE(s.Role, process);
  }

  // The HW page reads itself once, after the variant check: the boxes, the radio group and the rows as the
  // device holds them.
  void hwPageReadsThroughTheCheck() {
    TUknWindow w;
    QVERIFY(w.Open());
    w.Rig->Sim()->ClearRequests();
    QVERIFY(w.HWPageRead());
    const QList<QByteArray> all = w.Requests();
    QCOMPARE(all.value(0), VariantCheck);
    QCOMPARE(all.value(1), CComRead(QList<quint16>{3192, 3193, 3194, 3167, 3168, 3169, 3128, 3120, 3172, 3155,
                                                    3191, 3195}));
    const QStringList rows{u"44"_s, u"50"_s, u"42"_s, u"5.0"_s, u"1.0"_s, u"20"_s, u"3.0"_s, u"90"_s, u"80"_s};
    for (int i = 0; i < rows.size(); ++i) QCOMPARE(w.Row(u"EGrpHWParas"_s, i), rows[i]);
    QCOMPARE(qobject_cast<QCheckBox*>(w.Form->Control(u"ChkGrpMB0003"_s, 0))->isChecked(), true);
    QCOMPARE(qobject_cast<QCheckBox*>(w.Form->Control(u"ChkGrpMB0003"_s, 1))->isChecked(), false);
    QCOMPARE(qobject_cast<RadioGroup*>(w.Form->Control(u"RGrpPhasensteuerung"_s))->ItemIndex(), 0);
    // Shown again, the page is not read again.
    w.Form->Pages()->setCurrentIndex(ProcessPage);
    w.Rig->Sim()->ClearRequests();
    w.Form->Pages()->setCurrentIndex(HWPage);
    QTest::qWait(QuietMs);
    QVERIFY(w.Requests().isEmpty());
  }

  // A HW write at level 10: the check, programming mode on, the changed rows, the block CRC by the family's
  // code, its check value into 3175, programming mode off; the device holds the raw values and a matching
  // cell, and a new read shows them. The presets fill the phase angles that go with the write.
  void hwWrite_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("preset");
    QTest::addColumn<TValues>("held");
    using V = TValues;
    QTest::addRow("safety time 25.5") << 3 << u"25.5"_s << -1 << V{{3128, 255}};
    QTest::addRow("ignition time 1.8") << 6 << u"1.8"_s << -1 << V{{3155, 18}};
    QTest::addRow("kapazitiv") << -1 << QString() << 1 << V{{3191, 10}, {3195, 90}};
  }
  void hwWrite() {
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(int, preset);
    QFETCH(TValues, held);
    TUknWindow w;
    QVERIFY(w.Open());
    QVERIFY(w.HWPageRead());
    w.Rig->Sim()->SetAccessLevel(10);
    if (row >= 0) w.Group(u"EGrpHWParas"_s)->SetEditText(row, text);
    if (preset >= 0) qobject_cast<RadioGroup*>(w.Form->Control(u"RGrpPhasenwinkel"_s))->Button(preset)->click();
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    w.Rig->Sim()->ClearRequests();
    w.Click(u"BtnHWWrite"_s);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, WaitMs);
    QCOMPARE(finished.first().first().toBool(), true);
    for (const auto& [number, value] : held) QCOMPARE(w.Rig->Sim()->InfoValue(number), value);
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    const QList<SimCheckCellWrite> cells = w.Rig->Sim()->CheckCellWrites();
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells.first().Number, ukn::HWCell);
    QVERIFY(cells.first().Matches);
    QList<TCComInfoValue> values;
    for (const auto& [number, value] : held) values.append(TCComInfoValue{number, value});
    const TCComInfoValue cell[] = {{ukn::HWCell, cells.first().Value}};
    const QList<QByteArray> expected{VariantCheck,    Crc("0310FF"),   CComWrite(values), Crc("06843AC30000"),
                                     CComWrite(cell), Crc("031000")};
    QCOMPARE(w.Requests(), expected);
    QVERIFY(w.Idle());

    for (int i = 0; i < 9; ++i) w.Group(u"EGrpHWParas"_s)->SetEditText(i, u" "_s);
    w.Click(u"BtnHWRead"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Row(u"EGrpHWParas"_s, 0).isEmpty(), WaitMs);
    QVERIFY(w.Idle());
    if (row >= 0) QCOMPARE(w.Row(u"EGrpHWParas"_s, row), text);
    if (preset == 1) {
      QCOMPARE(w.Row(u"EGrpHWParas"_s, ukn::PhaseOnRow), u"10"_s);
      QCOMPARE(w.Row(u"EGrpHWParas"_s, ukn::PhaseOffRow), u"90"_s);
    }
  }

  // A row out of its limits stops the write: the range text heads the message, the row takes the focus and
  // nothing is sent.
  void hwWriteOutOfLimits_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addRow("safety time 25.6") << 3 << u"25.6"_s << u"0...25.5 Value out of limits!"_s;
    QTest::addRow("ignition time 1.7") << 6 << u"1.7"_s << u"1.8...6.0 Value out of limits!"_s;
    QTest::addRow("offset 60") << 1 << u"60"_s << u"48...58 Value out of limits!"_s;
  }
  void hwWriteOutOfLimits() {
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QString, message);
    TUknWindow w;
    QVERIFY(w.Open());
    QVERIFY(w.HWPageRead());
    w.Group(u"EGrpHWParas"_s)->SetEditText(row, text);
    w.Rig->Prompts.ExpectMessage(message);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    w.Rig->Sim()->ClearRequests();
    w.Click(u"BtnHWWrite"_s);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QTest::qWait(QuietMs);
    QVERIFY(finished.isEmpty());
    QVERIFY(w.Requests().isEmpty());
    QCOMPARE(w.Form->window()->focusWidget(), static_cast<QWidget*>(w.Group(u"EGrpHWParas"_s)->GetEdit(row)));
    QCOMPARE(w.Form->Core().State(infojob::HW), TInfoJobState::Idle);
  }

  // The write's failures at level 10, each with its message, programming mode off, no job left pending and the
  // block never sealed: a silent variant check or another protocol's answer to it (nothing switched on), a
  // block-CRC confirmation refused (the row went out, programming mode is switched off again).
  void hwWriteFailures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("modeOn");
    QTest::addRow("variant check silent") << u"silence:9@04510C5F"_s << QStringList{u"Error during data transfer!"_s}
                                          << false;
    // Another protocol: its box, then the one that asks for a new scan.
    QTest::addRow("other protocol on the variant check")
        << u"other@04510C5F"_s << QStringList{u"Different protocol"_s, u"Different device! Scan,please"_s} << false;
    QTest::addRow("confirmation refused") << u"nak@06843AC3"_s << QStringList{u"Error during data transfer!"_s}
                                          << true;
  }
  void hwWriteFailures() {
    QFETCH(QString, fault);
    QFETCH(QStringList, messages);
    QFETCH(bool, modeOn);
    TUknWindow w;
    QVERIFY(w.Open());
    QVERIFY(w.HWPageRead());
    QVERIFY(w.Rig->Sim()->InjectFault(fault));
    furthertest::HWWriteFails(w, VariantCheck, 5, u"21"_s, messages, modeOn);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(w.Form->Core().State(infojob::HW), TInfoJobState::Idle);
    QVERIFY(!w.Form->Core().Blocked(infojob::HW));
    QVERIFY(w.Form->Control(u"BtnHWWrite"_s)->isEnabled());
  }

  // The HW file names the whole window caption, firmware included, then a line per box, the phase control and
  // a line per row, in one column as wide as the longest row label: loaded back it sets the rows and the phase
  // control and sends nothing; another model's or firmware's file, or a phase control the group has no item
  // for, is refused with nothing changed.
  void hwFileWholeCaption_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("phase");    // the phase control's value in the file
    QTest::addColumn<QString>("message");  // empty: loads
    QTest::addRow("as saved") << QString() << QString() << u"Ein"_s << QString();
    QTest::addRow("UKP 258 file") << u"UKP 244"_s << u"UKP 258"_s << u"Ein"_s << u"Different device! Scan,please"_s;
    QTest::addRow("firmware 02") << u"Fw 01"_s << u"Fw 02"_s << u"Ein"_s << u"Different device! Scan,please"_s;
    QTest::addRow("unknown phase item") << QString() << QString() << u"Halb"_s
                                        << u"hw.EPB:5: \"Halb\" is no item of RGrpPhasensteuerung"_s;
  }
  void hwFileWholeCaption() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, phase);
    QFETCH(QString, message);
    TUknWindow w;
    QVERIFY(w.Open());
    QVERIFY(w.HWPageRead());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"hw.EPB"_s);
    w.Rig->Prompts.ExpectSaveFile(path);
    w.Click(u"BtnHWSave"_s);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QStringList lines = ReadTextLines(path);
    QVERIFY(lines.value(0).endsWith(u" UKP 244 Fw 01"_s));
    TEditGroup* rows = w.Group(u"EGrpHWParas"_s);
    int width = 0;
    for (int i = 0; i < rows->RowCount(); ++i) width = std::max(width, int(rows->GetLabelText(i).size()));
    ++width;
    QCOMPARE(lines.value(2), LabelValueLine(u"Schalter Wiederanlauf vorhanden"_s, width, u"1"_s));
    QCOMPARE(lines.value(4), LabelValueLine(u"Phasensteuerung"_s, width, u"Aus"_s));
    QCOMPARE(lines.value(5), EditGroupRowToLine(rows, 0, width));
    QCOMPARE(lines.size(), 5 + rows->RowCount());
    const int row = int(lines.indexOf(QRegularExpression(u"^Zündsperre +=  ?20 *$"_s)));
    QVERIFY(row > 0);
    lines[row].replace(u"= 20"_s, u"= 21"_s);
    lines[4] = LabelValueLine(u"Phasensteuerung"_s, width, phase);
    if (!from.isEmpty()) lines[0].replace(from, to);
    QVERIFY(WriteTextLines(path, lines));
    w.Rig->Sim()->ClearRequests();
    w.Rig->Prompts.ExpectOpenFile(path);
    if (!message.isEmpty()) w.Rig->Prompts.ExpectMessage(message);
    w.Click(u"BtnHWLoad"_s);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QCOMPARE(w.Row(u"EGrpHWParas"_s, 5), message.isEmpty() ? u"21"_s : u"20"_s);
    QCOMPARE(qobject_cast<RadioGroup*>(w.Form->Control(u"RGrpPhasensteuerung"_s))->ItemIndex(),
             message.isEmpty() ? 1 : 0);
    QTest::qWait(QuietMs);
    QVERIFY(w.Requests().isEmpty());
  }

  // "Alles speichern" is free once the HW, history and maker pages were read; it saves the report itself, with
  // no question, as CR LF lines: the HW page, the history, the maker statistics as the device holds them. An
  // existing file is replaced; a write that fails says so and leaves the old file as it was.
  void reportSaved_data() {
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("fails");
    QTest::addRow("new file") << false << false;
    QTest::addRow("existing file replaced") << true << false;
    QTest::addRow("failed write keeps the old file") << true << true;
  }
  void reportSaved() {
    QFETCH(bool, existing);
    QFETCH(bool, fails);
    TUknWindow w({{3456, 17}, {555, 21}});
    QVERIFY(w.Open());
    QWidget* save = w.Form->Control(u"BtnProtocolSave"_s);
    QVERIFY(save);
    QVERIFY(!save->isEnabled());
    for (int page : {HWPage, HistoryPage}) {
      w.Form->Pages()->setCurrentIndex(page);
      QVERIFY(w.Idle());
      QVERIFY(!save->isEnabled());
    }
    w.Form->Pages()->setCurrentIndex(MakerPage);
    QTRY_COMPARE_WITH_TIMEOUT(w.Row(u"EGrpPelmCounter"_s, 0), u"17"_s, WaitMs);
    QVERIFY(w.Idle());
    QVERIFY(save->isEnabled());

    QTemporaryDir dir;
    const QString path = dir.filePath(u"report.TXT"_s);
    const QByteArray old = "old report\r\n";
    if (existing) QVERIFY(WriteBytes(path, old));
    w.Rig->Prompts.ExpectSaveFile(path);
    if (fails) w.Rig->Prompts.ExpectMessage(u"Error while creating file"_s);
    {
      FileSizeLimit limit(fails ? 8 : RLIM_INFINITY);
      w.Click(u"BtnProtocolSave"_s);
    }
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QCOMPARE(w.Rig->Prompts.LastFileRequest().DefaultExt, u"TXT"_s);
    const QByteArray bytes = ReadBytes(path);
    if (fails) {
      QCOMPARE(bytes, old);
      return;
    }
    QVERIFY(bytes.endsWith("\r\n"));
    QCOMPARE(bytes.count("\n"), bytes.count("\r\n"));
    const QStringList lines = QString::fromLatin1(bytes).split(u"\r\n"_s);
    QCOMPARE(lines.value(0), QString());
    QCOMPARE(lines.value(1), u"HW-Parameter"_s);
    QVERIFY(lines.value(4).startsWith(u"Phasensteuerung "_s));
    QVERIFY(lines.contains(u"Fehlerhistorie"_s));
    QVERIFY(lines.contains(u"Statistik Pelm"_s));
    QVERIFY(lines.indexOf(QRegularExpression(u"Anzahl Netz ein +=  ?17 *"_s)) > 0);
    QVERIFY(lines.indexOf(QRegularExpression(u"Letzte: += 21 ;.*"_s)) > 0);
  }

  // A unit whose type is not the caption's: the HW read ends at the check with the message, nothing is
  // switched on, and the HW job stays blocked until access is refused.
  void otherDeviceBlocksTheHWJob() {
    TUknWindow w;
    QVERIFY(w.Open());
    w.Rig->Sim()->SetInfoValue(ukn::VariantNumber, 58);  // a UKP 258 where the scan found a UKP 244
    w.Rig->Prompts.ExpectMessage(u"Different device! Scan,please"_s);
    w.Rig->Sim()->ClearRequests();
    w.Form->Pages()->setCurrentIndex(HWPage);
    QVERIFY(QTest::qWaitFor([&] { return w.Rig->Prompts.AllAnswered(); }, WaitMs));
    QVERIFY(w.Idle());
    QCOMPARE(w.Requests(), QList<QByteArray>{VariantCheck});
    QVERIFY(w.Form->Core().Blocked(infojob::HW));
    QVERIFY(w.Row(u"EGrpHWParas"_s, 0).isEmpty());
    w.Rig->Sim()->ClearRequests();
    w.Click(u"BtnHWRead"_s);
    w.Click(u"BtnHWWrite"_s);
    QTest::qWait(QuietMs);
    QVERIFY(w.Requests().isEmpty());
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
  }

  // The calibration: the measured values read under the HW job land in the ion rows as values read, nothing
  // else changed asks, and Yes writes every row through the protected sequence; the device holds them, the
  // cell matches, programming mode is off and a new read shows them.
  void calibrationWritesTheMeasuredValues() {
    TUknWindow w;
    QVERIFY(w.Open());
    QVERIFY(w.HWPageRead());
    QCOMPARE(w.Row(u"EGrpHWParas"_s, 1), u"50"_s);
    w.Rig->Sim()->SetAccessLevel(10);
    w.Rig->Prompts.ExpectMessage(u"For calibration disconnect Io-input!"_s);
    w.Rig->Prompts.ExpectMessage(u"No data changed. Transfer all data?"_s, PbYes);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    w.Rig->Sim()->ClearRequests();
    w.Click(u"BtnCalib"_s);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, WaitMs);
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QCOMPARE(w.Row(u"EGrpHWParas"_s, 1), u"52"_s);
    QCOMPARE(w.Row(u"EGrpHWParas"_s, 2), u"40"_s);
    QCOMPARE(w.Rig->Sim()->InfoValue(3168), quint16(52));
    QCOMPARE(w.Rig->Sim()->InfoValue(3169), quint16(40));
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    const QList<SimCheckCellWrite> cells = w.Rig->Sim()->CheckCellWrites();
    QCOMPARE(cells.size(), 1);
    QVERIFY(cells.first().Matches);
    const QList<QByteArray> all = w.Requests();
    QCOMPARE(all.value(0), TUknCalibration::MeasuredRequest());
    QCOMPARE(all.value(1), VariantCheck);
    QCOMPARE(all.value(2), Crc("0310FF"));
    QVERIFY(all.contains(Crc("06843AC30000")));
    QCOMPARE(all.last(), Crc("031000"));
    QVERIFY(w.Idle());
    for (int i = 0; i < 9; ++i) w.Group(u"EGrpHWParas"_s)->SetEditText(i, u" "_s);
    w.Click(u"BtnHWRead"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Row(u"EGrpHWParas"_s, 0).isEmpty(), WaitMs);
    QVERIFY(w.Idle());
    QCOMPARE(w.Row(u"EGrpHWParas"_s, 1), u"52"_s);
    QCOMPARE(w.Row(u"EGrpHWParas"_s, 2), u"40"_s);
  }

  // What stops a calibration: a measured value out of its row's limits (nothing sent after the read), a read
  // the device leaves unanswered or refuses (the transfer error; the HW buttons come back, nothing written).
  void calibrationFailures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addRow("offset 60") << u"3177=60"_s << u"48...58 Value out of limits!"_s;
    QTest::addRow("read silent") << u"silence:9@06520C69"_s << u"Error during data transfer!"_s;
    QTest::addRow("read refused") << u"nak@06520C69"_s << u"Error during data transfer!"_s;
  }
  void calibrationFailures() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    TUknWindow w;
    QVERIFY(w.Open());
    QVERIFY(w.HWPageRead());
    w.Rig->Sim()->SetAccessLevel(10);
    if (fault == u"3177=60"_s)
      w.Rig->Sim()->SetInfoValue(3177, 60);
    else
      QVERIFY(w.Rig->Sim()->InjectFault(fault));
    w.Rig->Prompts.ExpectMessage(u"For calibration disconnect Io-input!"_s);
    w.Rig->Prompts.ExpectMessage(message);
    w.Rig->Sim()->ClearRequests();
    w.Click(u"BtnCalib"_s);
    QVERIFY(QTest::qWaitFor([&] { return w.Rig->Prompts.AllAnswered(); }, WaitMs));
    QVERIFY(w.Idle());
    QTest::qWait(QuietMs);
    QCOMPARE(w.Requests().value(0), TUknCalibration::MeasuredRequest());
    QVERIFY(!w.Requests().contains(Crc("0310FF")));
    QCOMPARE(w.Rig->Sim()->InfoValue(3168), quint16(50));
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    QCOMPARE(w.Form->Core().State(infojob::HW), TInfoJobState::Idle);
    QVERIFY(w.Form->Control(u"BtnHWWrite"_s)->isEnabled());
    QVERIFY(w.Form->Control(u"BtnHWRead"_s)->isEnabled());
  }

  // The statistics and history pages read once when first shown and show the device's counters; a reset
  // shows "0" only once the device has acknowledged it.
  void statisticsPages_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("row");
    QTest::addColumn<quint16>("number");
    QTest::addColumn<QString>("clear");
    QTest::addColumn<QByteArray>("reset");
    QTest::addRow("maker, fault 94") << int(MakerPage) << u"EGrpPelmErrors"_s << 16 << quint16(3294)
                                     << u"BtnStatisticPelmClear"_s << Crc("08840AAA00000000");
    QTest::addRow("maker, restarts") << int(MakerPage) << u"EGrpPelmCounter"_s << 6 << quint16(3476)
                                     << u"BtnStatisticPelmClear"_s << Crc("08840AAA00000000");
    QTest::addRow("history, fault") << int(HistoryPage) << u"EGrpHist"_s << 2 << quint16(559) << u"BtnHistClear"_s
                                    << Crc("08800B6D00000000");
  }
  void statisticsPages() {
    QFETCH(int, page);
    QFETCH(QString, group);
    QFETCH(int, row);
    QFETCH(quint16, number);
    QFETCH(QString, clear);
    QFETCH(QByteArray, reset);
    TUknWindow w({{number, 32}});
    QVERIFY(w.Open());
    w.Rig->Sim()->SetAccessLevel(10);
    w.Form->Pages()->setCurrentIndex(page);
    QTRY_COMPARE_WITH_TIMEOUT(w.Row(group, row), u"32"_s, WaitMs);
    QVERIFY(w.Idle());
    if (group == u"EGrpHist"_s) QCOMPARE(w.Row(u"EGrpHistStr"_s, row), u"32: Über- Unterspannung"_s);
    w.Rig->Sim()->ClearRequests();
    w.Click(clear);
    QVERIFY(w.Idle());
    QCOMPARE(w.Requests(), QList<QByteArray>{reset});
    QCOMPARE(w.Row(group, row), u"0"_s);
    QCOMPARE(w.Rig->Sim()->InfoValue(number), quint16(0));
  }

  // A reset or a read the device refuses for lack of access waits for the access dialog: the grant runs the
  // reset once more, and a refused history read reads again, never resetting.
  void refusedThenGranted_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("group");
    QTest::addColumn<quint16>("number");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("reset");  // empty: the page's read is refused
    QTest::addColumn<QString>("text");      // the first row after the grant
    QTest::addRow("maker reset") << int(MakerPage) << u"EGrpPelmCounter"_s << quint16(3456)
                                 << u"BtnStatisticPelmClear"_s << Crc("08840AAA00000000") << u"0"_s;
    QTest::addRow("history reset") << int(HistoryPage) << u"EGrpHist"_s << quint16(555) << u"BtnHistClear"_s
                                   << Crc("08800B6D00000000") << u"0"_s;
    QTest::addRow("history read") << int(HistoryPage) << u"EGrpHist"_s << quint16(555) << u"BtnHistRead"_s
                                  << QByteArray() << u"7"_s;
  }
  void refusedThenGranted() {
    QFETCH(int, page);
    QFETCH(QString, group);
    QFETCH(quint16, number);
    QFETCH(QString, button);
    QFETCH(QByteArray, reset);
    QFETCH(QString, text);
    TUknWindow w({{number, 9}});
    QVERIFY(w.Open());
    furthertest::RefusedThenGranted(w, page, group, number, button, reset, group, text);
  }

  // Closing the window while its requests' answers are still on their way (the device answers late): the
  // answers find nothing to fill, nothing more is sent and nothing is shown.
  void closeWithRepliesQueued_data() {
    QTest::addColumn<QString>("action");
    QTest::addRow("maker statistics read") << u"maker"_s;
    QTest::addRow("history read") << u"history"_s;
    QTest::addRow("calibration read") << u"calibration"_s;
  }
  void closeWithRepliesQueued() {
    QFETCH(QString, action);
    TUknWindow w;
    QVERIFY(w.Open());
    if (action == u"calibration"_s) QVERIFY(w.HWPageRead());
    QVERIFY(w.Rig->Sim()->InjectFault(u"late=500:6"_s));
    w.Rig->Sim()->ClearRequests();
    if (action == u"maker"_s) w.Form->Pages()->setCurrentIndex(MakerPage);
    if (action == u"history"_s) w.Form->Pages()->setCurrentIndex(HistoryPage);
    if (action == u"calibration"_s) {
      w.Rig->Prompts.ExpectMessage(u"Io-"_s);
      w.Click(u"BtnCalib"_s);
    }
    QVERIFY(QTest::qWaitFor([&] { return !w.Requests().isEmpty(); }, WaitMs));
    QVERIFY(w.Form->Core().AnyJobActive());
    w.Sub->close();
    QVERIFY(QTest::qWaitFor([&] { return w.Form.isNull(); }, WaitMs));
    const qsizetype sent = w.Rig->Sim()->Requests().size();
    QTest::qWait(1200);
    QCOMPARE(w.Rig->Sim()->Requests().size(), sent);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QCOMPARE(w.Rig->Prompts.Shown().size(), action == u"calibration"_s ? 1 : 0);
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
  }

  // Closing the window while the HW write waits for the variant check ends the chain: nothing more goes out,
  // no message, programming mode never on and the value unchanged.
  void closeMidChain() {
    TUknWindow w;
    QVERIFY(w.Open());
    QVERIFY(w.HWPageRead());
    w.Rig->Sim()->SetAccessLevel(10);
    QVERIFY(w.Rig->Sim()->InjectFault(u"late=800@"_s + QString::fromLatin1(VariantCheck.left(4).toHex().toUpper())));
    w.Group(u"EGrpHWParas"_s)->SetEditText(5, u"21"_s);
    w.Rig->Sim()->ClearRequests();
    w.Click(u"BtnHWWrite"_s);
    QVERIFY(QTest::qWaitFor([&] { return w.Requests().contains(VariantCheck); }, WaitMs));
    w.Sub->close();
    QVERIFY(QTest::qWaitFor([&] { return w.Form.isNull(); }, WaitMs));
    QTest::qWait(1200);
    QCOMPARE(w.Requests(), QList<QByteArray>{VariantCheck});
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    QCOMPARE(w.Rig->Sim()->InfoValue(3172), quint16(20));
  }

  // "Ausgänge setzen": one group of five boxes; "V1", "Störung" and "Zündung" (bits 1, 3 and 8 of the word)
  // go out as [08][84][3B][04][01][0A][00][00]; nothing ticked sends 0.
  void setOutputs() {
    TUknWindow w;
    QVERIFY(w.Open());
    w.Rig->Sim()->SetAccessLevel(10);
    auto* outputs = qobject_cast<TCheckGroup*>(w.Form->Control(u"ChkGrpOutputs"_s));
    QVERIFY(outputs);
    QCOMPARE(outputs->Items(), (QStringList{u"V2"_s, u"V1"_s, u"SK-Rel"_s, u"Störung"_s, u"Zündung"_s}));
    QVERIFY(!w.Form->Control(u"ChkGrpOutputs1"_s) && !w.Form->Control(u"ChkGrpOutputs2"_s));
    outputs->Check(1);
    outputs->Check(3);
    outputs->Check(4);
    w.Click(u"BtnSetOutputs"_s);
    QTRY_COMPARE_WITH_TIMEOUT(w.Rig->Sim()->ServiceCommands().OutputGroups, QByteArray::fromHex("010A0000"), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Form->Service().Busy(), WaitMs);
    outputs->SetMask(0);
    w.Click(u"BtnSetOutputs"_s);
    QTRY_COMPARE_WITH_TIMEOUT(w.Rig->Sim()->ServiceCommands().OutputGroups, QByteArray::fromHex("00000000"), WaitMs);
  }

  // "Fl. auf Zü" sends the ignition with the flame, x 1 when "OFF/ON" is ticked, with no question.
  void setIgnition() {
    TUknWindow w;
    QVERIFY(w.Open());
    w.Rig->Sim()->SetK8Recorder(true);
    auto* on = qobject_cast<QCheckBox*>(w.Form->Control(u"ChkBxSetIgnition"_s));
    QVERIFY(on);
    on->setChecked(true);
    w.Click(u"BtnSetIgnition"_s);
    QTRY_COMPARE_WITH_TIMEOUT(w.Rig->Sim()->K8Telegrams().size(), 1, WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Form->Service().Busy(), WaitMs);
    on->setChecked(false);
    w.Click(u"BtnSetIgnition"_s);
    QTRY_COMPARE_WITH_TIMEOUT(w.Rig->Sim()->K8Telegrams().size(), 2, WaitMs);
    QCOMPARE(w.Rig->Sim()->K8Telegrams(), (QList<QByteArray>{Crc("08843C8801000000"), Crc("08843C8800000000")}));
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
  }

  // The process page: the image on the LEDs and texts; the poll asks again 50 ms after each reply; a 12-byte
  // reply stops it.
  void processPage() {
    TUknWindow w;
    QVERIFY(w.Open());
    QByteArray image = QByteArray::fromHex("C1 1E 7B 14 20 15 34 32 41 03 01");
    w.Rig->Sim()->SetProcessImage(0x41, 1, 1, image);
    const int process = w.Role(inforole::Process);
    QTRY_VERIFY_WITH_TIMEOUT(w.Starts(process).size() >= 3, WaitMs);
    QCOMPARE(w.Starts(process).first().Telegram, Crc("04410101"));
    QCOMPARE(w.Starts(process).last().DelayMs, 50);
    const auto group = [&](const char* name) { return qobject_cast<LedGroup*>(w.Form->Control(QLatin1String(name))); };
    QTRY_COMPARE_WITH_TIMEOUT(w.Row(u"EGrpValues"_s, 0), u"12.3"_s, WaitMs);
    QCOMPARE(w.Row(u"EGrpValues"_s, 1), u"2.0"_s);
    QCOMPARE(group("LEDGrpInlets")->Mask(), 0x41u);  // bit 0 and bit 7 (under-voltage)
    QCOMPARE(group("LEDGrpOutlets")->Mask(), 0x0Eu);
    QCOMPARE(group("LEDGrpMessages")->Mask(), 0x01u);
    QCOMPARE(qobject_cast<QLineEdit*>(w.Form->Control(u"EdtFCodeStr"_s))->text(), u"32: Über- Unterspannung"_s);
    QCOMPARE(qobject_cast<QLineEdit*>(w.Form->Control(u"EdtWCodeStr"_s))->text(), u"21"_s);
    QCOMPARE(qobject_cast<QLineEdit*>(w.Form->Control(u"EdtGFA"_s))->text(), u"A3: Flammenstabilisierung"_s);

    w.Rig->Sim()->SetProcessImage(0x41, 1, 1, image.left(10));
    const qsizetype before = w.Starts(process).size();
    QTest::qWait(QuietMs);
    const qsizetype stopped = w.Starts(process).size();
    QVERIFY(stopped <= before + 1);
    QTest::qWait(QuietMs);
    QCOMPARE(w.Starts(process).size(), stopped);
  }
};

QTEST_MAIN(TestUknWindow)
#include "tst_ukn2xxwindow.moc"
