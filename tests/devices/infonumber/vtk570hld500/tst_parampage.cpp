// The parameter tab of the VTK 570 and HLD 500 windows end to end: the real scan opens the window against
// the simulated device (level 0 at start; the level-10 PIN is the value of 3154), the first showing of the
// tab reads the parameters, and "Eintragen" goes through the rules, the limits and the protected write
// (access dialog answered by a scripted user) until the device holds the new values and a matching check
// cell with programming mode off. Faults aim the simulator's refusal at one write telegram.
#include <QCheckBox>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "core/langtexts.h"
#include "devices/infonumber/vtk570hld500/infomodels.h"
#include "devices/infonumber/infonumberwindows.h"
#include "devices/infonumber/vtk570hld500/infowindows.h"
#include "devices/infonumber/core/parampage.h"
#include "shell/accessleveldlg.h"
#include "tests/support/devicewindowrig.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitMs = 30000;
constexpr int PinItem = 2;  // "service" (level 10) in the access-level dialog

// The VTK 570 profile with values the rules accept as they stand (P33 0, P42 30 s, P97 2 s).
const QList<QPair<quint16, quint16>> PlausibleVtk = {{3826, 3}, {3827, 1}, {3828, 1}, {3176, 2},
                                                    {4247, 0},  {3812, 300}, {3131, 20}};

struct TWindow {
  TWindow(const QString& device, int fw, const QList<QPair<quint16, quint16>>& values)
      : Rig(ChipComDevice(device, fw, values)) {
    RegisterInfoNumberWindows(Rig.Registry);
  }
  bool Open() {
    QString error;
    if (!Rig.Start(&error) || !Rig.Scan()) return false;
    QMdiSubWindow* sub = Rig.OpenDeviceWindow();
    Form = sub ? qobject_cast<TInfoNumberForm*>(sub->widget()) : nullptr;
    if (!Form) return false;
    // The level-10 user: the PIN of the device.
    Rig.Access.SetAccessRunner([this](AccessLevelSession* s) {
      ++Dialogs;
      (void)QTest::qWaitFor([&] { return s->OkEnabled(); }, 5000);
      s->SelectItem(PinItem);
      s->SetPinText(u"1234"_s);
      s->ClickOk();
      (void)QTest::qWaitFor([&] { return s->Closed() || s->OkEnabled(); }, 20000);
      if (!s->Closed()) s->Close();
    });
    return QTest::qWaitFor([this] { return Form->Pages()->isEnabled() && !Form->Core().Running(infojob::HW); }, WaitMs);
  }
  // The first showing of the parameter tab; the read has ended.
  bool ReadParameters() {
    Form->Pages()->setCurrentIndex(1);
    return QTest::qWaitFor([this] { return Form->PageRead[1] && !Form->Core().AnyJobActive(); }, WaitMs);
  }
  bool Write() {
    QSignalSpy finished(&Form->Writes(), &TWriteSequence::Finished);
    Button(u"BtnParasWrite"_s)->click();
    // A write that goes down the access road ends its first sequence and runs again once granted.
    const auto ok = [&] {
      for (const QList<QVariant>& f : finished)
        if (f.first().toBool()) return true;
      return false;
    };
    (void)QTest::qWaitFor([&] {
      return ok() || (!Form->Writes().Active() && !Form->Core().PendingWrite(infojob::Parameters));
    }, WaitMs);
    return ok();
  }
  QPushButton* Button(const QString& name) const { return qobject_cast<QPushButton*>(Form->Control(name)); }
  QComboBox* Combo(const QString& name) const { return qobject_cast<QComboBox*>(Form->Control(name)); }
  TParamControls& Params() { return Form->ParameterPage().Form(); }
  QList<quint16> Written() const {
    QList<quint16> ids;
    for (const SimInfoWrite& w : Rig.Sim()->InfoWrites()) ids << w.Number;
    return ids;
  }
  void Validation(bool on) { qobject_cast<QCheckBox*>(Form->Control(u"chkbxDefaultparas"_s))->setChecked(on); }

  DeviceWindowRig Rig;
  QPointer<TInfoNumberForm> Form;
  int Dialogs = 0;
};

}  // namespace

class TestParamPage : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TLangTexts::Instance().SetLanguage(LangGerman);
    TInfoWindowCore::TimeoutProcessMs = 50;
  }

  void firstShowingReads() {
    TWindow w(u"vtk570"_s, 2, PlausibleVtk);
    QVERIFY(w.Open());
    QVERIFY(w.ReadParameters());
    QVERIFY(w.Rig.Prompts.AllAnswered());
    const TInfoWindowConfig& config = w.Form->Core().Config();
    // The device name is read along; the list is read two ids a telegram, the last one alone when odd.
    QVERIFY(!w.Form->Core().StartLog().isEmpty());
    QList<QByteArray> reads;
    for (const TInfoStartRecord& s : w.Form->Core().StartLog())
      if (s.Role == config.RoleIndex(QLatin1String(inforole::Parameter))) reads << s.Telegram;
    bool name = false;
    for (const TInfoStartRecord& s : w.Form->Core().StartLog())
      name = name || s.Role == config.RoleIndex(QLatin1String(inforole::DeviceName));
    QVERIFY(name);
    const int ids = int(w.Form->Lists().ParameterList.IdList->size());
    QCOMPARE(reads.size(), (ids + 1) / 2);
    QCOMPARE(quint8(reads.last().at(0)), quint8(ids % 2 ? 4 : 6));
    // The device's own P19 shows as an item of its own, without a box.
    QCOMPARE(w.Combo(u"CbbxP19"_s)->currentText(), TParamControls::UnlistedText(15, w.Form->Language));
    QCOMPARE(w.Combo(u"CbbxP40"_s)->currentIndex(), 1);
    QCOMPARE(w.Params().Text(u"EGrpP30"_s, 0), u"10"_s);
    QCOMPARE(w.Params().Text(u"EdtInput1"_s), u"0 Aus"_s);
    QVERIFY(w.Button(u"BtnParasWrite"_s)->isEnabled());

    // The "Leistungssteuerung" sub-page keeps the process time-out running; its ticks apply its rules.
    auto* sub = qobject_cast<QTabWidget*>(w.Form->Control(u"PgCtrlParas"_s));
    sub->setCurrentIndex(2);
    QVERIFY(w.Form->Core().TimeoutProcess.isActive());
    QVERIFY(w.Params().Enabled(u"CbbxP35"_s));
    w.Params().SetText(u"EGrpP34"_s, 0, u"0"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Params().Enabled(u"CbbxP35"_s), WaitMs);
    QCOMPARE(w.Combo(u"CbbxP35"_s)->currentIndex(), 0);
    sub->setCurrentIndex(4);
    QVERIFY(!w.Form->Core().TimeoutProcess.isActive());
  }

  void writesOnlyTheChange() {
    TWindow w(u"vtk570"_s, 2, PlausibleVtk);
    QVERIFY(w.Open());
    QVERIFY(w.ReadParameters());
    QCOMPARE(w.Rig.Sim()->AccessLevel(), 0);
    w.Params().SetText(u"EGrpP30"_s, 0, u"12"_s);
    w.Rig.Sim()->ClearInfoWrites();
    const bool written = w.Write();
    QVERIFY2(written, qPrintable(w.Rig.Prompts.Shown().join(u'|') + u" dialogs "_s + QString::number(w.Dialogs)));
    QCOMPARE(w.Dialogs, 1);
    QCOMPARE(w.Rig.Sim()->AccessLevel(), 10);
    QCOMPARE(w.Written(), (QList<quint16>{3143, 3153}));
    QCOMPARE(w.Rig.Sim()->InfoValue(3143), quint16(120));
    QCOMPARE(w.Rig.Sim()->InfoValue(3802), quint16(15));  // P19 untouched stays as the device has it
    const QList<SimCheckCellWrite> cells = w.Rig.Sim()->CheckCellWrites();
    QCOMPARE(cells.size(), 1);
    QVERIFY(cells.first().Matches);
    QVERIFY(!w.Rig.Sim()->ProgrammingMode());
    QCOMPARE(w.Form->Core().BusyCount(), 0);
    QVERIFY(w.Rig.Prompts.AllAnswered());
    QCOMPARE(w.Params().Text(u"EdtSwitchOffFlame"_s), u"5"_s);
  }

  void nothingChangedWritesAllAsRead() {
    // P42 30 s and P55 0 s: the values the end-of-read handlers would otherwise set.
    TWindow w(u"hld500"_s, 3, {{3812, 300}, {3819, 0}});
    QVERIFY(w.Open());
    QVERIFY(w.ReadParameters());
    w.Validation(false);
    w.Rig.Sim()->SetAccessLevel(10);
    w.Rig.Sim()->ClearInfoWrites();
    QHash<quint16, quint16> before;
    for (const TXChgListItem& e : *w.Form->Lists().ParameterList.IdList)
      before.insert(quint16(e.InfoNr), w.Rig.Sim()->InfoValue(quint16(e.InfoNr)));
    w.Rig.Prompts.ExpectMessage(u"No data changed"_s, PbYes);
    QVERIFY(w.Write());
    QVERIFY(w.Rig.Prompts.AllAnswered());
    const QList<quint16> written = w.Written();
    for (quint16 id : {3875, 3876, 3877}) QVERIFY(!written.contains(id));
    for (const TXChgListItem& e : *w.Form->Lists().ParameterList.IdList)
      if (e.InfoNr < 3875 || e.InfoNr > 3877)
        QVERIFY2(written.contains(quint16(e.InfoNr)), qPrintable(QString::number(e.InfoNr) + u" in "_s +
                                                                 QString::number(written.size())));
    for (const SimInfoWrite& s : w.Rig.Sim()->InfoWrites())
      if (s.Number != 3153) QCOMPARE(s.Value, before.value(s.Number));
    QVERIFY(!w.Rig.Sim()->ProgrammingMode());
  }

  void emptiedComboStopsTheWrite() {
    TWindow w(u"vtk570"_s, 2, PlausibleVtk);
    QVERIFY(w.Open());
    QVERIFY(w.ReadParameters());
    w.Combo(u"CbbxP12"_s)->setCurrentIndex(-1);
    w.Rig.Sim()->ClearInfoWrites();
    w.Rig.Prompts.ExpectMessage(u"Parametervalue is missing"_s);
    w.Button(u"BtnParasWrite"_s)->click();
    QVERIFY(w.Rig.Prompts.AllAnswered());
    QVERIFY(!w.Form->Writes().Active());
    QTest::qWait(50);
    QVERIFY(w.Written().isEmpty());
  }

  void validationOffKeepsTheLimits() {
    TWindow w(u"vtk570"_s, 2, PlausibleVtk);
    QVERIFY(w.Open());
    QVERIFY(w.ReadParameters());
    w.Validation(false);
    w.Combo(u"CbbxP32"_s)->setCurrentIndex(2);  // rule 3 would ask with validation on
    w.Params().SetText(u"EGrpP30"_s, 0, u"7000"_s);
    w.Rig.Sim()->ClearInfoWrites();
    w.Rig.Prompts.ExpectMessage(u"0..6000 Value out of limits!"_s);
    w.Button(u"BtnParasWrite"_s)->click();
    QVERIFY(w.Rig.Prompts.AllAnswered());
    // P42 is disabled without an LQD: its row cannot take the focus.
    w.Params().SetText(u"EGrpP30"_s, 0, u"10"_s);
    w.Params().SetText(u"EGrpP42"_s, 0, u"300"_s);
    w.Rig.Prompts.ExpectMessage(u"0..250 Value out of limits!"_s).ExpectMessage(u"Disabled parameter out of limits!"_s);
    w.Button(u"BtnParasWrite"_s)->click();
    QVERIFY(w.Rig.Prompts.AllAnswered());
    QVERIFY(!w.Form->Writes().Active());
    QTest::qWait(50);
    QVERIFY(w.Written().isEmpty());
  }

  void refusedTerminalCheckStopsTheWrite() {
    TWindow w(u"vtk570"_s, 2, PlausibleVtk);
    QVERIFY(w.Open());
    QVERIFY(w.ReadParameters());
    QCOMPARE(w.Combo(u"CbbxP10"_s)->currentIndex(), 0);
    w.Combo(u"CbbxP71"_s)->setCurrentIndex(1);
    w.Rig.Sim()->ClearInfoWrites();
    w.Rig.Prompts.ExpectMessage(u"P10 = 0 Funktion Aus!\r\nError:P71 = 8 UND mit Not-Halt (Klemme 46)!\r\nP71 will be modified to 0"_s,
                                PbNo);
    w.Button(u"BtnParasWrite"_s)->click();
    QVERIFY(w.Rig.Prompts.AllAnswered());
    QCOMPARE(w.Combo(u"CbbxP71"_s)->currentIndex(), 1);
    QVERIFY(!w.Form->Writes().Active());
    QTest::qWait(50);
    QVERIFY(w.Written().isEmpty());
  }

  void hwWriteRunsTheRulesFirst() {
    TWindow w(u"vtk570"_s, 2, PlausibleVtk);
    QVERIFY(w.Open());
    QVERIFY(w.ReadParameters());
    w.Rig.Sim()->SetAccessLevel(40);
    w.Combo(u"CbbxP04"_s)->setCurrentIndex(1);
    w.Params().SetText(u"EgrpP01"_s, 0, u"3"_s);
    w.Combo(u"CbBxMarkt"_s)->setCurrentIndex(3);
    w.Rig.Sim()->ClearInfoWrites();
    w.Rig.Prompts.ExpectMessage(u"P01 will be modified to 5"_s, PbNo);
    w.Form->WriteClick(infojob::HW);
    QVERIFY(w.Rig.Prompts.AllAnswered());
    QVERIFY(!w.Form->Writes().Active());
    QVERIFY(w.Written().isEmpty());
  }

  void refusedTelegramHalfway() {
    TWindow w(u"vtk570"_s, 2, PlausibleVtk);
    QVERIFY(w.Open());
    QVERIFY(w.ReadParameters());
    w.Rig.Sim()->SetAccessLevel(10);
    // Three changes: two ids in the first telegram, the third alone in the second, which is refused.
    w.Params().SetText(u"EGrpP30"_s, 0, u"12"_s);
    w.Params().SetText(u"EGrpP34"_s, 0, u"40"_s);
    w.Params().SetText(u"EGRpP37"_s, 0, u"20"_s);
    QVERIFY(w.Rig.Sim()->InjectFault(u"nak@0661"_s));
    w.Rig.Sim()->ClearInfoWrites();
    w.Rig.Prompts.ExpectMessage(u"Error Infonumber: "_s);
    QVERIFY(!w.Write());
    QVERIFY(w.Rig.Prompts.AllAnswered());
    QVERIFY(!w.Rig.Sim()->ProgrammingMode());
    QCOMPARE(w.Written().size(), 2);
    QVERIFY(w.Rig.Sim()->CheckCellWrites().isEmpty());
    int marked = 0;
    for (const TXChgListItem& e : *w.Form->Lists().ParameterList.IdList) marked += e.Changed ? 1 : 0;
    QCOMPARE(marked, 1);
  }
};

QTEST_MAIN(TestParamPage)
#include "tst_parampage.moc"
