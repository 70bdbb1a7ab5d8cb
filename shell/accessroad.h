#pragma once
// The access road: the main window's part in device access. A device window
// (or a PIN dialog, or the ChipCom protocol for a refused buffer) that the
// device refused for lack of access sends or posts WM_ACCESS_REQUEST to the
// main window, the asking window as the message's object. The main window
// hands the message to HandleAccessRequest:
//  - no access-level dialog open: one is opened (modal) for this requester;
//  - a dialog open: the requester is added to it, no second dialog.
// The outcome goes only to the windows that asked: on a grant WM_ACCESS_RESULT
// 1 is sent at once to the requester that is CComWindowHandle, and at the
// close to the other requesters (in the order of the main window's child
// list, then in the order they asked); without a grant 0 goes to every
// requester at the close. A request without an object counts as one from
// CComWindowHandle. The dialog opened from the menu with nobody asking gives
// no result.
//
// The main window owns one TAccessRoad and calls it from its WMAccessRequest
// handler, from the Access level menu item and tool button, and from the
// Change PIN menu item; it lends it to the windows it creates as their
// access road (IAccessRequests).

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "shell/windowcontext.h"

class AccessLevelSession;
class PinChangeSession;
class TWinMessage;

// The names of the device table's first entry that the dialogs look at.
struct TAccessDeviceEntry {
  QString FormName;
  QString TypeName;
};

// Which PIN dialog Change PIN opens for a type name.
enum class TPinDialogKind { None, VTKPassword, PinQuvell };
TPinDialogKind PinDialogFor(const QString& typeName);

class TAccessRoad : public QObject, public IAccessRequests {
  Q_OBJECT
 public:
  // Runs a started session until it closes (the program: the modal dialog).
  using TAccessRunner = std::function<void(AccessLevelSession* session)>;
  // Runs an opened PIN session until it closes (the program: the modal dialog).
  using TPinRunner = std::function<void(PinChangeSession* session, TPinDialogKind kind)>;

  explicit TAccessRoad(QObject* parent = nullptr);
  ~TAccessRoad() override;

  // Entry 1 of the device table (the main window installs its device table).
  void SetDeviceEntry(std::function<TAccessDeviceEntry()> entry) { m_entry = std::move(entry); }
  // The main window's MDI children in their list order.
  void SetChildOrder(std::function<QList<QObject*>()> children) { m_children = std::move(children); }
  // Tests run the sessions without dialogs.
  void SetAccessRunner(TAccessRunner runner) { m_accessRunner = std::move(runner); }
  void SetPinRunner(TPinRunner runner) { m_pinRunner = std::move(runner); }

  // WMAccessRequest: the message's object asks (none: CComWindowHandle).
  void HandleAccessRequest(const TWinMessage& message);
  // A request from requester (null: nobody asks).
  void RequestAccess(QObject* requester) override;
  // mnuAccessLevelVTKClick / TblAccesslevelClick: the dialog with nobody asking.
  void AccessLevelMenu() { RequestAccess(nullptr); }
  // mnuPasswordVTKClick: the PIN dialog for entry 1's type name, or nothing.
  void ChangePinMenu();

  bool DialogOpen() const { return m_session != nullptr; }
  AccessLevelSession* OpenSession() const { return m_session; }
  // The windows waiting for the open dialog's outcome.
  QList<QObject*> Requesters() const;

 private:
  void onGranted();
  void onFinished(bool granted);
  TAccessDeviceEntry entry() const;

  std::function<TAccessDeviceEntry()> m_entry;
  std::function<QList<QObject*>()> m_children;
  TAccessRunner m_accessRunner;
  TPinRunner m_pinRunner;
  QPointer<AccessLevelSession> m_session;
  bool m_finished = false;  // the open dialog has closed; its runner is unwinding
  QList<QPointer<QObject>> m_requesters;
  QPointer<QObject> m_answeredAtGrant;
};
