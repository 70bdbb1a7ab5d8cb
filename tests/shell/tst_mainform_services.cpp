// The main window's services for device windows: the flame monitor and the
// RQ 40 manual window through the window registry, the report dialog named
// after the window that asked, and the access road behind the access
// request, the Access level item and its tool button.

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include "core/langtexts.h"
#include "core/messages.h"
#include "core/windowhandles.h"
#include "mainformrig.h"
#include "shell/accessleveldlg.h"
#include "shell/accessroad.h"
#include "shell/mainscanhost.h"
#include "shell/mainwindowservices.h"
#include "shell/reportdlg.h"
#include "shell/windowregistry.h"
#include "tests/support/scriptedprompts.h"

namespace {

// A device window that records the access results it receives.
class TResultWindow : public QWidget {
 public:
  QList<qintptr> Results;
  bool event(QEvent* e) override {
    if (TWinMessage* m = AsWinMessage(e)) {
      if (m->Msg == WM_ACCESS_RESULT) Results.append(m->WParam);
      return true;
    }
    return QWidget::event(e);
  }
};

int ChildrenNamed(TMainForm& form, const QString& name) {
  int n = 0;
  for (QMdiSubWindow* child : form.MdiArea->subWindowList())
    if (child->widget() && child->widget()->objectName() == name) ++n;
  return n;
}

}  // namespace

class TestMainFormServices : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() {
    TWindowRegistry::Instance().Unregister(QStringLiteral("frmFlameMonitor"));
    TWindowRegistry::Instance().Unregister(QStringLiteral("frmRQ40HB"));
  }

  // Open twice: one window, the second request brings it back from the
  // minimised state; close: it goes; close again: nothing happens.
  void windowsByName_data() {
    QTest::addColumn<int>("openMsg");
    QTest::addColumn<QString>("formName");
    QTest::newRow("flame monitor") << WM_OPEN_FLAME_MONITOR << "frmFlameMonitor";
    QTest::newRow("RQ 40 manual") << WM_OPEN_RQ40_MANUAL << "frmRQ40HB";
  }
  void windowsByName() {
    QFETCH(int, openMsg);
    QFETCH(QString, formName);
    TMainFormRig rig;
    rig.WriteIni("Protocol=eBUS\r\n");
    TMainForm& form = rig.Start();
    int created = 0;
    TWindowServices lent;
    bool device = true;
    TWindowRegistry::Instance().Register(formName, [&](const TWindowContext& context) {
      ++created;
      lent = context.Services();
      device = context.HasDevice();
      return new QWidget;
    });
    SendMessage(&form, openMsg, 1, qintptr(0));
    QCOMPARE(created, 1);
    QCOMPARE(ChildrenNamed(form, formName), 1);
    // A window of no device, lent the main window's roads and status bar.
    QVERIFY(!device);
    QCOMPARE(lent.Access, static_cast<IAccessRequests*>(form.Access.get()));
    QCOMPARE(lent.Status, static_cast<IStatusSink*>(&form));
    QCOMPARE(lent.Reports, static_cast<IReportRoad*>(form.WindowServices.get()));
    QMdiSubWindow* window = form.MdiArea->subWindowList().constFirst();
    window->showMinimized();
    SendMessage(&form, openMsg, 1, qintptr(0));
    QCOMPARE(created, 1);
    QCOMPARE(ChildrenNamed(form, formName), 1);
    QVERIFY(!window->isMinimized());
    QCOMPARE(form.MdiArea->activeSubWindow(), window);

    if (openMsg != WM_OPEN_FLAME_MONITOR) return;
    const QPointer<QMdiSubWindow> guard(window);
    SendMessage(&form, WM_CLOSE_FLAME_MONITOR, 1, qintptr(0));
    QVERIFY(QTest::qWaitFor([&] { return guard.isNull(); }, 2000));
    QCOMPARE(ChildrenNamed(form, formName), 0);
    SendMessage(&form, WM_CLOSE_FLAME_MONITOR, 1, qintptr(0));
    QCOMPARE(created, 1);
  }

  // A window nobody registered: the registry names it, nothing appears.
  void unregisteredWindow() {
    TMainFormRig rig;
    rig.WriteIni("Protocol=eBUS\r\n");
    TMainForm& form = rig.Start();
    ScriptedPrompts prompts;
    prompts.ExpectMessage(QStringLiteral("frmRQ40HB"));
    SendMessage(&form, WM_OPEN_RQ40_MANUAL, 0, qintptr(0));
    QVERIFY(prompts.AllAnswered());
    QVERIFY(form.MdiArea->subWindowList().isEmpty());
  }

  // A position byte for an RQ 40 window that has closed goes nowhere.
  void rq40HandleClearsItself() {
    auto* window = new QWidget;
    RQ40WindowHandle = window;
    delete window;
    QVERIFY(RQ40WindowHandle.isNull());
    PostMessage(RQ40WindowHandle, WM_RQ40_POSITION_BYTE, 3, qintptr(0x42));
    QCoreApplication::processEvents();
  }

  // The report dialog takes its name from the window that asked, not from
  // whichever child happens to be active; with no sender named, the active
  // one. The report road a window's context lends is the same road.
  void reportNamedAfterSender_data() {
    QTest::addColumn<int>("how");  // 0 the message naming its sender, 1 naming none, 2 the report road
    QTest::addColumn<QString>("device");
    QTest::newRow("sender") << 0 << "MRQ 760";
    QTest::newRow("active child") << 1 << "VTK 570";
    QTest::newRow("report road") << 2 << "MRQ 760";
  }
  void reportNamedAfterSender() {
    QFETCH(int, how);
    QFETCH(QString, device);
    TMainFormRig rig;
    rig.WriteIni("Protocol=eBUS\r\n");
    TMainForm& form = rig.Start();
    auto* mrq = new QWidget;
    mrq->setWindowTitle(QStringLiteral("MRQ 760"));
    form.AddChild(mrq);
    auto* vtk = new QWidget;
    vtk->setWindowTitle(QStringLiteral("VTK 570"));
    form.AddChild(vtk);  // the active one

    QString caption;
    int width = -1;
    QTimer look;
    look.setInterval(10);
    connect(&look, &QTimer::timeout, this, [&] {
      if (auto* dialog = qobject_cast<TfrmSaveVTKData*>(QApplication::activeModalWidget())) {
        caption = dialog->windowTitle();
        width = dialog->LabelWidth;
        dialog->btnCancel->click();
      }
    });
    look.start();
    if (how == 0)
      SendMessage(&form, WM_SAVE_REPORT, 24, mrq);
    else if (how == 1)
      SendMessage(&form, WM_SAVE_REPORT, 24, qintptr(0));
    else
      form.WindowServices->SaveReport(mrq, 24);
    QCOMPARE(caption, TfrmSaveVTKData::OwnCaption() + QStringLiteral(" ") + device);
    QCOMPARE(width, 24);
  }

  // Three requests posted at once open one dialog; everyone who asked hears
  // the outcome, a window that did not ask hears nothing. The menu item and
  // the tool button open the dialog with nobody asking.
  void accessRoad() {
    TMainFormRig rig;
    rig.WriteIni("Protocol=eBUS\r\n");
    TMainForm& form = rig.Start();
    ScriptedPrompts prompts;
    auto* w1 = new TResultWindow;
    auto* w2 = new TResultWindow;
    auto* bystander = new TResultWindow;
    form.AddChild(w1);
    form.AddChild(w2);
    form.AddChild(bystander);
    CComWindowHandle = w1;
    int dialogs = 0;
    form.Access->SetAccessRunner([&](AccessLevelSession* s) {
      ++dialogs;
      (void)QTest::qWaitFor([&] { return form.Access->Requesters().size() >= 2; }, 2000);
      s->Close();
    });
    PostMessage(&form, WM_ACCESS_REQUEST, 0, w1);
    PostMessage(&form, WM_ACCESS_REQUEST, 0, w2);
    PostMessage(&form, WM_ACCESS_REQUEST, 0, w2);
    QVERIFY(QTest::qWaitFor([&] { return !w1->Results.isEmpty() && !w2->Results.isEmpty(); }, 5000));
    QCoreApplication::processEvents();
    QCOMPARE(dialogs, 1);
    QCOMPARE(w1->Results, QList<qintptr>{0});
    QCOMPARE(w2->Results, QList<qintptr>{0});
    QVERIFY(bystander->Results.isEmpty());

    form.Access->SetAccessRunner([&](AccessLevelSession* s) {
      ++dialogs;
      s->Close();
    });
    form.Item(QStringLiteral("mnuAccessLevelVTK"))->trigger();
    form.Item(QStringLiteral("TblAccesslevel"))->trigger();
    QCOMPARE(dialogs, 3);
    QCOMPARE(w1->Results.size(), 1);
    QVERIFY(prompts.AllAnswered());
    CComWindowHandle = nullptr;
  }

  // Change PIN by entry 1's type name; other names open nothing.
  void changePinByTypeName_data() {
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<int>("kind");
    QTest::newRow("VTK 460") << "VTK 460" << int(TPinDialogKind::None);
    QTest::newRow("HLD_FW3") << "HLD_FW3" << int(TPinDialogKind::PinQuvell);
    QTest::newRow("MRZ") << "MRZ" << int(TPinDialogKind::VTKPassword);
  }
  void changePinByTypeName() {
    QFETCH(QString, typeName);
    QFETCH(int, kind);
    TMainFormRig rig;
    rig.WriteIni("Protocol=eBUS\r\n", "[Dlgs]\r\nPWPara=1\r\n");
    TMainForm& form = rig.Start();
    QVERIFY(form.Item(QStringLiteral("mnuPasswordVTK"))->isVisible() || !form.isVisible());
    DeviceTable().AddDevice();
    DeviceTable().Entry(1)->TypeName = typeName;
    int opened = int(TPinDialogKind::None);
    form.Access->SetPinRunner([&](PinChangeSession*, TPinDialogKind k) { opened = int(k); });
    form.Item(QStringLiteral("mnuPasswordVTK"))->trigger();
    QCOMPARE(opened, kind);
    DeviceTable().Reset();
  }

  // A language switch retranslates the menus and the bus-structure window,
  // resets panel 0 to the logo, and leaves the window title alone.
  void languageSwitch_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("treeCaption");
    QTest::addColumn<QString>("code");
    QTest::newRow("French") << 4 << QString::fromUtf8("Appareils...") << "FRA";
    QTest::newRow("US English") << 3 << "Devices..."
                                << "ENU";
    QTest::newRow("Japanese: German") << 8 << QString::fromUtf8("Geräte...") << "DEU";
  }
  void languageSwitch() {
    QFETCH(int, language);
    QFETCH(QString, treeCaption);
    QFETCH(QString, code);
    TMainFormRig rig;
    rig.WriteIni("Protocol=eBUS\r\n");
    TMainForm& form = rig.Start();
    form.ScanHost->ResetBusTree();
    QWidget* tree = form.FindForm(QStringLiteral("frmBusstruct"));
    QVERIFY(tree);
    const QString title = form.windowTitle();
    form.SetPanelText(0, QStringLiteral("10.0.0.1 connected"));
    form.LanguageItem(language)->trigger();
    QCOMPARE(tree->windowTitle(), treeCaption);
    QCOMPARE(form.windowTitle(), title);
    QCOMPARE(form.PanelText(0), QStringLiteral("XX"));
    QVERIFY(form.LanguageItem(language)->isChecked());
    QCOMPARE(LangText(QStringLiteral("strsLanguage"), QString()), code);
    QVERIFY(!form.Item(QStringLiteral("mnuFileExit"))->text().isEmpty());
    if (language == 4)
      QVERIFY(
          LangText(QStringLiteral("strcConfigInterface"), QString()).startsWith(QStringLiteral("Veuillez")));
    form.LanguageItem(2)->trigger();
    QCOMPARE(tree->windowTitle(), QStringLiteral("Devices..."));
  }
};

QTEST_MAIN(TestMainFormServices)
#include "tst_mainform_services.moc"
