// The main window's document and tool items as a user reaches them: the
// viewer items of File > Open by Tyn.Ini, Ctrl+P on the viewer, a service
// report printed through WM_PRINT_REPORT, the tool items of the menus, the
// window image of F8 and the link items named by Tyn.Ini.

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrinter>
#include <QTest>

#include "core/messages.h"
#include "mainformrig.h"
#include "shell/printing.h"
#include "shell/reportlines.h"
#include "shell/toolmenus.h"
#include "shell/windowregistry.h"
#include "tests/support/pdfpages.h"
#include "tests/support/scriptedprompts.h"

namespace {

QAction* Item(TMainForm& form, const QString& name) {
  for (QAction* a : form.findChildren<QAction*>(name)) return a;
  for (QMenu* m : form.findChildren<QMenu*>())
    for (QAction* a : m->actions())
      if (a->objectName() == name) return a;
  return nullptr;
}

QStringList Lines(int n) {
  QStringList lines;
  for (int i = 1; i <= n; ++i) lines << QStringLiteral("line %1").arg(i);
  return lines;
}

}  // namespace

class TestMainFormDocuments : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() {
    TWindowRegistry::Instance().Unregister(QStringLiteral("frmVarsDlg"));
    SetUrlOpener({});
  }

  // The parameter viewer items follow [Dlgs] PWPara and HWPara; the
  // others are always there.
  void viewerItemsByIni_data() {
    QTest::addColumn<QByteArray>("dlgs");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    const QStringList always = {"mnuStatistik", "mnuProtocol", "mnuGraphic"};
    QTest::newRow("none") << QByteArray() << always
                          << QStringList{"mnuNFSParameter", "mnuFSParameter", "mnuKesselParas",
                                         "mnuBrennerparas"};
    QTest::newRow("PWPara") << QByteArray("PWPara=1\r\n")
                            << (always + QStringList{"mnuNFSParameter", "mnuFSParameter"})
                            << QStringList{"mnuKesselParas", "mnuBrennerparas"};
    QTest::newRow("HWPara") << QByteArray("HWPara=1\r\n")
                            << (always + QStringList{"mnuKesselParas", "mnuBrennerparas"})
                            << QStringList{"mnuNFSParameter", "mnuFSParameter"};
  }
  void viewerItemsByIni() {
    QFETCH(QByteArray, dlgs);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    TMainFormRig rig;
    rig.WriteIni("Protocol=eBUS\r\n", "[Dlgs]\r\n" + dlgs);
    TMainForm& form = rig.Start();
    for (const QString& name : shown) {
      QAction* item = Item(form, name);
      QVERIFY2(item && item->isVisible(), qPrintable(name));
    }
    for (const QString& name : hidden) {
      QAction* item = Item(form, name);
      QVERIFY2(item && !item->isVisible(), qPrintable(name));
    }
  }

  // Open a 53-line protocol file through File > Open, print it with Ctrl+P:
  // two pages of the viewer layout.
  void viewerOpenedAndPrinted() {
    TMainFormRig rig;
    rig.WriteIni("Protocol=eBUS\r\n");
    TMainForm& form = rig.Start();
    const QString file = rig.Dir() + QStringLiteral("/run.log");
    QVERIFY(WriteText(file, Lines(53).join(QStringLiteral("\r\n")).toUtf8()));
    const QString pdf = rig.Dir() + QStringLiteral("/out.pdf");
    form.Printing->Printer()->setOutputFormat(QPrinter::PdfFormat);
    form.Printing->Printer()->setOutputFileName(pdf);
    ScriptedPrompts prompts;
    prompts.ExpectOpenFile(file).ExpectPrint(true).ExpectMessage(QStringLiteral("Printing \"") + file, PbOk);
    Item(form, QStringLiteral("mnuProtocol"))->trigger();
    QVERIFY(form.Printing->LastTextViewer());
    form.Item(QStringLiteral("mnuPrint"))->trigger();
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(PdfPageCount(pdf), 2);
  }

  // The report dialog's print button: the report prints under the dialog's
  // caption and loses its 19 header lines, also when the print is cancelled.
  void reportPrint_data() {
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("pages");
    QTest::newRow("printed") << true << 2;
    QTest::newRow("cancelled") << false << -1;
  }
  void reportPrint() {
    QFETCH(bool, accept);
    QFETCH(int, pages);
    TMainFormRig rig;
    rig.WriteIni("Protocol=eBUS\r\n");
    TMainForm& form = rig.Start();
    const QString pdf = rig.Dir() + QStringLiteral("/report.pdf");
    form.Printing->Printer()->setOutputFormat(QPrinter::PdfFormat);
    form.Printing->Printer()->setOutputFileName(pdf);
    ReportLines() = Lines(19) + QStringList{QStringLiteral("body")} + Lines(60);
    ScriptedPrompts prompts;
    prompts.ExpectPrint(accept);
    if (accept) prompts.ExpectMessage(QStringLiteral("Printing \""), PbOk);
    SendMessage(&form, WM_PRINT_REPORT, 0, qintptr(0));
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(PdfPageCount(pdf), pages);
    QCOMPARE(ReportLines().size(), 61);
    QCOMPARE(ReportLines().constFirst(), QStringLiteral("body"));
    ReportLines().clear();
  }

  // A tool item opens its window once; the next click brings it back.
  void toolItemOnce() {
    TMainFormRig rig;
    rig.WriteIni("Protocol=eBUS\r\n");
    TMainForm& form = rig.Start();
    int created = 0;
    TWindowRegistry::Instance().Register(QStringLiteral("frmVarsDlg"), [&](const TWindowContext&) {
      ++created;
      return new QWidget;
    });
    QAction* item = Item(form, QStringLiteral("mnuTool_frmVarsDlg"));
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("&Variablen"));
    item->trigger();
    item->trigger();
    QCOMPARE(created, 1);
    QCOMPARE(form.MdiArea->subWindowList().size(), 1);
  }

  // F8 writes the active child's image into the working directory; without
  // a child nothing is written.
  void saveBitmap() {
    TMainFormRig rig;
    rig.WriteIni("Protocol=eBUS\r\n");
    TMainForm& form = rig.Start();
    form.Item(QStringLiteral("mnuSaveBitmap"))->trigger();
    QVERIFY(QDir(rig.Dir()).entryList({QStringLiteral("*.bmp")}).isEmpty());
    auto* child = new QWidget;
    child->setWindowTitle(QStringLiteral("VTK 570"));
    form.AddChild(child);
    form.Item(QStringLiteral("mnuSaveBitmap"))->trigger();
    const QStringList written = QDir(rig.Dir()).entryList({QStringLiteral("VTK 570_*.bmp")});
    QCOMPARE(written.size(), 1);
    QVERIFY(!QImage(rig.Dir() + QLatin1Char('/') + written.first()).isNull());
  }

  // The link items carry the captions of Tyn.Ini and open only what they name.
  void linkItems() {
    TMainFormRig rig;
    rig.WriteIni("Protocol=eBUS\r\n", "[Web]\r\nHome=www.example.org\r\nMail=&service@example.org\r\n");
    TMainForm& form = rig.Start();
    QVERIFY(form.Item(QStringLiteral("mnuHomepage"))->text() == QStringLiteral("www.example.org"));
    QList<QUrl> opened;
    SetUrlOpener([&](const QUrl& url) {
      opened << url;
      return true;
    });
    form.Item(QStringLiteral("mnuHomepage"))->trigger();
    form.Item(QStringLiteral("mnuInfoVarnik"))->trigger();
    QCOMPARE(opened, (QList<QUrl>{QUrl(QStringLiteral("http://www.example.org")),
                                  QUrl(QStringLiteral("mailto:service@example.org"))}));
  }
};

QTEST_MAIN(TestMainFormDocuments)
#include "tst_mainform_documents.moc"
