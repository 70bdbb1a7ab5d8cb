/*
 * Runs the calibration as one HW job, from the button click through a delayed read to the write.
 * BtnCalibClick opens the job and starts the transfer, then either reply or failed closes it.
 * m_running marks the time between, and only then do the handlers placed in front of the core's
 * own take this role's events.
 */
#include "devices/infonumber/ukn2xx/ukn2xxcalibration.h"

#include <QPushButton>

#include "bus/chipcomcrc.h"
#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/viewlistccom.h"
#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/ukn2xx/ukn2xxfamily.h"

namespace {

QByteArray HexWithCrc(const char* hex) {
  QByteArray t = QByteArray::fromHex(hex);
  ChipComAppendCrc(nullptr, t);
  return t;
}

}  // namespace

QByteArray TUknCalibration::MeasuredRequest() { return HexWithCrc("06520C690C6A"); }
// The number pairs stand in the hex text: 0x0C60 is 3168 and 0x0C61 is 3169, where the measured
// request has 0x0C69 (3177) and 0x0C6A (3178).
QByteArray TUknCalibration::StoredRequest() { return HexWithCrc("06520C600C61"); }

TUknCalibration::TUknCalibration(TInfoNumberForm& form) : QObject(&form), m_form(form) {
  TInfoWindowCore& core = form.Core();
  m_role = core.Config().RoleIndex(QLatin1String(ukn::CalibrationRole));
  auto done = std::move(core.RoleDone);
  core.RoleDone = [this, done](int role, TXChgBytes_CCom& buffer) {
    if (role == m_role && m_running) return reply(buffer);
    if (done) done(role, buffer);
  };
  auto failedBefore = std::move(core.RoleFailed);
  core.RoleFailed = [this, failedBefore](int role, TInfoEvent event) {
    if (role == m_role && m_running) return failed(event);
    if (failedBefore) failedBefore(role, event);
  };
  if (auto* b = qobject_cast<QPushButton*>(form.Control(QStringLiteral("BtnCalib"))))
    connect(b, &QPushButton::clicked, this, &TUknCalibration::BtnCalibClick);
}

void TUknCalibration::BtnCalibClick() {
  TInfoWindowCore& core = m_form.Core();
  if (m_role < 0 || !m_form.Online() || core.State(infojob::HW) != TInfoJobState::Idle || core.Blocked(infojob::HW))
    return;
  ShowMessage(LangText(QStringLiteral("strcKalibrieren"), QStringLiteral("For calibration disconnect Io-input!")));
  // The box may have outlived the window's link or seen another job start.
  if (!m_form.Online() || core.Closing() || !core.BeginJob(infojob::HW, TInfoAction::Read)) return;
  core.StartPoll(ProcessDelayMs);
  core.SetRequest(m_role, MeasuredRequest());
  m_form.EnableControl(QStringLiteral("BtnHWWrite"), false);
  m_form.EnableControl(QStringLiteral("BtnHWRead"), false);
  m_running = core.StartTransfer(m_role, ReadDelayMs);
  // A transfer that did not start brings no reply or failure, so the job is ended here.
  if (!m_running) core.EndJob(infojob::HW, false);
}

void TUknCalibration::reply(TXChgBytes_CCom& buffer) {
  m_running = false;
  TInfoWindowCore& core = m_form.Core();
  // The job ends before WriteClick asks for the same HW job below.
  core.EndJob(infojob::HW, true);
  if (buffer.Reply.size() <= 3) return;
  // The swapped request does not last: BtnCalibClick sets the measured one again before each read.
  buffer.Request = StoredRequest();
  bool stored = false;
  m_form.Lists().HWList.StoreReadReply(&buffer, &stored);
  if (stored && !core.Closing()) m_form.WriteClick(infojob::HW);
}

void TUknCalibration::failed(TInfoEvent event) {
  m_running = false;
  TInfoWindowCore& core = m_form.Core();
  core.Withdraw(m_role);
  // The job is ended only if it still runs.
  if (core.Running(infojob::HW)) core.EndJob(infojob::HW, false);
  // Another protocol has its own message.
  if (event != TInfoEvent::OtherProtocol) m_form.Message(TransferErrorText());
}
