#pragma once
// TfrmVTK465_FW2, the EEPROM-image window of the VTK 465 burner control of
// every firmware after 01: the EEPROM-image window of devices/eeprom/ui with
// the data files of the form "frmVTK465_FW2" and the rules below. The window
// class only shows and forwards; the rules are here.
//
// Both parameter pages (burner "TbShtAutomat", air valve "TbShtLV") read the
// whole area from address 0 and write both blocks: each holds parameters of
// both. Variants from the caption: "T" (proof of closure in place of the
// air-flow supervision), "Pb" (the bus-module counters); firmware above 3
// (the ready LED follows the fault code, fault 51's newer text).

#include <QString>
#include <QStringList>
#include <optional>

#include "devices/eeprom/ui/eepromwindow.h"

namespace Vtk465fw2 {

inline const QString FormName = QStringLiteral("frmVTK465_FW2");

// --- P37, the air pre-run time ----------------------------------------------
// One byte holds tenths of a second (0.0 .. 9.9 s, range flag clear) or whole
// seconds (10 .. 250 s, range flag set).
inline constexpr int P37MaxSeconds = 250;
struct TP37 {
  int Raw = 0;
  bool WholeSeconds = false;  // the range flag
};
// The byte of a text: v = value x 10, halves to even; above 99 the flag and
// v div 10, else v. Nullopt for no number or a value outside 0 .. 250.
std::optional<TP37> P37OfText(const QString& text);
// The text of a byte: whole seconds with the flag, one decimal without.
QString P37Text(int raw, bool wholeSeconds, QChar decimalSeparator = QLatin1Char('.'));
// The refusal text of a P37 entry (the edit's hint).
QString P37RangeText();

// --- the process status -----------------------------------------------------
inline constexpr int ItemPurge = 10;
inline constexpr int ItemAlarm = 11;
inline constexpr int ItemWarning = 12;
struct TProcessStatus {
  int ProgramItem = -1;  // -1: none
  QString Led;           // the two-character display
  bool Flashing = false;
};
// The program item of a step d and a fault code c: with no fault (c <= 0) by
// the step (>= 128 alarm, 64..68 A0..A4, 0..4 that item, 73 purge, else
// none); 51..53 "Warnung"; any other code "Störung".
int ProgramItemOf(int step, int faultCode);
// The status of a step and fault code: a fault code inside the fault lists
// (above 0) shows its item's first two characters, flashing - of the POC
// list while the POC supervision is on, else of the air-flow list;
// otherwise the program item's, steady (empty without one).
TProcessStatus ProcessStatus(int step, int faultCode, bool ocs, const QStringList& programItems,
                             const QStringList& airFlowItems, const QStringList& pocItems);
// Whether the ready LED is lit from firmware 4 on: no fault code.
inline bool ReadyOfFaultCode(int faultCode) { return faultCode <= 0; }

// The window kind: data files, firmware digits, rule hooks.
TEepromWindowKind WindowKind();

// The window: the EEPROM-image window with this kind; it only shows and forwards.
class TfrmVTK465_FW2 : public TEepromWindow {
  Q_OBJECT
 public:
  explicit TfrmVTK465_FW2(const TWindowContext& context, QWidget* parent = nullptr);
};

// The calibration (the burner page's calibration button): Z_Ion and Ion_Tst_0
// read from the device into the offset and test-value rows, then the burner
// page written without a question. A read that fails ends it with the
// transfer-error text before anything is written. True when the write started.
bool Calibrate(TEepromWindow& window);

}  // namespace Vtk465fw2
