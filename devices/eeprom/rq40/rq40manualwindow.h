#pragma once
// TFrmRQ40HB, the RQ 40 manual-operation window: the widgets over
// TRq40Manual (rq40manual.h), which does the talking. It is opened by the
// main window (WM_OPEN_RQ40_MANUAL from the RQ 40 window's "BtnHB") and
// works with the RQ 40 window that is open at that moment: its symbols, the
// ident its scan read and its bus address, taken once. Without one it is
// offline: full travel 2400, nothing can be sent.
//
// Pages: "Positionen" (drive to a set point in percent or degrees, store the
// three drive positions) and "Eingänge simulieren" (the two digital inputs
// and the 0..20 mA input). At opening the device's HAND_AUTO chooses: 0 both
// pages (automatic, operating controls disabled), 1 positions only, above 1
// inputs only; activation keeps the page shown, deactivation shows both.
// The status poll keeps the LED, the two buttons, the operating controls'
// enabling and the input boxes in step with the device; it never changes
// the pages.

#include <QString>
#include <QWidget>
#include <memory>

#include "devices/eeprom/rq/rqmanual.h"
#include "devices/eeprom/rq40/rq40manual.h"

class Led;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class RadioGroup;
class TEditGroup;
class TWindowContext;

namespace Rq40 {

inline const QString ManualFormName = QStringLiteral("frmRQ40HB");

class TFrmRQ40HB : public QWidget {
  Q_OBJECT
 public:
  explicit TFrmRQ40HB(const TWindowContext& context, QWidget* parent = nullptr);
  ~TFrmRQ40HB() override;

  TRq40Manual& Manual() const { return *m_manual; }

  // The handlers of the window's buttons (the widgets call them; tests may too).
  void Activate();
  void Deactivate();
  void DriveToSetPoint();
  void StepUp(int n);
  void StepDown(int n);
  void TakeSetPoint(int row);
  void TransferPositions();
  void InputsClicked();
  void AnalogStep(Rq::TAnalogButton button);
  void DriveAnalog();

 private:
  void build();
  void retranslate();
  void opened(bool online);
  void showSetPoint(int steps);
  // The set point typed in percent or degrees, as steps (also shown again); nullopt without a full travel.
  std::optional<int> readSetPoint();
  void setOperating(bool enabled);
  void showManual(bool manual);
  void statusRead(bool manual, bool di1, bool di2);
  void jobEnded(bool ok);
  void unitClicked();
  QString text(const QString& key, const QString& fallback) const;

  std::unique_ptr<TRq40Manual> m_manual;
  int m_fullTravel = 0;  // 0: none valid
  bool m_operating = false;
  bool m_transferring = false;  // a position transfer runs: no drive

  QTabWidget* m_pages = nullptr;
  QWidget* m_positions = nullptr;
  QWidget* m_inputs = nullptr;
  Led* m_led = nullptr;
  QLabel* m_ledLabel = nullptr;
  QPushButton* m_activate = nullptr;
  QPushButton* m_deactivate = nullptr;
  QGroupBox* m_dirPos = nullptr;
  QGroupBox* m_paraPos = nullptr;
  QGroupBox* m_diSim = nullptr;
  QGroupBox* m_analog = nullptr;
  RadioGroup* m_unit = nullptr;
  QLineEdit* m_maxStep = nullptr;
  QLineEdit* m_percent = nullptr;
  QLineEdit* m_degrees = nullptr;
  QLabel* m_percentLabel = nullptr;
  QLabel* m_degreesLabel = nullptr;
  QPushButton* m_drive = nullptr;
  TEditGroup* m_rows = nullptr;
  QPushButton* m_transfer = nullptr;
  QCheckBox* m_di1 = nullptr;
  QCheckBox* m_di2 = nullptr;
  QLineEdit* m_analogEdit = nullptr;
  QPushButton* m_analogDrive = nullptr;
  QList<QWidget*> m_operatingControls;
};

}  // namespace Rq40
