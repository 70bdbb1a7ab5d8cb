#pragma once
// The commissioning of an RQ family window, widget-free: the zero-position
// calibration with its poll, the zero steps, take-over and cancel; the
// reference switch, zero adjustment, init sequence and restart; for a window
// that shows them on this page, the milliampere display and the 4/20 mA
// calibration of the analog input. The page's widgets only call these
// methods and show State() at every Changed(). What differs between the
// family's windows is their TCommissioningPolicy.
//
// One-shot commands go out as command jobs (sent once; a failure says
// "Error during data transfer!" once and frees the buttons; a device that
// answers the command frees the start and restart buttons again). The
// calibration poll (every CalibPollMs) and the milliampere display (every
// MaDisplayMs) are process polls of their own:
//   - the calibration poll reads "Info_Kali" and, where the policy says so,
//     the byte of "PSZU_KALIB" (the device's calibration bit); the device's
//     state decides by the policy's calibration table; a final state or a
//     failed poll ends the calibration (a refusal and a failure with a
//     message), the window free again;
//   - the milliampere display reads "InfoAnalog" (tenths of mA) and runs only
//     while its box is checked (a lost line unchecks it: nothing is sent
//     into a closed port); it and the one-shot commands exclude each
//     other: the box is refused while a command is in transfer, a command is
//     refused while the display runs (a calibration start stops it first and
//     goes on SignalStopMs later, when the window is still free).

#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

#include "devices/eeprom/rq/rqcommission.h"

class TEepromWindow;
class TProcessPoller;

namespace Rq {

struct TCommissionTimings {
  static inline int CalibPollMs = 500;
  static inline int MaDisplayMs = 20;
  static inline int SignalStopMs = 100;
};

// What a window's commissioning does its own way.
struct TCommissioningPolicy {
  QString FormName;                      // the language table's prefix of the page's texts
  const TCalibTable* Calibration = nullptr;
  bool ActiveBit = true;                 // the poll reads the device's calibration bit (PSZU_KALIB)
  bool AnalogOnPage = true;              // the mA display and the 4/20 mA calibration are on the page
  const TAnalogResults* AnalogResults = nullptr;  // and the keys of their results
  QString Apply4mAKey, Apply20mAKey;     // the questions before them
  QString StartQuestionKey;              // asked before a calibration and the restart ("" none)
  QString StartQuestionText;             // its German text
  quint8 RestartCode = 2;                // the function code of "restart"
  QList<int> CancelAtStart{0, 1};        // the valve groups whose calibration may be cancelled from its start
  bool StepsWithResolution = false;      // zero steps by two buttons and a resolution; else six buttons
};
// The RQ 40 window's and the RQX window's.
const TCommissioningPolicy& Rq40Commissioning();
const TCommissioningPolicy& RqxCommissioning();

struct TCommissionState {
  bool Busy = false;              // a calibration or 4/20 mA calibration runs (the factory page waits)
  int ValveGroup = -1;            // RGrpAntrieb's item
  bool GroupEnabled = true;       // RGrpAntrieb
  bool CalibEnabled = false;      // the calibration's start
  bool CancelEnabled = false;     // "Kalibration &abbrechen"
  bool ZeroGroupVisible = false;  // the zero adjustment (valve group 1 only)
  bool ZeroGroupEnabled = false;
  bool TakeOverEnabled = true;    // "&Nullposition übernehmen"
  bool RestartEnabled = true;
  bool AnalogEnabled = true;      // the 4/20 mA buttons and the display box
  bool CalibActive = false;       // the device's calibration bit
  int Info = -1;                  // the last "Info_Kali" value; -1 none
  bool ShowSignal = false;        // the mA display runs
  QString MilliAmps;              // its value
  QString Calibrated[2];          // reference switch: calibrated closing and opening points
  QString Current[2];             // and the current ones
};

class TCommissioning : public QObject {
  Q_OBJECT
 public:
  TCommissioning(TEepromWindow& window, const TCommissioningPolicy& policy);
  ~TCommissioning() override;

  const TCommissionState& State() const { return m_state; }
  const TCommissioningPolicy& Policy() const { return m_policy; }
  // A command job or the 4/20 mA calibration is in transfer.
  bool CommandBusy() const;

  void SelectValveGroup(int item);
  void StartCalibration();
  void Step(int calibrationCode);  // 1..6
  void TakeOverZero();
  void CancelCalibration();
  void ReadReferenceSwitch();
  void ZeroAdjust();
  void InitSequence();
  void Restart();
  // The display box clicked; false: refused, the box goes back.
  bool SetShowSignal(bool on);
  // The 4 mA (false) or 20 mA (true) calibration; asks first.
  void CalibrateAnalog(bool at20mA);

  // The text of a calibration state (the device's number for the states without one).
  QString InfoText(int state) const;

 signals:
  void Changed();

 private:
  void startCalibrationNow();
  bool confirmed();
  bool command(const QList<std::pair<char, QString>>& symbols, const QList<quint8>& values);
  bool functionCode(quint8 code);
  void startPoll();
  void endPoll();
  void pollAnswered();
  void pollFailed();
  void displayAnswered();
  void valueAnswered(int page, char cmd, int address, quint8 value);
  void jobEnded(int page, bool ok);
  std::optional<int> address(char cmd, const QString& symbol) const;
  QString formText(const QString& key, const QString& fallback) const;

  TEepromWindow& m_window;
  const TCommissioningPolicy& m_policy;
  TCommissionState m_state;
  int m_commandPage = -1;
  int m_analogPage = -1;
  bool m_polling = false;
  std::optional<quint8> m_analogResult;
  bool m_readingReference = false;
  QHash<int, quint8> m_reference;  // the reference-switch bytes by address
  TProcessPoller* m_poll = nullptr;
  TProcessPoller* m_display = nullptr;
};

}  // namespace Rq
