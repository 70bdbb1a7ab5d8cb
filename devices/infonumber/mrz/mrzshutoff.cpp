/*
 * Reads one value over a buffer of its own and switches the process page between shut off and
 * normal operation. The constructor puts its handlers in front of the core's RoleDone and
 * RoleFailed, PageShown starts the first read, and reply evaluates each answer and orders the next
 * read. m_running links them: while it is set PageShown starts nothing, and a failure clears it.
 */
#include "devices/infonumber/mrz/mrzshutoff.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>

#include "core/chipcomcodes.h"
#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/mrz/mrzfamily.h"

using namespace Qt::StringLiterals;

namespace {

// The shut-off sign: a red disc with a white bar, drawn here so that it needs no file.
QPixmap ShutOffPicture() {
  QPixmap p(96, 96);
  p.fill(Qt::transparent);
  QPainter painter(&p);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(200, 0, 0));
  painter.drawEllipse(4, 4, 88, 88);
  painter.setBrush(Qt::white);
  // The bar is centred on the disc: 20 + 56 / 2 = 48 across and 40 + 16 / 2 = 48 down, the middle
  // of the 96 pixel square.
  painter.drawRect(20, 40, 56, 16);
  return p;
}

}  // namespace

TMrzShutOffPoll::TMrzShutOffPoll(TInfoNumberForm& form) : QObject(&form), m_form(form) {
  TInfoWindowCore& core = form.Core();
  m_role = core.Config().RoleIndex(QLatin1String(mrz::ShutOffRole));
  if (QWidget* page = form.Control(u"TbShtBurner"_s)) {
    m_picture = new QLabel(page);
    m_picture->setObjectName(u"ImageShutOff"_s);
    m_picture->setPixmap(ShutOffPicture());
    m_picture->adjustSize();
    m_picture->move(8, 8);
    m_picture->hide();
  }
  // The handler found here is kept and called for the other roles, so their replies still reach
  // it.
  const auto previousDone = core.RoleDone;
  core.RoleDone = [this, previousDone](int role, TXChgBytes_CCom& buffer) {
    if (role == m_role) return reply(buffer);
    if (previousDone) previousDone(role, buffer);
  };
  const auto previousFailed = core.RoleFailed;
  core.RoleFailed = [this, previousFailed](int role, TInfoEvent event) {
    if (role == m_role) {
      m_running = false;  // until the process page shows again
      return;
    }
    if (previousFailed) previousFailed(role, event);
  };
  if (QTabWidget* pages = form.Pages())
    connect(pages, &QTabWidget::currentChanged, this, [this](int index) {
      if (index == 0) PageShown();
    });
}

void TMrzShutOffPoll::PageShown() {
  // Both the tab change and the window's show event call this, so a running poll must not be
  // started twice. A role index below 0 means there is no buffer to read with.
  if (m_running || m_role < 0 || !m_form.Online() || m_form.FirmwareGen < 1) return;
  m_running = m_form.Core().StartTransfer(m_role, FirstDelayMs);
}

void TMrzShutOffPoll::reply(const TXChgBytes_CCom& buffer) {
  TInfoWindowCore& core = m_form.Core();
  const QByteArray& r = buffer.Reply;
  const bool refused = r.size() == 1 && quint8(r[0]) == CCOM_NACK;
  // The value is in bytes 1 and 2, high byte first: 0x00 and 0x20 give 0x0020. A refusal or a
  // shorter reply leaves the shown state as it was.
  if (!refused && r.size() >= 4) {
    const quint16 value = quint16(quint8(r[1]) << 8 | quint8(r[2]));
    auto* status = qobject_cast<QComboBox*>(m_form.Control(u"cbBxStatus"_s));
    if (value == mrz::ShutOffValue) {
      m_shutOff = true;
      const int process = core.Config().Poll.ProcessRole;
      core.Withdraw(process);
      core.Watchdog().stop();
      if (core.BlankProcess) core.BlankProcess();
      if (m_picture) {
        m_picture->show();
        m_picture->raise();
      }
      if (status) {
        // A combo box shows its placeholder only while no item is selected.
        status->setCurrentIndex(-1);
        status->setPlaceholderText(QString::fromLatin1(ShutOffText));
      }
    } else {
      m_shutOff = false;
      if (m_picture) m_picture->hide();
      if (status) status->setPlaceholderText(QString());
      // The poll resumes where it had stopped; a running one keeps its own pace.
      TXChgBytes_CCom* process = core.Buffer(core.Config().Poll.ProcessRole);
      if (m_form.ActivePage() == 0 && process && process->State == xsIdle) core.StartPoll(ResumeDelayMs);
    }
  }
  // Whatever the answer, 4030 is read again.
  m_running = core.StartTransfer(m_role, RepeatMs);
}
