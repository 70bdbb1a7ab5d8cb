#pragma once
// The MRZ's shut-off poll: from firmware 1 on, 4030 is read FirstDelayMs after
// the process page shows and then every RepeatMs while the window lives. The
// value 0x0020 means the coordinator is shut off: the process poll stops, the
// display is blanked, the shut-off picture is shown and the status says how
// to start the coordinator again. Any other value takes the picture away and,
// on the process page, lets a stopped process poll resume ResumeDelayMs later.
// A failed read ends the poll until the process page shows again.

#include <QObject>
#include <QPointer>

class QLabel;
class TInfoNumberForm;
class TXChgBytes_CCom;

class TMrzShutOffPoll : public QObject {
  Q_OBJECT
 public:
  // Delays (ms); tests may shorten them.
  static inline int FirstDelayMs = 1500;
  static inline int RepeatMs = 10000;
  static inline int ResumeDelayMs = 50;
  static constexpr const char* ShutOffText = "Shut off! Try pushing Reset and ON/OFF-button for 5 seconds.";

  // A child of the form; it takes the shut-off buffer's replies and failures from the form's core.
  explicit TMrzShutOffPoll(TInfoNumberForm& form);

  // The process page shows: the poll starts unless it runs (online, firmware 1 or more).
  void PageShown();
  bool Running() const { return m_running; }
  bool ShutOff() const { return m_shutOff; }

 private:
  void reply(const TXChgBytes_CCom& buffer);

  TInfoNumberForm& m_form;
  int m_role = -1;
  bool m_running = false;
  bool m_shutOff = false;
  QPointer<QLabel> m_picture;  // ImageShutOff
};
