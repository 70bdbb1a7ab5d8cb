// The service report end to end, per model: the main window on the
// simulated device scans it and opens its window through the registry; the
// simulator holds the fixture's counters, history, warning bitmap and (HLD
// 500 generation 3) diagnosis records, and the window reads every page and
// every statistics sub-page from it as the user shows them. BtnProtocolSave
// stays disabled until the last of those reads has succeeded, then opens the
// real report dialog, whose save is answered by the prompt script. The file
// holds the dialog's header and the golden body. Beside it, the diagnosis
// records of an HLD 500 generation 3 read into the window's real controls,
// and a refused history read that keeps the report closed.

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "core/langtexts.h"
#include "core/messages.h"
#include "core/viewlistccom.h"
#include "core/widgets/editgroup.h"
#include "core/windowhandles.h"
#include "core/workdir.h"
#include "devices/infonumber/infonumberwindows.h"
#include "devices/infonumber/vtk570hld500/infowindows.h"
#include "devices/infonumber/core/statisticsjobs.h"
#include "devices/infonumber/core/statisticspage.h"
#include "shell/reportdlg.h"
#include "shell/reportlines.h"
#include "shell/dispatch.h"
#include "shell/windowregistry.h"
#include "core/widgets/led.h"
#include "core/widgets/ledgroup.h"
#include "tests/devices/infonumber/modulerig.h"
#include "tests/support/devicewindowrig.h"
#include "tests/shell/mainformrig.h"
#include "tests/support/scriptedprompts.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitMs = 20000;

QStringList FileLines(const QByteArray& bytes) {
  QStringList lines = QString::fromLatin1(bytes).split(u"\r\n"_s);
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One diagnosis record as the device keeps it in data block 4 (20 bytes).
struct TRecord {
  quint8 Inputs1 = 0;
  quint16 Inputs2 = 0;
  quint8 Low1 = 0, High1 = 0;
  quint16 Low2 = 0, High2 = 0;
  quint32 Hours = 0;
  quint16 ModuleFault = 0;
  quint8 Code = 0, Step = 0;

  QByteArray Bytes() const {
    QByteArray b(20, '\0');
    b[0] = char(Inputs1);
    b[1] = char(Inputs2 & 0xFF);
    b[2] = char(Inputs2 >> 8);
    b[4] = char(Low1);
    b[5] = char(Low2 & 0xFF);
    b[6] = char(Low2 >> 8);
    b[8] = char(High1);
    b[9] = char(High2 & 0xFF);
    b[10] = char(High2 >> 8);
    for (int i = 0; i < 4; ++i) b[12 + i] = char((Hours >> (8 * i)) & 0xFF);
    b[16] = char(ModuleFault & 0xFF);
    b[17] = char(ModuleFault >> 8);
    b[18] = char(Code);
    b[19] = char(Step);
    return b;
  }
};

// Ten records: the given ones first, the rest empty (code 0: "--" in the history).
QByteArray DiagnosisBlockBytes(const QList<TRecord>& records) {
  QByteArray block;
  for (int k = 0; k < DiagnosisRecordCount; ++k) block += records.value(k).Bytes();
  return block;
}

// The report fixture as the device holds it: a few counters, the history,
// the warning bitmap and the warnings' counters; the profile keeps the rest.
void SetReportFixture(Simulator& sim, TInfoModel model) {
  const QList<QPair<quint16, quint16>> common = {
      {3458, 1200}, {3459, 0},  // maker: the first hours counter
      {3758, 17},   {3759, 0},  // operator: the same
      {3896, 88},   {3897, 0},  // power module: the first counter
  };
  for (const auto& [id, value] : common) sim.SetInfoValue(id, value);
  if (model == TInfoModel::VTK570) {
    // Bitmap 05 02: warning codes 1, 3 and 10 on both statistics pages.
    sim.SetDataBlock(3, QByteArray::fromHex("0502"), 8);
    for (const auto& [id, value] : QList<QPair<quint16, quint16>>{
             {3201, 5}, {3203, 2}, {3210, 9}, {3501, 1}, {3503, 0}, {3510, 3},
             // History: codes and hours of the three latest entries; the other seven empty.
             {555, 1}, {557, 4}, {559, 120}, {556, 1187}, {558, 1010}, {560, 990}})
      sim.SetInfoValue(id, value);
    for (quint16 id = 561; id <= 574; ++id) sim.SetInfoValue(id, 0);
    for (quint16 id = 3945; id <= 3954; ++id) sim.SetInfoValue(id, 0);  // the hours' high words
    return;
  }
  // Bitmap 00 02 08: warning codes 10 and 20.
  sim.SetDataBlock(3, QByteArray::fromHex("000208"), 8);
  for (const auto& [id, value] : QList<QPair<quint16, quint16>>{{3210, 9}, {3220, 4}, {3510, 3}, {3520, 1}})
    sim.SetInfoValue(id, value);
  // Record 0 without a module fault code; record 1 with one: its eleven
  // lines follow its history row. Record 2 names a fault but no module code.
  TRecord r0;
  r0.Code = 10;
  r0.Hours = 1187;
  r0.Step = 4;
  TRecord r1;
  r1.Code = 20;
  r1.Hours = 1100;
  r1.Inputs1 = 0x05;
  r1.Inputs2 = 0x0101;
  r1.Low1 = 0x03;   // inputs 0 and 1 of group 1: low bits
  r1.High1 = 0x01;  // input 0 also its high bit: Error; input 1 Unknown
  r1.High2 = 0x0100;  // input 8 of group 2: OK
  r1.ModuleFault = 0x0203;
  r1.Step = 7;
  TRecord r2;
  r2.Code = 20;
  r2.Hours = 950;
  r2.Step = 2;
  sim.SetDataBlock(4, DiagnosisBlockBytes({r0, r1, r2}), 20);
}

const char* const kStatPageNames[StatPageCount] = {"TbShtStatCustom", "TbShtStatAll", "TbShtStatHist",
                                                   "TbShtStatPower"};

// No job, warning list or busy cursor left.
bool Quiet(TInfoNumberForm* form) {
  return form && !form->Core().AnyJobActive() && !form->Statistics().WarningListRunning() &&
         form->Statistics().BusyCount() == 0;
}

// Shows statistics sub-page p as the user does (the tab first when another
// one is shown); the window reads it.
void ShowSubPage(TInfoNumberForm* form, int p) {
  auto* tabs = qobject_cast<QTabWidget*>(form->Control(u"PgeCtrlStat"_s));
  QWidget* page = form->Control(QString::fromLatin1(kStatPageNames[p]));
  if (form->Pages()->currentIndex() != 2) {
    QSignalBlocker block(tabs);
    tabs->setCurrentWidget(page);
    block.unblock();
    form->Pages()->setCurrentIndex(2);
  } else {
    tabs->setCurrentWidget(page);
  }
}

// The statistics sub-pages whose tab is shown, in page order.
QList<int> VisibleSubPages(TInfoNumberForm* form) {
  auto* tabs = qobject_cast<QTabWidget*>(form->Control(u"PgeCtrlStat"_s));
  QList<int> out;
  for (int p = 0; p < StatPageCount; ++p) {
    const int i = tabs->indexOf(form->Control(QString::fromLatin1(kStatPageNames[p])));
    if (i >= 0 && tabs->isTabVisible(i)) out << p;
  }
  return out;
}

// Reads pages 1, 3 and 4, then every statistics sub-page, as the user shows
// them; the report button stays disabled until the last read has succeeded.
void ReadEverything(TInfoNumberForm* form, QPushButton* save) {
  for (int page : {1, 3, 4}) {
    form->Pages()->setCurrentIndex(page);
    QVERIFY(WaitUntil([&] { return form->PageRead[page] && Quiet(form); }, WaitMs));
    QVERIFY(!save->isEnabled());
  }
  const QList<int> pages = VisibleSubPages(form);
  QVERIFY(!pages.isEmpty());
  for (int p : pages) {
    QVERIFY(!save->isEnabled());
    ShowSubPage(form, p);
    QVERIFY2(WaitUntil([&] { return form->Statistics().ReadSucceeded(TStatPage(p)) && Quiet(form); }, WaitMs),
             kStatPageNames[p]);
    QCOMPARE(save->isEnabled(), p == pages.last());
  }
}

}  // namespace

class TstStatisticsReport : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // No delay here is under test: the reads follow each other sooner.
    TStatisticsJobs::ReadDelayMs = 10;
    TStatisticsJobs::ListAfterWarningsMs = 10;
  }
  void init() {
    TLangTexts::Instance().SetLanguage(LangGerman);
    TWindowRegistry::Instance().Clear();
    RegisterInfoNumberWindows(TWindowRegistry::Instance());
  }
  void cleanup() { TWindowRegistry::Instance().Clear(); }

  // Per model: the golden body, the device's own messages while its pages
  // are read, W, and (HLD 500 generation 3) the diagnosis records read.
  void savedReportIsHeaderAndGoldenBody_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("fw");
    QTest::addColumn<QString>("formName");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("golden");
    // The device's P19 has no choice in the combo: shown as an item of its own, without a box.
    QTest::newRow("VTK 570") << u"vtk570"_s << -1 << u"frmVTK500"_s << QStringList{}
                             << 28  // 1 + "Zu häufig Fernentriegelt 10", the label of warning 10
                             << u"report_vtk570_body.txt"_s;
    QTest::newRow("HLD 500 generation 3") << u"hld500"_s << 3 << u"frmHLD500"_s << QStringList{}
                                          << 35  // 1 + "20 Ausgang Reglerfreigabe (Kl. 56)", warning 20
                                          << u"report_hld500_fw03_body.txt"_s;
  }
  void savedReportIsHeaderAndGoldenBody() {
    QFETCH(QString, device);
    QFETCH(int, fw);
    QFETCH(QString, formName);
    QFETCH(QStringList, messages);
    QFETCH(int, width);
    QFETCH(QString, golden);
    TMainFormRig rig;
    SimOptions options;
    options.DeviceProfile = device;
    options.Firmware = fw;
    options.Baud = 19200;
    options.LinkPath = rig.Link();
    rig.Sim = std::make_unique<Simulator>(options);
    QString error;
    QVERIFY2(rig.Sim->Start(&error), qPrintable(error));
    SetReportFixture(*rig.Sim, device == u"vtk570"_s ? TInfoModel::VTK570 : TInfoModel::HLD500);
    rig.WriteIni("Protocol=CCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n", QByteArray(), 1);
    ScriptedPrompts prompts;
    TMainForm& main = rig.Start();
    rig.TicksToStatus();
    QVERIFY(WaitUntil([] { return DeviceTable().DeviceCount() == 1 && !DeviceTable().ScanActive; }, WaitMs));
    SendMessage(MainWindowHandle, WM_OPEN_DEVICE_WINDOW, 0, qintptr(0));
    QPointer<TInfoNumberForm> form = qobject_cast<TInfoNumberForm*>(main.FindForm(formName));
    QVERIFY(form);
    auto* save = qobject_cast<QPushButton*>(form->Control(u"BtnProtocolSave"_s));
    QVERIFY(save);
    QVERIFY(!save->isEnabled());
    QVERIFY(WaitUntil([&] { return form->Pages()->isEnabled() && Quiet(form); }, WaitMs));

    // Each page and statistics sub-page read from the device as the user shows it.
    for (const QString& m : messages) prompts.ExpectMessage(m);
    ReadEverything(form, save);
    if (QTest::currentTestFailed()) return;
    QVERIFY(save->isEnabled());

    const QString path = WorkDir + u"/service.TXT"_s;
    prompts.ExpectSaveFile(path);
    QStringList header;
    QString caption;
    int shownWidth = 0;
    QTimer look;
    look.setInterval(10);
    connect(&look, &QTimer::timeout, this, [&] {
      auto* dialog = qobject_cast<TfrmSaveVTKData*>(QApplication::activeModalWidget());
      if (!dialog || !header.isEmpty()) return;
      dialog->Now = [] { return QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)); };
      caption = dialog->windowTitle();
      shownWidth = dialog->LabelWidth;
      dialog->btnSaveConfigClick();
      header = dialog->HeaderLines(path);
      dialog->btnCancel->click();
    });
    look.start();
    save->click();
    look.stop();
    QVERIFY2(prompts.AllAnswered(), qPrintable(prompts.Shown().join(u'\n')));
    QVERIFY2(caption.startsWith(TfrmSaveVTKData::OwnCaption() + u' ' + form->Caption().left(7)), qPrintable(caption));
    QCOMPARE(header.size(), ReportHeaderLineCount);
    if (width >= 0 && !qEnvironmentVariableIsSet("VARNIK_WRITE_GOLDEN")) QCOMPARE(shownWidth, width);

    const QByteArray bytes = Read(path);
    const QStringList lines = FileLines(bytes);
    QCOMPARE(lines.mid(0, ReportHeaderLineCount), header);
    qsizetype at = 0;
    for (int i = 0; i < ReportHeaderLineCount; ++i) at = bytes.indexOf("\r\n", at) + 2;
    const QByteArray body = bytes.mid(at);
    if (qEnvironmentVariableIsSet("VARNIK_WRITE_GOLDEN")) {
      QFile out(QFileInfo(QFINDTESTDATA("fixtures")).absoluteFilePath() + u'/' + golden);
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(body);
    } else {
      const QString fixture = QFINDTESTDATA(u"fixtures/"_s + golden);
      QVERIFY2(!fixture.isEmpty(), qPrintable(golden));
      QCOMPARE(lines.mid(ReportHeaderLineCount), FileLines(Read(fixture)));
      QCOMPARE(body, Read(fixture));
    }
    // The dialog emptied the shared list when it closed.
    QVERIFY(ReportLines().isEmpty());
    main.close();
  }

  // The diagnosis records of an HLD 500 generation 3 read from the
  // simulator's data block 4 into the window's real controls: records 0..3
  // hold faults, 4..9 are empty ("--"). ">" shows record 0 in the LED groups
  // and rows, ">" from 3 comes back to 0, "<" from 0 passes the empty 9 and
  // ends at 0; a history read empties the display again.
  void diagnosisInTheWindow() {
    modulerig::TOpened w(u"hld500"_s, 3, {});
    QList<TRecord> records;
    for (int i = 0; i < 4; ++i) {
      TRecord r;
      r.Inputs2 = 0x0100;  // input 8 of group 2
      r.Low1 = 0x01;       // low and high bit of state 0: Error
      r.High1 = 0x01;
      r.Low2 = 0x0100;     // state 8 of group 2: Unknown
      r.Hours = 500 + quint32(i);
      r.ModuleFault = 0x0312;
      r.Code = quint8(10 * (i + 1));
      r.Step = quint8(20 + i);
      records << r;
    }
    QVERIFY(w.Open());
    w.Rig.Sim()->SetDataBlock(4, DiagnosisBlockBytes(records), 20);
    QVERIFY(WaitUntil([&] { return Quiet(w.Form); }, WaitMs));
    QVERIFY(!w.Form->Control(u"GrpBxDiagHist"_s)->isHidden());
    auto* diag1 = qobject_cast<LedGroup*>(w.Form->Control(u"LEDDiag1"_s));
    auto* diag2 = qobject_cast<LedGroup*>(w.Form->Control(u"LEDDiag2"_s));
    auto* inputs2 = qobject_cast<LedGroup*>(w.Form->Control(u"LEDInputs2"_s));
    auto* rows = w.Group(u"EgrpDiag"_s);
    QVERIFY(diag1 && diag2 && inputs2 && rows);
    QCOMPARE(diag1->Count(), 8);
    QCOMPARE(inputs2->Count(), 9);
    QCOMPARE(inputs2->Caption(4), QString::fromUtf8("(52) Rückmeldung Klappe"));

    ShowSubPage(w.Form, int(TStatPage::History));
    QVERIFY(WaitUntil([&] { return w.Form->Statistics().ReadSucceeded(TStatPage::History) && Quiet(w.Form); }, WaitMs));
    TDiagnosisDisplay& display = w.Form->StatisticsPage().Diagnosis();
    QCOMPARE(display.ShownIndex(), -1);
    for (int k = 0; k < DiagnosisRecordCount; ++k) {
      QVERIFY(display.Records().value(k).has_value());
      QCOMPARE(display.Records().value(k)->Step, quint8(k < 4 ? 20 + k : 0));
    }
    QCOMPARE(w.Group(u"EGrpHistStr"_s)->GetEditText(4), u"--"_s);
    QCOMPARE(w.Group(u"EgrpBetriebsstd"_s)->GetEditText(2), u"502"_s);

    auto* forward = qobject_cast<QPushButton*>(w.Form->Control(u"btnDiagForward"_s));
    auto* back = qobject_cast<QPushButton*>(w.Form->Control(u"BtnDiagBack"_s));
    QVERIFY(forward && back);
    forward->click();
    QCOMPARE(display.ShownIndex(), 0);
    QCOMPARE(diag1->LedAt(0)->Colour(), QColor(Qt::red));
    QCOMPARE(diag1->Caption(0), u"Error"_s);
    QVERIFY(diag1->IsLit(0));
    QCOMPARE(diag1->LedAt(0)->OffColour(), QApplication::palette("QMenu").color(QPalette::Window));
    QCOMPARE(diag1->Caption(1), QString::fromUtf8("Don\xc2\xb4t care"));
    QCOMPARE(diag2->Caption(8), u"Unknown"_s);
    QCOMPARE(diag2->LedAt(8)->Colour(), QColor(Qt::yellow));
    QCOMPARE(inputs2->Mask(), 0x100u);
    QCOMPARE(rows->GetEditText(0), u"20"_s);
    QCOMPARE(rows->GetEditText(1), u"M3:FC18"_s);
    QCOMPARE(rows->GetEditText(2), u"0"_s);
    for (int k = 1; k <= 3; ++k) {
      forward->click();
      QCOMPARE(display.ShownIndex(), k);
      QCOMPARE(rows->GetEditText(0), QString::number(20 + k));
    }
    forward->click();  // 4 to 9 empty: back to 0
    QCOMPARE(display.ShownIndex(), 0);
    back->click();  // 9 is empty: ends at 0
    QCOMPARE(display.ShownIndex(), 0);
    QCOMPARE(rows->GetEditText(2), u"0"_s);

    // The next history read empties the display until its records are in.
    ShowSubPage(w.Form, int(TStatPage::Operator));
    QVERIFY(WaitUntil([&] { return Quiet(w.Form); }, WaitMs));
    ShowSubPage(w.Form, int(TStatPage::History));
    QCOMPARE(diag1->Caption(0), u"OK"_s);
    QCOMPARE(diag1->Mask(), 0u);
    QCOMPARE(inputs2->Mask(), 0u);
    QCOMPARE(rows->GetEditText(1), u" "_s);
    QVERIFY(WaitUntil([&] { return w.Form->Statistics().ReadSucceeded(TStatPage::History) && Quiet(w.Form); }, WaitMs));
    QVERIFY(w.Rig.Prompts.AllAnswered());
  }

  // HLD 500 generation 3: a refused history read (its list, which waits for
  // access that is not given, or a diagnosis record) never frees the report,
  // however the other reads went; the next successful read of the history does.
  void refusedHistoryReadKeepsReportClosed_data() {
    QTest::addColumn<bool>("record");
    QTest::addRow("history list refused") << false;
    QTest::addRow("diagnosis record refused") << true;
  }
  void refusedHistoryReadKeepsReportClosed() {
    QFETCH(bool, record);
    modulerig::TOpened w(u"hld500"_s, 3, {});
    QVERIFY(w.Open());
    QVERIFY(WaitUntil([&] { return Quiet(w.Form); }, WaitMs));
    auto* save = qobject_cast<QPushButton*>(w.Form->Control(u"BtnProtocolSave"_s));
    QVERIFY(save);
    for (int page : {1, 3, 4}) {
      w.Form->Pages()->setCurrentIndex(page);
      QVERIFY(WaitUntil([&] { return w.Form->PageRead[page] && Quiet(w.Form); }, WaitMs));
    }
    const QList<int> pages = VisibleSubPages(w.Form);
    QVERIFY(pages.contains(int(TStatPage::History)));
    for (int p : pages) {
      if (p == int(TStatPage::History)) continue;
      ShowSubPage(w.Form, p);
      QVERIFY(WaitUntil([&] { return w.Form->Statistics().ReadSucceeded(TStatPage(p)) && Quiet(w.Form); }, WaitMs));
    }
    QVERIFY(!save->isEnabled());

    const TViewListCCom& list = w.Form->Lists().HistoryList;
    const QByteArray first = list.BuildReadTelegram(list.FirstId());
    QVERIFY(first.size() >= 4);
    QVERIFY(w.Rig.Sim()->InjectFault(u"nak@"_s + QString::fromLatin1((record ? QByteArray("\x07\x91\x00\x04", 4) : first.left(4)).toHex().toUpper())));
    // A refused list waits for access (the dialog here gives none); a refused record ends with its message.
    w.Rig.Prompts.ExpectMessage(record ? u"Error K9.1"_s : u"No Access"_s);
    ShowSubPage(w.Form, int(TStatPage::History));
    QVERIFY(WaitUntil([&] { return w.Rig.Prompts.AllAnswered() && Quiet(w.Form); }, WaitMs));
    QVERIFY(!w.Form->Statistics().ReadSucceeded(TStatPage::History));
    QVERIFY(!save->isEnabled());
    QCOMPARE(w.Rig.AccessDialogs, record ? 0 : 1);
    QVERIFY(w.Rig.Sim()->StatisticsClearTelegrams().isEmpty());
    // Other sub-pages read again: still closed.
    ShowSubPage(w.Form, int(TStatPage::Operator));
    QVERIFY(WaitUntil([&] { return w.Form->Statistics().ReadSucceeded(TStatPage::Operator) && Quiet(w.Form); }, WaitMs));
    QVERIFY(!save->isEnabled());

    // The history shown again is read again, and this time it succeeds.
    ShowSubPage(w.Form, int(TStatPage::History));
    QVERIFY(WaitUntil([&] { return w.Form->Statistics().ReadSucceeded(TStatPage::History) && Quiet(w.Form); }, WaitMs));
    QVERIFY(save->isEnabled());
    QVERIFY(w.Rig.Sim()->StatisticsClearTelegrams().isEmpty());
    QVERIFY(w.Rig.Prompts.AllAnswered());
  }
};

QTEST_MAIN(TstStatisticsReport)
#include "tst_statisticsreport.moc"
