// Printing and the file viewers: the page layouts of the text viewer, the
// service report and the EEPROM image listing as pure functions; the print
// service printing into PDF files (pages counted in the file) through
// scripted print dialogs and questions; the text and picture viewers opened
// through scripted open dialogs on fixture files.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

#include "core/sinks.h"
#include "core/textfile.h"
#include "shell/fileopenwin.h"
#include "shell/langtables.h"
#include "shell/picturewin.h"
#include "shell/printing.h"
#include "shell/printlayout.h"
#include "shell/reportlines.h"
#include "shell/windowregistry.h"
#include "tests/support/pdfpages.h"
#include "tests/support/scriptedprompts.h"

using namespace Qt::StringLiterals;

namespace {

QStringList numberedLines(const QString& prefix, int count, int first = 1) {
  QStringList lines;
  for (int i = 0; i < count; ++i) lines.append(prefix + QString::number(first + i));
  return lines;
}

// A short write counts as failure as well as a failed open, so a fixture that was cut off stops
// the test at its QVERIFY.
bool writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every line gets a CR LF, the last one too, so the viewer must not turn the final line end into
// an extra empty line. Text goes out as Latin-1; characters outside it would be lost.
bool writeTextFile(const QString& path, const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) bytes += line.toLatin1() + "\r\n";
  return writeBytes(path, bytes);
}

// Every text of every page, and where it stands.
struct TPlacedText {
  // Index into Pages, counted from 0, while the printed page numbers start at 1.
  int Page;
  TPrintItem Item;
};
// Keeps page order and, within a page, the order of the layout's own items.
// epxListingEveryLineOnce relies on that order to meet a row's left text before its right one.
QList<TPlacedText> allItems(const TPrintLayout& layout) {
  QList<TPlacedText> out;
  for (int p = 0; p < layout.Pages.size(); ++p)
    for (const TPrintItem& item : layout.Pages.at(p).Items) out.append({p, item});
  return out;
}

// True when some pixel of the band is darker than mid grey.
bool hasInk(const QImage& image, const QRect& band) {
  // Clipping keeps pixel() inside the image. A band wholly outside the image leaves nothing to
  // scan and gives false, so a negated check proves something only if its band lies on the image.
  const QRect r = band.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(image.pixel(x, y)) < 128) return true;
  return false;
}

// Records each status text in order, empty ones included, so a test can see that a message was
// shown and then cleared again. Panel texts are dropped.
class TRecordingStatus final : public IStatusSink {
 public:
  QStringList Texts;
  void SetStatusText(const QString& text) override { Texts.append(text); }
  void SetPanelText(int, const QString&) override {}
};

// A stand-in for the EEPROM image listing window: its form name and memo.
QWidget* makeEpxForm(const QStringList& lines) {
  // The form is a bare QWidget, so its class tells the print service nothing; the object names of
  // form and memo are what set it apart from other windows. The window title becomes the document
  // name in the print question. The form is returned without a parent, and memo and layout belong
  // to it.
  auto* form = new QWidget();
  form->setObjectName(u"frmEPXFile"_s);
  form->setWindowTitle(u"EEPROM VTK 570"_s);
  auto* memo = new QPlainTextEdit(form);
  memo->setObjectName(u"memoEpxFile"_s);
  memo->setPlainText(lines.join(u'\n'));
  (new QVBoxLayout(form))->addWidget(memo);
  return form;
}

}  // namespace

// The printing tests share one pattern: script the expected dialogs in the order they will appear,
// send the service's printer to a PDF file, call the service, then check that all prompts were
// answered and count the pages in the file. Nothing reaches a real printer and no dialog waits for
// a user.
class TestPrinting : public QObject {
  Q_OBJECT

 private:
  // One folder for the whole run, shared by all tests and data rows. Fixture names therefore have
  // to be distinct or harmless to overwrite.
  QTemporaryDir m_dir;
  // Counts up across all tests, which keeps every PDF name unique; a check that no file exists
  // would otherwise trip over the output of an earlier job.
  int m_jobs = 0;

  // A fresh PDF file name for the service's printer.
  QString printToPdf(TPrintService& service) {
    // Call this before each print, also for a second print with the same service; otherwise the
    // next job would go to the previous file name.
    const QString path = m_dir.filePath(u"job%1.pdf"_s.arg(++m_jobs));
    service.Printer()->setOutputFormat(QPrinter::PdfFormat);
    service.Printer()->setOutputFileName(path);
    return path;
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    // The expected texts below ("Page 1", "Printing failed", "Open protocol file") are the English
    // ones, so the tables are loaded and the language is set before any test runs.
    LoadLangTables();
    TLangTexts::Instance().SetLanguage(LangEnglish);
  }

  // The report list is global and PrintReport shortens it. Qt Test calls init before every data
  // row, so no row inherits lines from the one before.
  void init() { ReportLines().clear(); }

  // ---- Pure layout ---------------------------------------------------------

  void expandLineForPrint_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");
    // A tab becomes five blanks wherever it stands; it is not aligned to a tab stop. Two tabs
    // therefore give exactly ten blanks.
    QTest::newRow("letter tab letter") << u"a\tb"_s << u"a     b"_s;
    QTest::newRow("two tabs") << u"\t\t"_s << QString(10, u' ');
    // Each control character turns into one blank, so unlike with tabs the length of the line does
    // not change.
    QTest::newRow("control characters") << u"x\x01y\rz\x1f"_s << u"x y z "_s;
    QTest::newRow("printable stays") << u"Zündung ~ 100%"_s << u"Zündung ~ 100%"_s;
    QTest::newRow("empty") << QString() << QString();
    // The walk counts the blanks it inserted: the tab at position 1000 is the
    // last one expanded, the one after it lies beyond the walk.
    QTest::newRow("tabs at the walk's end")
        << QString(999, u'a') + u"\t\t"_s << QString(999, u'a') + QString(5, u' ') + u"\t"_s;
    // The 1000 letters fill indexes 0 to 999, so the control character at index 1000 is already
    // past the walk and stays as it is.
    QTest::newRow("control beyond 1000")
        << QString(1000, u'a') + u"\x01"_s << QString(1000, u'a') + u"\x01"_s;
  }
  void expandLineForPrint() {
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QCOMPARE(ExpandLineForPrint(line), expected);
  }

  void reportPageCount_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("pages");
    // An empty report still yields a page, so the count is not a plain rounding up of lines / 66,
    // which would give 0 here.
    QTest::newRow("empty still one page") << 0 << 1;
    QTest::newRow("66 fit one page") << 66 << 1;
    QTest::newRow("67") << 67 << 2;
    QTest::newRow("200") << 200 << 4;
    // 151 full pages hold 9966 lines; the remaining 34 need page 152.
    QTest::newRow("10000") << 10000 << 152;
  }
  void reportPageCount() {
    QFETCH(int, lines);
    QFETCH(int, pages);
    QCOMPARE(ReportPageCount(lines), pages);
    // The page count printed as "Page 1/4" and the number of pages laid out have to agree, so both
    // are checked against the same figure.
    QCOMPARE(LayoutReportPrint(u"R"_s, numberedLines(u"R"_s, lines)).Pages.size(), pages);
  }

  // Headings and positions: which text stands where on which page.
  void layoutPositions_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("text");
    const QString file = u"C:/Data/VTK570.STA"_s;
    QTest::newRow("viewer caption") << u"viewer"_s << 52 << 1 << 0 << 0 << 200 << -150 << file;
    QTest::newRow("viewer page number") << u"viewer"_s << 52 << 1 << 0 << 1 << 1700 << -150 << u"Page 1"_s;
    QTest::newRow("viewer first row") << u"viewer"_s << 52 << 1 << 0 << 2 << 200 << -250 << u"L1"_s;
    // Two headings come first, so row r of a viewer page, counted from 0, is item 2 + r. Row 51 is
    // item 53 and stands at -250 - 48 * 51 = -2698; y is negative because this layout counts
    // upwards from the top edge.
    QTest::newRow("viewer row 52") << u"viewer"_s << 52 << 1 << 0 << 53 << 200 << -250 - 48 * 51 << u"L52"_s;
    QTest::newRow("viewer page 2 caption") << u"viewer"_s << 53 << 2 << 1 << 0 << 200 << -150 << file;
    QTest::newRow("viewer page 2 number") << u"viewer"_s << 53 << 2 << 1 << 1 << 1700 << -150 << u"Page 2"_s;
    QTest::newRow("viewer line 53 on top") << u"viewer"_s << 53 << 2 << 1 << 2 << 200 << -250 << u"L53"_s;
    // Page 1 of a report carries the total and no caption, so the page number is item 0 and the
    // lines start at item 1. Later pages have the caption as item 0 and a number without the total
    // as item 1.
    QTest::newRow("report page 1 of 4") << u"report"_s << 200 << 4 << 0 << 0 << 1700 << -150 << u"Page 1/4"_s;
    QTest::newRow("report first line") << u"report"_s << 200 << 4 << 0 << 1 << 200 << -200 << u"L1"_s;
    QTest::newRow("report line 66") << u"report"_s << 200 << 4 << 0 << 66 << 200 << -200 - 36 * 65
                                    << u"L66"_s;
    QTest::newRow("report page 2 caption") << u"report"_s << 200 << 4 << 1 << 0 << 200 << -150 << file;
    QTest::newRow("report page 2 number") << u"report"_s << 200 << 4 << 1 << 1 << 1700 << -150 << u"Page 2"_s;
    QTest::newRow("report line 67 on top") << u"report"_s << 200 << 4 << 1 << 2 << 200 << -200 << u"L67"_s;
    QTest::newRow("report page 4") << u"report"_s << 200 << 4 << 3 << 1 << 1700 << -150 << u"Page 4"_s;
    QTest::newRow("report 66 lines: 1/1")
        << u"report"_s << 66 << 1 << 0 << 0 << 1700 << -150 << u"Page 1/1"_s;
    QTest::newRow("report 67 lines: 1/2")
        << u"report"_s << 67 << 2 << 0 << 0 << 1700 << -150 << u"Page 1/2"_s;
    QTest::newRow("listing caption") << u"epx"_s << 300 << 4 << 0 << 0 << 400 << 100 << file;
    QTest::newRow("listing row 0 left") << u"epx"_s << 300 << 4 << 0 << 1 << 400 << 200 << u"L1"_s;
    QTest::newRow("listing row 0 right") << u"epx"_s << 300 << 4 << 0 << 2 << 2400 << 200 << u"L65"_s;
    QTest::newRow("listing row 51 right")
        << u"epx"_s << 300 << 4 << 0 << 104 << 2400 << 200 + 95 * 51 << u"L116"_s;
    QTest::newRow("listing page 2 caption") << u"epx"_s << 300 << 4 << 1 << 0 << 400 << 100 << file;
    // Page 1 ends after row 51, in the middle of the first block of 128 lines, so page 2 goes on
    // with L53 on the left and not with a new block.
    QTest::newRow("listing page 2 row 0") << u"epx"_s << 300 << 4 << 1 << 1 << 400 << 200 << u"L53"_s;
  }
  void layoutPositions() {
    QFETCH(QString, kind);
    QFETCH(int, lines);
    QFETCH(int, pages);
    QFETCH(int, page);
    QFETCH(int, item);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QString, text);
    const QString caption = u"C:/Data/VTK570.STA"_s;
    const QStringList body = numberedLines(u"L"_s, lines);
    // Any kind other than "viewer" or "report" selects the listing, so a misspelt kind in a data
    // row would test the wrong layout.
    const TPrintLayout layout = kind == u"viewer"_s   ? LayoutViewerPrint(caption, body)
                                : kind == u"report"_s ? LayoutReportPrint(caption, body)
                                                      : LayoutEpxPrint(caption, body);
    QCOMPARE(layout.Pages.size(), pages);
    // Guards the at() below, which asserts on an index out of range; the page index is covered by
    // the page count checked just before.
    QVERIFY(item < layout.Pages.at(page).Items.size());
    QCOMPARE(layout.Pages.at(page).Items.at(item), (TPrintItem{x, y, text}));
  }

  void layoutUnitsAndFonts() {
    const QStringList body = numberedLines(u"L"_s, 3);
    const TPrintLayout viewer = LayoutViewerPrint(u"v"_s, body);
    const TPrintLayout report = LayoutReportPrint(u"r"_s, body);
    const TPrintLayout listing = LayoutEpxPrint(u"e"_s, body);
    // LoMetric units are 0.1 mm, so the viewer's font is 4 mm high and the report's 3 mm. The
    // listing measures in printer dots, so its printed size depends on the printer's resolution.
    QCOMPARE(viewer.Units, TPrintLayout::TUnits::LoMetric);
    QCOMPARE(viewer.FontHeight, 40);
    QCOMPARE(report.Units, TPrintLayout::TUnits::LoMetric);
    QCOMPARE(report.FontHeight, 30);
    QCOMPARE(listing.Units, TPrintLayout::TUnits::Device);
    QCOMPARE(listing.FontHeight, 90);
    // Viewer lines are made printable, report and listing lines print as they are.
    QCOMPARE(LayoutViewerPrint(u"v"_s, {u"a\tb"_s}).Pages.at(0).Items.at(2).Text, u"a     b"_s);
    QCOMPARE(LayoutReportPrint(u"r"_s, {u"a\tb"_s}).Pages.at(0).Items.at(1).Text, u"a\tb"_s);
  }

  void reportLinesPerPage_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<QList<int>>("perPage");
    QTest::newRow("200") << 200 << QList<int>{66, 66, 66, 2};
    QTest::newRow("66") << 66 << QList<int>{66};
    QTest::newRow("67") << 67 << QList<int>{66, 1};
    // The one page of an empty report is expected to hold no lines, just its heading.
    QTest::newRow("none") << 0 << QList<int>{0};
  }
  void reportLinesPerPage() {
    QFETCH(int, lines);
    QFETCH(QList<int>, perPage);
    const TPrintLayout layout = LayoutReportPrint(u"Protocol file VTK 570"_s, numberedLines(u"L"_s, lines));
    QList<int> counted;
    for (int p = 0; p < layout.Pages.size(); ++p) {
      const QList<TPrintItem>& items = layout.Pages.at(p).Items;
      // Page 1 has no left heading: only its page number stands above the lines.
      const int headings = p == 0 ? 1 : 2;
      // Makes sure the headings were all counted off: a heading further down the page would
      // otherwise pass as a report line and falsify the count.
      QVERIFY(std::none_of(items.begin() + headings, items.end(),
                           [](const TPrintItem& i) { return i.Y == PageHeadingY; }));
      if (p == 0) QCOMPARE(items.first().X, PageNumberX);
      counted.append(int(items.size()) - headings);
    }
    QCOMPARE(counted, perPage);
  }

  // The listing prints every line once, each row pairing line b + r with
  // line b + 64 + r of its block of 128, 52 rows a page.
  void epxListingEveryLineOnce_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("pages");
    // 300 lines are blocks of 128, 128 and 44. The last block fills the left column alone, which
    // makes 64 + 64 + 44 = 172 rows, and at 52 rows a page that takes 4 pages.
    QTest::newRow("300") << 300 << 4;  // rows 64 + 64 + 44
    QTest::newRow("116") << 116 << 2;  // one block, 64 rows
    QTest::newRow("52 left only") << 52 << 1;
    QTest::newRow("129") << 129 << 2;  // a second block of one line
    QTest::newRow("empty") << 0 << 1;
  }
  void epxListingEveryLineOnce() {
    QFETCH(int, lines);
    QFETCH(int, pages);
    // With an empty prefix and numbering from 0, each text is the index of its own line, which
    // toInt() turns back into a number below.
    const TPrintLayout layout = LayoutEpxPrint(u"EPX"_s, numberedLines(u""_s, lines, 0));
    QCOMPARE(layout.Pages.size(), pages);
    QHash<int, int> seen;
    QHash<QPair<int, int>, int> leftAt;  // (page, y) -> line
    for (const TPlacedText& t : allItems(layout)) {
      if (t.Item.Y == EpxCaptionY) {
        QCOMPARE(t.Item, (TPrintItem{400, 100, u"EPX"_s}));
        continue;
      }
      const int line = t.Item.Text.toInt();
      ++seen[line];
      // The division rounds, so the next check computes y back from the row; a text standing
      // between two rows fails there.
      const int row = (t.Item.Y - EpxFirstRowY) / EpxRowStep;
      QCOMPARE(t.Item.Y, EpxFirstRowY + EpxRowStep * row);
      QVERIFY(row >= 0 && row < 52);
      if (t.Item.X == EpxLeftX) {
        leftAt[{t.Page, t.Item.Y}] = line;
        // The row's place in the whole listing: 64 rows per block of 128 lines.
        const int globalRow = t.Page * 52 + row;
        QCOMPARE(line, globalRow / 64 * 128 + globalRow % 64);
      } else {
        QCOMPARE(t.Item.X, EpxRightX);
        // A right text needs a left partner already seen on the same page and height; a lone right
        // text would mean that the columns were filled in the wrong order.
        QVERIFY(leftAt.contains({t.Page, t.Item.Y}));
        QCOMPARE(line, leftAt.value({t.Page, t.Item.Y}) + 64);
      }
    }
    // The number of distinct lines and the count per line together exclude a missing line, a
    // repeated one and one that is not in the list.
    QCOMPARE(int(seen.size()), lines);
    for (int i = 0; i < lines; ++i) QCOMPARE(seen.value(i), 1);
  }

  // ---- Renderer ------------------------------------------------------------

  void layoutToDevice_data() {
    QTest::addColumn<bool>("device");
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<QPointF>("expected");
    QTest::newRow("0.1 mm at 254 dpi") << false << QPointF(200, -250) << 254.0 << QPointF(200, 250);
    // A position in 0.1 mm is multiplied by dpi / 254, as an inch has 254 such units, and y
    // changes its sign: 1700 becomes about 8031.5 dots and -150 about 708.7 dots down the page.
    QTest::newRow("0.1 mm at 1200 dpi")
        << false << QPointF(1700, -150) << 1200.0 << QPointF(1700 * 1200 / 254.0, 150 * 1200 / 254.0);
    // Positions already in printer units pass through with their sign, whatever the resolution.
    QTest::newRow("printer units unchanged") << true << QPointF(2400, 200) << 600.0 << QPointF(2400, 200);
  }
  void layoutToDevice() {
    QFETCH(bool, device);
    QFETCH(QPointF, position);
    QFETCH(qreal, dpi);
    QFETCH(QPointF, expected);
    const auto units = device ? TPrintLayout::TUnits::Device : TPrintLayout::TUnits::LoMetric;
    const QPointF got = LayoutToDevice(units, position, dpi, dpi);
    // The scaled values are not whole numbers, so they are compared with a small tolerance.
    QVERIFY2(qAbs(got.x() - expected.x()) < 1e-6 && qAbs(got.y() - expected.y()) < 1e-6,
             qPrintable(u"%1,%2"_s.arg(got.x()).arg(got.y())));
  }

  // On a device of 254 dpi one pixel is 0.1 mm: the heading is drawn in the
  // band from 15 mm down, the first line from 25 mm, and nothing above.
  void pagePaintedTopDown() {
    QImage image(2100, 600, QImage::Format_RGB32);
    // 10000 dots per metre are 254 dpi, so layout units and pixels coincide and the bands below
    // can be read straight from the layout positions.
    image.setDotsPerMeterX(10000);
    image.setDotsPerMeterY(10000);
    image.fill(Qt::white);
    {
      // The inner block ends the painter before the image's pixels are examined.
      QPainter painter(&image);
      PaintLayoutPage(painter, LayoutViewerPrint(u"HEADING"_s, {u"MMMMMMMM"_s}), 0);
    }
    // With a font height of 40 the heading fills rows 150 to 189 and the line rows 250 to 289. The
    // bands checked for no ink leave a pixel or two of margin around the text.
    QVERIFY(hasInk(image, QRect(200, 150, 300, 40)));
    QVERIFY(hasInk(image, QRect(1700, 150, 300, 40)));
    QVERIFY(hasInk(image, QRect(200, 250, 300, 40)));
    QVERIFY(!hasInk(image, QRect(0, 0, 2100, 148)));
    QVERIFY(!hasInk(image, QRect(0, 0, 198, 600)));
    QVERIFY(!hasInk(image, QRect(0, 292, 2100, 300)));
  }

  // ---- Report print ------------------------------------------------------------

  void reportPrint_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("pages");
    // The page count also shows that the whole list was printed: without its first 19 lines, 200
    // lines would fill 3 pages instead of 4.
    QTest::newRow("200 lines") << 200 << 4;
    QTest::newRow("66 lines") << 66 << 1;
    QTest::newRow("67 lines") << 67 << 2;
  }
  void reportPrint() {
    QFETCH(int, lines);
    QFETCH(int, pages);
    ScriptedPrompts prompts;
    TPrintService service;
    const QString pdf = printToPdf(service);
    ReportLines() = numberedLines(u"line "_s, lines);
    prompts.ExpectPrint(true).ExpectMessage(u"Printing \"Protocol file VTK 570\""_s, PbOk);
    QVERIFY(service.PrintReport(u"Protocol file VTK 570"_s));
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(PdfPageCount(pdf), pages);
    QCOMPARE(ReportLines(), numberedLines(u"line "_s, lines - 19, 20));
  }

  void reportPrintCancelled_data() {
    QTest::addColumn<bool>("dialogAccepted");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("left");
    // A cancelled print shortens the list just as a finished one does: 30 - 19 = 11 lines are
    // left.
    QTest::newRow("print dialog cancelled") << false << 30 << 11;
    QTest::newRow("question cancelled") << true << 30 << 11;
    // With fewer than 19 lines the list is simply emptied.
    QTest::newRow("fewer lines than the header") << false << 5 << 0;
    QTest::newRow("empty list") << true << 0 << 0;
  }
  void reportPrintCancelled() {
    QFETCH(bool, dialogAccepted);
    QFETCH(int, lines);
    QFETCH(int, left);
    ScriptedPrompts prompts;
    TPrintService service;
    const QString pdf = printToPdf(service);
    ReportLines() = numberedLines(u"line "_s, lines);
    prompts.ExpectPrint(dialogAccepted);
    // The question comes after the print dialog, so it is scripted only if that dialog is
    // accepted.
    if (dialogAccepted) prompts.ExpectMessage(u"Printing \"Report\""_s, PbCancel);
    QVERIFY(!service.PrintReport(u"Report"_s));
    QVERIFY(prompts.AllAnswered());
    QVERIFY(!QFile::exists(pdf));
    QCOMPARE(ReportLines().size(), left);
    if (left > 0) QCOMPARE(ReportLines().first(), u"line 20"_s);
  }

  void printJobRefusedIsReported() {
    ScriptedPrompts prompts;
    TPrintService service;
    service.Printer()->setOutputFormat(QPrinter::PdfFormat);
    // The folder does not exist, so the job cannot start although both prompts were accepted. The
    // user gets a message, PrintReport returns false, and the list still loses its 19 lines: 25 -
    // 19 = 6.
    service.Printer()->setOutputFileName(m_dir.filePath(u"no/such/folder/out.pdf"_s));
    ReportLines() = numberedLines(u"line "_s, 25);
    prompts.ExpectPrint(true).ExpectMessage(u"Printing \"R\""_s, PbOk).ExpectMessage(u"Printing failed"_s);
    QVERIFY(!service.PrintReport(u"R"_s));
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(ReportLines().size(), 6);
  }

  void printerSetup() {
    ScriptedPrompts prompts;
    TPrintService service;
    // The two scripted answers are used up in order, and PrinterSetup passes each one on as its
    // result.
    prompts.ExpectPrinterSetup(true).ExpectPrinterSetup(false);
    QVERIFY(service.PrinterSetup());
    QVERIFY(!service.PrinterSetup());
    QVERIFY(prompts.AllAnswered());
  }

  // ---- Viewers -------------------------------------------------------------------

  void viewerItems() {
    const QList<TViewerItem>& items = ViewerItems();
    QCOMPARE(items.size(), 7);
    // The name is looked up without regard to case; an unknown name gives a null pointer, as the
    // check on "mnuNothing" shows.
    const TViewerItem* protocol = FindViewerItem(u"MNUPROTOCOL"_s);
    QVERIFY(protocol);
    QCOMPARE(QString::fromLatin1(protocol->Caption), u"Protocol"_s);
    QCOMPARE(protocol->Title(), u"Open protocol file"_s);
    QCOMPARE(protocol->Filter(), u"LOG-file (*.LOG;*.TXT)|*.LOG;*.TXT"_s);
    QCOMPARE(protocol->DefaultExt(), u"*.LOG;*.TXT"_s);
    const TViewerItem* graphic = FindViewerItem(u"mnuGraphic"_s);
    QVERIFY(graphic && graphic->Picture);
    QCOMPARE(graphic->DefaultExt(), u"*.WMF;*.BMP"_s);
    QCOMPARE(QString::fromLatin1(FindViewerItem(u"mnuBrennerparas"_s)->ShownByKey), u"HWPara"_s);
    QVERIFY(!FindViewerItem(u"mnuNothing"_s));
    int pictures = 0;
    for (const TViewerItem& item : items) {
      // Title, filter and extension are looked up rather than stored as plain fields, so a missing
      // text for a new item shows up here, with the item's name in the failure.
      QVERIFY2(!item.Title().isEmpty() && !item.Filter().isEmpty() && !item.DefaultExt().isEmpty(),
               item.ItemName);
      pictures += item.Picture ? 1 : 0;
    }
    QCOMPARE(pictures, 1);
  }

  // The text viewer reads the file into a new child and prints 52 lines a page.
  void textViewerPrint_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("pages");
    QTest::newRow("52 lines") << 52 << 1;
    QTest::newRow("53 lines") << 53 << 2;
  }
  void textViewerPrint() {
    QFETCH(int, lines);
    QFETCH(int, pages);
    ScriptedPrompts prompts;
    TPrintService service;
    QMdiArea area;
    TRecordingStatus status;
    const QString file = m_dir.filePath(u"view%1.STA"_s.arg(lines));
    // The tab in each row must arrive in the viewer unchanged, since it is the print layout that
    // expands it and not the loading.
    QVERIFY(writeTextFile(file, numberedLines(u"row\t"_s, lines)));
    const TViewerItem* item = FindViewerItem(u"mnuStatistik"_s);
    prompts.ExpectOpenFile(file);
    auto* viewer = qobject_cast<TfrmFileOpen*>(service.OpenViewerItem(&area, *item, &status));
    QVERIFY(viewer);
    QCOMPARE(prompts.LastFileRequest().Title, u"Open statistic file"_s);
    QVERIFY(prompts.LastFileRequest().Filter.contains(u"(*.STA"_s));
    QCOMPARE(service.LastTextViewer(), viewer);
    QCOMPARE(viewer->windowTitle(), file);
    QCOMPARE(area.subWindowList().size(), 1);
    // The file ends with a line end, yet the document has no empty last block. With one, the 52
    // lines would count as 53 and spill onto a second page.
    QCOMPARE(viewer->memoFileOpen->document()->blockCount(), lines);
    QCOMPARE(viewer->memoFileOpen->document()->lastBlock().text(), u"row\t%1"_s.arg(lines));
    // The loading message is followed by an empty text that clears it. The two checks after the
    // next line show that the wait cursor was restored and the shared text file closed, both of
    // which would otherwise affect the rest of the program.
    QCOMPARE(status.Texts, (QStringList{u"Loading file..."_s, QString()}));
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(!SharedTextFile().IsOpen());

    const QString pdf = printToPdf(service);
    prompts.ExpectPrint(true).ExpectMessage(u"Printing \"%1\""_s.arg(file), PbOk);
    QVERIFY(service.PrintActiveChild(viewer));
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(PdfPageCount(pdf), pages);
  }

  // Only the viewer created last gets the line layout; an earlier one prints
  // as its window image, on one page.
  void onlyLastTextViewerGetsLineLayout() {
    ScriptedPrompts prompts;
    TPrintService service;
    QMdiArea area;
    const QString file = m_dir.filePath(u"long.LOG"_s);
    QVERIFY(writeTextFile(file, numberedLines(u"L"_s, 120)));
    prompts.ExpectOpenFile(file).ExpectOpenFile(file);
    // QPointer turns null when its widget is deleted, which is how the end of this test can tell
    // that the closed viewer is really gone.
    QPointer<TfrmFileOpen> first = service.OpenFileViewer(&area, u"*.LOG"_s, u"Log|*.LOG"_s, u"Open"_s);
    QPointer<TfrmFileOpen> second = service.OpenFileViewer(&area, u"*.LOG"_s, u"Log|*.LOG"_s, u"Open"_s);
    QVERIFY(first && second && first != second);
    QCOMPARE(service.LastTextViewer(), second.data());

    QString pdf = printToPdf(service);
    prompts.ExpectPrint(true).ExpectMessage(u"Printing"_s, PbOk);
    QVERIFY(service.PrintActiveChild(second));
    // 120 lines at 52 a page give 52 + 52 + 16, hence 3 pages; the single page below shows that
    // the first viewer, with the same file, took the other path.
    QCOMPARE(PdfPageCount(pdf), 3);
    pdf = printToPdf(service);
    prompts.ExpectPrint(true).ExpectMessage(u"Printing"_s, PbOk);
    QVERIFY(service.PrintActiveChild(first));
    QCOMPARE(PdfPageCount(pdf), 1);

    // Once closed, the last viewer is forgotten.
    second->close();
    // No event loop is running here, so the deferred deletion of the closed window has to be
    // delivered by hand before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!second);
    QVERIFY(!service.LastTextViewer());
    QVERIFY(prompts.AllAnswered());
  }

  void textFileNotOpened_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << u"missing.STA"_s << u"does not exist!"_s;
    QTest::newRow("a folder") << u"folder.STA"_s << u"Error while opening file"_s;
  }
  void textFileNotOpened() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    // A folder with the right extension exists but cannot be read as a file, which leads to the
    // second message instead of "does not exist!".
    QDir(m_dir.path()).mkpath(u"folder.STA"_s);
    ScriptedPrompts prompts;
    TPrintService service;
    QMdiArea area;
    prompts.ExpectOpenFile(m_dir.filePath(name)).ExpectMessage(message);
    // A text file that cannot be opened leaves no child window behind and no last viewer, unlike
    // an unreadable picture, whose viewer stays open.
    QVERIFY(!service.OpenFileViewer(&area, u"*.STA"_s, u"Statistics|*.STA"_s, u"Open"_s));
    QVERIFY(prompts.AllAnswered());
    QVERIFY(area.subWindowList().isEmpty());
    QVERIFY(!service.LastTextViewer());
  }

  void openDialogCancelled() {
    ScriptedPrompts prompts;
    TPrintService service;
    QMdiArea area;
    // An empty file name stands for a cancelled open dialog; one is scripted for each of the two
    // viewers. No message is expected, as cancelling is not an error.
    prompts.ExpectOpenFile(QString()).ExpectOpenFile(QString());
    QVERIFY(!service.OpenFileViewer(&area, u"*.STA"_s, u"Statistics|*.STA"_s, u"Open"_s));
    QVERIFY(!service.OpenGraphic(&area));
    QVERIFY(prompts.AllAnswered());
    QVERIFY(area.subWindowList().isEmpty());
  }

  void pictureViewer_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("BMP") << u"plant.BMP"_s << QByteArray("BMP");
    QTest::newRow("JPEG") << u"plant.jpg"_s << QByteArray("JPEG");
  }
  void pictureViewer() {
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    const QString file = m_dir.filePath(name);
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(file, format.constData()));
    ScriptedPrompts prompts;
    TPrintService service;
    QMdiArea area;
    prompts.ExpectOpenFile(file);
    TfrmPicture* viewer = service.OpenGraphic(&area);
    QVERIFY(viewer);
    QCOMPARE(prompts.LastFileRequest().Title, u"Open graphic file"_s);
    QCOMPARE(service.LastPictureViewer(), viewer);
    QCOMPARE(viewer->windowTitle(), file);
    // The picture keeps its own pixel size; it is not scaled when loaded.
    QCOMPARE(viewer->Image1->pixmap().size(), QSize(64, 48));
    QVERIFY(!QGuiApplication::overrideCursor());

    const QString pdf = printToPdf(service);
    prompts.ExpectPrint(true).ExpectMessage(u"Printing \"%1\""_s.arg(file), PbOk);
    QVERIFY(service.PrintActiveChild(viewer));
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(PdfPageCount(pdf), 1);
  }

  // No reader knows a metafile, nor garbage: the reader's message, and the
  // viewer stays empty under the file's name; it still prints its page.
  void pictureNotReadable_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("WMF") << u"plan.WMF"_s
                         << QByteArray::fromHex("d7cdc69a0000000000001027a00f000000") + QByteArray(64, '\0');
    QTest::newRow("garbage") << u"noise.BMP"_s << QByteArray("this is no picture at all");
  }
  void pictureNotReadable() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString file = m_dir.filePath(name);
    QVERIFY(writeBytes(file, bytes));
    ScriptedPrompts prompts;
    TPrintService service;
    QMdiArea area;
    // The expected text is just the file name, because the wording of the rest comes from the
    // image reader.
    prompts.ExpectOpenFile(file).ExpectMessage(file);
    TfrmPicture* viewer = service.OpenGraphic(&area);
    QVERIFY(prompts.AllAnswered());
    QVERIFY(viewer);
    QCOMPARE(area.subWindowList().size(), 1);
    QCOMPARE(viewer->windowTitle(), file);
    QVERIFY(viewer->Image1->pixmap().isNull());
    // The message says more than the name: the reader's own words.
    QVERIFY(prompts.Shown().last().size() > u"message: "_s.size() + file.size() + 1);
    QVERIFY(!QGuiApplication::overrideCursor());

    const QString pdf = printToPdf(service);
    prompts.ExpectPrint(true).ExpectMessage(u"Printing"_s, PbOk);
    QVERIFY(service.PrintActiveChild(viewer));
    QCOMPARE(PdfPageCount(pdf), 1);
  }

  // ---- Other children ----------------------------------------------------------

  void epxListingPrint() {
    ScriptedPrompts prompts;
    TPrintService service;
    QMdiArea area;
    QWidget* form = makeEpxForm(numberedLines(u"0x"_s, 300, 0));
    AddMdiChild(&area, form);
    const QString pdf = printToPdf(service);
    // The window title, not a file name, is the document name in the question. Four pages show
    // that the listing layout was used, as a window image takes one page.
    prompts.ExpectPrint(true).ExpectMessage(u"Printing \"EEPROM VTK 570\""_s, PbOk);
    QVERIFY(service.PrintActiveChild(form));
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(PdfPageCount(pdf), 4);
  }

  void anyOtherChildPrintsItsImage() {
    ScriptedPrompts prompts;
    TPrintService service;
    QMdiArea area;
    auto* form = new QLabel(u"Process view"_s);
    // A name the service has no layout for, so the window is printed as a picture of itself.
    form->setObjectName(u"frmVTK"_s);
    form->setWindowTitle(u"VTK 570"_s);
    form->resize(400, 300);
    AddMdiChild(&area, form);
    const QString pdf = printToPdf(service);
    prompts.ExpectPrint(true).ExpectMessage(u"Printing \"VTK 570\""_s, PbOk);
    QVERIFY(service.PrintActiveChild(form));
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(PdfPageCount(pdf), 1);
  }

  void nothingPrinted_data() {
    QTest::addColumn<bool>("child");
    QTest::addColumn<bool>("dialogAccepted");
    // Without a child the service must return before the print dialog, so nothing is scripted and
    // the second column has no effect.
    QTest::newRow("no child") << false << false;
    QTest::newRow("print dialog cancelled") << true << false;
    QTest::newRow("question cancelled") << true << true;
  }
  void nothingPrinted() {
    QFETCH(bool, child);
    QFETCH(bool, dialogAccepted);
    ScriptedPrompts prompts;
    TPrintService service;
    QMdiArea area;
    QWidget* form = nullptr;
    if (child) {
      form = makeEpxForm(numberedLines(u"L"_s, 10));
      AddMdiChild(&area, form);
      prompts.ExpectPrint(dialogAccepted);
      if (dialogAccepted) prompts.ExpectMessage(u"Printing \"EEPROM VTK 570\""_s, PbCancel);
    }
    const QString pdf = printToPdf(service);
    QVERIFY(!service.PrintActiveChild(form));
    QVERIFY(prompts.AllAnswered());
    QVERIFY(!QFile::exists(pdf));
  }
};

// Creates a QApplication, which the widgets, MDI areas and printers used here need.
QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
