#pragma once
// Printing and the file viewers of the main window.
//
// The renderer puts a TPrintLayout on a printer: 0.1 mm positions are turned
// into the device's coordinates (the y axis of the layout points up, the
// device's down; nothing is mirrored), in "Courier New" or, where that font is
// not installed, the system's fixed-pitch font.
//
// TPrintService is owned by the main window and has no window of its own. It
// keeps the one printer of the program (so choices made in the print and
// printer set-up dialogs stay for the next print), opens the text and picture
// viewers, remembers the last one of each kind it created, and prints the
// active child, or the service report in ReportLines, through the prompt
// service's print dialog and an OK/Cancel question.

#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "shell/printlayout.h"

class IStatusSink;
class QImage;
class QMdiArea;
class QPaintDevice;
class QPainter;
class QPixmap;
class QPrinter;
class QWidget;
class TfrmFileOpen;
class TfrmPicture;

// ---- Renderer ---------------------------------------------------------------

// Where a layout position lands on a device of the given resolution (dots per
// inch): 0.1 mm to device units with the y axis turned, or unchanged for a
// layout in device units.
QPointF LayoutToDevice(TPrintLayout::TUnits units, QPointF position, qreal dpiX, qreal dpiY);

// "Courier New" when installed, else the system's fixed-pitch font, sized so
// that one text cell (ascent plus descent) is cellHeight device units high on
// device.
QFont PrintFont(int cellHeight, QPaintDevice* device);

// Paints one page of layout with painter (already begun on its device).
void PaintLayoutPage(QPainter& painter, const TPrintLayout& layout, int page);

// Prints every page of layout as one job. False when the job could not be
// started (the printer refused it).
bool PrintLayout(QPrinter* printer, const TPrintLayout& layout);

// One page: caption at (10, 10) in printer units, then picture stretched over
// the whole printable area (a null picture leaves the caption alone).
bool PrintPicture(QPrinter* printer, const QString& caption, const QPixmap& picture);

// One page: the window image scaled to fit the printable area, keeping its
// proportions, from the top-left corner.
bool PrintWindowImage(QPrinter* printer, const QImage& image);

// ---- Viewer items of File > Open --------------------------------------------

struct TViewerItem {
  const char* ItemName;           // "mnuStatistik"
  const char* Caption;            // English caption, "Statistics"
  const char* TitleKey;           // open dialog title
  const char* FilterKey;          // open dialog filter ("text|pattern" form)
  const char* DefaultExtKeys[2];  // default extension; two are joined with ";"
  const char* ShownByKey;         // [Dlgs] key that shows the item; null: always shown
  bool Picture;                   // the picture viewer, else the text viewer

  // The dialog texts in the current language.
  QString Title() const;
  QString Filter() const;
  QString DefaultExt() const;
};

// mnuStatistik, mnuProtocol, mnuNFSParameter, mnuKesselParas, mnuFSParameter,
// mnuBrennerparas, mnuGraphic, in that order.
const QList<TViewerItem>& ViewerItems();
// The item of that menu item name (letter case ignored); null when none.
const TViewerItem* FindViewerItem(const QString& itemName);

// ---- The service --------------------------------------------------------------

class TPrintService : public QObject {
  Q_OBJECT
 public:
  explicit TPrintService(QObject* parent = nullptr);
  ~TPrintService() override;

  // The program's printer (tests direct it to a PDF file).
  QPrinter* Printer() const { return m_printer.get(); }

  // The viewers created last; null when none or closed since.
  TfrmFileOpen* LastTextViewer() const;
  TfrmPicture* LastPictureViewer() const;

  // File > Print for activeForm, the form of the active MDI child (null: no
  // child, nothing happens). The print dialog, then the question "Printing
  // "<caption>"" (OK/Cancel); then the last text viewer, an EEPROM image
  // listing (form "frmEPXFile" with memo "memoEpxFile"), the last picture
  // viewer each in their own layout, any other window as its image. The form
  // is repainted afterwards. True when a job was printed.
  bool PrintActiveChild(QWidget* activeForm);

  // WM_PRINT_REPORT: prints ReportLines (header lines in front) under the
  // report dialog's caption after the print dialog and the question, and in
  // every case removes the report header from ReportLines afterwards (never
  // more lines than it holds). True when a job was printed.
  bool PrintReport(const QString& reportCaption);

  // File > Printer settings: the printer set-up dialog. True when confirmed.
  bool PrinterSetup();

  // The text viewer: open dialog (title, filter in "text|pattern" form,
  // default extension), then the chosen file read through the shared text
  // file into a new viewer in area. Null when cancelled, when the file could
  // not be opened (the user has been told) or when the viewer was closed
  // while it loaded. status null: the program's status sink.
  TfrmFileOpen* OpenFileViewer(QMdiArea* area, const QString& defaultExt, const QString& filter,
                               const QString& title, IStatusSink* status = nullptr);

  // The picture viewer: open dialog of the Graphic item, then a new viewer in
  // area captioned with the file name. A file that cannot be read as a picture
  // shows the reader's message and leaves the viewer empty. Null when
  // cancelled or the file could not be opened.
  TfrmPicture* OpenGraphic(QMdiArea* area, IStatusSink* status = nullptr);

  // A File > Open item: OpenGraphic or OpenFileViewer with the item's texts.
  QWidget* OpenViewerItem(QMdiArea* area, const TViewerItem& item, IStatusSink* status = nullptr);

 private:
  // The print dialog and the question; false when either was cancelled.
  bool ConfirmPrint(const QString& caption);
  bool Printed(bool ok);

  std::unique_ptr<QPrinter> m_printer;
  QPointer<TfrmFileOpen> m_lastTextViewer;
  QPointer<TfrmPicture> m_lastPictureViewer;
};
