/*
 * Draws page layouts, pictures and window images on a printer, and opens the viewers whose
 * contents can be printed. TPrintService runs the dialogs and picks what to print; the drawing
 * functions report a failure as a plain false, which the service turns into a message. For a
 * layout, PrintLayout steps through the pages and PaintLayoutPage draws one, with LayoutToDevice
 * and PrintFont turning positions and heights into device units. Each new viewer is remembered in
 * a QPointer, and PrintActiveChild compares the active form with those pointers to choose the
 * layout.
 */
#include "shell/printing.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>

#include "core/prompt.h"
#include "core/sinks.h"
#include "core/textfile.h"
#include "core/ticks.h"
#include "core/waitcursor.h"
#include "shell/fileopenwin.h"
#include "shell/langtables.h"
#include "shell/picturewin.h"
#include "shell/reportlines.h"
#include "shell/windowregistry.h"

namespace {

// Layout positions count 0.1 mm and an inch is 25.4 mm, so 254 of them make an inch. At 600 dpi a
// distance of 250 (25 mm) becomes 250 * 600 / 254, about 591 device units.
constexpr qreal kLoMetricPerInch = 254.0;

QString langText(const char* key) {
  LoadLangTables();
  return LangText(QString::fromLatin1(key));
}

// Falls back to the title of the MDI subwindow around the form when the form has none of its own.
// The result can still be empty, for instance for an untitled form outside any subwindow.
QString formCaption(const QWidget* form) {
  QString caption = form->windowTitle();
  if (caption.isEmpty())
    if (const auto* child = qobject_cast<const QMdiSubWindow*>(form->parentWidget()))
      caption = child->windowTitle();
  return caption;
}

// The lines of a memo, one per paragraph; none for an empty memo.
QStringList memoLines(const QObject* memo) {
  // Neither editor class derives from the other, so each is tried in turn. A null memo fails both
  // casts and ends up as an empty list.
  const QTextDocument* doc = nullptr;
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(memo))
    doc = plain->document();
  else if (const auto* rich = qobject_cast<const QTextEdit*>(memo))
    doc = rich->document();
  // An empty document still has one block; without this test an empty memo would come back as one
  // empty line.
  if (!doc || doc->isEmpty()) return {};
  QStringList lines;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) lines.append(block.text());
  return lines;
}

// The memo of an EEPROM image listing window; null for any other window.
const QObject* epxMemo(const QWidget* form) {
  if (form->objectName().compare(QLatin1String("frmEPXFile"), Qt::CaseInsensitive) != 0) return nullptr;
  const QObject* memo = form->findChild<QObject*>(QStringLiteral("memoEpxFile"));
  if (qobject_cast<const QPlainTextEdit*>(memo) || qobject_cast<const QTextEdit*>(memo)) return memo;
  return nullptr;
}

void showViewer(QMdiArea* area, QWidget* viewer) {
  if (area)
    AddMdiChild(area, viewer);
  else
    viewer->show();
}

// What the picture reader says about a file it could not read.
QString pictureError(const QString& fileName) {
  QImageReader reader(fileName);
  reader.setDecideFormatFromContent(true);
  reader.read();
  QString why = reader.errorString();
  if (why.isEmpty()) why = QStringLiteral("The file is not a picture.");
  return fileName + QLatin1Char('\n') + why;
}

}  // namespace

// ---- Renderer ---------------------------------------------------------------

QPointF LayoutToDevice(TPrintLayout::TUnits units, QPointF position, qreal dpiX, qreal dpiY) {
  if (units == TPrintLayout::TUnits::Device) return position;
  // The layout's y grows upwards from the top edge; the device's downwards.
  return {position.x() * dpiX / kLoMetricPerInch, -position.y() * dpiY / kLoMetricPerInch};
}

QFont PrintFont(int cellHeight, QPaintDevice* device) {
  const QString family = QStringLiteral("Courier New");
  QFont font =
      QFontDatabase::hasFamily(family) ? QFont(family) : QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setStyleHint(QFont::TypeWriter);
  // A pixel size must be above zero, so a height of zero or less is taken as 1.
  const int cell = std::max(1, cellHeight);
  font.setPixelSize(cell);
  // A pixel size sets the em; the cell (ascent + descent) is taller. Shrink
  // so the cell fits, or lines set a cell apart would touch.
  const QFontMetricsF metrics(font, device);
  const qreal actual = metrics.ascent() + metrics.descent();
  // Scales in proportion: with a cell of 94 and an actual height of 106 the size becomes 94 * 94 /
  // 106 = 83.4, cut to 83. Cutting instead of rounding keeps the size from going above the
  // computed value. A font that already fits keeps its size.
  if (actual > cell) font.setPixelSize(std::max(1, int(qreal(cell) * cell / actual)));
  return font;
}

void PaintLayoutPage(QPainter& painter, const TPrintLayout& layout, int page) {
  if (page < 0 || page >= layout.Pages.size()) return;
  QPaintDevice* device = painter.device();
  const qreal dpiX = device->logicalDpiX();
  const qreal dpiY = device->logicalDpiY();
  // A height in 0.1 mm goes through the vertical resolution: 40 at 600 dpi gives about 94.49,
  // rounded to 94 below.
  const qreal cell = layout.Units == TPrintLayout::TUnits::LoMetric
                         ? layout.FontHeight * dpiY / kLoMetricPerInch
                         : qreal(layout.FontHeight);
  painter.setFont(PrintFont(qRound(cell), device));
  painter.setPen(Qt::black);
  // Layout positions name the top of a text cell, but drawText takes the baseline, so the ascent
  // is added to y. It has to be measured after setFont, on the same device.
  const qreal ascent = QFontMetricsF(painter.font(), device).ascent();
  for (const TPrintItem& item : layout.Pages.at(page).Items) {
    const QPointF top = LayoutToDevice(layout.Units, QPointF(item.X, item.Y), dpiX, dpiY);
    painter.drawText(QPointF(top.x(), top.y() + ascent), item.Text);
  }
}

bool PrintLayout(QPrinter* printer, const TPrintLayout& layout) {
  QPainter painter;
  if (!printer || !painter.begin(printer)) return false;
  for (int page = 0; page < layout.Pages.size(); ++page) {
    // begin() has already opened the first sheet, so newPage() comes before every page but the
    // first; calling it for page 0 too would put out a blank sheet.
    if (page > 0 && !printer->newPage()) {
      painter.end();
      return false;
    }
    PaintLayoutPage(painter, layout, page);
  }
  // The result of end() counts too, so true means that starting, every page change and finishing
  // all succeeded.
  return painter.end();
}

bool PrintPicture(QPrinter* printer, const QString& caption, const QPixmap& picture) {
  QPainter painter;
  if (!printer || !painter.begin(printer)) return false;
  painter.setPen(Qt::black);
  const qreal ascent = QFontMetricsF(painter.font(), printer).ascent();
  painter.drawText(QPointF(10, 10 + ascent), caption);
  if (!picture.isNull()) painter.drawPixmap(QRect(0, 0, printer->width(), printer->height()), picture);
  return painter.end();
}

bool PrintWindowImage(QPrinter* printer, const QImage& image) {
  QPainter painter;
  if (!printer || !painter.begin(printer)) return false;
  if (!image.isNull()) {
    // The largest size with the image's proportions that fits the page: an 800 x 600 image on a
    // 4000 x 6000 area becomes 4000 x 3000. A smaller image is enlarged as well.
    const QSize size = image.size().scaled(printer->width(), printer->height(), Qt::KeepAspectRatio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size), image);
  }
  return painter.end();
}

// ---- Viewer items -------------------------------------------------------------

QString TViewerItem::Title() const { return langText(TitleKey); }
QString TViewerItem::Filter() const { return langText(FilterKey); }

QString TViewerItem::DefaultExt() const {
  QString ext = langText(DefaultExtKeys[0]);
  if (DefaultExtKeys[1]) ext += QLatin1Char(';') + langText(DefaultExtKeys[1]);
  return ext;
}

// The list is built on the first call and lives until the program ends, so references to it and
// the pointers FindViewerItem returns into it stay valid.
const QList<TViewerItem>& ViewerItems() {
  static const QList<TViewerItem> items = {
      {"mnuStatistik",
       "Statistics",
       "strcStatDateiOeffnen",
       "strcFilterSTA",
       {"strcDefaultExtSTA", nullptr},
       nullptr,
       false},
      {"mnuProtocol",
       "Protocol",
       "strcProtDateiOeffnen",
       "strcFilterLOG_TXT",
       {"strcDefaultExtLog", "strcDefaultExtTXT"},
       nullptr,
       false},
      {"mnuNFSParameter",
       "Adjustable parameters",
       "strcParamDateiOeffnen",
       "strcFilterEPM_EPK",
       {"strcDefaultExtEPK", "strcDefaultExtEPM"},
       "PWPara",
       false},
      {"mnuKesselParas",
       "Expert parameters",
       "strcParamDateiOeffnen",
       "strcFilterEPM_EPK",
       {"strcDefaultExtEPK", "strcDefaultExtEPM"},
       "HWPara",
       false},
      {"mnuFSParameter",
       "Fixed parameters",
       "strcParamDateiOeffnen",
       "strcFilterEPB",
       {"strcDefaultExtEPB", nullptr},
       "PWPara",
       false},
      {"mnuBrennerparas",
       "Safety parameters",
       "strcParamDateiOeffnen",
       "strcFilterEPB",
       {"strcDefaultExtEPB", nullptr},
       "HWPara",
       false},
      {"mnuGraphic",
       "Graphic",
       "strcGraphikDateiOeffnen",
       "strcFilterBMP_WMF",
       {"strcDefaultExtWMF", "strcDefaultExtBMP"},
       nullptr,
       true},
  };
  return items;
}

const TViewerItem* FindViewerItem(const QString& itemName) {
  for (const TViewerItem& item : ViewerItems())
    if (itemName.compare(QLatin1String(item.ItemName), Qt::CaseInsensitive) == 0) return &item;
  return nullptr;
}

// ---- Service --------------------------------------------------------------------

TPrintService::TPrintService(QObject* parent)
    : QObject(parent), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

// Defined here because the header only declares QPrinter, and unique_ptr needs the complete type
// to delete it.
TPrintService::~TPrintService() = default;

TfrmFileOpen* TPrintService::LastTextViewer() const { return m_lastTextViewer; }
TfrmPicture* TPrintService::LastPictureViewer() const { return m_lastPictureViewer; }

bool TPrintService::ConfirmPrint(const QString& caption) {
  if (!Prompt().PrintDialog(m_printer.get())) return false;
  return AskOkCancel(QStringLiteral("Printing \"") + caption + QLatin1Char('"'));
}

// Tells the user about a failed job and hands the result on. It is called only after ConfirmPrint
// has agreed, so a cancelled print brings no error message.
bool TPrintService::Printed(bool ok) {
  if (!ok) ShowError(QStringLiteral("Printing failed: the printer did not accept the job."));
  return ok;
}

bool TPrintService::PrintActiveChild(QWidget* activeForm) {
  if (!activeForm) return false;
  // The dialogs run their own event loops: the window may close meanwhile.
  const QPointer<QWidget> form(activeForm);
  const QString caption = formCaption(activeForm);
  if (!ConfirmPrint(caption) || !form) return false;
  bool ok = false;
  // The order of the tests decides the layout. Only the text viewer and the picture viewer created
  // last are recognised; an older one no longer matches its branch, and a form that matches none
  // is printed as a window image.
  if (m_lastTextViewer && form == m_lastTextViewer.data()) {
    ok = PrintLayout(m_printer.get(), LayoutViewerPrint(caption, memoLines(m_lastTextViewer->memoFileOpen)));
  } else if (const QObject* memo = epxMemo(form)) {
    ok = PrintLayout(m_printer.get(), LayoutEpxPrint(caption, memoLines(memo)));
  } else if (m_lastPictureViewer && form == m_lastPictureViewer.data()) {
    // A file no reader understood (a metafile) left the viewer empty: the
    // caption alone is printed.
    ok = PrintPicture(m_printer.get(), caption, m_lastPictureViewer->Image1->pixmap());
  } else {
    ok = PrintWindowImage(m_printer.get(), form->grab().toImage());
  }
  form->update();
  return Printed(ok);
}

bool TPrintService::PrintReport(const QString& reportCaption) {
  bool confirmed = ConfirmPrint(reportCaption);
  // A cancelled confirmation skips the printing but still reaches the header removal below; an
  // early return here would leave the header in front of the report.
  bool ok = confirmed && PrintLayout(m_printer.get(), LayoutReportPrint(reportCaption, ReportLines()));
  // The report dialog put its header in front for this print only; it goes
  // whether or not anything was printed, but never more than the list holds.
  RemoveLeadingLines(ReportLines(), ReportHeaderLineCount);
  return confirmed && Printed(ok);
}

bool TPrintService::PrinterSetup() { return Prompt().PrinterSetupDialog(m_printer.get()); }

TfrmFileOpen* TPrintService::OpenFileViewer(QMdiArea* area, const QString& defaultExt, const QString& filter,
                                            const QString& title, IStatusSink* status) {
  QString fileName;
  // This call takes the three texts in the opposite order to the parameters above. All are
  // strings, so a mix-up would still compile.
  if (!ExecuteOpenDialog(title, filter, defaultExt, fileName)) return nullptr;
  if (!OpenTextFileRead(fileName)) return nullptr;  // it told the user why
  // Read and closed before the waits below: a handler that runs inside them
  // must find the shared text file free.
  QStringList lines;
  TextFile& file = SharedTextFile();
  while (!file.AtEnd()) lines.append(file.ReadLine());
  CloseTextFile();

  IStatusSink& sink = status ? *status : StatusSink();
  // Held in a QPointer because the viewer can be closed and destroyed during the delays below; the
  // text is then dropped and null is returned.
  QPointer<TfrmFileOpen> viewer = new TfrmFileOpen();
  viewer->setWindowTitle(fileName);
  showViewer(area, viewer);
  m_lastTextViewer = viewer;
  {
    TWaitCursor wait;
    sink.SetStatusText(QStringLiteral("Loading file..."));
    DelayMs(50);
    if (viewer) viewer->memoFileOpen->setPlainText(lines.join(QLatin1Char('\n')));
    DelayMs(50);
  }
  sink.SetStatusText(QString());
  return viewer;
}

TfrmPicture* TPrintService::OpenGraphic(QMdiArea* area, IStatusSink* /*status*/) {
  // The next lines rely on ViewerItems holding an item of this name; rename both together.
  const TViewerItem* item = FindViewerItem(QStringLiteral("mnuGraphic"));
  QString fileName;
  if (!ExecuteOpenDialog(item->Title(), item->Filter(), item->DefaultExt(), fileName)) return nullptr;
  // Only proves the file can be opened; the picture is read on its own below.
  if (!OpenTextFileRead(fileName)) return nullptr;
  CloseTextFile();

  QPointer<TfrmPicture> viewer = new TfrmPicture();
  viewer->setWindowTitle(fileName);
  showViewer(area, viewer);
  m_lastPictureViewer = viewer;
  bool loaded = false;
  {
    TWaitCursor wait;
    loaded = viewer->LoadPicture(fileName);
  }
  // The viewer stays, empty, when the picture could not be read.
  if (!loaded) ShowError(pictureError(fileName));
  return viewer;
}

QWidget* TPrintService::OpenViewerItem(QMdiArea* area, const TViewerItem& item, IStatusSink* status) {
  if (item.Picture) return OpenGraphic(area, status);
  return OpenFileViewer(area, item.DefaultExt(), item.Filter(), item.Title(), status);
}
