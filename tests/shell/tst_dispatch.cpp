// Device-window dispatch with fake windows registered for every form name:
// which window an entry opens and the context it gets, that a device gets
// one window however often it is asked for, what an unregistered form does,
// and the offline model items with the questions they ask.
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include "core/langtexts.h"
#include "shell/dispatch.h"
#include "shell/windowregistry.h"
#include "tests/support/scriptedprompts.h"

using namespace Qt::StringLiterals;

namespace {
// Neither frmVTK560 nor frmYJ721 is listed. The VTK 560 row below can therefore pass only if the
// dispatch turns that name into frmVTKxxx, and the YJ row shows a name that opens nothing without
// being registered here.
const QStringList AllForms{u"frmVTK"_s,     u"frmVTKFW12"_s,    u"frmVTK465"_s,   u"frmVTK465_FW2"_s,
                           u"frmVTK2460"_s, u"frmVTK300"_s,     u"frmVTK300KS"_s, u"frmVTK500"_s,
                           u"frmVTKxxx"_s,  u"frmHLD500"_s,     u"frmJNP121"_s,   u"frmMRZ"_s,
                           u"frmUKN2xx"_s,  u"frmVTK_MRQ700"_s, u"frmOvrex"_s,    u"frmRQ20"_s,
                           u"frmUKN110"_s,  u"frmUKP45x"_s,     u"frmRQ40_neu"_s, u"frmRQX"_s};

// Reads the object names of the subwindows. Compared with a list of one name, the result checks
// the class of the window and the number of windows at once.
QStringList WindowNames(QMdiArea& area) {
  QStringList names;
  for (QMdiSubWindow* w : area.subWindowList()) names.append(w->objectName());
  return names;
}
}  // namespace

// What a fake window's creator was given.
struct TSeenContext {
  QString FormName;
  QString DeviceName;
  // Neither an entry number nor the -1 of a window without an entry, so a record nobody filled
  // cannot pass for either.
  int Index = -2;
  // Points at the entry in the device table; the tests compare the address, so it is of use only
  // until the table is reset.
  const TDeviceEntry* Entry = nullptr;
  TWindowServices Services;
};

// Services to lend: only their identity is looked at.
class TReportsStandIn final : public IReportRoad {
 public:
  QStringList& Lines() override { return m_lines; }
  void SaveReport(QWidget*, int) override {}

 private:
  QStringList m_lines;
};

// The creators registered in init() write the context they are given to m_seen and return a plain
// label, so a test fills the device table, calls the dispatch and then compares m_seen with the
// subwindows of m_area. The table is program-wide, which is why it is reset before and after each
// test.
class TestDispatch : public QObject {
  Q_OBJECT

  QMdiArea* m_area = nullptr;
  TWindowRegistry m_registry;
  TReportsStandIn m_reports;
  // Grows by one record for each window created. A window that is only brought forward adds none,
  // so a size of 1 after several calls proves that the creator ran once.
  QList<TSeenContext> m_seen;

  // Usable only after init() has made m_area. Just the report road is lent; the other two services
  // are null.
  TDeviceDispatch dispatch() { return TDeviceDispatch(m_area, m_registry, {&m_reports, nullptr, nullptr}); }

  // Leaves the table with one entry, number 1 and current. The reset has to come first: after an
  // earlier entry the new one would not be number 1, which the tests expect as the index.
  void setEntry(const QString& formName, const QString& ident, const QString& name = u"Device"_s) {
    DeviceTable().Reset();
    DeviceTable().AddDevice();
    TDeviceEntry& e = DeviceTable().Current();
    e.FormName = formName;
    e.Ident = ident;
    e.Name = name;
  }

 private slots:
  // The expected messages and questions are the English texts.
  void initTestCase() { TLangTexts::Instance().SetLanguage(LangEnglish); }
  // Qt Test runs this before every data row, so each row starts with all forms registered, even
  // after a test that took one out.
  void init() {
    m_registry.Clear();
    m_seen.clear();
    // The creator runs long after this loop, so it keeps its own copy of the form name.
    for (const QString& form : AllForms)
      m_registry.Register(form, [this, form](const TWindowContext& c) {
        m_seen.append({c.FormName(), c.DeviceName(), c.DeviceIndex(), c.Device(), c.Services()});
        return new QLabel(form);
      });
    m_area = new QMdiArea;
    m_area->show();
    DeviceTable().Reset();
    // The "during a scan" row sets this flag on the shared table, and while it is set no device
    // window opens.
    DeviceTable().ScanActive = false;
  }
  void cleanup() {
    // The subwindows are children of the area and go with it, before the table entries they were
    // opened for.
    delete m_area;
    m_registry.Clear();
    DeviceTable().Reset();
  }

  // However often asked, a device has one window: the class is resolved
  // first, so an entry whose form name opens a class of another name finds
  // the window it opened before.
  void oneWindowPerDevice_data() {
    QTest::addColumn<QString>("formName");
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QString>("window");
    QTest::newRow("VTK 440 Fw13") << u"frmVTKFW12"_s << u"0013440"_s << u"frmVTKFW12"_s;
    QTest::newRow("VTK 440 Fw01") << u"frmVTK2460"_s << u"0001440"_s << u"frmVTK2460"_s;
    // frmVTK is registered too, so this row fails if the form name is taken as it stands. It also
    // guards the search for an open window: looking for frmVTK would never find the window named
    // frmVTKFW12, and three calls would open three windows.
    QTest::newRow("VTK 440 Fw13 by its plain form name") << u"frmVTK"_s << u"0013440"_s << u"frmVTKFW12"_s;
    QTest::newRow("MRQ 700 Fw13") << u"frmVTK_MRQ700"_s << u"0113AA700A="_s << u"frmVTKFW12"_s;
    QTest::newRow("VTK 560") << u"frmVTK560"_s << u"0103AA560A"_s << u"frmVTKxxx"_s;
    QTest::newRow("RQ 40 of another ident") << u"frmRQX"_s << u"0002040"_s << u"frmRQ40_neu"_s;
    QTest::newRow("VTK 570") << u"frmVTK500"_s << u"0103AA570A4"_s << u"frmVTK500"_s;
  }
  void oneWindowPerDevice() {
    QFETCH(QString, formName);
    QFETCH(QString, ident);
    QFETCH(QString, window);
    setEntry(formName, ident, u"Caption"_s);
    // The local variable hides the method of the same name, hence the this->.
    TDeviceDispatch dispatch = this->dispatch();
    for (int i = 0; i < 3; ++i) dispatch.OpenDeviceWindow();
    QCOMPARE(WindowNames(*m_area), QStringList{window});
    // The window got the current entry, under the name of its class, and
    // the services the dispatch lends.
    QCOMPARE(m_seen.size(), 1);
    QCOMPARE(m_seen[0].FormName, window);
    QCOMPARE(m_seen[0].DeviceName, u"Caption"_s);
    QCOMPARE(m_seen[0].Index, 1);
    // Compares addresses: the window must get the table's own entry, not a copy with equal fields.
    QCOMPARE(m_seen[0].Entry, &DeviceTable().Current());
    QCOMPARE(m_seen[0].Services.Reports, &m_reports);
    QMdiSubWindow* w = m_area->subWindowList().first();
    QCOMPARE(w->windowTitle(), u"Caption"_s);
    QVERIFY(!w->property(OfflineProperty).toBool());

    // A minimised window comes back to the front.
    w->showMinimized();
    dispatch.OpenDeviceWindow();
    QVERIFY(!w->isMinimized());
    QCOMPARE(m_area->activeSubWindow(), w);
    QCOMPARE(m_area->subWindowList().size(), 1);
  }

  void nothingOpens_data() {
    QTest::addColumn<QString>("formName");
    QTest::addColumn<bool>("scanActive");
    // This form is registered and would open otherwise, so only the scan flag can stop it.
    QTest::newRow("during a scan") << u"frmVTK500"_s << true;
    // Not registered either, yet unlike the form in unregisteredFormSaysSo() it must stay silent.
    QTest::newRow("YJ controller") << u"frmYJ721"_s << false;
    QTest::newRow("empty form name") << QString() << false;
  }
  void nothingOpens() {
    QFETCH(QString, formName);
    QFETCH(bool, scanActive);
    setEntry(formName, u"0001721"_s);
    DeviceTable().ScanActive = scanActive;
    ScriptedPrompts prompts;
    dispatch().OpenDeviceWindow();
    QVERIFY(m_area->subWindowList().isEmpty());
    QVERIFY(prompts.Shown().isEmpty());
  }

  // A form name no window module registered: a message naming the form and
  // the device, and no window.
  void unregisteredFormSaysSo() {
    // Registered as frmHLD500, so the message below comes only if the registry ignores case when
    // it removes a name.
    m_registry.Unregister(u"FRMhld500"_s);
    setEntry(u"frmHLD500"_s, u"0201AA500A"_s, u"HLD 500 Fw 01"_s);
    ScriptedPrompts prompts;
    prompts.ExpectMessage(u"There is no window \"frmHLD500\" for the device \"HLD 500 Fw 01\"."_s);
    dispatch().OpenDeviceWindow();
    QVERIFY(prompts.AllAnswered());
    QVERIFY(m_area->subWindowList().isEmpty());
  }

  void offlineItems_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("questions");  // parts of the questions asked, in order
    // One answer for each question, paired by position; the loop in offlineItems() indexes this
    // list by the number of questions.
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QString>("window");
    // A No to this question puts T in the name, a No to the next one adds Pb: No and No give "VTK
    // 460T Pb", Yes and No give "VTK 440 Pb". The line breaks differ between the questions (\n\r
    // here, \n and \r\n further down) and must stay as the program writes them.
    const QString standardT = u"Show Standard VTK?\n\rNo: Show T-Version"_s;
    const QString standardPb = u"Show Standard VTK?\n\rNo: Show Pb-Version"_s;
    QTest::newRow("VTK 480 standard")
        << u"mnuVTK480"_s << QStringList{standardT, standardPb} << QList<int>{PbYes, PbYes} << u"VTK 480"_s
        << QString() << u"frmVTKFW12"_s;
    QTest::newRow("VTK 460 T Pb") << u"mnuVTK460"_s << QStringList{standardT, standardPb}
                                  << QList<int>{PbNo, PbNo} << u"VTK 460T Pb"_s << QString()
                                  << u"frmVTKFW12"_s;
    QTest::newRow("VTK 440 Pb") << u"mnuVTK440"_s << QStringList{standardT, standardPb}
                                << QList<int>{PbYes, PbNo} << u"VTK 440 Pb"_s << QString() << u"frmVTKFW12"_s;
    QTest::newRow("VTK 400 CBF keeps its blank")
        << u"mnuVTK400CBF"_s << QStringList() << QList<int>() << u"VTK400 CBF "_s << QString() << u"frmVTK"_s;
    QTest::newRow("MRQ 778") << u"mnuMRQ778"_s << QStringList() << QList<int>() << u"MRQ 778"_s << QString()
                             << u"frmVTK"_s;
    // Here the answer picks the window as well as the name: Yes gives Fw03 in frmVTK465_FW2, while
    // No in the next row gives Fw01 in frmVTK465.
    QTest::newRow("VTK 465 current") << u"mnuVTK465"_s
                                     << QStringList{u"Show current VTK465(Pb)?\nNo: Show VTK465- Fw01"_s}
                                     << QList<int>{PbYes} << u"VTK 465 -Fw03"_s << QString()
                                     << u"frmVTK465_FW2"_s;
    QTest::newRow("VTK 465T Fw01") << u"mnuVTK465T"_s << QStringList{u"Show current VTK465T(Pb)?"_s}
                                   << QList<int>{PbNo} << u"VTK 465T -Fw01"_s << QString() << u"frmVTK465"_s;
    QTest::newRow("MRQ 760") << u"mnuMRQ760"_s << QStringList() << QList<int>() << u"MRQ760 Fw01"_s
                             << u"Sim"_s << u"frmVTK_MRQ700"_s;
    QTest::newRow("MRQ 780") << u"mnuMRQ780"_s << QStringList() << QList<int>() << u"MRQ780 Fw01"_s
                             << u"Sim"_s << u"frmVTK_MRQ700"_s;
    // Both answers lead to the same window; only the name tells the two variants apart.
    QTest::newRow("RQ 40 4-20mA") << u"mnuRQX"_s << QStringList{u"Show RQ40 4/20mA?\r\nNo=> Show RQ40"_s}
                                  << QList<int>{PbYes} << u"RQ40 4-20mA -Fw02"_s << QString()
                                  << u"frmRQ40_neu"_s;
    QTest::newRow("RQ 40") << u"mnuRQX"_s << QStringList{u"Show RQ40 4/20mA?"_s} << QList<int>{PbNo}
                           << u"RQ40 -Fw02"_s << QString() << u"frmRQ40_neu"_s;
    QTest::newRow("VTK 370") << u"mnuVTK370"_s << QStringList() << QList<int>() << u"VTK 370 -Fw01 TC"_s
                             << QString() << u"frmVTK300KS"_s;
    QTest::newRow("MRZ 710") << u"mnuMRZ710"_s << QStringList() << QList<int>() << u"MRZ 710 -Fw01"_s
                             << u"Sim"_s << u"frmMRZ"_s;
    QTest::newRow("HLD 500") << u"mnuHLD"_s << QStringList() << QList<int>() << u"HLD 500 -Fw01"_s << u"Sim"_s
                             << u"frmHLD500"_s;
    QTest::newRow("VTK 570") << u"mnuVTK570"_s << QStringList() << QList<int>() << u"VTK 570 -Fw01"_s
                             << u"Sim"_s << u"frmVTK500"_s;
    QTest::newRow("JNP 121") << u"mnuJNP121"_s << QStringList() << QList<int>() << u"JNP 121 -Fw01"_s
                             << u"Sim"_s << u"frmJNP121"_s;
  }
  void offlineItems() {
    QFETCH(QString, item);
    QFETCH(QStringList, questions);
    QFETCH(QList<int>, answers);
    QFETCH(QString, window);
    // Entry 1 from a scan before: its form name and type key stay.
    setEntry(u"frmVTK500"_s, u"0103AA570A4"_s, u"VTK 570 Fw 03"_s);
    DeviceTable().Current().TypeName = u"VTK570"_s;
    // The address and the spare byte start away from 0, so the checks for 0 below prove that
    // opening an offline item clears them.
    DeviceTable().Current().MasterAdr = 3;
    DeviceTable().Current().SpareByte = 7;
    // Moves the selection off entry 1, so that the later check of the current device shows the
    // item selecting it. It must follow the lines above, which reach entry 1 through Current().
    DeviceTable().SelectDevice(0);

    ScriptedPrompts prompts;
    // Comes before the questions, which are expected in the order of the row.
    prompts.ExpectMessage(u"No communication to device!"_s);
    for (int i = 0; i < questions.size(); ++i) prompts.ExpectMessage(questions[i], answers[i]);
    TDeviceDispatch dispatch = this->dispatch();
    QVERIFY(dispatch.OpenOfflineItem(item));
    QVERIFY(prompts.AllAnswered());
    // The offline window is entry 1's.
    QCOMPARE(m_seen.size(), 1);
    QCOMPARE(m_seen[0].Index, 1);
    // Recorded when the window was created, so the entry's new name has to reach the context by
    // then.
    QTEST(m_seen[0].DeviceName, "name");

    const TDeviceEntry& e = *DeviceTable().Entry(1);
    QCOMPARE(DeviceTable().CurrentDevice(), 1);
    QTEST(e.Name, "name");
    // The ident of the earlier scan must not survive: it becomes empty or "Sim", depending on the
    // item.
    QTEST(e.Ident, "ident");
    // The form name stays frmVTK500 in every row while the window differs, so the window's class
    // comes from the menu item and not from the entry.
    QCOMPARE(e.FormName, u"frmVTK500"_s);
    QCOMPARE(e.TypeName, u"VTK570"_s);
    QCOMPARE(e.MasterAdr, 0);
    QCOMPARE(e.SpareByte, quint8(0));
    QCOMPARE(WindowNames(*m_area), QStringList{window});
    QVERIFY(m_area->subWindowList().first()->property(OfflineProperty).toBool());

    // Again: the window comes forward, nothing is asked, no second window.
    prompts.ExpectMessage(u"No communication to device!"_s);
    QVERIFY(dispatch.OpenOfflineItem(item));
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(m_area->subWindowList().size(), 1);
  }

  void unknownOfflineItem() {
    ScriptedPrompts prompts;
    // An unknown item answers false before anything is shown, even the message about missing
    // communication.
    QVERIFY(!dispatch().OpenOfflineItem(u"mnuNothing"_s));
    QVERIFY(prompts.Shown().isEmpty());
  }
};

// The tests create widgets, which need the application object this main function sets up. The moc
// include below belongs to it, since the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestDispatch)
#include "tst_dispatch.moc"
