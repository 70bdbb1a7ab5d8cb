// The SPI test window in the real main window over a pseudo-terminal: on the
// scanned laboratory device (RAdi2) it polls the SPI link's variables only
// once started, shows numbers and texts, writes its commands with the
// variables' own letter, keeps one poll in the queue, stops with a message
// when the line fails and sends nothing once closed; on the ChipCom device it
// asks for the symbol file (closing without one), sends the exact cold-start
// telegram and asks for access when programming mode is refused.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/busdevice.h"
#include "devices/eeprom/core/processpoller.h"
#include "shell/accessleveldlg.h"
#include "shell/accessroad.h"
#include "shell/windowregistry.h"
#include "tests/tools/varslabrig.h"
#include "tools/spi/spitables.h"
#include "tools/spi/spiwindow.h"
#include "tools/toolwindows.h"

using namespace Qt::StringLiterals;

namespace {
const QString FormName = u"frmSPI"_s;
constexpr int WaitMs = 30000;

enum Row { SpiError = 0, SpiState = 1, BusError = 2, BusState = 3, RepeatCount = 4 };

QStringList XramReads(const QStringList& wire) {
  QStringList out;
  for (const QString& item : wire)
    if (item.startsWith(u'X')) out << item;
  return out;
}

// The XRAM address of a symbol of the laboratory device.
int Xram(TVarsLabRig& lab, const char* name) {
  const auto place = lab.Memory().PlaceOf(QString::fromLatin1(name));
  return place ? place->Address : -1;
}
}  // namespace

class TstSpi : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { RegisterToolWindows(TWindowRegistry::Instance()); }
  void init() { ResetBusDevices(); }
  void cleanup() { ResetBusDevices(); }

  void pollShowsValuesAndCommandsWrite() {
    TVarsLabRig lab;
    QVERIFY(lab.Start());
    auto* w = lab.Open<TfrmSPI>(FormName);
    QVERIFY(w);
    QVERIFY2(lab.Prompts.Shown().isEmpty(), "the entry's description is taken without a question");
    QVERIFY(!w->GrpBxMenuDevice->isVisibleTo(w));  // RAdi2
    // Every control the window's table names stands in the window under its name.
    for (const TSpiRow& row : SpiTables().Rows)
      for (const QString& name : {row.Edit, row.Combo})
        if (!name.isEmpty()) QVERIFY2(w->findChild<QWidget*>(name), qPrintable(name));
    for (const TSpiCommand& command : SpiTables().Commands) QVERIFY(w->findChild<QPushButton*>(command.Button));
    // Nothing before "Com starten".
    lab.Sim().ClearRadi2Items();
    QTest::qWait(3 * TSpiCore::PeriodMs);
    QCOMPARE(lab.Wire(), QStringList());

    w->BtnStartCom->click();
    QVERIFY(QTest::qWaitFor([&] { return w->Edits[BusError]->text() == u"210"_s; }, WaitMs));
    QVERIFY(QTest::qWaitFor([&] { return w->CbbxBusError->currentText() == u"Konfigurationsfehler"_s; }, WaitMs));
    QCOMPARE(XramReads(lab.Wire()).size() % 5, 0);
    QCOMPARE(w->Edits[SpiError]->text(), u"4"_s);
    QCOMPARE(w->Combos[SpiError]->currentIndex(), 4);
    QCOMPARE(w->Combos[SpiError]->currentText(), SpiTables().Items.value(u"CbbxSpiError"_s)[1]);
    QCOMPARE(w->Edits[SpiState]->text(), u"4"_s);
    QCOMPARE(w->Combos[SpiState]->currentText(), u"Kommunikation mit BM, Zyklische Datenuebertragung"_s);
    // A state beyond the combo box's items: the number, no item.
    QCOMPARE(w->Edits[BusState]->text(), u"9"_s);
    QCOMPARE(w->Combos[BusState]->currentIndex(), -1);
    QCOMPARE(w->Edits[RepeatCount]->text(), u"7"_s);

    // The commands: one write each with the XRAM letter of these variables; the next poll shows it.
    const struct {
      const char* Button;
      const char* Variable;
      int Value;
    } commands[] = {{"BtnResetBusError", "bus_err_u8", 0},
                    {"BtnResetSpi", "com_spi_anf_u8", 1},
                    {"BtnConfigSpi", "com_spi_anf_u8", 2},
                    {"BtnResetSpiError", "com_spi_err_u8", 0}};
    for (const auto& c : commands) {
      const int address = Xram(lab, c.Variable);
      QVERIFY(address > 0);
      lab.Sim().ClearRadi2Items();
      w->findChild<QPushButton*>(QLatin1StringView(c.Button))->click();
      QVERIFY2(QTest::qWaitFor([&] { return lab.Wire().contains(u"Y%1=%2"_s.arg(address).arg(c.Value)); }, WaitMs),
               c.Button);
      QCOMPARE(lab.Memory().Byte(SimRadi2Memory::Xram, address), c.Value);
      QVERIFY(QTest::qWaitFor([&] { return !w->Core().CommandBusy(); }, WaitMs));
    }
    QVERIFY(QTest::qWaitFor([&] { return w->Edits[BusError]->text() == u"0"_s; }, WaitMs));
    QVERIFY(QTest::qWaitFor([&] { return w->CbbxBusError->currentIndex() == 0; }, WaitMs));
    QVERIFY(QTest::qWaitFor([&] { return w->Edits[SpiError]->text() == u"0"_s; }, WaitMs));

    // "Com stoppen": nothing more.
    w->BtnStopCom->click();
    QTest::qWait(2 * TSpiCore::PeriodMs);
    lab.Sim().ClearRadi2Items();
    QTest::qWait(3 * TSpiCore::PeriodMs);
    QCOMPARE(lab.Wire(), QStringList());
    // A second menu click brings the same window forward.
    QCOMPARE(lab.Open<TfrmSPI>(FormName), w);
  }

  void twoQuickStartsQueueOnePoll() {
    const int period = TSpiCore::PeriodMs;
    TSpiCore::PeriodMs = 600000;  // one cycle only
    TVarsLabRig lab;
    QVERIFY(lab.Start());
    auto* w = lab.Open<TfrmSPI>(FormName);
    TSpiCore::PeriodMs = period;
    QVERIFY(w);
    lab.Sim().ClearRadi2Items();
    w->BtnStartCom->click();
    w->BtnStartCom->click();
    QVERIFY(QTest::qWaitFor([&] { return w->Edits[RepeatCount]->text() == u"7"_s; }, WaitMs));
    QTest::qWait(500);
    QCOMPARE(XramReads(lab.Wire()).size(), 5);
  }

  void pollFailures_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("silence") << u"silence:20"_s;  // longer than the protocol repeats an item
    QTest::newRow("other") << u"other"_s;
    QTest::newRow("disconnect") << u"disconnect=2000"_s;
  }
  void pollFailures() {
    QFETCH(QString, fault);
    TVarsLabRig lab;
    QVERIFY(lab.Start());
    auto* w = lab.Open<TfrmSPI>(FormName);
    QVERIFY(w);
    w->BtnStartCom->click();
    QVERIFY(QTest::qWaitFor([&] { return w->Edits[BusError]->text() == u"210"_s; }, WaitMs));
    lab.Prompts.ExpectMessage(u"Error during data transfer!"_s);
    QVERIFY(lab.Sim().InjectFault(fault));
    QVERIFY(QTest::qWaitFor([&] { return !w->Core().Running(); }, WaitMs));
    QVERIFY(QTest::qWaitFor([&] { return lab.Prompts.AllAnswered(); }, WaitMs));
    QCOMPARE(lab.Prompts.Shown().constFirst(), u"message: Error during data transfer!"_s);
    // Stopped: nothing more goes out.
    QTest::qWait(TEditorLabRig::HandshakeQuietMs);
    lab.Sim().ClearRadi2Items();
    QTest::qWait(3 * TSpiCore::PeriodMs);
    QCOMPARE(lab.Wire(), QStringList());
    QVERIFY(!w->Core().Poller().Queued());
  }

  void closedMidPollSendsNothingMore() {
    TVarsLabRig lab;
    QVERIFY(lab.Start());
    auto* w = lab.Open<TfrmSPI>(FormName);
    QVERIFY(w);
    w->BtnStartCom->click();
    QVERIFY(QTest::qWaitFor([&] { return !w->Edits[RepeatCount]->text().isEmpty(); }, WaitMs));
    ToolFrames(*lab.Form, FormName).constFirst()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(TEditorLabRig::HandshakeQuietMs);
    lab.Sim().ClearRadi2Items();
    QTest::qWait(3 * TSpiCore::PeriodMs);
    QCOMPARE(lab.Wire(), QStringList());
    QVERIFY(ToolFrames(*lab.Form, FormName).isEmpty());
  }

  // ChipCom: no description in the device table, so the window asks for the symbol file.
  void coldStartAndProgrammingMode() {
    TToolWindowRig rig;
    QVERIFY(rig.Start());
    QString error;
    const auto profile = SimEepromProfile::Named(u"editor-lab"_s, &error);
    QVERIFY(profile);
    const QString syc = WriteEepromSymbolFile(rig.Rig.Dir(), *profile);
    QVERIFY(!syc.isEmpty());
    rig.Prompts.ExpectOpenFile(syc);
    auto* w = rig.Open<TfrmSPI>(FormName);
    QVERIFY(w);
    QVERIFY(rig.Prompts.AllAnswered());
    QCOMPARE(rig.Prompts.LastFileRequest().Title, u"M51 laden"_s);
    QVERIFY(w->GrpBxMenuDevice->isVisibleTo(w));

    rig.Sim().ClearRequests();
    w->BtnKaltstart->click();
    QVERIFY(QTest::qWaitFor([&] { return rig.Sim().ServiceCommands().ColdStarts == 1; }, WaitMs));
    QVERIFY(rig.Sim().ServiceCommands().Telegrams.constLast().startsWith(ToolHex("08 80 01 C7 00 00 00 00")));
    QVERIFY(QTest::qWaitFor([&] { return !w->Core().ColdStartJob().Pending(); }, WaitMs));
    QCOMPARE(rig.Sim().Requests(), QList<QByteArray>{Framed("08 80 01 C7 00 00 00 00")});

    // Programming mode refused: one access request.
    int asked = 0;
    rig.Form->Access->SetAccessRunner([&](AccessLevelSession* s) {
      ++asked;
      s->Close();
    });
    QVERIFY(rig.Sim().InjectFault(u"denied"_s));
    w->BtnProgModeON->click();
    QVERIFY(QTest::qWaitFor([&] { return asked == 1; }, WaitMs));
    QTest::qWait(200);
    QCOMPARE(asked, 1);
    // Acknowledged: none.
    rig.Sim().SetAccessLevel(255);
    w->BtnProgModeON->click();
    QVERIFY(QTest::qWaitFor([&] { return rig.Sim().ProgrammingMode(); }, WaitMs));
    QVERIFY(QTest::qWaitFor([&] { return !w->Core().ProgModeJob().Pending(); }, WaitMs));
    QCOMPARE(asked, 1);
    w->BtnProgModeOFF->click();
    QVERIFY(QTest::qWaitFor([&] { return !rig.Sim().ProgrammingMode(); }, WaitMs));
  }

  void withoutFileTheWindowCloses_data() {
    QTest::addColumn<bool>("remembered");
    QTest::newRow("dialog cancelled") << false;
    QTest::newRow("remembered file missing") << true;
  }
  void withoutFileTheWindowCloses() {
    QFETCH(bool, remembered);
    TToolWindowRig rig;
    QVERIFY(rig.Rig.StartSim());
    const QString missing = rig.Rig.Dir() + u"/gone.M51"_s;
    rig.Rig.WriteIni("Protocol=CCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n",
                     remembered ? "[Entwicklung]\r\nM51=" + missing.toUtf8() + "\r\n" : QByteArray(), 1);
    rig.Form = &rig.Rig.Start();
    if (remembered)
      rig.Prompts.ExpectMessage(u"Lade "_s + missing, PbYes).ExpectMessage(missing + u":Not valid"_s);
    else
      rig.Prompts.ExpectOpenFile(QString());
    rig.Sim().ClearRequests();
    rig.Open<TfrmSPI>(FormName);
    QVERIFY2(rig.Prompts.AllAnswered(), qPrintable(rig.Prompts.Shown().join(u'\n')));
    QVERIFY(QTest::qWaitFor([&] { return ToolFrames(*rig.Form, FormName).isEmpty(); }, WaitMs));
    QCOMPARE(rig.Sim().Requests(), QList<QByteArray>());
  }
};

QTEST_MAIN(TstSpi)
#include "tst_spi.moc"
