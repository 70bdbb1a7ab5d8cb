#pragma once
// The failure rows the further info-number families (the coordinators and
// burner controls after the VTK 570/HLD 500) share, built from the family's
// role names:
//
//  - the process poll: a time-out or a refusal withdraws the request and asks
//    again later, another protocol stops the poll with its message;
//  - the variant check: every failure ends the job that waits for it and puts
//    the identity back, with strcErrorDuringTranslation (another protocol's
//    answer with its own message);
//  - the reads that wait for access where the device's answer asks for it (a
//    grant repeats that read);
//  - every other failure of a job ends it with the message, nothing pending;
//  - a buffer of no job is withdrawn, another protocol named.
//
// Another protocol's answer is one box, "Different protocol! Please scan.",
// or, for a family that asks for a new scan in a box of its own, two:
// "Different protocol", then strcDifferentDevice.

#include <QList>
#include <QStringList>

#include "devices/infonumber/core/infowindowcore.h"

struct TFamilyFailureRoles {
  QString Process;            // the process poll's role
  QString Identity;           // the variant check's role
  QStringList AccessWaits;    // the roles whose refused read waits for access
  int ProcessTimeOutRequeueMs = 200;
  int ProcessRefusalRequeueMs = 200;
  // Another protocol: "Different protocol", then strcDifferentDevice as a second box.
  bool OtherProtocolTwoBoxes = false;
};

// The rows for config's roles (a role the config lacks gets no row of its own).
QList<TInfoFailureRow> FamilyFailureRows(const TInfoWindowConfig& config, const TFamilyFailureRoles& roles);
