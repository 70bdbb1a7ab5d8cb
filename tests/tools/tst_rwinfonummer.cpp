// The info-number tool's window in the running program: the real main
// window with the ChipCom protocol open on the simulator's pseudo-terminal
// opens it from Development > "Infonummer"; the test works its controls as
// a user does and checks what the device received and holds.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include "bus/busprot.h"
#include "core/langtexts.h"
#include "core/widgets/radiogroup.h"
#include "tools/toolwindows.h"
#include "shell/langtables.h"
#include "tools/ccom/rwinfonummer.h"
#include "shell/windowregistry.h"
#include "tests/shell/accessrig.h"
#include "tests/shell/mainformrig.h"
#include "tests/support/scriptedprompts.h"
#include "tests/tools/toolwindowrig.h"

using namespace Qt::StringLiterals;

namespace {

const QString FormName = u"frmRWInfonummer"_s;
constexpr int WaitMs = 30000;

QList<QMdiSubWindow*> Tools(const TMainForm& form) { return ToolFrames(form, FormName); }

bool Queued(const QList<const TXChgBytes*>& buffers) {
  for (TXChgBytes* b = XChgQueue; b; b = b->Next)
    if (buffers.contains(b)) return true;
  return false;
}

}  // namespace

class TestRWInfonummer : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { RegisterToolWindows(TWindowRegistry::Instance()); }
  void init() { TLangTexts::Instance().SetLanguage(LangGerman); }

  // The tool's texts: German and English for every key, the German ones as given.
  void textTable() {
    TLangTable table;
    ReadToolTextTable(u":/lang/tools/rwinfonummer.txt"_s, FormName, table);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(table.Find(u"frmRWInfonummer.Caption"_s)->Texts[LangGerman], u"Infonummer"_s);
    QCOMPARE(table.Find(u"frmRWInfonummer.NoConversion"_s)->Texts[LangGerman], u"Es erfolgt keine Konvertierung!"_s);
    QCOMPARE(table.Find(u"frmRWInfonummer.BtnProgModeOFF"_s)->Texts[LangGerman], u"ProgMode Aus"_s);
  }

  // A write the device refuses asks for access: the grant sends it again,
  // once; a refused access, or a refusal again after the grant, says "No
  // Access" and the device keeps its value.
  void refusedWrite_data() {
    RefusedWriteRows();
  }
  void refusedWrite() {
    QFETCH(int, refusals);
    QFETCH(bool, grant);
    QFETCH(bool, written);
    TToolWindowRig rig;
    QVERIFY(rig.Start());
    int dialogs = 0;
    rig.Form->Access->SetAccessRunner([&rig, &dialogs, grant](AccessLevelSession* s) {
      ++dialogs;
      if (!grant) return s->Close();
      TAccessSeen seen;
      ScriptedAccessUser({0, QString(), 0, false}, seen)(s);
      rig.Sim().SetAccessLevel(10);  // what the dialog granted, as the write needs it
    });
    auto* tool = rig.Open<TFrmRWInfonummer>(FormName);
    QVERIFY(tool);
    Simulator& sim = rig.Sim();
    sim.SetAccessLevel(10);
    sim.SetProgrammingMode(true);
    const quint16 before = sim.InfoValue(519);
    QVERIFY(before != 1234);
    QVERIFY(sim.InjectFault(u"nak:%1@06610207"_s.arg(refusals)));
    if (!written) rig.Prompts.ExpectMessage(u"No Access"_s);
    tool->EdtINr->setText(u"519"_s);
    tool->EdtValINr->setText(u"1234"_s);
    tool->RGrpDataType->SetItemIndex(6);
    tool->BtnWriteINr->click();
    const TCComJob* job = tool->Core().Job(TRWInfonummerCore::ReadWriteJob);
    if (written) {
      QVERIFY(QTest::qWaitFor([&] { return sim.InfoValue(519) == 1234; }, WaitMs));
    } else {
      QVERIFY2(QTest::qWaitFor([&] { return rig.Prompts.AllAnswered() && !job->Pending(); }, WaitMs),
               qPrintable(rig.Prompts.Shown().join(u'|')));
      QCOMPARE(sim.InfoValue(519), before);
    }
    QVERIFY(QTest::qWaitFor([&] { return !job->Pending(); }, WaitMs));
    QCOMPARE(dialogs, 1);
    QVERIFY2(rig.Prompts.AllAnswered(), qPrintable(rig.Prompts.Shown().join(u'|')));
    sim.ClearFaults();
  }

  void wholeRoad() {
    TMainFormRig rig;
    QVERIFY(rig.StartSim());
    rig.WriteIni("Protocol=CCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n", QByteArray(), 1);
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    form.resize(1400, 1000);
    form.show();
    QVERIFY(ActiveProtocol && ActiveProtocol->IsOpen());
    Simulator& sim = *rig.Sim;

    // Development > Infonummer, twice: one window.
    QAction* item = form.Item(u"mnuTool_frmRWInfonummer"_s);
    QVERIFY(item);
    item->trigger();
    item->trigger();
    QCOMPARE(Tools(form).size(), 1);
    QMdiSubWindow* frame = Tools(form).constFirst();
    auto* tool = qobject_cast<TFrmRWInfonummer*>(frame->widget());
    QVERIFY(tool);
    QCOMPARE(frame->windowTitle(), u"Infonummer"_s);
    QCOMPARE(tool->BtnReadINr->text(), u"&Auslesen"_s);
    QCOMPARE(tool->RGrpDataType->ItemIndex(), 0);
    QCOMPARE(tool->RGrpDataType->Items().size(), 8);
    QVERIFY(!tool->GrpBxStress->isVisible());
    QCOMPARE(tool->cbbxtel->count(), 29);
    QCOMPARE(tool->cbbxtel->currentIndex(), -1);
    QCOMPARE(tool->LblState->text(), u"Test"_s);
    QCOMPARE(tool->edtLevel->text(), u"77"_s);
    QCOMPARE(tool->EdtPWH->echoMode(), QLineEdit::Password);
    QCOMPARE(tool->EdtPWL->echoMode(), QLineEdit::Password);

    // A single read.
    tool->EdtINr->setText(u"537"_s);
    tool->RGrpDataType->SetItemIndex(6);
    tool->BtnReadINr->click();
    QVERIFY(QTest::qWaitFor([&] { return !tool->EdtResultHex->text().isEmpty(); }, WaitMs));
    QCOMPARE(tool->EdtResultHex->text(), u"30 31"_s);
    QCOMPARE(tool->EdtResultINr->text(), QString::number(0x3031));
    // Another type: the same value again.
    tool->RGrpDataType->SetItemIndex(2);
    QCOMPARE(tool->EdtResultINr->text(), u"48 49"_s);

    // A write in hex.
    sim.SetAccessLevel(10);
    sim.SetProgrammingMode(true);
    tool->ChkBxHex->setChecked(true);
    tool->EdtINr->setText(u"207"_s);
    tool->EdtValINr->setText(u"4D2"_s);
    tool->BtnWriteINr->click();
    QVERIFY(QTest::qWaitFor([&] { return sim.InfoValue(519) == 1234; }, WaitMs));

    // The firmware string.
    tool->BtnReadFW->click();
    QVERIFY(QTest::qWaitFor([&] { return !tool->EdtFWStr->text().isEmpty(); }, WaitMs));
    QCOMPARE(tool->EdtFWStr->text(), u"0103AA570A"_s);

    // A list telegram chosen: its edits.
    tool->cbbxtel->setCurrentIndex(0);
    emit tool->cbbxtel->activated(0);
    QCOMPARE(tool->edtType->text(), u"84"_s);
    QCOMPARE(tool->EdtPara2->text(), u"04"_s);
    QCOMPARE(tool->LblState->text(), u"Prüfmode ein"_s);

    // The communication test shown: the single edits hidden.
    tool->ChkBxStress->click();
    QVERIFY(tool->GrpBxStress->isVisible());
    QVERIFY(!tool->EdtINr->isVisible());

    // Closing during a cyclic Kx test: none of its buffers stays queued,
    // nothing more is sent.
    QList<const TXChgBytes*> buffers;
    for (int k = 0; k < TRWInfonummerCore::JobCount; ++k)
      buffers << tool->Core().Job(TRWInfonummerCore::TJobKind(k))->Buffer();
    tool->EdtTxStr->setText(u"04 51 02 1A"_s);
    tool->EdtCycKx->setText(u"50"_s);
    tool->ChkBxCycKx->setChecked(true);
    sim.ClearRequests();
    tool->BtnSendKx->click();
    QVERIFY(QTest::qWaitFor([&] { return sim.RequestCount() >= 3; }, WaitMs));
    QVERIFY(tool->EdtRxStr->text().startsWith(u"03 30 33 "_s));
    frame->close();
    QVERIFY(QTest::qWaitFor([&] { return Tools(form).isEmpty(); }, WaitMs));
    QVERIFY(!Queued(buffers));
    QTest::qWait(300);
    const int sent = sim.RequestCount();
    QTest::qWait(300);
    QCOMPARE(sim.RequestCount(), sent);
    QVERIFY(prompts.AllAnswered());
  }
};

QTEST_MAIN(TestRWInfonummer)
#include "tst_rwinfonummer.moc"
