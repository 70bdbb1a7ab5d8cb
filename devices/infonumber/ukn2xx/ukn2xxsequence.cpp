#include "devices/infonumber/ukn2xx/ukn2xxsequence.h"

#include <QTimer>

#include "devices/infonumber/core/servicecommands.h"

TUknProductionSequence::TUknProductionSequence(TServiceCommands& commands, TInputs inputs, QObject* parent)
    : QObject(parent), m_commands(commands), m_inputs(std::move(inputs)) {
  m_timer = new QTimer(this);
  m_timer->setSingleShot(true);
  connect(m_timer, &QTimer::timeout, this, &TUknProductionSequence::runStep);
  connect(&m_commands, &TServiceCommands::Finished, this, &TUknProductionSequence::onFinished);
  connect(&m_commands, &TServiceCommands::Sent, this, [this](const QByteArray& telegram, int delayMs) {
    if (!m_running) return;
    m_log.append({telegram, m_pauseMs + delayMs});
    m_pauseMs = 0;
  });
}

TUknProductionSequence::~TUknProductionSequence() = default;

int TUknProductionSequence::PauseMs(const QString& text) {
  bool ok = false;
  const int ms = text.trimmed().toInt(&ok);
  return ok && ms >= 0 ? ms : -1;
}

void TUknProductionSequence::StartStop() {
  if (m_running) return stop();
  m_running = true;
  m_pauseMs = 0;
  m_log.clear();
  emit RunningChanged(true);
  // The cold start goes at once; only the answers are followed by pauses.
  m_step = [this] { return m_commands.ColdStart(); };
  runStep();
}

bool TUknProductionSequence::Prod() { return m_commands.ProductionAccess(m_running); }

void TUknProductionSequence::stop() {
  m_timer->stop();
  m_step = nullptr;
  if (!m_running) return;
  m_running = false;
  emit RunningChanged(false);
}

void TUknProductionSequence::onFinished(TServiceButton button, bool ok) {
  // A failed step leaves the sequence on: the next cold start clicked by hand runs the chain again.
  if (!m_running || !ok) return;
  switch (button) {
    case TServiceButton::ColdStart:
      return after(ColdStartPause, [this] { return m_commands.ProductionAccess(true); });
    case TServiceButton::AccessLevel100:
      return after(DisplayTestPause, [this] { return m_commands.DisplayTest(true); });
    case TServiceButton::DisplayOn:
    case TServiceButton::ReadInfoNr:
      return after(ReadPause, [this] { return read(); });
    default:
      return;
  }
}

void TUknProductionSequence::after(TPause pause, std::function<bool()> step) {
  const int ms = PauseMs(m_inputs.Pause ? m_inputs.Pause(pause) : QString());
  if (ms < 0) {
    stop();
    emit PauseRefused(pause);
    return;
  }
  m_step = std::move(step);
  m_pauseMs = ms;
  m_timer->start(ms);
}

void TUknProductionSequence::runStep() {
  if (!m_running || !m_step) return;
  if (m_step()) return;
  // Nothing sent: the group or the write held the line, so the step waits for it; any other reason (no
  // link, a number out of range, said by the group) ends the sequence.
  const bool held = m_commands.Busy() || (m_commands.AccessHeld && m_commands.AccessHeld());
  if (held && m_running) {
    m_pauseMs += BusyRetryMs;
    m_timer->start(BusyRetryMs);
    return;
  }
  stop();
}

bool TUknProductionSequence::read() {
  const QString number = m_inputs.Number ? m_inputs.Number() : QString();
  if (!TServiceCommands::Number(number)) {
    // The group shows the range message and sends nothing.
    m_commands.ReadInfoNr(number);
    stop();
    return true;
  }
  return m_commands.ReadInfoNr(number);
}
