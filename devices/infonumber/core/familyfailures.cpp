/*
 * Builds the table that tells the window what to do for each pairing of role and failure event.
 * Rows for the family's named roles come first, then those for any job role, then those for any
 * role at all, so the list runs from the special to the general. With both named roles present and
 * one access wait it has 19 rows: 3, 6, 1, 5 and 4.
 */
#include "devices/infonumber/core/familyfailures.h"

QList<TInfoFailureRow> FamilyFailureRows(const TInfoWindowConfig& c, const TFamilyFailureRoles& roles) {
  const QString errKey = QStringLiteral("strcErrorDuringTranslation");
  const QString errText = QStringLiteral("Error during data transfer!");
  const QString other = roles.OtherProtocolTwoBoxes ? QStringLiteral("Different protocol")
                                                    : QStringLiteral("Different protocol! Please scan.");
  // The scan flag and the shorter text go together: the first box leaves out "Please scan." when a
  // second one asks for it.
  const unsigned scan = roles.OtherProtocolTwoBoxes ? unsigned(irAsksScan) : 0u;
  using E = TInfoEvent;
  // The two sets differ in one flag: endJob gives the job up, while waits has irAccess in its
  // place and so keeps the job for a later grant.
  const unsigned endJob = irWithdraw | irEndJob | irButtons;
  const unsigned waits = irWithdraw | irAccess | irButtons;
  // OtherProtocol is left out because it needs its own text and, in some families, the scan flag;
  // it gets separate rows below.
  const E jobEvents[] = {E::TimeOut, E::Refusal, E::Rejected, E::Denied, E::WrongVersion};

  QList<TInfoFailureRow> rows;
  // RoleIndex is negative for a role the config lacks, and a row must not be built with that
  // index.
  if (const int process = c.RoleIndex(roles.Process); process >= 0)
    rows << TInfoFailureRow{process, E::TimeOut, irWithdraw | irRequeue, {}, {}, roles.ProcessTimeOutRequeueMs}
         << TInfoFailureRow{process, E::Refusal, irWithdraw | irRequeue, {}, {}, roles.ProcessRefusalRequeueMs}
         << TInfoFailureRow{process, E::OtherProtocol, irWithdraw | irStopPoll | irMessage | scan, {}, other, 0};
  // A failed variant check ends every job that waits for it.
  if (const int identity = c.RoleIndex(roles.Identity); identity >= 0) {
    for (E event : jobEvents)
      rows << TInfoFailureRow{identity, event, endJob | irPutBackIdentity | irMessage, errKey, errText, 0};
    // Another protocol's answer to the check ends the waiting job too, with its own message.
    rows << TInfoFailureRow{identity, E::OtherProtocol, endJob | irPutBackIdentity | irMessage | scan, {}, other, 0};
  }
  for (const QString& name : roles.AccessWaits)
    if (const int role = c.RoleIndex(name); role >= 0) rows << TInfoFailureRow{role, E::Refusal, waits, {}, {}, 0};
  for (E event : jobEvents) rows << TInfoFailureRow{AnyJobRole, event, endJob | irMessage, errKey, errText, 0};
  // Unlike the identity row for the same event, this one has neither irWithdraw nor irEndJob: it
  // only brings the message.
  rows << TInfoFailureRow{AnyJobRole, E::OtherProtocol, irMessage | scan, {}, other, 0}
       << TInfoFailureRow{AnyRole, E::TimeOut, irWithdraw, {}, {}, 0}
       << TInfoFailureRow{AnyRole, E::Refusal, irWithdraw, {}, {}, 0}
       << TInfoFailureRow{AnyRole, E::OtherProtocol, irMessage | scan, {}, other, 0};
  return rows;
}
