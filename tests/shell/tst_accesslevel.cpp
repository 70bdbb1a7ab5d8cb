// The access-level dialog and the access road, end to end: the real ChipCom
// protocol over a pseudo-terminal against the simulated device, the dialog's
// session driven as a user would drive it, every message box scripted.

#include <QGroupBox>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "bus/protscom.h"
#include "core/accesskeys.h"
#include "core/func.h"
#include "tests/bus/scomrig.h"
#include "tests/shell/accessrig.h"
#include "tests/support/scriptedprompts.h"

namespace {

// Windows asking for access: each records the results it gets.
class TAskingWindow : public QObject {
 public:
  QList<qintptr> Results;
  std::function<void()> OnResult;
  bool event(QEvent* e) override {
    if (TWinMessage* m = AsWinMessage(e)) {
      if (m->Msg == WM_ACCESS_RESULT) {
        Results.append(m->WParam);
        if (OnResult) OnResult();
      }
      return true;
    }
    return QObject::event(e);
  }
};

QString Hex(std::initializer_list<int> bytes) {
  QByteArray t;
  for (int b : bytes) t.append(char(b));
  return QString::fromLatin1(t.toHex(' ')).toUpper();
}

}  // namespace

class TestAccessLevel : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QLoggingCategory::setFilterRules(QStringLiteral("varnik.bus.warning=false"));
    TAccessKeys::Instance().SetFilePath(m_dir.filePath(QStringLiteral("none.ini")));  // placeholders
  }
  void init() { TPortMap::Clear(); }
  void cleanup() {
    MainWindowHandle = nullptr;
    CComWindowHandle = nullptr;
    TPortMap::Clear();
  }

  // A level request from a device window: the telegram, the outcome and
  // its message, and the result for the window that asked.
  void levelRequest_data() {
    QTest::addColumn<QString>("formName");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("pin");
    QTest::addColumn<QString>("request");  // the level request, without CRC
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("levelAfter");
    QTest::addColumn<QList<qintptr>>("results");
    const quint16 manual = TAccessKeys::Instance().ManualModeCode();
    const quint16 jnp10 = FixedAccessCode(10).value();
    QTest::newRow("VTK 570, level 10 with the right PIN")
        << "FRMVTK570"
        << "VTK570" << 2 << "1234" << Hex({6, 0x12, 0x0A, 0, 0x04, 0xD2}) << QStringList() << 10
        << QList<qintptr>{1};
    QTest::newRow("VTK 570, wrong PIN") << "FRMVTK570"
                                        << "VTK570" << 2 << "4321" << Hex({6, 0x12, 0x0A, 0, 0x10, 0xE1})
                                        << QStringList{"PIN not OK"} << 0 << QList<qintptr>{0};
    QTest::newRow("HLD 500, level 40 by the challenge")
        << "FRMHLD500"
        << "HLD" << 4 << "" << Hex({6, 0x12, 0x28, 0, 0, 0}) << QStringList{"OK"} << 40 << QList<qintptr>{1};
    QTest::newRow("HLD 500, manual mode")
        << "frmHLD500"
        << "HLD" << 1 << "" << Hex({6, 0x12, 5, 0, manual >> 8, manual & 0xFF}) << QStringList() << 5
        << QList<qintptr>{1};
    QTest::newRow("JNP 121, level 10 by its fixed code")
        << "FRMJNP121"
        << "JNP" << 2 << "" << Hex({6, 0x12, 0x0A, 0, jnp10 >> 8, jnp10 & 0xFF}) << QStringList() << 10
        << QList<qintptr>{1};
    QTest::newRow("user level") << "FRMVTK570"
                                << "VTK570" << 0 << "" << Hex({6, 0x12, 0, 0, 0, 0}) << QStringList() << 0
                                << QList<qintptr>{1};
  }
  void levelRequest() {
    QFETCH(QString, formName);
    QFETCH(QString, typeName);
    QFETCH(int, item);
    QFETCH(QString, pin);
    QFETCH(QString, request);
    QFETCH(QStringList, messages);
    QFETCH(int, levelAfter);
    QFETCH(QList<qintptr>, results);
    TChipComRig rig({});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    if (typeName == QLatin1String("JNP")) MakeJnpDevice(rig.Sim());
    ScriptedPrompts prompts;
    for (const QString& m : messages) prompts.ExpectMessage(m);
    TMainStandIn main;
    MainWindowHandle = &main;
    main.Road.SetDeviceEntry([=] { return TAccessDeviceEntry{formName, typeName}; });
    TAccessSeen seen;
    main.Road.SetAccessRunner(ScriptedAccessUser({item, pin, 0, false}, seen));
    TAskingWindow device;
    TAskingWindow other;  // another device window that did not ask
    CComWindowHandle = &device;

    SendMessage(&main, WM_ACCESS_REQUEST, 0, &device);

    QCOMPARE(seen.Dialogs, 1);
    QVERIFY(seen.OkOffInFlight);
    QCOMPARE(seen.PinGroupVisible, typeName != QLatin1String("JNP"));
    QCOMPARE(device.Results, results);
    QVERIFY(other.Results.isEmpty());
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(rig.Sim().AccessLevel(), levelAfter);
    const QStringList sent = RequestsHex(rig.Sim());
    QCOMPARE(sent.value(0), Hex({2, 0x11}));
    QCOMPARE(sent.value(1), request);
    // A challenge is answered exactly once.
    const bool challenge = item >= 3 && typeName != QLatin1String("JNP");
    QCOMPARE(sent.size(), challenge ? 3 : 2);
    if (challenge) QVERIFY(sent[2].startsWith(QStringLiteral("04 13")));
  }

  // The level the device holds selects the item shown at the opening.
  void shownLevel_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("item");
    QTest::newRow("service 10") << 10 << 2;
    QTest::newRow("service 40") << 40 << 4;
    QTest::newRow("development 255") << 255 << 6;
    QTest::newRow("0x07 is not a level of the list") << 7 << 0;
  }
  void shownLevel() {
    QFETCH(int, level);
    QFETCH(int, item);
    TChipComRig rig({});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Sim().SetAccessLevel(level);
    ScriptedPrompts prompts;
    TAccessRoad road;
    TAccessSeen seen;
    TAccessUser user;
    user.Cancel = true;
    road.SetAccessRunner(ScriptedAccessUser(user, seen));
    road.AccessLevelMenu();
    QCOMPARE(seen.ShownItem, item);
    QCOMPARE(AccessLevelSession::ItemCaption(item),
             QStringList({"User", "Handbetrieb", "Service (Password)", "Service (Level 20)", "Service K\" ",
                          "Production", "Developement"})[item]);
  }

  // A failed exchange or a reply without a challenge: "Not OK", the dialog
  // stays open; a bad PIN entry sends nothing. Cancelling then answers 0.
  void failureKeepsDialog_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("pin");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("requests");
    QTest::newRow("silent device") << "silence:6" << 2 << "1234"
                                   << "Not OK" << 7;
    QTest::newRow("short challenge") << "short-challenge" << 4 << ""
                                     << "Not OK" << 2;
    QTest::newRow("empty PIN") << "" << 2 << ""
                               << "Current password not valid!" << 1;
    QTest::newRow("letters only") << "" << 2 << "ab"
                                  << "Current password not valid!" << 1;
  }
  void failureKeepsDialog() {
    QFETCH(QString, fault);
    QFETCH(int, item);
    QFETCH(QString, pin);
    QFETCH(QString, message);
    QFETCH(int, requests);
    TChipComRig rig({});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    if (fault == QLatin1String("short-challenge")) {
      rig.Sim().RegisterService(0x12, [](SimServiceContext&) { return SimReply::Of(QByteArray(1, '\x5A')); });
    }
    ScriptedPrompts prompts;
    prompts.ExpectMessage(message);
    TMainStandIn main;
    MainWindowHandle = &main;
    main.Road.SetDeviceEntry([] {
      return TAccessDeviceEntry{QStringLiteral("FRMHLD500"), QStringLiteral("HLD")};
    });
    TAccessSeen seen;
    main.Road.SetAccessRunner([&](AccessLevelSession* s) {
      QVERIFY(QTest::qWaitFor([&] { return s->OkEnabled(); }, 5000));
      if (!fault.isEmpty() && fault != QLatin1String("short-challenge"))
        QVERIFY(rig.Sim().InjectFault(fault));
      ScriptedAccessUser({item, pin, 0, false}, seen)(s);
    });
    TAskingWindow device;
    CComWindowHandle = &device;
    SendMessage(&main, WM_ACCESS_REQUEST, 0, &device);
    QVERIFY(seen.StayedOpen);
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(device.Results, QList<qintptr>{0});
    QCOMPARE(rig.Sim().RequestCount(), requests);
    QCOMPARE(rig.Sim().AccessLevel(), 0);
  }

  // Three posted requests: one dialog, and every window that asked hears
  // the outcome once: at a grant CComWindowHandle at once, the others at the
  // close in child-list order; without a grant 0 to all.
  void requestersAnswered_data() {
    QTest::addColumn<QString>("pin");
    QTest::addColumn<QList<qintptr>>("expected");
    QTest::newRow("granted") << "1234" << QList<qintptr>{1};
    QTest::newRow("refused") << "1111" << QList<qintptr>{0};
  }
  void requestersAnswered() {
    QFETCH(QString, pin);
    QFETCH(QList<qintptr>, expected);
    TChipComRig rig({});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    ScriptedPrompts prompts;
    if (expected.first() == 0) prompts.ExpectMessage(QStringLiteral("PIN not OK"));
    TMainStandIn main;
    MainWindowHandle = &main;
    main.Road.SetDeviceEntry([] {
      return TAccessDeviceEntry{QStringLiteral("FRMVTK570"), QStringLiteral("VTK570")};
    });
    TAskingWindow w1, w2, w3, bystander;
    main.Road.SetChildOrder([&] { return QList<QObject*>{&bystander, &w3, &w1, &w2}; });
    CComWindowHandle = &w2;
    QStringList order;
    bool w2WhileOpen = false;
    w1.OnResult = [&] { order << "w1"; };
    w3.OnResult = [&] { order << "w3"; };
    w2.OnResult = [&] {
      order << "w2";
      w2WhileOpen = main.Road.OpenSession() && !main.Road.OpenSession()->Closed();
    };
    TAccessSeen seen;
    main.Road.SetAccessRunner(ScriptedAccessUser({2, pin, 3, false}, seen));
    main.Road.SetAccessRunner([&](AccessLevelSession* s) {
      QVERIFY(QTest::qWaitFor([&] { return main.Road.Requesters().size() == 3; }, 5000));
      ScriptedAccessUser({2, pin, 0, false}, seen)(s);
    });
    PostMessage(&main, WM_ACCESS_REQUEST, 0, &w1);
    PostMessage(&main, WM_ACCESS_REQUEST, 0, &w2);
    PostMessage(&main, WM_ACCESS_REQUEST, 0, &w3);
    QVERIFY(QTest::qWaitFor([&] { return main.Requests == 3 && !main.Road.DialogOpen(); }, 20000));
    QCOMPARE(seen.Dialogs, 1);
    QCOMPARE(w1.Results, expected);
    QCOMPARE(w2.Results, expected);
    QCOMPARE(w3.Results, expected);
    QVERIFY(bystander.Results.isEmpty());
    if (expected.first() == 1) {
      QCOMPARE(order, QStringList({"w2", "w3", "w1"}));
      QVERIFY(w2WhileOpen);
    } else {
      QCOMPARE(order, QStringList({"w3", "w1", "w2"}));
    }
    QVERIFY(prompts.AllAnswered());
  }

  // From the menu with nobody asking: no result to anyone, also on a grant.
  void menuGivesNoResult_data() {
    QTest::addColumn<bool>("cancel");
    QTest::newRow("cancel") << true;
    QTest::newRow("granted") << false;
  }
  void menuGivesNoResult() {
    QFETCH(bool, cancel);
    TChipComRig rig({});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    ScriptedPrompts prompts;
    TMainStandIn main;
    MainWindowHandle = &main;
    main.Road.SetDeviceEntry([] {
      return TAccessDeviceEntry{QStringLiteral("FRMVTK570"), QStringLiteral("VTK570")};
    });
    TAskingWindow device;
    CComWindowHandle = &device;
    TAccessSeen seen;
    main.Road.SetAccessRunner(ScriptedAccessUser({2, QStringLiteral("1234"), 0, cancel}, seen));
    main.Road.AccessLevelMenu();
    QCOMPARE(seen.Dialogs, 1);
    QVERIFY(device.Results.isEmpty());
    QCOMPARE(rig.Sim().AccessLevel(), cancel ? 0 : 10);
  }

  // Without an open ChipCom protocol the dialog shows item 0, sends nothing
  // and OK stays off; the user can only cancel.
  void noChipComProtocol_data() {
    QTest::addColumn<bool>("radi2");
    QTest::newRow("no protocol") << false;
    QTest::newRow("RAdi2 open") << true;
  }
  void noChipComProtocol() {
    QFETCH(bool, radi2);
    std::unique_ptr<TSComRig> rig;
    if (radi2) {
      rig = std::make_unique<TSComRig>(TSComLink{});
      QString error;
      QVERIFY2(rig->Start(&error), qPrintable(error));
    }
    ScriptedPrompts prompts;
    AccessLevelSession s(QStringLiteral("FRMHLD500"), QStringLiteral("HLD"));
    s.Start();
    QTest::qWait(200);
    QCOMPARE(s.SelectedItem(), 0);
    QVERIFY(!s.OkEnabled());
    s.SelectItem(0);
    s.ClickOk();
    if (rig) QVERIFY(rig->Sim().Radi2Items().isEmpty());
    QVERIFY(!s.Closed());
    bool finished = false;
    connect(&s, &AccessLevelSession::Finished, this, [&](bool granted) { finished = !granted; });
    s.Close();
    QVERIFY(finished);
  }

  // The terminal log of a PIN grant and of a challenge shows neither the PIN
  // nor the answer.
  void logHidesSecrets() {
    TChipComRig rig({});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Sim().SetInfoValue(3154, 0x1CB7);  // PIN 7351
    TLogCapture log;
    ScriptedPrompts prompts;
    prompts.ExpectMessage(QStringLiteral("OK"));
    TMainStandIn main;
    main.Road.SetDeviceEntry([] {
      return TAccessDeviceEntry{QStringLiteral("FRMHLD500"), QStringLiteral("HLD")};
    });
    TAccessSeen seen;
    main.Road.SetAccessRunner(ScriptedAccessUser({2, QStringLiteral("7351"), 0, false}, seen));
    main.Road.AccessLevelMenu();
    QCOMPARE(rig.Sim().AccessLevel(), 10);
    main.Road.SetAccessRunner(ScriptedAccessUser({5, QString(), 0, false}, seen));
    main.Road.AccessLevelMenu();
    QCOMPARE(rig.Sim().AccessLevel(), 100);
    const QString all = log.Lines.join(QLatin1Char('\n')).toUpper();
    QVERIFY(!all.isEmpty());
    QVERIFY2(!all.contains(QStringLiteral("1C B7")), qPrintable(all));
    const quint16 answer = AccessResponse(rig.Sim().LastChallenge(), 100);
    const QString answerHex = Hex({answer >> 8, answer & 0xFF});
    QVERIFY2(!all.contains(QStringLiteral("04 13 ") + answerHex), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("04 13 ** **")), qPrintable(all));
  }

  // The dialog shows the session: enabled items, the PIN group, the item
  // shown, and its buttons drive it.
  void dialogWiring() {
    ScriptedPrompts prompts;
    auto* session = new AccessLevelSession(QStringLiteral("FRMJNP121"), QStringLiteral("JNP"));
    TfrmAccessLevelVTK dialog(session);
    session->Start();
    QVERIFY(!dialog.Items[1]->isEnabled());
    QVERIFY(dialog.Items[3]->isEnabled());
    QVERIFY(dialog.GrpBxPin->isHidden());
    QVERIFY(!dialog.btnOK->isEnabled());
    dialog.Items[4]->click();
    QCOMPARE(session->SelectedItem(), 4);
    bool finished = false;
    connect(session, &AccessLevelSession::Finished, this, [&] { finished = true; });
    dialog.btnCancel->click();
    QVERIFY(finished);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
  }

 private:
  QTemporaryDir m_dir;
};

QTEST_MAIN(TestAccessLevel)
#include "tst_accesslevel.moc"
