/*
 * Breaks lists of lines into pages and gives every text its position, without touching a printer.
 * The three Layout functions share one pattern: a first page is put in before any line, so even an
 * empty list yields one page, and a new page is started only when a further line needs it, so a
 * full last page is not followed by a blank one. The positions come from the constants in the
 * header.
 */
#include "shell/printlayout.h"

#include <algorithm>

namespace {

QString pageText(int page) { return QStringLiteral("Page ") + QString::number(page); }

}  // namespace

QString ExpandLineForPrint(const QString& line) {
  constexpr qsizetype kWalked = 1000;
  QString s = line;
  // The length is read again on every step: an expanded tab lengthens the
  // line, and the walk goes on over the blanks it inserted.
  for (qsizetype i = 0; i < s.size() && i < kWalked; ++i) {
    const char16_t c = s.at(i).unicode();
    if (c == u'\t') {
      s[i] = QLatin1Char(' ');
      // The tab itself became a blank and four more go in front of it, which makes five. The
      // inserted blanks count towards the limit, so of a long run of leading tabs only the first
      // 200 are expanded.
      s.insert(i, QString(4, QLatin1Char(' ')));
    } else if (c < 32) {
      s[i] = QLatin1Char(' ');
    }
  }
  return s;
}

int ReportPageCount(int lineCount) {
  if (lineCount <= 0) return 1;
  // Rounds up: 66 lines give 131 / 66 = 1 page, 67 give 132 / 66 = 2.
  return (lineCount + ReportLinesPerPage - 1) / ReportLinesPerPage;
}

TPrintLayout LayoutViewerPrint(const QString& caption, const QStringList& lines) {
  TPrintLayout layout;
  layout.Units = TPrintLayout::TUnits::LoMetric;
  layout.FontHeight = ViewerFontHeight;
  const auto newPage = [&] {
    TPrintPage page;
    page.Items.append({PrintLeftX, PageHeadingY, caption});
    // The page is not in the list yet, so its number is the current size plus one.
    page.Items.append({PageNumberX, PageHeadingY, pageText(int(layout.Pages.size()) + 1)});
    layout.Pages.append(page);
  };
  newPage();
  int row = 0;
  for (const QString& line : lines) {
    if (row >= ViewerRowsPerPage) {
      newPage();
      row = 0;
    }
    layout.Pages.last().Items.append(
        {PrintLeftX, ViewerFirstRowY - ViewerRowStep * row, ExpandLineForPrint(line)});
    ++row;
  }
  return layout;
}

TPrintLayout LayoutReportPrint(const QString& caption, const QStringList& lines) {
  TPrintLayout layout;
  layout.Units = TPrintLayout::TUnits::LoMetric;
  layout.FontHeight = ReportFontHeight;
  const int pages = ReportPageCount(int(lines.size()));
  TPrintPage first;
  first.Items.append({PageNumberX, PageHeadingY, pageText(1) + QLatin1Char('/') + QString::number(pages)});
  layout.Pages.append(first);
  int row = 0;
  for (const QString& line : lines) {
    if (row >= ReportLinesPerPage) {
      TPrintPage page;
      page.Items.append({PrintLeftX, PageHeadingY, caption});
      page.Items.append({PageNumberX, PageHeadingY, pageText(int(layout.Pages.size()) + 1)});
      layout.Pages.append(page);
      row = 0;
    }
    layout.Pages.last().Items.append({PrintLeftX, ReportFirstLineY - ReportLineStep * row, line});
    ++row;
  }
  return layout;
}

TPrintLayout LayoutEpxPrint(const QString& caption, const QStringList& lines) {
  TPrintLayout layout;
  layout.Units = TPrintLayout::TUnits::Device;
  layout.FontHeight = EpxFontHeight;
  const auto newPage = [&] {
    TPrintPage page;
    page.Items.append({EpxCaptionX, EpxCaptionY, caption});
    layout.Pages.append(page);
  };
  newPage();
  const qsizetype count = lines.size();
  constexpr qsizetype kBlock = 2 * EpxRowsPerBlock;
  int row = 0;  // row on the current page
  for (qsizetype block = 0; block < count; block += kBlock) {
    // A short last block keeps its left column full before the right one
    // starts, so no row is left empty in between.
    const qsizetype rows = std::min<qsizetype>(EpxRowsPerBlock, count - block);
    for (qsizetype r = 0; r < rows; ++r) {
      // A block may run over a page break: rows 52 to 63 of the first block go to page 2, and the
      // next block follows there at row 12.
      if (row >= ViewerRowsPerPage) {
        newPage();
        row = 0;
      }
      const int y = EpxFirstRowY + EpxRowStep * row;
      // Fetched after a possible newPage(), because appending can move the pages in memory.
      TPrintPage& page = layout.Pages.last();
      page.Items.append({EpxLeftX, y, lines.at(block + r)});
      const qsizetype right = block + EpxRowsPerBlock + r;
      if (right < count) page.Items.append({EpxRightX, y, lines.at(right)});
      ++row;
    }
  }
  return layout;
}
