#pragma once
// TfrmRQ40_neu, the window of the RQ 40 electric actuator: the EEPROM-image
// window of devices/eeprom/ui with the data files of the form "frmRQ40_neu",
// the RQ family rules of devices/eeprom/rq and the kind's hooks below.
//
// Variants, told apart by the caption only: "4-20mA" (flag "analog": the
// modes 21..27, the analog input, curves and run times) and "ZVN" (positions
// in steps, no reference-switch rows). At creation three reads of the factory
// block give the analog bit (the caption gets its mark) and the steps for
// 100 % opening (Rq::StepsAtCreation).
//
// Writes. The mode and inputs/outputs pages write the parameter block into
// its RAM copy ('S') and, for the analog variant, the analog block into its
// external-RAM copy ('Y'), behind the device's identity items and ending with
// function code 1. Between the identity and the bytes the motor is stopped
// (function code 12 and three polls of the Motor_Stopp bit, all read: a
// buffer cut off in mid-transfer could race the write's); a motor that shows
// no stop in them ends the write with a message, nothing written. The
// factory page writes the factory and reference-switch blocks straight into
// the EEPROM; after it the restart question. Every write is followed by a
// read of its page (also one ended by an identity that did not fit); none is
// confirmed by RAM checksums. The two pages that share the parameter block
// refuse a write while the other one or the motor stop runs.

#include <QString>
#include <QStringList>
#include <optional>

#include "devices/eeprom/core/eepromvariants.h"
#include "devices/eeprom/ui/eepromwindow.h"

namespace Rq40 {

inline const QString FormName = QStringLiteral("frmRQ40_neu");

// Waits (ms); tests may shorten them.
struct TTimings {
  // Page reads and writes start this long after the click (and the body of a
  // write after the motor stopped).
  static inline int PageDelayMs = 200;
};

// The window's variant of a caption: the family's (Rq::VariantOfCaption)
// and the flag "ZVN".
TVariant VariantOfCaption(const QString& caption, const QString& ident);

// The window kind: data files, page policies, rule hooks.
TEepromWindowKind WindowKind();

// A position byte the manual-operation window set (WM_RQ40_POSITION_BYTE:
// the EEPROM address and the byte). Only addresses of the parameter block
// are taken, into both images; the low byte of a position (the address
// above the block's start) shows the position again in its row. False for
// an address outside the block.
bool TakePositionByte(TEepromWindow& window, qintptr address, qintptr value);

// A snapshot of the mode and relay controls, compared with a preset's.
struct TParaRecord {
  bool Loaded = false;
  int PresetIndex = -1;
  int OpModeIndex = -1;
  QStringList Rows;  // the nine position and time rows, padded to their length
  int A1Function = -1;
  int A1Compare = -1;
  QString A1Min;
  QString A1Max;
  bool WarnPositioning = false;
  int A2Function = -1;
  int A2Compare = -1;
  QString A2Min;
  QString A2Max;
  bool WarnTemperature = false;
  bool operator==(const TParaRecord&) const = default;
};

// Fills record from the controls (Loaded and PresetIndex stay); nothing for null.
void StoreParaRecord(const TEepromWindow& window, TParaRecord* record);
// The snapshot the window keeps of its controls, taken at every change of
// the mode, a relay or a message box.
const TParaRecord& CurrentSet(const TEepromWindow& window);

// Whether the window may close: with the device in manual mode ("HAND_AUTO"
// above 0, read at once) only after the user confirms. Offline: yes.
bool CloseAllowed(TEepromWindow& window);

class TfrmRQ40_neu : public TEepromWindow {
  Q_OBJECT
 public:
  explicit TfrmRQ40_neu(const TWindowContext& context, QWidget* parent = nullptr);
  ~TfrmRQ40_neu() override;

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
};

}  // namespace Rq40
