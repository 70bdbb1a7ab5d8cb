#pragma once
// The info numbers a simulated ChipCom device holds, read from a profile data file.
//
// File format, one info number per line (blank lines and lines starting with '#' are ignored):
//   NUMBER  VALUE  WRITE-LEVEL  BLOCK  [cell]
// NUMBER and VALUE are decimal or 0x-hexadecimal 16-bit numbers. WRITE-LEVEL is the access level a write
// needs (0..255) or "-" for a number the device never lets anyone write. BLOCK is the data block the number
// belongs to (0..255) or "-". "cell" marks the number that holds the check value of its block.

#include <QMap>
#include <QString>
#include <QtGlobal>

struct SimInfoNumber {
  quint16 Value = 0;
  int WriteLevel = -1;  // -1: read only
  int Block = -1;       // -1: in no block
  bool Cell = false;    // holds the block's check value
};

class SimProfile {
 public:
  // The profile compiled into the simulator.
  // The built-in profile; registers the simulator's resources first.
  static QString DefaultPath();

  // Reads a profile; false with "file:line: reason" in *error.
  bool Load(const QString& path, QString* error);
  bool Parse(const QByteArray& text, const QString& name, QString* error);

  QMap<quint16, SimInfoNumber> Numbers;
};

// Registers the simulator's built-in data files (idempotent).
void EnsureSimResources();
