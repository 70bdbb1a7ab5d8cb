#pragma once
// TfrmRQX, the window of the RQX actuator: the EEPROM-image window of
// devices/eeprom/ui with the data files of the form "frmRQX", the RQ family
// rules of devices/eeprom/rq, its own rules (rqxrules.h) and the kind's hooks.
//
// The caption's "4-20mA" is the analog variant (16 modes, the analog page);
// its last two digits the firmware. Writes: the adjustable and the analog
// page write their block's changed bytes into the EEPROM ('W') and then the
// same bytes in the same order into the block's mirror ('S' RAM from
// APPL_ANF, 'Y' external RAM from AnaPar_Anf), behind the device's identity
// items, ending with function code 1; the factory page writes its block the
// same way into the EEPROM and the RAM mirror from EE_CONST_ANF, also behind
// the identity, and then asks for the restart (function code 2). Every
// write is followed by a read of its page.

#include <QString>

#include "devices/eeprom/core/eepromvariants.h"
#include "devices/eeprom/ui/eepromwindow.h"

namespace Rqx {

inline const QString FormName = QStringLiteral("frmRQX");

// Waits (ms); tests may shorten them.
struct TTimings {
  // Page reads and writes start this long after the click.
  static inline int PageDelayMs = 200;
};

// The window's variant of a caption: flag "analog", the firmware from the
// caption's last two digits (0 when they are none).
TVariant VariantOfCaption(const QString& caption, const QString& ident);

// The steps for 100 % the window works with (2400 until the status poll
// gives the drive code).
int StepsFor100(const TEepromWindow& window);

// The window kind: data files, page policies, rule hooks.
TEepromWindowKind WindowKind();

class TfrmRQX : public TEepromWindow {
  Q_OBJECT
 public:
  explicit TfrmRQX(const TWindowContext& context, QWidget* parent = nullptr);
};

}  // namespace Rqx
