#include "shell/accessroad.h"

#include <QTimer>
#include <QWidget>

#include "core/messages.h"
#include "core/windowhandles.h"
#include "shell/accessleveldlg.h"
#include "shell/pindlg.h"

TPinDialogKind PinDialogFor(const QString& typeName) {
  if (typeName == QLatin1String("VTK 300M") || typeName == QLatin1String("MRQ7xx") ||
      typeName == QLatin1String("MRZ"))
    return TPinDialogKind::VTKPassword;
  if (typeName == QLatin1String("HLD") || typeName == QLatin1String("VTK570") ||
      typeName == QLatin1String("HLD_FW3"))
    return TPinDialogKind::PinQuvell;
  return TPinDialogKind::None;
}

TAccessRoad::TAccessRoad(QObject* parent) : QObject(parent) {}

TAccessRoad::~TAccessRoad() = default;

TAccessDeviceEntry TAccessRoad::entry() const { return m_entry ? m_entry() : TAccessDeviceEntry{}; }

QList<QObject*> TAccessRoad::Requesters() const {
  QList<QObject*> list;
  for (const QPointer<QObject>& r : m_requesters)
    if (r) list.append(r.data());
  return list;
}

void TAccessRoad::HandleAccessRequest(const TWinMessage& message) {
  RequestAccess(message.CarriesObject ? message.LObject.data() : CComWindowHandle.data());
}

void TAccessRoad::RequestAccess(QObject* requester) {
  if (m_session && m_finished) {
    // The dialog has given its outcome and is going: this request gets a
    // dialog of its own once that one is gone.
    QPointer<QObject> r(requester);
    const bool fromNobody = requester == nullptr;
    QTimer::singleShot(0, this, [this, r, fromNobody] {
      if (fromNobody || r) RequestAccess(r.data());
    });
    return;
  }
  if (requester && !Requesters().contains(requester)) m_requesters.append(requester);
  if (m_session) return;

  const TAccessDeviceEntry e = entry();
  auto* session = new AccessLevelSession(e.FormName, e.TypeName);
  m_session = session;
  m_finished = false;
  m_answeredAtGrant = nullptr;
  connect(session, &AccessLevelSession::Granted, this, &TAccessRoad::onGranted);
  connect(session, &AccessLevelSession::Finished, this, &TAccessRoad::onFinished);
  session->Start();
  if (m_accessRunner) {
    m_accessRunner(session);
  } else {
    TfrmAccessLevelVTK dialog(session, qobject_cast<QWidget*>(parent()));
    dialog.exec();
    if (m_session) m_session->Close();  // the dialog went without closing the session
  }
  if (m_session) {
    m_session->Close();
    delete m_session.data();
  }
  m_session = nullptr;
  m_finished = false;
  m_requesters.clear();
  m_answeredAtGrant = nullptr;
}

void TAccessRoad::onGranted() {
  QObject* target = CComWindowHandle.data();
  if (!target || !Requesters().contains(target)) return;
  m_answeredAtGrant = target;
  SendMessage(target, WM_ACCESS_RESULT, 1, qintptr(0));
}

void TAccessRoad::onFinished(bool granted) {
  m_finished = true;
  QList<QObject*> waiting = Requesters();
  if (granted && m_answeredAtGrant) waiting.removeAll(m_answeredAtGrant.data());
  QList<QPointer<QObject>> ordered;
  if (m_children) {
    for (QObject* child : m_children())
      if (waiting.removeAll(child) > 0) ordered.append(child);
  }
  for (QObject* w : waiting) ordered.append(w);
  // A handler may free any of them: each is looked at when its turn comes.
  for (const QPointer<QObject>& w : ordered)
    if (w) SendMessage(w.data(), WM_ACCESS_RESULT, granted ? 1 : 0, qintptr(0));
}

void TAccessRoad::ChangePinMenu() {
  const TPinDialogKind kind = PinDialogFor(entry().TypeName);
  if (kind == TPinDialogKind::None) return;
  QWidget* parentWidget = qobject_cast<QWidget*>(parent());
  if (m_pinRunner) {
    PinChangeSession* session = nullptr;
    if (kind == TPinDialogKind::VTKPassword)
      session = new VTKPasswordSession();
    else
      session = new PinQuvellSession();
    QPointer<PinChangeSession> guard(session);
    session->Open();
    m_pinRunner(session, kind);
    if (guard) {
      guard->Close();
      delete guard.data();
    }
    return;
  }
  if (kind == TPinDialogKind::VTKPassword) {
    TfrmVTKPassword dialog(parentWidget);
    dialog.exec();
  } else {
    TfrmPinQuvell dialog(parentWidget);
    dialog.exec();
  }
}
