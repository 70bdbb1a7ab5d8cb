#pragma once
// The variant of a VTK 5xx window, from the type text in its window ident.
// The table (variants_vtk5xx.txt) is tested in file order and every row whose
// text occurs sets the variant, so the last match wins: an ident holding
// both "500" and "071" is a WZE. An ident with none of the texts (the
// development menu opens the window for any entry) gives device code 0: no
// process request, the pages still work.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct TVtk5xxVariant {
  QString Text;             // the type text that matched; empty: none did
  quint8 DeviceCode = 0;    // 3 HLD 500, 4 VTK 570, 5 VTK 560, 6 WZE 001
  QByteArray Request;       // the process request without its CRC; empty: none
  int MinImageLength = 0;   // the shortest process reply shown
  bool Wze = false;         // the WZE process rows, the variant check off by default
};

struct TVtk5xxVariants {
  QList<TVtk5xxVariant> Rows;
  // Reads the table; false with "file:line: reason" for every bad row in errors.
  bool Load(QStringList* errors);
  bool Parse(const QString& name, const QString& content, QStringList* errors);
  // The variant of a window ident (last match wins; none: device code 0).
  TVtk5xxVariant Of(const QString& windowIdent) const;
};

// The program's table, read once.
const TVtk5xxVariants& Vtk5xxVariants();
