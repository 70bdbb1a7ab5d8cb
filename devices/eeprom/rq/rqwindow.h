#pragma once
// What the EEPROM-image windows of the RQ family do alike on their form and
// images: a block's mirror base, the page list into the edit image, the
// parameter-set row, an output's controls by its function.

#include <QString>
#include <optional>

#include "devices/eeprom/core/eeprombindings.h"

class TEepromSymbols;
class TEepromWindow;

namespace Rq {

// mirror start - first EEPROM address of a block (the mirror a RAM, or with
// xram an external-RAM symbol); nullopt when a symbol is missing.
std::optional<int> MirrorBase(const TEepromSymbols& symbols, const QString& mirror, const QString& eeprom,
                              bool xram = false);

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
