#pragma once
// What the EEPROM-image windows of the RQ family do alike on their form and
// images: a block's mirror base, the page list into the edit image, the
// parameter-set row, an output's controls by its function, the operating
// mode between its combo box and the adjustable block.

#include <QList>
#include <QString>
#include <optional>

#include "devices/eeprom/core/eeprombindings.h"
#include "devices/eeprom/core/eepromvariants.h"

class TEepromSymbols;
class TEepromWindow;

namespace Rq {

// A family window's variant of its caption: flag "analog" for "4-20mA", the
// firmware from the caption's last two digits (0 when they are none).
TVariant VariantOfCaption(const QString& caption);

// The steps for 100 % opening a window works with: DefaultStepsFor100 until
// the device has told its own.
int StepsFor100(const TEepromWindow& window);
void SetStepsFor100(TEepromWindow& window, int steps);

// The process page's position bar (0..100 %) at the end of page's column,
// and its value: the percent row's number rounded (a row that holds none
// leaves the bar as it is).
void BuildPositionBar(TEepromWindow& window, const QString& page);
void ShowPositionBar(TEepromWindow& window, const QString& percentRow);

// The spin buttons of the analog input's filter and hysteresis edits
// ("EdtFilt/0", "EdtHyst/0"), named prefix + "FiltUp", "FiltDown",
// "HystUp", "HystDown": a click steps its edit while the edit is enabled; a
// text that is no number stays as it is.
void ConnectAnalogSpins(TEepromWindow& window, const QString& prefix);

// mirror start - first EEPROM address of a block (the mirror a RAM, or with
// xram an external-RAM symbol); nullopt when a symbol is missing.
std::optional<int> MirrorBase(const TEepromSymbols& symbols, const QString& mirror, const QString& eeprom,
                              bool xram = false);

// The adjustable block (EEAEPVANF) and its RAM copy (from APPL_ANF): the
// base between them, and the EEPROM address of a variable of the copy.
std::optional<int> ParamsBase(const TEepromSymbols& symbols);
std::optional<int> ParamsIndex(const TEepromSymbols& symbols, const QString& ram);

struct TMode;
// The operating mode: the code of the device image's RQP_MODE byte as the
// combo's item (no selection for a code whose item the combo lacks: count
// items), and the chosen item's code into the edit image. No selection (or
// an item beyond count) keeps the device's byte: nothing the user did not
// choose is written.
void ShowMode(TEepromWindow& window, const QString& box, const QList<TMode>& modes, int count);
void ModeToImage(TEepromWindow& window, const QString& box, const QList<TMode>& modes, int count);

// The five rows of a characteristic curve's edit group as numbers (nothing
// for an empty row or one that is not a number).
QList<std::optional<double>> CurveRowsOf(const TEepromWindow& window, const QString& group);

// Every row of the list into the edit image, disabled ones too: a value out
// of range is refused, never written. The first refusal, or nullopt.
std::optional<TEepromBindings::TRefusal> ListToImage(TEepromWindow& window, const QString& list);

// The parameter-set row: 68000 + the two bytes at "EEA_Fkt_Para" of the
// device image, low byte first (left as it is while they are unknown).
void ShowParameterSet(TEepromWindow& window, const QString& row);

// An output's controls by its function item (Rq::OutputView): the
// minimum/maximum rows, the comparison (reset to item 0 where hidden) and,
// for a window that has them (faultBoxes "" for none), the fault boxes
// "<faultBoxes>_0".. of the fault message item.
struct TOutputControls {
  QString Function;
  QString Compare;
  QString MinMax;          // the edit group of the two rows
  QString FaultBoxes;      // "" for none
  int FaultBoxCount = 0;
  int FaultItem = -1;
};
void ApplyOutputView(TEepromWindow& window, const TOutputControls& output);

}  // namespace Rq
