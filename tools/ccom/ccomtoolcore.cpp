/*
 * Carries a write job from start to end through a set of flags. beginJob marks it busy, startMode
 * hands over to the mode chain, whose Ready signal leads to modeReady in the derived tool.
 * finishJob and failJob first try to switch programming mode off; when that is under way, the
 * chain's Off signal calls endJob, otherwise they call it themselves. JobEnded comes from endJob
 * alone, and Close cuts a job short without it.
 */
#include "tools/ccom/ccomtoolcore.h"

#include <cmath>

#include "core/langtexts.h"
#include "core/prompt.h"
#include "shell/windowcontext.h"

QString CComToolTransferError() {
  return LangText(QStringLiteral("strcErrorDuringTranslation"), QStringLiteral("Error during data transfer!"));
}

QString CComToolNoCommunication() {
  return LangText(QStringLiteral("IDS_4"), QStringLiteral("No communication to device!"));
}

QString CComToolOutOfLimits() { return LangText(QStringLiteral("IDS_7"), QStringLiteral(" Value out of limits!")); }

std::optional<int> CComToolWholeNumber(const QString& text, int min, int max) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  const long long r = std::llround(v);
  if (r < min || r > max) return std::nullopt;
  return int(r);
}

void CComToolWarnOutOfLimits(const QString& what) { ShowWarning(what + CComToolOutOfLimits()); }

std::optional<quint16> CComToolBlockNumber(const QString& id) {
  const std::optional<int> b = CComToolWholeNumber(id, 0, 0xFFFF);
  if (!b) {
    CComToolWarnOutOfLimits(QStringLiteral("ID"));
    return std::nullopt;
  }
  return quint16(*b);
}

// Unlike CComToolBlockNumber this shows no warning, so the caller has to report a nullopt.
std::optional<TCComBlockLayout> CComToolBlockLayout(const QString& size, const QString& telSize, int minSize) {
  const std::optional<int> s = CComToolWholeNumber(size, minSize, 0xFFFF), t = CComToolWholeNumber(telSize, 1, 0xFF);
  if (!s || !t) return std::nullopt;
  TCComBlockLayout l;
  l.Size = quint16(*s);
  l.TelSize = quint8(*t);
  return l;
}

TCComToolCore::TCComToolCore(QObject* requester, IAccessRequests* access, const QString& textKeys, QObject* parent)
    : QObject(parent), m_requester(requester), m_access(access), m_textKeys(textKeys) {
  m_mode = new TCComModeChain(requester, this);
  m_confirm = new TCComBlockConfirm(requester, this);
  // Ready counts only while a mode step is open; the flag falls first so that modeReady can open
  // another step.
  connect(m_mode, &TCComModeChain::Ready, this, [this] {
    if (!m_inMode) return;
    m_inMode = false;
    modeReady();
  });
  connect(m_mode, &TCComModeChain::Failed, this, &TCComToolCore::onModeFailed);
  connect(m_mode, &TCComModeChain::AccessNeeded, this, [this] {
    if (m_access) m_access->RequestAccess(m_requester);
    else m_mode->AccessResult(false);
  });
  // The switch-off's own result is ignored: the job ends as failed only when failJob has set
  // m_failed.
  connect(m_mode, &TCComModeChain::Off, this, [this](bool) {
    if (m_switchingOff) endJob(!m_failed);
  });
}

// Close is not called here, because the derived part is already gone and stopWork is pure virtual
// by then; the owner closes before deleting, which also gives the hourglass back.
TCComToolCore::~TCComToolCore() = default;

QString TCComToolCore::text(const char* key, const char* german) const {
  return LangText(m_textKeys + QLatin1String(key), QString::fromUtf8(german));
}

void TCComToolCore::beginJob() {
  m_busy = true;
  m_failed = false;
  m_switchingOff = false;
  m_inMode = false;
  m_awaitingAccess = false;
  m_granted = false;
  if (!m_hourglass && m_requester) {
    CComHourglassAcquire(m_requester);
    m_hourglass = true;
  }
  emit Changed();
}

void TCComToolCore::startMode() {
  m_inMode = true;
  m_mode->Start();
}

void TCComToolCore::onModeFailed(TCComModeChain::TFailure why, const QString&) {
  if (!m_inMode) return;
  m_inMode = false;
  switch (why) {
    case TCComModeChain::Nack:
      return failJob(text("NackGetMode", "Nack bei GetMode!!"));
    case TCComModeChain::CommFailed:
      return failComm();
    case TCComModeChain::AccessRefused:
      return failJob(accessRefusedText());
  }
}

void TCComToolCore::finishJob() {
  if (!m_busy || m_switchingOff) return;
  if (m_mode->SwitchOff()) m_switchingOff = true;
  else endJob(true);
}

// The busy test lets JobEnded out once per job. The flags are cleared before the signals, so a
// slot can begin the next job at once.
void TCComToolCore::endJob(bool ok) {
  if (!m_busy) return;
  m_busy = false;
  m_switchingOff = false;
  m_inMode = false;
  m_awaitingAccess = false;
  if (m_hourglass) {
    CComHourglassRelease(m_requester);
    m_hourglass = false;
  }
  emit Changed();
  emit JobEnded(ok);
}

// m_failed is set early so that a later Off signal ends the job with false. A second failure
// during the switch-off is dropped, which keeps it to one message.
void TCComToolCore::failJob(const QString& message) {
  if (!m_busy || m_switchingOff) return;
  m_failed = true;
  m_inMode = false;
  m_awaitingAccess = false;
  stopWork();
  m_confirm->Abort();
  const bool off = m_mode->SwitchOff();
  if (off) m_switchingOff = true;  // busy until the device answered
  else m_mode->Abort();
  // A job never ends without saying why.
  ShowMessage(message.isEmpty() ? CComToolTransferError() : message);
  if (m_closed) return;
  if (!off) endJob(false);
}

QString TCComToolCore::commFailureText() const { return CComToolNoCommunication(); }

QString TCComToolCore::accessRefusedText() const { return text("NoAccess", "No Access"); }

void TCComToolCore::failComm() { failJob(commFailureText()); }

void TCComToolCore::failReply(TCComOutcome outcome) {
  if (outcome == TCComOutcome::Refused || outcome == TCComOutcome::AccessDenied) return failJob(CComToolTransferError());
  failComm();
}

void TCComToolCore::askAccess() {
  if (m_busy && m_granted) return failJob(CComToolTransferError());
  requestAccess();
}

void TCComToolCore::requestAccess() {
  // Set before asking: without m_access the refusal comes back at once through AccessResult, which
  // drops an answer nobody waits for.
  m_awaitingAccess = true;
  if (m_access) m_access->RequestAccess(m_requester);
  else AccessResult(false);
}

void TCComToolCore::AccessResult(bool granted) {
  if (m_closed) return;
  // A waiting mode chain gets the answer before the job's own request does. Both roads record the
  // grant, which askAccess tests at the next refusal.
  if (m_mode->WaitingForAccess()) {
    if (granted && m_busy) m_granted = true;
    m_mode->AccessResult(granted);
    return;
  }
  if (!m_awaitingAccess) return;
  m_awaitingAccess = false;
  if (granted && m_busy) m_granted = true;
  accessAnswered(granted);
}

void TCComToolCore::accessAnswered(bool granted) {
  if (!granted) failJob(accessRefusedText());
}

// After false the job has already been failed and its message shown, so the caller only has to
// return. A telegram that Prepare rejects never reaches the transfer.
bool TCComToolCore::startOn(TCComJob& job, const QByteArray& telegram, qint32 replyKind, int delayMs) {
  if (!job.Prepare(telegram, replyKind) || CComStartTransfer(job, delayMs) != TCComStart::Queued) {
    failComm();
    return false;
  }
  return true;
}

void TCComToolCore::Close() {
  if (m_closed) return;
  m_closed = true;
  stopWork();
  m_confirm->Abort();
  m_mode->Abort();
  m_busy = false;
  if (m_hourglass) {
    CComHourglassRelease(m_requester);
    m_hourglass = false;
  }
}
