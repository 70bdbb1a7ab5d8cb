#pragma once
// The status display of the VTK 4xx process page: from the program step and
// the fault code the device reports, the item the program-step box shows and
// the two characters of the LED-style display.
//
//   fault 20                        item 20 (device switched off)
//   fault 21, 22, 31..33, 50..53    item 21 (warning)
//   otherwise by the step           >= 128 item 19 (alarm); 0..8 that item;
//                                   64..72 item step - 55 (A0..A8); 73 item
//                                   18 (purge); any other step no item
//
// The display shows the first two characters of the fault item when the item
// is 19 or 21, else of the program item; with no item, or a fault code beyond
// the fault items, it stays empty.

#include <QString>
#include <QStringList>

namespace Vtk4 {

inline constexpr int ItemPurge = 18;
inline constexpr int ItemAlarm = 19;
inline constexpr int ItemSwitchedOff = 20;
inline constexpr int ItemWarning = 21;

struct TStatusDisplay {
  int ProgramItem = -1;  // -1: none
  QString Led;
};

// The program item of a step and fault code; -1 for none.
int ProgramItemOf(int step, int faultCode);
TStatusDisplay DecodeStatus(int step, int faultCode, const QStringList& programItems, const QStringList& faultItems);

// The fault items as the window shows them: from firmware 16 on, item 51
// becomes fault51Fw16 on every model but the 440, and item 50 becomes
// fault50Fw16 on the 440.
QStringList FaultItemsForFirmware(QStringList items, int firmware, bool is440, const QString& fault51Fw16,
                                  const QString& fault50Fw16);

}  // namespace Vtk4
