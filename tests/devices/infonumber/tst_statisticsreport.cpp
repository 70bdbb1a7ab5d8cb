// The service report end to end, per model: the main window on the
// simulated device scans it and opens its window through the registry; the
// window's pages are read from the device, the statistics texts (and the
// HLD 500's diagnosis records) set as their reads would leave them;
// BtnProtocolSave stays disabled until every page counts as read, then opens
// the real report dialog, whose save is answered by the prompt script. The
// file holds the dialog's header and the golden body. Beside it, the
// diagnosis display of an HLD 500 generation 3 window on its real controls.

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "core/langtexts.h"
#include "core/messages.h"
#include "core/widgets/editgroup.h"
#include "core/windowhandles.h"
#include "core/workdir.h"
#include "devices/infonumber/infowindows.h"
#include "devices/infonumber/statisticspage.h"
#include "shell/reportdlg.h"
#include "shell/reportlines.h"
#include "shell/dispatch.h"
#include "shell/windowregistry.h"
#include "core/widgets/led.h"
#include "core/widgets/ledgroup.h"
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

void SetTexts(TInfoNumberForm& form, const char* group, const QStringList& texts) {
  auto* g = qobject_cast<TEditGroup*>(form.Control(QString::fromLatin1(group)));
  QVERIFY2(g, group);
  for (int i = 0; i < g->RowCount(); ++i) g->SetEditText(i, texts.value(i, texts.last()));
}

}  // namespace

class TstStatisticsReport : public QObject {
  Q_OBJECT

 private slots:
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
    // The device's P19 has no choice in the combo: said so and kept.
    QTest::newRow("VTK 570") << u"vtk570"_s << -1 << u"frmVTK500"_s << QStringList{u"P19 = 15"_s}
                             << 27  // 1 + "Kundenspezifische Variante", a box caption of the hardware page
                             << u"report_vtk570_body.txt"_s;
    QTest::newRow("HLD 500 generation 3") << u"hld500"_s << 3 << u"frmHLD500"_s << QStringList{u"P19 = 1"_s} << -1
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
    QVERIFY(WaitUntil([&] { return form->Pages()->isEnabled() && !form->Core().AnyJobActive(); }, WaitMs));

    // Each page read from the device as the user shows it.
    for (const QString& m : messages) prompts.ExpectMessage(m);
    for (int page : {1, 3, 4}) {
      form->Pages()->setCurrentIndex(page);
      QVERIFY(WaitUntil([&] { return form->PageRead[page] && !form->Core().AnyJobActive(); }, WaitMs));
      QVERIFY(!save->isEnabled());
    }
    form->Pages()->setCurrentIndex(2);
    // The statistics as their reads leave them.
    SetTexts(*form, "EgrpCounter", {u"1200"_s, u"310"_s, u"77"_s});
    SetTexts(*form, "EGrpCustomCounter", {u"17"_s, u"4"_s});
    SetTexts(*form, "EGrpHistStr", {u"F1 Flammenausfall"_s, u"--"_s});
    SetTexts(*form, "EgrpBetriebsstd", {u"1187"_s, u"0"_s});
    SetTexts(*form, "EGrpPowerModulCounter", {u"88"_s});
    if (form->Model() == TInfoModel::HLD500) {
      // Record 0 without a module fault code, record 1 with one: its eleven lines follow its row.
      QByteArray record(20, '\0');
      record[19] = char(4);
      form->StatisticsPage().Diagnosis().SetRecord(0, *DecodeDiagnosisEntry(record));
      record[4] = char(0x03);   // states of inputs 0 and 1 of group 1: low bits
      record[8] = char(0x01);   // input 0 also its high bit: Error; input 1 Unknown
      record[10] = char(0x01);  // input 8 of group 2: OK
      record[16] = char(0x03);
      record[17] = char(0x02);  // module fault code 0x0203
      record[19] = char(7);
      form->StatisticsPage().Diagnosis().SetRecord(1, *DecodeDiagnosisEntry(record));
    }
    // The statistics jobs report every sub-page read: the report is free.
    form->StatisticsPage().SetReportReady(true);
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
    if (width >= 0) QCOMPARE(shownWidth, width);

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

  // The diagnosis display of an HLD 500 generation 3 window on its real
  // controls: records 0..3 read, ">" shows record 0 in the LED groups and
  // rows, "<" from 0 ends at 0 again, the clear puts the captions back.
  void diagnosisInTheWindow() {
    TRigProfile profile;
    profile.DeviceProfile = u"hld500"_s;
    profile.Firmware = 3;
    DeviceWindowRig rig(profile);
    RegisterInfoNumberWindows(rig.Registry);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Prompts.ExpectMessage(u"No communication to device!"_s);
    rig.Prompts.ExpectInput(u"Choose Fw:"_s, u"03"_s);
    rig.Prompts.ExpectInput(u"Insert Type:"_s, u"C1 F1 H1"_s);
    rig.Area().show();
    QVERIFY(TDeviceDispatch(&rig.Area(), rig.Registry, rig.Services()).OpenOfflineItem(u"mnuHLD"_s));
    QVERIFY(rig.Prompts.AllAnswered());
    auto* form = qobject_cast<TInfoNumberForm*>(rig.Area().subWindowList().value(0)->widget());
    QVERIFY(form);
    QVERIFY(!form->Control(u"GrpBxDiagHist"_s)->isHidden());
    auto* diag1 = qobject_cast<LedGroup*>(form->Control(u"LEDDiag1"_s));
    auto* inputs2 = qobject_cast<LedGroup*>(form->Control(u"LEDInputs2"_s));
    auto* rows = qobject_cast<TEditGroup*>(form->Control(u"EgrpDiag"_s));
    QVERIFY(diag1 && inputs2 && rows);
    QCOMPARE(diag1->Count(), 8);
    QCOMPARE(inputs2->Count(), 9);
    QCOMPARE(inputs2->Caption(4), QString::fromUtf8("(52) Rückmeldung Klappe"));

    SetTexts(*form, "EGrpHistStr", {u"F1"_s, u"F2"_s, u"F3"_s, u"F4"_s, u"--"_s});
    for (int i = 0; i < 4; ++i) {
      QByteArray record(20, '\0');
      record[1] = char(0x00);
      record[2] = char(0x01);  // input 8 of group 2
      record[4] = char(0x01);  // low and high bit of state 0: Error
      record[8] = char(0x01);
      record[16] = char(0x12);
      record[17] = char(0x03);  // module fault code 0x0312
      record[19] = char(20 + i);
      form->StatisticsPage().Diagnosis().SetRecord(i, *DecodeDiagnosisEntry(record));
    }
    qobject_cast<QPushButton*>(form->Control(u"btnDiagForward"_s))->click();
    QCOMPARE(diag1->LedAt(0)->Colour(), QColor(Qt::red));
    QCOMPARE(diag1->Caption(0), u"Error"_s);
    QVERIFY(diag1->IsLit(0));
    QCOMPARE(diag1->LedAt(0)->OffColour(), QApplication::palette("QMenu").color(QPalette::Window));
    QCOMPARE(diag1->Caption(1), QString::fromUtf8("Don\xc2\xb4t care"));
    QCOMPARE(inputs2->Mask(), 0x100u);
    QCOMPARE(rows->GetEditText(0), u"20"_s);
    QCOMPARE(rows->GetEditText(1), u"M3:FC18"_s);
    QCOMPARE(rows->GetEditText(2), u"0"_s);
    qobject_cast<QPushButton*>(form->Control(u"BtnDiagBack"_s))->click();
    QCOMPARE(form->StatisticsPage().Diagnosis().ShownIndex(), 0);
    QCOMPARE(rows->GetEditText(2), u"0"_s);

    form->StatisticsPage().Diagnosis().ClearDiagnosisDisplay();
    QCOMPARE(diag1->Caption(0), u"OK"_s);
    QCOMPARE(diag1->Mask(), 0u);
    QCOMPARE(inputs2->Mask(), 0u);
    QCOMPARE(rows->GetEditText(1), u" "_s);
  }
};

QTEST_MAIN(TstStatisticsReport)
#include "tst_statisticsreport.moc"
