#pragma once
// The UKN 2xx HW page's calibration (BtnCalibClick): after the user has
// disconnected the ionisation input, the unit's measured offset and test value
// (3177, 3178) are read through the calibration buffer under the HW job. The
// reply is stored as if it answered the read of 3168 and 3169, so the rows
// "Brenner 1: Ion-Offset" and "Brenner 1: Ion-Testwert" show the measured
// values as values read; the HW page's protected write follows (nothing else
// changed: it asks whether to write every row; else only the changed rows go).
//
// A reply without both values ends the job and writes nothing; a failed read
// ends the job with the transfer error, so the HW buttons come back.

#include <QByteArray>
#include <QObject>

class TInfoNumberForm;
class TXChgBytes_CCom;
enum class TInfoEvent;

class TUknCalibration : public QObject {
  Q_OBJECT
 public:
  // Delays (ms); tests may shorten them.
  static inline int ProcessDelayMs = 80;  // the process image asked first
  static inline int ReadDelayMs = 100;    // the measured values' read

  // The read of the measured values, and the read under which its answer is stored.
  static QByteArray MeasuredRequest();
  static QByteArray StoredRequest();

  explicit TUknCalibration(TInfoNumberForm& form);
  void BtnCalibClick();

 private:
  void reply(TXChgBytes_CCom& buffer);
  void failed(TInfoEvent event);

  TInfoNumberForm& m_form;
  int m_role = -1;
  bool m_running = false;
};
