// Printing a long service report: paginating 10,000 lines and rendering the
// pages into a PDF file, as the report print does.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextStream>

#include "shell/printing.h"
#include "shell/printlayout.h"

// Builds 10,000 report lines in memory, then times the layout and the printing of them into a PDF
// in a temporary directory. Making the lines and setting up the printer lie outside the measured
// time. The file is checked before the directory is removed at the end of the function.
void benchPrinting(QTextStream& out) {
  constexpr int kLines = 10000;
  QStringList lines;
  lines.reserve(kLines);
  for (int i = 0; i < kLines; ++i)
    lines.append(
        QStringLiteral("Parameter %1").arg(i, 5, 10, QLatin1Char('0')).leftJustified(40, QLatin1Char(' ')) +
        QStringLiteral(" = ") + QString::number(i * 7 % 1000));
  QTemporaryDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath(QStringLiteral("report.pdf")));
  QElapsedTimer timer;
  timer.start();
  const bool ok = PrintLayout(&printer, LayoutReportPrint(QStringLiteral("Protocol file VTK 570"), lines));
  const qint64 ms = timer.elapsed();
  // A true result isn't enough: a missing file also has size 0, so both cases count as failures.
  if (!ok || QFileInfo(printer.outputFileName()).size() == 0) {
    out << "BENCH report_print_10000_lines failed: the PDF was not written\n";
    return;
  }
  out << "BENCH report_print_10000_lines " << ms << " ms\n";
  out.flush();
}
