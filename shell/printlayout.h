#pragma once
// Where every text of a printout goes, worked out without a printer: the text
// viewer's pages, the service report's pages and the two-column EEPROM image
// listing. A renderer (shell/printing.h) puts a layout on paper.
//
// Text viewer and report positions are in 0.1 mm with the y axis pointing up
// from the top edge of the printable area, so lines have negative y (y = -250
// is 25 mm below the top). The listing is in the printer's own units (device
// pixels, y pointing down), as the listing has always been printed.
// A position is the top-left corner of the text's cell.

#include <QList>
#include <QString>
#include <QStringList>

struct TPrintItem {
  int X = 0;
  int Y = 0;
  QString Text;

  bool operator==(const TPrintItem&) const = default;
};

// One sheet: its texts in the order they are printed.
struct TPrintPage {
  QList<TPrintItem> Items;
};

struct TPrintLayout {
  enum class TUnits {
    LoMetric,  // 0.1 mm, y up
    Device,    // the printer's own units, y down
  };
  TUnits Units = TUnits::LoMetric;
  int FontHeight = 0;  // the height of a text cell, in Units
  QList<TPrintPage> Pages;
};

// Text viewer: 52 rows a page in a 4 mm font, the file name and "Page n" on top.
inline constexpr int ViewerRowsPerPage = 52;
inline constexpr int ViewerFontHeight = 40;
inline constexpr int ViewerFirstRowY = -250;
inline constexpr int ViewerRowStep = 48;
inline constexpr int PrintLeftX = 200;
inline constexpr int PageHeadingY = -150;
inline constexpr int PageNumberX = 1700;

// Report: 66 lines a page in a 3 mm font.
inline constexpr int ReportLinesPerPage = 66;
inline constexpr int ReportFontHeight = 30;
inline constexpr int ReportLineStep = ReportFontHeight + ReportFontHeight / 5;  // 36
inline constexpr int ReportFirstLineY = -200;

// EEPROM image listing, in printer units: two columns, the right one 64 lines
// behind the left one.
inline constexpr int EpxFontHeight = 90;
inline constexpr int EpxCaptionX = 400;
inline constexpr int EpxCaptionY = 100;
inline constexpr int EpxLeftX = 400;
inline constexpr int EpxRightX = 2400;
inline constexpr int EpxFirstRowY = 200;
inline constexpr int EpxRowStep = 95;
inline constexpr int EpxRowsPerBlock = 64;

// A viewer line made printable: over the first 1000 positions (counted while
// the line grows), a tab becomes five blanks and any other character below 32
// one blank. Later positions stay as they are.
QString ExpandLineForPrint(const QString& line);

// The pages a report of lineCount lines takes (66 lines each); at least one.
int ReportPageCount(int lineCount);

// The text viewer's printout: on every page caption at (200, -150) and
// "Page n" at (1700, -150), then up to 52 lines, each passed through
// ExpandLineForPrint, at x 200 and y -250 - 48 x row. At least one page.
TPrintLayout LayoutViewerPrint(const QString& caption, const QStringList& lines);

// The report's printout: page 1 carries only "Page 1/N" at (1700, -150); every
// later page caption at (200, -150) and "Page k" at (1700, -150). Up to 66
// lines a page at x 200 and y -200 - 36 x row. At least one page.
TPrintLayout LayoutReportPrint(const QString& caption, const QStringList& lines);

// The EEPROM image listing's printout: the lines go in blocks of 128, each
// block printed as 64 rows holding line b + r on the left (x 400) and line
// b + 64 + r on the right (x 2400). The rows flow over pages of 52, row r of a
// page at y 200 + 95 x r, the caption at (400, 100) on every page. Every line
// is printed exactly once; page 1 pairs line r with line r + 64. At least one
// page.
TPrintLayout LayoutEpxPrint(const QString& caption, const QStringList& lines);
