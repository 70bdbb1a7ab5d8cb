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
// The pages with a device block.
inline const QString ServicePage = QStringLiteral("TbShtService");
inline const QString AnalogPage = QStringLiteral("TbShtAnalog");
inline const QString FactoryPage = QStringLiteral("TbShtFailSafe");
inline const QString StatisticsPage = QStringLiteral("TbShtStatistik");

// Waits (ms); tests may shorten them.
struct TTimings {
  // Page reads and writes start this long after the click.
  static inline int PageDelayMs = 200;
  // Closing while the device reports manual operation waits this long for it to end.
  static inline int CloseWaitMs = 1000;
  // The status poll that grew by the full travel of a drive of code 15 goes out again this soon.
  static inline int GrownStatusPollMs = 1;
};

// The window kind: data files, page policies, rule hooks.
TEepromWindowKind WindowKind();

// Closing while manual operation may run: with either manual box checked
// "Handbetrieb ist noch aktiv!" (OK closes) decides at once; with only the
// device's manual flag set the window looks again after CloseWaitMs (the
// window keeps working meanwhile) and asks only when the flag is still set.
class TfrmRQX : public TEepromWindow {
  Q_OBJECT
 public:
  explicit TfrmRQX(const TWindowContext& context, QWidget* parent = nullptr);

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  bool manualShown() const;
  void closeNow();
  bool m_closeAllowed = false;
  bool m_closeWaiting = false;
};

}  // namespace Rqx
