#pragma once
// The RQX window's manual operation on its process page, on the form model
// and the window's job engine: drive to a position (function code 9, then
// the set point into XEXT) or simulate the inputs (code 10, then EB_0000 and
// the analog input AnaVarnik); code 11 leaves either; the fault reset
// (code 5, for a maintenance notice with today's date as its reset date,
// behind the identity items as every write into the EEPROM).
//
// The two modes exclude each other: while one's box is checked the other's
// box is disabled. A mode's controls become usable only once the device has
// taken its code, and are disabled at once when its box is unchecked. A
// command is one items job on an engine page of its own (the position page
// also carries the fault reset), sent at once without identity items; a
// click while that page's job runs is ignored (a mode box goes back). A
// command that fails is told ("Error during data transfer!") and the mode's
// box then follows the device's own manual flag (ChkBxHB) at the next
// process answer, its controls staying disabled.

#include <QObject>
#include <optional>

#include "devices/eeprom/core/eepromjobs.h"

class TEepromWindow;

namespace Rqx {

class TRqxManual : public QObject {
  Q_OBJECT
 public:
  explicit TRqxManual(TEepromWindow& window);
  // The manual operation of a window (made by the window's kind); null for none.
  static TRqxManual* Of(TEepromWindow& window);

  // The boxes (the user's clicks; the form holds the new state).
  void PositionModeClicked();
  void InputsModeClicked();
  void InputBoxClicked();
  // The buttons.
  void StepPosition(bool up);
  void DriveToPosition();
  void StepAnalog(bool up);
  void SendAnalog();
  void ResetFault();

  // A process answer was shown.
  void ProcessAnswered();
  // The controls' enabling and visibility from the state and the window's level.
  void Apply();

  // The engine pages of the two groups' commands (tests).
  int PositionPage() const { return m_positionPage; }
  int InputsPage() const { return m_inputsPage; }
  bool PositionUsable() const { return m_positionUsable; }
  bool InputsUsable() const { return m_inputsUsable; }

 private:
  bool send(int page, const QList<TComposedItem>& items);
  bool functionCode(int page, quint8 code, QList<TComposedItem> extra = {});
  void jobEnded(int page, TEepromJob job, bool ok);
  std::optional<int> ram(const char* symbol) const;

  TEepromWindow& m_window;
  int m_positionPage = -1;
  int m_inputsPage = -1;
  int m_positionCode = -1;  // the mode code of the running job of the page; -1 none
  int m_inputsCode = -1;
  bool m_positionUsable = false;
  bool m_inputsUsable = false;
  bool m_followPosition = false;  // a command failed: the box follows the device's flag
  bool m_followInputs = false;
};

}  // namespace Rqx
