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
#include <optional>

class TEepromForm;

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

// --- the older generation ---------------------------------------------------
// Its program box goes by the step alone, the fault code only decides what an
// alarm step (128 on) shows:
//   step 0..8            that item
//   step 64..72          item 18 (purge) while the purge input is on, else
//                        item step - 55 (A0..A8)
//   step >= 128          fault 0: unchanged; 10: item 20 (switched off);
//                        11, 12, 52, 53: item 21 (warning); any other: item 19
//   any other step       no item
// Its fault box lists the codes 0..12, 30, 31, 50..53 and 64..72 (as items
// 0..12, 22, 23, 24..27 and 13..21); any other code shows no item.
inline constexpr int OlderUnchanged = -2;

// The program item of a step; OlderUnchanged when it stays as it was, -1 for none.
int OlderProgramItemOf(int step, int faultCode, bool purgeInput);
// The fault item of a code; -1 for none.
int OlderFaultItemOf(int faultCode);

// --- the earliest firmware (VTK 440/460 firmware 01/02) --------------------
// The older generation's decoder without purge and air-valve steps and codes:
//   step 0..8            that item
//   step >= 128          as the older generation (by the fault code)
//   any other step       unchanged
// Its fault box lists the codes 0..12, 30, 31 and 50..53 (items 0..12, 22,
// 23, 24..27); any other code shows no item.
int EarliestProgramItemOf(int step, int faultCode);
int EarliestFaultItemOf(int faultCode);

// The two status bytes as the process page's hidden rows "S5Step" and
// "F_Code" hold them, rounded; nullopt while either holds no number.
struct TStatusBytes {
  int Step = 0;
  int Fault = 0;
};
std::optional<TStatusBytes> StatusBytesOf(const TEepromForm& form);

}  // namespace Vtk4
