// The tool, service, image and link items of the main window, driven as the
// menus drive them: tool windows through the real window registry in a real
// MDI area, the reduced test-bench window, the one data logger, the Profibus
// master start from a Tyn.Ini in a temporary working directory, the links,
// and window images written to disk and put on the clipboard. The program
// start and the link opening are watched through their replaceable calls;
// every message is scripted.

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "core/sinks.h"
#include "shell/devicetable.h"
#include "shell/toolmenus.h"
#include "shell/windowregistry.h"
#include "tests/support/scriptedprompts.h"

using namespace Qt::StringLiterals;

namespace {

// Constructing an object makes it the current status sink, and destroying it puts the sink back to
// null rather than to an earlier one. Keep it a local of a single test and do not nest two: the
// inner one's end would also disconnect the outer.
class TRecordingStatus final : public IStatusSink {
 public:
  TRecordingStatus() { SetStatusSink(this); }
  ~TRecordingStatus() override { SetStatusSink(nullptr); }
  void SetStatusText(const QString& text) override { Texts.append(text); }
  void SetPanelText(int, const QString&) override {}
  // Kept in call order with empty texts included, so a test can see the status line being set and
  // then cleared.
  QStringList Texts;
};

// The windows this test registers; the tool items open them with no
// services lent.
TWindowRegistry& Windows() {
  // Built on first use and shared by the test functions. Registrations therefore outlive the
  // function that made them, until cleanup() clears the registry.
  static TWindowRegistry registry;
  return registry;
}
const TWindowServices NoServices;

// The context the last fake window was created with.
struct TToolContext {
  // Starts as the opposite of what a tool window must report, so before the first creation the
  // check for false cannot pass on an untouched value.
  bool HasDevice = true;
  QString DeviceName;
};
TToolContext LastContext;

// Registers formName with a creator that counts its windows; the window
// carries ownName (as a real form names itself) until the registry renames it.
void RegisterFake(const QString& formName, int& created, const QString& ownName = QString()) {
  // The creator holds the caller's counter by reference, so it must not run once the test function
  // has returned; cleanup() clears the registry for that reason. The name is captured by copy,
  // because the default argument is a temporary.
  Windows().Register(formName, [&created, ownName](const TWindowContext& context) {
    ++created;
    // Copies the two values out, as the context is only a reference lent for the duration of the
    // call.
    LastContext = {context.HasDevice(), context.DeviceName()};
    auto* form = new QWidget;
    form->setObjectName(ownName);
    return form;
  });
}

// A test-bench window with the controls "Variante ändern" touches and two it
// must leave alone.
QWidget* MakeTestBench() {
  // Builds the form without a parent; the caller gets the bare widget. Object names matter here as
  // much as titles, since both the tested code and the checks look controls up by them.
  auto* form = new QWidget;
  auto* layout = new QVBoxLayout(form);
  // The title reads "Optionen" with an accelerator mark while the object name is GroupBox3, so
  // this box can only be recognised by its title. variantChangeSkipsMissingControls() covers the
  // reverse case.
  auto* options = new QGroupBox(u"&Optionen"_s);
  options->setObjectName(u"GroupBox3"_s);
  layout->addWidget(options);
  auto* data = new QGroupBox(u"Daten"_s);
  data->setObjectName(u"GroupBox1"_s);
  layout->addWidget(data);
  auto* clear = new QPushButton(u"Statistik löschen"_s);
  clear->setObjectName(u"btnClearstatistic"_s);
  layout->addWidget(clear);
  // Object names are compared with letter case, so the small "e" of edtParaNr must stay as it is.
  // EdtOther is the control that has to remain enabled.
  for (const char* name : {"EdtBaustand", "EdtIdNr", "EdtSerNr", "EdtCRC", "edtParaNr", "EdtOther"}) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    layout->addWidget(edit);
  }
  auto* customer = new QComboBox;
  customer->setObjectName(u"CbBxKunde"_s);
  layout->addWidget(customer);
  return form;
}

// Expected to be disabled yet still visible. The list mixes line edits with a combo box, which is
// why the checks look the controls up as plain QWidget.
const char* const LockedControls[] = {"EdtBaustand", "EdtIdNr", "CbBxKunde",
                                      "EdtSerNr",    "EdtCRC",  "edtParaNr"};

// Replaces an existing file, and counts a short write as a failure. The file is closed before the
// permissions change, so a script is complete on disk and no longer held open for writing when a
// test starts it.
bool WriteFile(const QString& path, const QByteArray& bytes, bool executable = false) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
  file.close();
  // The execute bits are added to the permissions the file already has. Setting them alone would
  // take away the right to read it, which a script needs in order to run.
  if (executable)
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                               QFileDevice::ExeOther);
  return true;
}

}  // namespace

// Qt Test runs init() before and cleanup() after every test function, and again for every data
// row, so each row gets a new MDI area. AddOther() sits outside the slots section and is thus a
// helper, not a test.
class TestToolMenus : public QObject {
  Q_OBJECT

  QMdiArea* m_area = nullptr;

  // Another window in front, so a test sees the tool window come forward.
  QMdiSubWindow* AddOther() {
    // Goes straight into the area without the registry, so it changes no creation counter. It does
    // count in subWindowList(), hence the expected size of 2 in tests that open one tool window as
    // well.
    auto* other = new QWidget;
    other->setObjectName(u"frmVTK570"_s);
    return AddMdiChild(m_area, other);
  }

 private slots:
  void init() {
    m_area = new QMdiArea;
    m_area->resize(800, 600);
    m_area->show();
    // The tests compare active and minimized windows, so they start only when the area is really
    // on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_area));
  }

  void cleanup() {
    // Deleting the area also deletes its subwindows and their forms. What follows is process-wide
    // state: the registry, the scan flag and the two replaceable calls would otherwise leak into
    // the next test, and some of the lambdas refer to locals that are gone by now.
    delete m_area;
    m_area = nullptr;
    Windows().Clear();
    DeviceTable().ScanActive = false;
    SetProgramStarter({});
    SetUrlOpener({});
  }

  // Every tool item opens its window once; a second click brings it forward.
  // The window keeps the form name looked for even when the form calls
  // itself otherwise ("VarsDlg" opened as "frmVarsDlg").
  void toolWindowOpensOnce_data() {
    QTest::addColumn<QString>("formName");
    QTest::addColumn<QString>("caption");
    // The rows come from the item table itself, so a new item is tested without a new row. Only
    // the count below must then be changed.
    for (const TToolItem& item : ToolItems())
      QTest::newRow(item.FormName) << QString::fromUtf8(item.FormName) << QString::fromUtf8(item.Caption);
    QCOMPARE(ToolItems().size(), 16);
  }
  void toolWindowOpensOnce() {
    QFETCH(QString, formName);
    QFETCH(QString, caption);
    ScriptedPrompts prompts;
    int created = 0;
    // Dropping the first three characters gives the form a different name of its own: "frmVarsDlg"
    // calls itself "VarsDlg". The second open can find it only if the registry has put the
    // looked-for name in place.
    RegisterFake(formName, created, formName.mid(3));

    QMdiSubWindow* window = OpenToolWindow(m_area, Windows(), NoServices, formName, caption);
    QVERIFY(window);
    QCOMPARE(created, 1);
    QVERIFY(!window->windowTitle().contains(u'&'));
    QCOMPARE(window->windowTitle(), QString(caption).remove(u'&'));
    // A tool window opens for no device entry.
    QVERIFY(!LastContext.HasDevice);
    // The caption without its "&" reaches the creator as device name, although the context says
    // there is no device.
    QCOMPARE(LastContext.DeviceName, window->windowTitle());

    // Puts the tool window at a double disadvantage, behind another window and minimized. The
    // second call must undo both and return the same window without running the creator again.
    AddOther();
    window->showMinimized();
    QCOMPARE(OpenToolWindow(m_area, Windows(), NoServices, formName, caption), window);
    QCOMPARE(created, 1);
    QCOMPARE(m_area->subWindowList().size(), 2);
    QCOMPARE(m_area->activeSubWindow(), window);
    QVERIFY(!window->isMinimized());
  }

  void unregisteredToolWindowTellsTheUser() {
    ScriptedPrompts prompts;
    prompts.ExpectMessage(u"There is no window \"frmSPI\" for the device \"SPI-Test\""_s);
    QVERIFY(!OpenToolWindow(m_area, Windows(), NoServices, u"frmSPI"_s, u"SPI-Test"_s));
    QVERIFY(m_area->subWindowList().isEmpty());
    // Only one message is scripted for the two calls; without an area the function gives up before
    // the registry is asked.
    QVERIFY(
        !OpenToolWindow(nullptr, Windows(), NoServices, u"frmSPI"_s, u"SPI-Test"_s));  // no area: no message
    QVERIFY(prompts.AllAnswered());
  }

  // The type name must match exactly. "vtk 460" and "RQ40 " are refused, so the comparison neither
  // ignores letter case nor trims blanks, and a longer name such as "VTK 460L" does not pass on
  // its beginning.
  void variantChange_data() {
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<bool>("opens");
    QTest::newRow("VTK 460") << u"VTK 460"_s << true;
    QTest::newRow("VTK 460Z") << u"VTK 460Z"_s << true;
    QTest::newRow("RQ40") << u"RQ40"_s << true;
    QTest::newRow("VTK 460L") << u"VTK 460L"_s << false;
    QTest::newRow("letter case") << u"vtk 460"_s << false;
    QTest::newRow("trailing blank") << u"RQ40 "_s << false;
    QTest::newRow("no device") << QString() << false;
  }
  void variantChange() {
    QFETCH(QString, typeName);
    QFETCH(bool, opens);
    ScriptedPrompts prompts;
    int created = 0;
    Windows().Register(u"frmPruefstand"_s, [&created](const TWindowContext&) {
      ++created;
      return MakeTestBench();
    });

    QMdiSubWindow* window = OpenReducedTestBench(m_area, Windows(), NoServices, typeName);
    QCOMPARE(bool(window), opens);
    // A refused type must be turned away before the form is built, not closed afterwards.
    QCOMPARE(created, opens ? 1 : 0);
    if (!opens) {
      QVERIFY(m_area->subWindowList().isEmpty());
      return;
    }
    QWidget* form = window->widget();
    // isHidden() tells whether the control itself was hidden, whatever the state of its parents.
    // isVisible() would also be false merely because a parent is not shown.
    QVERIFY(form->findChild<QGroupBox*>(u"GroupBox3"_s)->isHidden());
    QVERIFY(form->findChild<QWidget*>(u"btnClearstatistic"_s)->isHidden());
    for (const char* name : LockedControls) {
      QWidget* control = form->findChild<QWidget*>(QString::fromLatin1(name));
      QVERIFY2(!control->isEnabled(), name);
      QVERIFY2(!control->isHidden(), name);
    }
    QVERIFY(form->findChild<QWidget*>(u"EdtOther"_s)->isEnabled());
    QVERIFY(!form->findChild<QGroupBox*>(u"GroupBox1"_s)->isHidden());

    // Open already: nothing more, not even the open window reduced again.
    QVERIFY(!OpenReducedTestBench(m_area, Windows(), NoServices, typeName));
    QCOMPARE(created, 1);
  }

  void variantChangeLeavesAnOpenTestBenchAlone() {
    ScriptedPrompts prompts;
    Windows().Register(u"frmPruefstand"_s, [](const TWindowContext&) { return MakeTestBench(); });
    // The full window comes from the ordinary tool item but has the same form name. The reduced
    // call must notice it, open nothing and leave its controls enabled and visible.
    QMdiSubWindow* full =
        OpenToolWindow(m_area, Windows(), NoServices, u"frmPruefstand"_s, u"&Prüfstandsdaten"_s);
    QVERIFY(full);
    QVERIFY(!OpenReducedTestBench(m_area, Windows(), NoServices, u"VTK 460"_s));
    QCOMPARE(m_area->subWindowList().size(), 1);
    QVERIFY(full->widget()->findChild<QWidget*>(u"EdtSerNr"_s)->isEnabled());
    QVERIFY(!full->widget()->findChild<QWidget*>(u"btnClearstatistic"_s)->isHidden());
  }

  // A window lacking the controls is opened all the same; a group found by
  // its name is hidden as one found by its title.
  void variantChangeSkipsMissingControls() {
    ScriptedPrompts prompts;
    Windows().Register(u"frmPruefstand"_s, [](const TWindowContext&) {
      auto* form = new QWidget;
      // Here the title differs and the object name matches. The form has neither the button nor
      // the edit fields, so each lookup that finds nothing has to be tolerated.
      auto* group = new QGroupBox(u"Options"_s, form);
      group->setObjectName(u"Optionen"_s);
      return form;
    });
    QMdiSubWindow* window = OpenReducedTestBench(m_area, Windows(), NoServices, u"RQ40"_s);
    QVERIFY(window);
    QVERIFY(window->widget()->findChild<QGroupBox*>(u"Optionen"_s)->isHidden());

    // Unregistered: the registry's message, nothing opened.
    delete window;
    Windows().Clear();
    prompts.ExpectMessage(u"There is no window \"frmPruefstand\" for the device \"RQ40\""_s);
    QVERIFY(!OpenReducedTestBench(m_area, Windows(), NoServices, u"RQ40"_s));
    QVERIFY(m_area->subWindowList().isEmpty());
    QVERIFY(prompts.AllAnswered());
  }

  void dataLoggerOnlyOnce() {
    ScriptedPrompts prompts;
    int created = 0;
    RegisterFake(u"frmDataLogger"_s, created);

    QMdiSubWindow* logger = OpenDataLogger(m_area, Windows(), NoServices);
    QVERIFY(logger);
    QMdiSubWindow* other = AddOther();
    QCOMPARE(m_area->activeSubWindow(), other);
    // With another window active, the second click must return the existing logger and activate
    // it, leaving the creator's count at 1.
    QCOMPARE(OpenDataLogger(m_area, Windows(), NoServices), logger);
    QCOMPARE(created, 1);
    QCOMPARE(m_area->subWindowList().size(), 2);
    QCOMPARE(m_area->activeSubWindow(), logger);

    // Closed: the next click opens a new one.
    logger->close();
    // The closed subwindow leaves the list only once the event loop has run, so the size is polled
    // instead of compared at once.
    QTRY_COMPARE(m_area->subWindowList().size(), 1);
    QVERIFY(OpenDataLogger(m_area, Windows(), NoServices));
    QCOMPARE(created, 2);
  }

  void dataLoggerNotDuringScan() {
    ScriptedPrompts prompts;
    int created = 0;
    RegisterFake(u"frmDataLogger"_s, created);
    // The flag lives in the shared device table. It blocks the logger before its creator is
    // called, and cleanup() resets it even if a check below fails.
    DeviceTable().ScanActive = true;
    QVERIFY(!OpenDataLogger(m_area, Windows(), NoServices));
    QCOMPARE(created, 0);
    QVERIFY(m_area->subWindowList().isEmpty());

    // An open logger is not brought forward either.
    DeviceTable().ScanActive = false;
    QVERIFY(OpenDataLogger(m_area, Windows(), NoServices));
    QMdiSubWindow* other = AddOther();
    DeviceTable().ScanActive = true;
    QVERIFY(!OpenDataLogger(m_area, Windows(), NoServices));
    QCOMPARE(m_area->activeSubWindow(), other);
    QCOMPARE(created, 1);
  }

  // Characters other than plain letters, digits, blank, "-" and "_" become "_" one for one. In
  // "..\a:b" the two dots and the backslash give "___" and the colon one more, so the name is
  // "___a_b" plus the time in two-digit fields. An empty caption leaves only the time part.
  void bitmapFileName_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("device window") << u"VTK 570"_s << QTime(9, 5, 7) << u"VTK 570_09_05_07.bmp"_s;
    QTest::newRow("climbing") << u"..\\a:b"_s << QTime(23, 59, 0) << u"___a_b_23_59_00.bmp"_s;
    QTest::newRow("folders") << u"../../etc/x"_s << QTime(0, 0, 1) << u"______etc_x_00_00_01.bmp"_s;
    QTest::newRow("other letters") << u"Gerät|1 - b_c"_s << QTime(12, 0, 0)
                                   << u"Ger_t_1 - b_c_12_00_00.bmp"_s;
    QTest::newRow("no caption") << QString() << QTime(1, 2, 3) << u"_01_02_03.bmp"_s;
  }
  void bitmapFileName() {
    QFETCH(QString, caption);
    QFETCH(QTime, time);
    QFETCH(QString, fileName);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = SaveBitmapFileName(dir.path(), caption, time);
    QCOMPARE(name, dir.path() + u'/' + fileName);
    // Shows that no separator from the caption survived: the file's folder is still the given
    // directory, even for "../../etc/x".
    QCOMPARE(QFileInfo(name).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
  }

  // The active child's image lands in the working directory as a BMP,
  // replacing a file of the same name.
  void saveBitmap() {
    ScriptedPrompts prompts;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto* content = new QWidget;
    content->setWindowTitle(u"VTK 570"_s);
    content->setMinimumSize(160, 90);
    QMdiSubWindow* child = AddMdiChild(m_area, content);
    const QString expected = dir.path() + u"/VTK 570_09_05_07.bmp"_s;
    // Contents that are no image, under the very name to be written. The later load succeeds only
    // if they were fully replaced.
    QVERIFY(WriteFile(expected, "old contents"));

    QCOMPARE(SaveWindowBitmap(child, dir.path(), QTime(9, 5, 7)), expected);
    QImage image(expected);
    QVERIFY(!image.isNull());
    // The expected size is that of the subwindow with its frame, not of the content widget inside
    // it.
    QCOMPARE(image.size(), child->size());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"VTK 570_09_05_07.bmp"_s});

    child->setWindowTitle(u"..\\a:b"_s);
    const QString inside = SaveWindowBitmap(child, dir.path(), QTime(9, 5, 8));
    QCOMPARE(inside, dir.path() + u"/___a_b_09_05_08.bmp"_s);
    QVERIFY(!QImage(inside).isNull());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);

    // No window is not an error: the result is an empty path, with no file written and no message
    // shown.
    QVERIFY(SaveWindowBitmap(nullptr, dir.path(), QTime(9, 5, 9)).isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    QVERIFY(prompts.Shown().isEmpty());
  }

  void saveBitmapFailureIsReported() {
    ScriptedPrompts prompts;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A file where the working directory should be: nothing can be created in it.
    const QString notADir = dir.filePath(u"WorkDir"_s);
    QVERIFY(WriteFile(notADir, "x"));
    QWidget window;
    window.setWindowTitle(u"VTK 570"_s);
    window.resize(50, 40);
    prompts.ExpectMessage(u"Error while creating file "_s + notADir + u"/VTK 570_10_00_00.bmp"_s);
    QVERIFY(SaveWindowBitmap(&window, notADir, QTime(10, 0, 0)).isEmpty());
    QVERIFY(prompts.AllAnswered());
    // Hidden files are listed too, so a leftover temporary file would be noticed as well.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"WorkDir"_s});
  }

  void clipboard() {
    QWidget window;
    window.resize(70, 30);
    QVERIFY(CopyWindowToClipboard(&window));
    QCOMPARE(QGuiApplication::clipboard()->pixmap().size(), window.size());
    QVERIFY(!CopyWindowToClipboard(nullptr));
  }

  void links_data() {
    QTest::addColumn<bool>("mail");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("url");  // empty: refused
    QTest::newRow("host") << false << u"www.example.com"_s << u"http://www.example.com"_s;
    QTest::newRow("accelerator") << false << u"&www.example.com"_s << u"http://www.example.com"_s;
    QTest::newRow("second & stays") << false << u"www.exa&mple.com&"_s << QString();
    QTest::newRow("address, port, path")
        << false << u"192.168.0.10:8080/status"_s << u"http://192.168.0.10:8080/status"_s;
    QTest::newRow("path") << false << u"www.example.com/de/service"_s
                          << u"http://www.example.com/de/service"_s;
    QTest::newRow("empty") << false << QString() << QString();
    QTest::newRow("blank") << false << u"exa mple.com"_s << QString();
    QTest::newRow("command") << false << u"www.example.com\" & calc"_s << QString();
    QTest::newRow("other scheme") << false << u"javascript:alert(1)"_s << QString();
    QTest::newRow("user part") << false << u"user@www.example.com"_s << QString();
    QTest::newRow("no host") << false << u"//example"_s << QString();
    QTest::newRow("bad label") << false << u"-bad.example.com"_s << QString();
    QTest::newRow("mail") << true << u"service@example.com"_s << u"mailto:service@example.com"_s;
    QTest::newRow("mail accelerator") << true << u"&service@example.com"_s << u"mailto:service@example.com"_s;
    QTest::newRow("mail header field") << true << u"a@example.com?attach=/etc/passwd"_s << QString();
    QTest::newRow("mail list") << true << u"a@example.com,b@example.com"_s << QString();
    QTest::newRow("mail no at") << true << u"service.example.com"_s << QString();
    QTest::newRow("mail two at") << true << u"a@b@example.com"_s << QString();
    QTest::newRow("mail blank") << true << u"first last@example.com"_s << QString();
    QTest::newRow("mail empty") << true << QString() << QString();
  }
  void links() {
    QFETCH(bool, mail);
    QFETCH(QString, caption);
    QFETCH(QString, url);
    ScriptedPrompts prompts;
    TRecordingStatus status;
    QList<QUrl> opened;
    SetUrlOpener([&opened](const QUrl& u) {
      opened.append(u);
      return true;
    });
    // A refused caption must give this message and never reach the opener; an accepted one gives
    // no message and exactly one call.
    if (url.isEmpty()) prompts.ExpectMessage(u"Connection failed!"_s);

    const bool handed = mail ? OpenMailLink(caption) : OpenHomepageLink(caption);
    QCOMPARE(handed, !url.isEmpty());
    QCOMPARE(opened.size(), url.isEmpty() ? 0 : 1);
    if (!url.isEmpty()) QCOMPARE(opened.first().toString(), url);
    QString shownCaption = caption;
    // The status text shows the caption without its first "&" even when the link is refused, as
    // the text is set in both cases and then cleared by an empty one.
    if (const qsizetype amp = shownCaption.indexOf(u'&'); amp >= 0) shownCaption.remove(amp, 1);
    const QString prefix = mail ? u"Mail senden an: "_s : u"Verbinden mit http://"_s;
    QCOMPARE(status.Texts, (QStringList{prefix + shownCaption, QString()}));
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(prompts.AllAnswered());
  }

  // A link no handler takes is no failure of the program: no message.
  void linkWithoutHandler() {
    ScriptedPrompts prompts;
    // The address is valid but the opener declines it. The result is false as for a refused
    // caption, yet without the "Connection failed!" message.
    SetUrlOpener([](const QUrl&) { return false; });
    QVERIFY(!OpenHomepageLink(u"www.example.com"_s));
    QVERIFY(prompts.Shown().isEmpty());
  }

  // An empty program column means the start was refused before the starter was called. The last
  // two rows name a program because there the starter itself reports the failure. Start results
  // travel as int and are cast back in the fake starter.
  void profibusMaster_data() {
    QTest::addColumn<QString>("pbMaster");  // "@" stands for the working directory
    QTest::addColumn<QString>("searchPath");
    QTest::addColumn<int>("result");  // what the start answers
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("message");
    const int ok = int(TStartResult::Started);
    const QString fileNotFound = u"The specified file was not found."_s;
    const QString invalid = u"The .EXE file is invalid (non-Win32 .EXE or error in .EXE image)."_s;
    QTest::newRow("started") << u"@/tools"_s << QString() << ok << u"@/tools/ProfiBusMasterVTK.exe"_s
                             << QString();
    QTest::newRow("backslashes") << u"@\\tools\\"_s << QString() << ok << u"@/tools/ProfiBusMasterVTK.exe"_s
                                 << QString();
    // A relative folder is taken from the working directory handed in; the test never changes the
    // process's current directory.
    QTest::newRow("relative") << u"tools"_s << QString() << ok << u"@/tools/ProfiBusMasterVTK.exe"_s
                              << QString();
    // With no folder configured the search path decides. Its first entry has no such program, so
    // the search must go on to the second.
    QTest::newRow("empty, on the search path")
        << QString() << u"@/empty:@/onpath"_s << ok << u"@/onpath/ProfiBusMasterVTK.exe"_s << QString();
    QTest::newRow("empty, not found") << QString() << u"@/empty"_s << ok << QString() << fileNotFound;
    QTest::newRow("folder missing") << u"@/none"_s << QString() << ok << QString()
                                    << u"The specified path was not found."_s;
    QTest::newRow("file missing") << u"@/empty"_s << QString() << ok << QString() << fileNotFound;
    QTest::newRow("not executable") << u"@/plain"_s << QString() << ok << QString() << invalid;
    QTest::newRow("a folder") << u"@/folder"_s << QString() << ok << QString() << invalid;
    QTest::newRow("start fails") << u"@/tools"_s << QString() << int(TStartResult::NotStartable)
                                 << u"@/tools/ProfiBusMasterVTK.exe"_s << invalid;
    QTest::newRow("out of resources")
        << u"@/tools"_s << QString() << int(TStartResult::OutOfResources)
        << u"@/tools/ProfiBusMasterVTK.exe"_s << u"The system is out of memory or resources."_s;
  }
  void profibusMaster() {
    QFETCH(QString, pbMaster);
    QFETCH(QString, searchPath);
    QFETCH(int, result);
    QFETCH(QString, program);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString work = dir.path();
    const QString exe = QString::fromLatin1(ProfibusMasterExe);
    const QByteArray script = "#!/bin/sh\nexit 0\n";
    QDir root(work);
    // One folder per outcome: "tools" and "onpath" hold an executable script, "plain" the same
    // script without execute bits, "folder" a directory bearing the program's name, and "empty"
    // nothing.
    for (const char* sub : {"tools", "empty", "plain", "folder", "onpath"}) QVERIFY(root.mkdir(sub));
    QVERIFY(WriteFile(work + u"/tools/"_s + exe, script, true));
    QVERIFY(WriteFile(work + u"/onpath/"_s + exe, script, true));
    QVERIFY(WriteFile(work + u"/plain/"_s + exe, script));
    QVERIFY(root.mkdir(u"folder/"_s + exe));
    QVERIFY(WriteFile(work + u"/Tyn.Ini"_s,
                      "[Extras]\r\nPBMaster=" + QString(pbMaster).replace(u'@', work).toUtf8() + "\r\n"));

    // PATH belongs to the whole process. It is restored straight after the call and before the
    // checks, because a failing QCOMPARE leaves the function at once and later tests would inherit
    // the changed value.
    const QByteArray savedPath = qgetenv("PATH");
    if (!searchPath.isEmpty()) qputenv("PATH", QString(searchPath).replace(u'@', work).toLocal8Bit());
    ScriptedPrompts prompts;
    if (!message.isEmpty()) prompts.ExpectMessage(message);
    QStringList started;
    SetProgramStarter([&started, result](const QString& p) {
      started.append(p);
      return TStartResult(result);
    });
    const bool answer = StartProfibusMaster(work);
    qputenv("PATH", savedPath);

    QCOMPARE(answer, message.isEmpty());
    QCOMPARE(started, program.isEmpty() ? QStringList() : QStringList{program.replace(u'@', work)});
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(prompts.Shown().size(), message.isEmpty() ? 0 : 1);
  }

  // The program's own start: a real program starts, a file the system cannot
  // run does not, and neither goes through a shell.
  void realProgramStart() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString good = dir.filePath(u"good"_s);
    // The script leaves a file beside itself, which proves that it ran and was not merely reported
    // as started. It runs detached, so the test polls for that file.
    QVERIFY(WriteFile(good, "#!/bin/sh\ntouch \"$0.started\"\n", true));
    QCOMPARE(StartDetachedProgram(good), TStartResult::Started);
    QTRY_VERIFY(QFile::exists(good + u".started"_s));

    const QString bad = dir.filePath(u"bad"_s);
    // The execute bits are set, so it is the contents that make the start fail, not the
    // permissions.
    QVERIFY(WriteFile(bad, QByteArray::fromHex("7f454c4601010100") + "garbage", true));
    QCOMPARE(StartDetachedProgram(bad), TStartResult::NotStartable);
    // The whole string is one file name, blank and semicolon included. No such file exists, so the
    // start is refused.
    QCOMPARE(StartDetachedProgram(dir.filePath(u"missing; touch x"_s)), TStartResult::NotStartable);
    QVERIFY(!QFile::exists(dir.filePath(u"x"_s)));
  }
};

// Supplies main() with the application object that the widgets and the clipboard need. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestToolMenus)
#include "tst_toolmenus.moc"
