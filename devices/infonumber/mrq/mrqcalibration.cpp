/*
 * Runs a calibration as a read of the HW job whose result goes straight into the HW write. A click
 * shows a notice, takes the job and requests the measured numbers; the reply fills the page's rows
 * and starts the write. While m_running is set, the wrapped RoleDone and RoleFailed handle this
 * role, and other events go to the earlier handlers. Each way out after BeginJob has to end the
 * job, since a click is refused unless it is idle.
 */
#include "devices/infonumber/mrq/mrqcalibration.h"

#include <QPushButton>

#include "bus/chipcomservices.h"
#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/viewlistccom.h"
#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/core/inforoles.h"

namespace {

// Paired with the rows below by position: the value of 3177 + i goes into row 3168 + i.
constexpr quint16 kFirstMeasured = 3177;
constexpr quint16 kFirstIonRow = 3168;

}  // namespace

TMrqCalibration::TMrqCalibration(TInfoNumberForm& form) : QObject(&form), m_form(form) {
  TInfoWindowCore& core = form.Core();
  m_role = core.Config().RoleIndex(QStringLiteral("calibration"));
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
    connect(b, &QPushButton::clicked, this, &TMrqCalibration::BtnCalibClick);
}

QList<quint16> TMrqCalibration::MeasuredNumbers() const {
  // A caption with "780" gives 3177 to 3180, any other 3177 and 3178. The list is worked out for
  // the request and again for the reply, so the caption must not change between them.
  const int count = m_form.Caption().contains(QLatin1String("780")) ? 4 : 2;
  QList<quint16> numbers;
  for (int i = 0; i < count; ++i) numbers << quint16(kFirstMeasured + i);
  return numbers;
}

void TMrqCalibration::BtnCalibClick() {
  TInfoWindowCore& core = m_form.Core();
  if (m_role < 0 || !m_form.Online() || core.State(infojob::HW) != TInfoJobState::Idle) return;
  ShowMessage(LangText(QStringLiteral("strcKalibrieren"), QStringLiteral("For calibration disconnect Io-input!")));
  // The box may have outlived the window's link or seen another job start.
  if (!m_form.Online() || core.Closing() || !core.BeginJob(infojob::HW, TInfoAction::Read)) return;
  core.StartPoll(ProcessDelayMs);
  core.SetRequest(m_role, CComRead(MeasuredNumbers()));
  m_form.EnableControl(QStringLiteral("BtnHWWrite"), false);
  m_form.EnableControl(QStringLiteral("BtnHWRead"), false);
  // If the transfer does not start, no reply will end the job, so it is ended here.
  m_running = core.StartTransfer(m_role, ReadDelayMs);
  if (!m_running) core.EndJob(infojob::HW, false);
}

void TMrqCalibration::reply(TXChgBytes_CCom& buffer) {
  m_running = false;
  TInfoWindowCore& core = m_form.Core();
  const QList<quint16> measured = MeasuredNumbers();
  const TCComReply r = ParseCComReply(buffer.Reply);
  // Each number takes two bytes, high byte first, so four numbers need at least 8; a shorter reply
  // fails before any row changes.
  if (r.Kind != TCComReply::Telegram || r.Data.size() < 2 * measured.size()) return fail();
  // The read ends before WriteClick below starts a write on the same job.
  core.EndJob(infojob::HW, true);
  // The measured values land in the rows position by position; the values read before stay the list's, so
  // that the write sees which of them changed.
  TViewListCCom& hw = m_form.Lists().HWList;
  for (int i = 0; i < measured.size(); ++i) {
    const qint32 raw = quint8(r.Data[2 * i]) << 8 | quint8(r.Data[2 * i + 1]);
    // Comparing InfoNr ensures that a value lands only in the row with that number; if the list
    // lacks the row, the value is skipped.
    if (TViewItemCCom* item = hw.Count() ? hw[hw.IndexOfId(kFirstIonRow + i)] : nullptr;
        item && item->InfoNr == kFirstIonRow + i)
      item->ShowValue(raw);
  }
  if (!core.Closing()) m_form.WriteClick(infojob::HW);
}

void TMrqCalibration::failed(TInfoEvent event) {
  m_running = false;
  // Another protocol has its own message.
  if (event != TInfoEvent::OtherProtocol) return fail();
  // The same clean-up as in fail(), without the transfer error message.
  m_form.Core().Withdraw(m_role);
  if (m_form.Core().Running(infojob::HW)) m_form.Core().EndJob(infojob::HW, false);
}

void TMrqCalibration::fail() {
  m_running = false;
  TInfoWindowCore& core = m_form.Core();
  core.Withdraw(m_role);
  if (core.Running(infojob::HW)) core.EndJob(infojob::HW, false);
  m_form.Message(TransferErrorText());
}
