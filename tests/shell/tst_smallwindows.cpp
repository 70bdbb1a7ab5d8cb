// The small windows of the shell: where the splash puts its picture and which
// picture it takes, the about box, the language choice of the first start,
// the two viewers, and the bus-structure tree driven by mouse and keys as a
// user drives it, with the main window's side played by a stub handle.
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "core/messages.h"
#include "core/windowhandles.h"
#include "shell/aboutbox.h"
#include "shell/busstruct.h"
#include "shell/fileopenwin.h"
#include "shell/langdlg.h"
#include "shell/picturewin.h"
#include "shell/shellmessages.h"
#include "shell/splashwin.h"

using namespace Qt::StringLiterals;

namespace {
bool WritePicture(const QString& path, int w, int h, const char* format) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  return image.save(path, format);
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The device table as far as the bus-structure window sees it.
class FakeDevices final : public IBusTreeDevices {
 public:
  int Count = 0;
  int Current = -1;
  int DeviceCount() const override { return Count; }
  void SetCurrentDevice(int index) override { Current = index; }
};

// The main window's side of WM_OPEN_DEVICE_WINDOW: what arrived and what
// was current while it was handled.
class MainWindowStub : public QObject {
 public:
  explicit MainWindowStub(const FakeDevices& devices) : m_devices(devices) {}
  int Opened = 0;
  int DeviceAtOpen = -1;
  bool HourglassAtOpen = false;
  qintptr WParam = -1;
  qintptr LParam = -1;

  bool event(QEvent* e) override {
    if (TWinMessage* m = AsWinMessage(e)) {
      if (m->Msg == WM_OPEN_DEVICE_WINDOW) {
        ++Opened;
        DeviceAtOpen = m_devices.Current;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        HourglassAtOpen = cursor && cursor->shape() == Qt::WaitCursor;
        WParam = m->WParam;
        LParam = m->LParam;
      }
      return true;
    }
    return QObject::event(e);
  }

 private:
  const FakeDevices& m_devices;
};

QTreeWidgetItem* NodeAt(QTreeWidget* tree, int absoluteIndex) {
  int index = 0;
  for (QTreeWidgetItemIterator it(tree); *it; ++it, ++index) {
    if (index == absoluteIndex) return *it;
  }
  return nullptr;
}

enum class Action { MouseClick, MouseDoubleClick, LetterKey, EnterKey, DownKey, UpKey, DoubleClickCall };
}  // namespace

Q_DECLARE_METATYPE(Action)

class TestSmallWindows : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QGuiApplication::setApplicationName(u"Varnik3x"_s); }

  void splashImageRect_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("shown");
    QTest::newRow("640x100 -> 320x50") << QSize(640, 100) << QRect(36, 80, 320, 50);
    QTest::newRow("200x300 -> 100x150") << QSize(200, 300) << QRect(146, 30, 100, 150);
    QTest::newRow("100x50 kept, top 80") << QSize(100, 50) << QRect(146, 80, 100, 50);
    QTest::newRow("320x150 kept") << QSize(320, 150) << QRect(36, 30, 320, 150);
    QTest::newRow("odd size kept") << QSize(101, 51) << QRect(146, 80, 101, 51);
    QTest::newRow("both sides too large, height rules") << QSize(1000, 1000) << QRect(121, 30, 150, 150);
    QTest::newRow("rounded to nearest") << QSize(1000, 155) << QRect(36, 80, 320, 50);
    QTest::newRow("no picture") << QSize(0, 0) << QRect();
  }
  void splashImageRect() {
    QFETCH(QSize, picture);
    QFETCH(QRect, shown);
    QCOMPARE(::splashImageRect(picture, TfrmSplashWin::ClientWidth), shown);
  }

  void splashShowsPicture_data() {
    QTest::addColumn<QStringList>("files");  // name:width:height, or name:garbage
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QRect>("shown");  // empty: no picture
    QTest::newRow("bmp") << QStringList{u"Desktop.bmp:640:100"_s} << "Desktop.bmp" << QRect(36, 80, 320, 50);
    QTest::newRow("jpg") << QStringList{u"Desktop.jpg:200:300"_s} << "Desktop.jpg"
                         << QRect(146, 30, 100, 150);
    QTest::newRow("bmp before jpg") << QStringList{u"Desktop.jpg:200:300"_s, u"Desktop.bmp:100:50"_s}
                                    << "Desktop.bmp" << QRect(146, 80, 100, 50);
    QTest::newRow("name in other case")
        << QStringList{u"DESKTOP.BMP:100:50"_s} << "DESKTOP.BMP" << QRect(146, 80, 100, 50);
    QTest::newRow("none") << QStringList{} << "" << QRect();
    QTest::newRow("bmp that is no picture")
        << QStringList{u"Desktop.bmp:garbage"_s, u"Desktop.jpg:200:300"_s} << "Desktop.bmp" << QRect();
  }
  void splashShowsPicture() {
    QFETCH(QStringList, files);
    QFETCH(QString, chosen);
    QFETCH(QRect, shown);
    QTemporaryDir dir;
    for (const QString& entry : files) {
      const QStringList parts = entry.split(u':');
      const QString path = dir.filePath(parts[0]);
      if (parts[1] == QLatin1String("garbage")) {
        QVERIFY(WriteBytes(path, "BM this is not a bitmap"));
      } else {
        const char* format = parts[0].endsWith(u"jpg"_s, Qt::CaseInsensitive) ? "JPG" : "BMP";
        QVERIFY2(WritePicture(path, parts[1].toInt(), parts[2].toInt(), format), qPrintable(path));
      }
    }

    TfrmSplashWin splash(u"TynLab 3.9.4f"_s, u"VK"_s, dir.path());
    QCOMPARE(splash.PictureFile(), chosen.isEmpty() ? QString() : dir.filePath(chosen));
    QCOMPARE(splash.size(), QSize(392, 273));
    QVERIFY(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(splash.Label1->text(), u"VK"_s);
    QCOMPARE(splash.Label2->text(), u"TynLab 3.9.4f"_s);
    if (shown.isEmpty()) {
      QVERIFY(splash.Image1->isHidden());
    } else {
      QVERIFY(!splash.Image1->isHidden());
      QCOMPARE(splash.Image1->geometry(), shown);
    }
    // The labels stay visible under any picture.
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    QVERIFY(splash.Label1->isVisible());
    QVERIFY(splash.Label2->isVisible());
    QVERIFY(splash.Label2->geometry().bottom() < splash.height());
  }

  void splashClosesWhenItsTimeIsUp() {
    QTemporaryDir dir;
    QPointer<TfrmSplashWin> splash = new TfrmSplashWin(u"x"_s, u"y"_s, dir.path());
    splash->show();
    QCOMPARE(splash->Timer1->interval(), 5000);
    QVERIFY(splash->Timer1->isActive());
    // The timer's tick, without waiting five seconds.
    QVERIFY(QMetaObject::invokeMethod(splash->Timer1, "timeout"));
    QVERIFY(!splash->Timer1->isActive());
    QVERIFY(!splash->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(splash.isNull());
  }

  void aboutBox_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("product");
    QTest::newRow("no Tyn.Ini") << "" << QByteArray() << "TynLab";
    QTest::newRow("name from the file") << "Tyn.Ini"
                                        << QByteArray(
                                               "[Statusbar]\r\nName=Pr\xFC"
                                               "fLab\r\n")
                                        << u"PrüfLab"_s;
    QTest::newRow("file in lower case")
        << "tyn.ini" << QByteArray("[statusbar]\r\nname=Bench\r\n") << "Bench";
  }
  void aboutBox() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, file);
    QFETCH(QString, product);
    QTemporaryDir dir;
    if (!fileName.isEmpty()) QVERIFY(WriteBytes(dir.filePath(fileName), file));

    TAboutBox box(dir.path());
    QCOMPARE(box.windowTitle(), u"Info"_s);
    QCOMPARE(box.ProductName->text(), product);
    QCOMPARE(box.Version->text(), u"Version 3.9.4f"_s);
    QVERIFY(!box.Copyright->text().isEmpty());
    QVERIFY(!box.Comments->text().isEmpty());
    QVERIFY(box.Image1->isHidden());
    QVERIFY(box.OKButton->isDefault());
  }

  void aboutBoxCloses_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("OK button") << false;
    QTest::newRow("Escape") << true;
  }
  void aboutBoxCloses() {
    QFETCH(bool, escape);
    QTemporaryDir dir;
    TAboutBox box(dir.path());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    if (escape) {
      QTest::keyClick(&box, Qt::Key_Escape);
    } else {
      QTest::mouseClick(box.OKButton, Qt::LeftButton);
    }
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(QDialog::Accepted));
    // Kept for the next time it is shown.
    box.show();
    QVERIFY(box.isVisible());
  }

  void languageChoiceOffersSixWithEnglish() {
    TFrmLangDlg dialog;
    QCOMPARE(dialog.windowTitle(), u"Varnik3x"_s);
    QCOMPARE(dialog.Label1->text(), u"Select your language:"_s);
    QStringList items;
    for (int i = 0; i < dialog.CbBxLang->count(); ++i) items << dialog.CbBxLang->itemText(i);
    QCOMPARE(items, (QStringList{u"Deutsch"_s, u"English"_s, u"English (USA)"_s, u"French"_s, u"Spain"_s,
                                 u"Italian"_s, u"Czech"_s}));

    dialog.PrepareStartChoice();
    QCOMPARE(dialog.CbBxLang->count(), 6);
    QCOMPARE(dialog.CbBxLang->findText(u"Czech"_s), -1);
    QCOMPARE(dialog.CbBxLang->currentIndex(), 1);
    QCOMPARE(dialog.CbBxLang->currentText(), u"English"_s);

    // A user picks French and presses OK.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.CbBxLang->setFocus();
    QTest::keyClick(dialog.CbBxLang, Qt::Key_Down);
    QTest::keyClick(dialog.CbBxLang, Qt::Key_Down);
    QCOMPARE(dialog.CbBxLang->currentText(), u"French"_s);
    QTest::mouseClick(dialog.BtnOk, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.CbBxLang->currentIndex(), 3);
  }

  void installedLanguageChooserAnswers() {
    int asked = 0;
    const TLangChooser previous = SetStartLangChooser([&](QWidget*) {
      ++asked;
      return 5;
    });
    QCOMPARE(ChooseStartLangIndex(), 5);
    QCOMPARE(asked, 1);
    SetStartLangChooser(previous);
  }

  void pictureViewer() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"plant.bmp"_s);
    QVERIFY(WritePicture(path, 64, 32, "BMP"));
    QPointer<TfrmPicture> viewer = new TfrmPicture;
    QCOMPARE(viewer->objectName(), u"frmPicture"_s);
    QVERIFY(viewer->LoadPicture(path));
    QCOMPARE(viewer->windowTitle(), path);
    QCOMPARE(viewer->Image1->pixmap().size(), QSize(64, 32));
    QCOMPARE(viewer->Image1->alignment(), Qt::AlignCenter);

    // A file that is no picture changes nothing; the caller reports it.
    const QString text = dir.filePath(u"notes.bmp"_s);
    QVERIFY(WriteBytes(text, "hello"));
    QVERIFY(!viewer->LoadPicture(text));
    QVERIFY(!viewer->LoadPicture(dir.filePath(u"missing.bmp"_s)));
    QCOMPARE(viewer->windowTitle(), path);

    viewer->show();
    viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(viewer.isNull());
  }

  void fileViewerShowsTextAsItIs() {
    QPointer<TfrmFileOpen> viewer = new TfrmFileOpen;
    QCOMPARE(viewer->objectName(), u"frmFileOpen"_s);
    const QString text =
        u"Parameter\t= 12\nA very long line that must not be wrapped at all, whatever the width"_s;
    viewer->memoFileOpen->setPlainText(text);
    viewer->resize(120, 80);
    viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QTest::keyClicks(viewer->memoFileOpen, u"typed"_s);
    QCOMPARE(viewer->memoFileOpen->toPlainText(), text);
    QCOMPARE(viewer->memoFileOpen->document()->lineCount(), 2);
    QCOMPARE(viewer->memoFileOpen->lineWrapMode(), QPlainTextEdit::NoWrap);
    viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(viewer.isNull());
  }

  void busTreeIsBuiltInScanOrder() {
    TfrmBusstruct form;
    QCOMPARE(form.objectName(), u"frmBusstruct"_s);
    QVERIFY(form.ProgBarScan->isHidden());
    QCOMPARE(form.ProgBarScan->minimum(), 0);
    QCOMPARE(form.ProgBarScan->maximum(), 100);
    QCOMPARE(form.trVBus->indentation(), 19);

    form.ResetTree(u"PC"_s);
    QCOMPARE(form.CurrentNode(), form.trVBus->topLevelItem(0));
    form.AddDeviceNode(u"VTK 570"_s);
    form.AddDeviceNode(u"HLD 500"_s);
    QTreeWidgetItem* pc = form.trVBus->topLevelItem(0);
    QCOMPARE(pc->childCount(), 2);
    QCOMPARE(pc->child(1)->text(0), u"HLD 500"_s);
    QCOMPARE(form.CurrentNode(), pc->child(1));
    QCOMPARE(form.trVBus->selectedItems(), QList<QTreeWidgetItem*>{pc->child(1)});
    QCOMPARE(form.AbsoluteIndex(pc), 0);
    QCOMPARE(form.AbsoluteIndex(pc->child(0)), 1);
    QCOMPARE(form.AbsoluteIndex(pc->child(1)), 2);

    // A further root: no current node; a device added later still goes under
    // "PC", while the last node of the tree (that root) is selected.
    form.AddRootNode(u"eBUS"_s);
    QVERIFY(!form.CurrentNode());
    QCOMPARE(form.trVBus->topLevelItemCount(), 2);
    form.AddDeviceNode(u"MRQ 700"_s);
    QCOMPARE(pc->childCount(), 3);
    QCOMPARE(form.CurrentNode(), form.trVBus->topLevelItem(1));
    QCOMPARE(form.AbsoluteIndex(form.trVBus->topLevelItem(1)), 4);

    // The next scan starts from an empty tree.
    form.ResetTree(u"PC"_s);
    QCOMPARE(form.trVBus->topLevelItemCount(), 1);
    QCOMPARE(form.trVBus->topLevelItem(0)->childCount(), 0);
    QVERIFY(form.trVBus->selectedItems().isEmpty());
  }

  void busTreeActions_data() {
    QTest::addColumn<int>("deviceCount");
    QTest::addColumn<bool>("extraRoot");  // a root added by AddRootNode (node 4)
    QTest::addColumn<int>("selected");    // absolute index; -1: nothing selected
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("current");  // CurrentDevice afterwards; -1: never set
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<bool>("opened");

    QTest::newRow("click device 2") << 3 << false << 2 << Action::MouseClick << 2 << 2 << false;
    QTest::newRow("click PC") << 3 << false << 0 << Action::MouseClick << -1 << 0 << false;
    QTest::newRow("double click device 2") << 3 << false << 2 << Action::MouseDoubleClick << 2 << 2 << true;
    QTest::newRow("double click PC") << 3 << false << 0 << Action::MouseDoubleClick << -1 << 0 << false;
    QTest::newRow("letter key: current, nothing new")
        << 3 << false << 3 << Action::LetterKey << 3 << 3 << false;
    QTest::newRow("Enter opens") << 3 << false << 1 << Action::EnterKey << 1 << 1 << true;
    QTest::newRow("Enter on PC") << 3 << false << 0 << Action::EnterKey << -1 << 0 << false;
    QTest::newRow("arrow down") << 3 << false << 1 << Action::DownKey << 2 << 2 << false;
    QTest::newRow("arrow up") << 3 << false << 3 << Action::UpKey << 2 << 2 << false;
    QTest::newRow("nothing selected: letter") << 3 << false << -1 << Action::LetterKey << -1 << -1 << false;
    QTest::newRow("nothing selected: Enter") << 3 << false << -1 << Action::EnterKey << -1 << -1 << false;
    QTest::newRow("nothing selected: double click")
        << 3 << false << -1 << Action::DoubleClickCall << -1 << -1 << false;
    QTest::newRow("beyond DeviceCount: click") << 2 << false << 3 << Action::MouseClick << -1 << 3 << false;
    QTest::newRow("beyond DeviceCount: double click")
        << 2 << false << 3 << Action::MouseDoubleClick << -1 << 3 << false;
    QTest::newRow("no device table: Enter") << 0 << false << 1 << Action::EnterKey << -1 << 1 << false;
    QTest::newRow("extra root: double click")
        << 3 << true << 4 << Action::MouseDoubleClick << -1 << 4 << false;
    QTest::newRow("extra root: Enter") << 3 << true << 4 << Action::EnterKey << -1 << 4 << false;
  }
  void busTreeActions() {
    QFETCH(int, deviceCount);
    QFETCH(bool, extraRoot);
    QFETCH(int, selected);
    QFETCH(Action, action);
    QFETCH(int, current);
    QFETCH(int, selectedAfter);
    QFETCH(bool, opened);

    FakeDevices devices;
    devices.Count = deviceCount;
    SetBusTreeDevices(deviceCount > 0 ? &devices : nullptr);
    MainWindowStub mainWindow(devices);
    MainWindowHandle = &mainWindow;

    TfrmBusstruct form;
    form.ResetTree(u"PC"_s);
    for (const QString& name : {u"VTK 570"_s, u"HLD 500"_s, u"MRQ 700"_s}) form.AddDeviceNode(name);
    if (extraRoot) form.AddRootNode(u"eBUS"_s);
    form.resize(300, 200);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTreeWidget* tree = form.trVBus;
    tree->setFocus();
    if (selected >= 0) {
      tree->setCurrentItem(NodeAt(tree, selected));
    } else {
      tree->clearSelection();
    }

    const auto centre = [&](int index) { return tree->visualItemRect(NodeAt(tree, index)).center(); };
    switch (action) {
      case Action::MouseClick:
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre(selected));
        break;
      case Action::MouseDoubleClick:
        // As the system delivers it: press, release, double click, release.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre(selected));
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, centre(selected));
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, centre(selected));
        break;
      case Action::LetterKey:
        QTest::keyClick(tree, Qt::Key_A);
        break;
      case Action::EnterKey:
        QTest::keyClick(tree, Qt::Key_Return);
        break;
      case Action::DownKey:
        QTest::keyClick(tree, Qt::Key_Down);
        break;
      case Action::UpKey:
        QTest::keyClick(tree, Qt::Key_Up);
        break;
      case Action::DoubleClickCall:
        form.trVBusDblClick();
        break;
    }

    // The message is sent, so it has been handled when the action returns.
    QCOMPARE(mainWindow.Opened, opened ? 1 : 0);
    QCOMPARE(devices.Current, current);
    const QList<QTreeWidgetItem*> selection = tree->selectedItems();
    QCOMPARE(selection.isEmpty() ? -1 : form.AbsoluteIndex(selection.first()), selectedAfter);
    if (opened) {
      QCOMPARE(mainWindow.DeviceAtOpen, current);
      QVERIFY(mainWindow.HourglassAtOpen);
      QCOMPARE(mainWindow.WParam, 0);
      QCOMPARE(mainWindow.LParam, 0);
    }
    QVERIFY(!QGuiApplication::overrideCursor());
    SetBusTreeDevices(nullptr);
  }

  void busTreeWithoutMainWindowOpensNothing() {
    FakeDevices devices;
    devices.Count = 1;
    SetBusTreeDevices(&devices);
    MainWindowHandle = nullptr;
    TfrmBusstruct form;
    form.ResetTree(u"PC"_s);
    form.AddDeviceNode(u"VTK 570"_s);
    form.trVBusDblClick();  // goes nowhere, and harms nothing
    QCOMPARE(devices.Current, 1);
    QVERIFY(!QGuiApplication::overrideCursor());
    SetBusTreeDevices(nullptr);
  }
};

QTEST_MAIN(TestSmallWindows)
#include "tst_smallwindows.moc"
