/*
 * Runs the device's check and shows how it answers. One reader turns a raw reply into a step: the
 * confirm object uses it to decide whether to poll on, and the core uses it again just to fill the
 * two bytes shown. A press goes through StartClick to startCheck, the confirm object then drives
 * the polls, and its end comes back in onFinished, which closes the job or asks for access. The
 * page only forwards clicks and messages to the core and redraws on Changed.
 */
#include "tools/ccom/fsoecheck.h"

#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/chipcomcodes.h"
#include "core/langtexts.h"
#include "core/widgets/editgroup.h"
#include "shell/windowcontext.h"
#include "tools/ccom/ccomtoolwindow.h"

namespace {

// A poll's answer counts as a status only with this value in its first byte; the second byte then
// tells running from finished.
constexpr quint8 kStatusLength = 3;
constexpr quint8 kChecking = 1;
constexpr quint8 kThrough = 0;

QString FSoECheckText(const char* key, const char* german) {
  return LangText(QStringLiteral("frmFSoE.") + QLatin1String(key), QString::fromUtf8(german));
}

// -1 marks a byte the reply did not have, so the old text stays: after 03 01, a lone 05 shows "5"
// and leaves the "1".
QString Shown(int byte, const QString& before) { return byte < 0 ? before : QString::number(byte); }

}  // namespace

TFSoECheckStep FSoECheckRead(const QByteArray& reply, bool start) {
  TFSoECheckStep s;
  // The cast keeps bytes from 0x80 up positive. With a signed char, 0x82 would become -126 and
  // miss the refusal test, and 0xFF would look like a missing byte.
  if (!reply.isEmpty()) s.Byte1 = quint8(reply[0]);
  if (reply.size() > 1) s.Byte2 = quint8(reply[1]);
  // Tested before the start case, so that a refused start ends the check instead of leading to
  // polls.
  if (s.Byte1 == CCOM_NACK) {
    s.Action = TFSoECheckStep::Nak;
  } else if (start) {
    // Whatever the start was answered with (an acknowledgement leaves nothing), the polls follow.
    s.Action = TFSoECheckStep::Poll;
  } else if (s.Byte1 == kStatusLength && s.Byte2 == kChecking) {
    s.Action = TFSoECheckStep::Poll;
  } else if (s.Byte1 == kStatusLength && s.Byte2 == kThrough) {
    s.Action = TFSoECheckStep::Done;
  }
  // Answers that matched no branch, such as 03 02 or a lone 03, keep the default action Other.
  return s;
}

TFSoECheckCore::TFSoECheckCore(QObject* requester, IAccessRequests* access, QObject* parent)
    : TCComToolCore(requester, access, QStringLiteral("frmFSoE."), parent) {
  TCComBlockConfirm* c = Confirm();
  c->DeadlineMs = FSoECheckDeadlineMs;
  c->Reader = [](const QByteArray& reply, bool start) {
    TCComConfirmReading r;
    const TFSoECheckStep s = FSoECheckRead(reply, start);
    r.Status = s.Byte2;
    switch (s.Action) {
      case TFSoECheckStep::Poll:
        r.Kind = TCComConfirmReading::Busy;
        break;
      case TFSoECheckStep::Done:
        r.Kind = TCComConfirmReading::Done;
        break;
      case TFSoECheckStep::Nak:
        r.Kind = TCComConfirmReading::Refused;
        break;
      case TFSoECheckStep::Other:
        r.Kind = TCComConfirmReading::OtherStatus;
        break;
    }
    return r;
  };
  connect(c, &TCComBlockConfirm::Replied, this, &TFSoECheckCore::onReply);
  connect(c, &TCComBlockConfirm::Finished, this, &TFSoECheckCore::onFinished);
}

TFSoECheckCore::~TFSoECheckCore() = default;

void TFSoECheckCore::StartClick() {
  if (Busy() || closed()) return;
  // The job is opened here and not in startCheck, because a grant enters startCheck again for the
  // job that is already open.
  beginJob();
  startCheck();
}

void TFSoECheckCore::startCheck() {
  // Without this, Shown would carry bytes of an earlier run into this one.
  Byte1.clear();
  Byte2.clear();
  emit Changed();
  // A start that cannot be queued ends at once through onFinished.
  Confirm()->Start(FSoECheckService, FSoECheckBlock, FSoECheckPollMs, FSoECheckStartDelayMs);
}

void TFSoECheckCore::onReply(const QByteArray& reply) {
  if (closed()) return;
  // The start's own reply may be read as a poll here: the flag changes only the action, and only
  // the bytes are used.
  const TFSoECheckStep s = FSoECheckRead(reply, false);
  Byte1 = Shown(s.Byte1, Byte1);
  Byte2 = Shown(s.Byte2, Byte2);
  emit Changed();
}

void TFSoECheckCore::onFinished(const TCComConfirmResult& result) {
  if (closed()) return;
  switch (result.End) {
    case TCComConfirmResult::Done:
      return endJob(true);
    case TCComConfirmResult::OtherStatus:
      // The device's own answer: shown, nothing more to say.
      return endJob(false);
    case TCComConfirmResult::Refused:
      return failJob(text("CheckNak", "Start der Überprüfung: NAK!"));
    case TCComConfirmResult::CommFailed:
      if (result.Chain == TCComChainError::AccessDenied) return askAccess();
      // Nothing went out: no open protocol to send it over.
      if (result.Chain == TCComChainError::Refused) return failComm();
      break;
    default:
      break;
  }
  failJob(CComToolTransferError());
}

// A refused check has nothing to resume, so the grant runs it from the start, with the bytes
// emptied again.
void TFSoECheckCore::accessAnswered(bool granted) {
  if (granted) return startCheck();
  failJob(accessRefusedText());
}

TFSoECheckPage::TFSoECheckPage(const TWindowContext& context, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FSoECheckPage"));
  // Placed into an empty tab, the page fills it.
  if (parent && !parent->layout()) (new QVBoxLayout(parent))->addWidget(this);
  // No Qt parent is passed: the unique_ptr alone owns the core, which goes with the page's members
  // before the QWidget base.
  m_core = std::make_unique<TFSoECheckCore>(this, &context.Access());
  auto* top = new QVBoxLayout(this);
  GrpBxStatus = Named(new QGroupBox(this), "GrpBxStatus");
  EGrpResponse =
      ToolRows(GrpBxStatus, "EGrpResponse", {QStringLiteral("Byte 1"), QStringLiteral("Byte 2")}, true, ToolByteLength);
  (new QVBoxLayout(GrpBxStatus))->addWidget(EGrpResponse);
  top->addWidget(GrpBxStatus);
  BtnStartCheck = Named(new QPushButton(this), "BtnStartCheck");
  top->addWidget(BtnStartCheck, 0, Qt::AlignLeft);
  top->addStretch(1);

  connect(BtnStartCheck, &QPushButton::clicked, this, [this] { m_core->StartClick(); });
  connect(m_core.get(), &TFSoECheckCore::Changed, this, &TFSoECheckPage::fromCore);
  connect(&TLangTexts::Instance(), &TLangTexts::LanguageChanged, this, [this] { updateStrings(); });
  updateStrings();
  fromCore();
}

// Closes the core while the page and its child widgets still exist; the members are destroyed only
// after this body.
TFSoECheckPage::~TFSoECheckPage() { m_core->Close(); }

// The page is the core's requester, so the access answer arrives here as an event; what the core
// does not take goes on to QWidget.
bool TFSoECheckPage::event(QEvent* e) {
  if (TakeToolMessage(e, *m_core)) return true;
  return QWidget::event(e);
}

void TFSoECheckPage::fromCore() {
  EGrpResponse->SetEditText(0, m_core->Byte1);
  EGrpResponse->SetEditText(1, m_core->Byte2);
}

void TFSoECheckPage::updateStrings() {
  auto caption = [this](const char* name, const char* german) {
    SetToolCaption(this, name, FSoECheckText(name, german));
  };
  caption("GrpBxStatus", "Status");
  caption("BtnStartCheck", "Starten");
}
