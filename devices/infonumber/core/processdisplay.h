#pragma once
// What the process page shows for one decoded process image, as a model the
// window only applies: LED states, texts (edits and LED digits), combo
// selections, LED-group masks, raw-data rows, enabled and visible states, the
// page flags it derives, the flame signal for the flame monitor and the
// HLD 500 temperature display. Pure: the same image and inputs give the same
// model; the code texts come in as lookups.
//
// Absent fields (a short reply) show blank and light nothing; a status byte
// outside its item list shows an empty text and the rest of the image is
// shown as usual.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "devices/infonumber/core/infodata.h"
#include "devices/infonumber/core/processimage.h"

// The value the temperature display gets for "no temperature".
inline constexpr int NoTemperature = 10000;

// Degrees Celsius, whole, from a temperature in 0.1 K: positive values are
// rounded half up, negative ones truncated toward zero. In exact integer
// tenths (raw − 2732), so the .5 cases never depend on floating point.
int TemperatureFromRaw(int raw);
// A P24/P25 limit from its raw value (0.1 K): (raw − 2732) / 10 rounded half
// to even, in exact integers.
int LimitFromRaw(int raw);
// The P20 mode from the polled value: the value, or 255 above 3.
inline int P20ModeOf(int value) { return value > 3 ? 255 : value; }

// The control states a process image and the window's state give the
// manual-operation controls. Pure.
struct TManualInputs {
  TInfoModel Model{};
  int Gen = 0;
  QString Caption;
  int Mode = 0;
  int Step = 0;
  bool FlapAvailable = false;     // the P40 poll read 1 or 2
  bool OperatingFlag = false;     // VTK 570: operating status 11; HLD 500: 5, 11 or 15
  bool FunctionEnabled = false;   // RGrpHBFunktion as it is (the HLD 500 keeps it)
  bool UpPressed = false, DownPressed = false;
  int UpTag = 0, DownTag = 0;     // VTK 570: 1 while "Verfahren" is chosen
  int SimInputsTag = 0, OperationSimTag = 0;  // HLD 500
  QStringList SimulationBoxes;    // VTK 5xx: its simulation boxes, shown exactly at step 4
};
struct TControlStates {
  QHash<QString, bool> Enabled;
  QHash<QString, bool> Visible;
  // RGrpHBFunktion's item 1 ("Klappe justieren"), when it is set.
  std::optional<bool> FunctionItem1;
};
// The manual controls by the image's mode and step, the operating flag and the window's state (VTK 570,
// HLD 500; the VTK 5xx as the VTK 570 with its own simulation boxes).
TControlStates ManualControls(const TManualInputs& in);

// The texts of the page's code lists in the window's language (item = value).
struct TProcessTexts {
  QStringList DeviceStatus, OperatingStatus, ManualModes, ManualSteps;
  // The code tables' lookups: FCodeToError, and ECodeToError (HLD 500 from generation 3).
  std::function<QString(quint32)> FaultText, WarningText;
  // Program-status texts found by the key they begin with (MRQ 7xx).
  QStringList StatusTexts;
};

struct TProcessInputs {
  TInfoModel Model{};
  int Gen = 0;
  QString Caption;
  bool RawData = false;     // "RawData" ticked: the raw-data view is shown
  bool BlinkPhase = false;  // the phase before this image
  TManualInputs Manual;     // Mode, Step and OperatingFlag are taken from the image
  // The ticks of the picture's input boxes, which the LEDs show in manual mode.
  QHash<QString, bool> InputBoxes;
  // HLD 500: the polled P20 mode and the P24, P25 limits (degrees).
  int P20Mode = 0, P24 = 0, P25 = 0;
};

struct TProcessView {
  QHash<QString, bool> Leds;
  QHash<QString, QString> Texts;       // edits and LED digits
  QHash<QString, int> Combos;          // selection (-1: none)
  QHash<QString, quint32> Groups;      // LED groups
  QStringList RawRows;                 // the raw-data edit group, row by row; empty when not shown
  TControlStates Controls;
  bool BlinkPhase = false;
  bool OperatingFlag23 = false, OperatingFlag24 = false;
  // VTK 570: WM_FLAME_PILOT's WParam and LParam; the main flame's WM_FLAME_MAIN likewise.
  std::optional<std::pair<int, int>> FlamePilot, FlameMain;
  // HLD 500 picture: the temperature display's value.
  std::optional<int> Temperature;
};



// What the watchdog blanks: every picture LED of the layout off and the
// layout's blank list (texts emptied or set to a blank, the temperature
// display 0).
TProcessView ProcessBlank(const TProcessLayout& layout);
