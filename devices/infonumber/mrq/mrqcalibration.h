#pragma once
// The MRQ 7xx HW page's calibration (BtnCalibClick): after the user has
// disconnected the ion input, the device's measured ion values (3177 to 3180
// on an MRQ 780, else 3177 and 3178) are read through the calibration buffer
// under the HW job, shown in the ion-offset and ion-test rows (3177 -> 3168,
// 3178 -> 3169, 3179 -> 3170, 3180 -> 3171) and written with the HW page's
// protected write. A reply without every value ends the job with the
// transfer error and writes nothing.

#include <QList>
#include <QObject>

class TInfoNumberForm;
class TXChgBytes_CCom;
enum class TInfoEvent;

class TMrqCalibration : public QObject {
  Q_OBJECT
 public:
  // Delays (ms); tests may shorten them.
  static inline int ProcessDelayMs = 80;  // the process image asked first
  static inline int ReadDelayMs = 100;    // the measured values' read

  explicit TMrqCalibration(TInfoNumberForm& form);

  // The measured numbers of the window's variant ("780" in its caption: four).
  QList<quint16> MeasuredNumbers() const;
  void BtnCalibClick();

 private:
  void reply(TXChgBytes_CCom& buffer);
  void failed(TInfoEvent event);
  void fail();

  TInfoNumberForm& m_form;
  int m_role = -1;
  bool m_running = false;
};
