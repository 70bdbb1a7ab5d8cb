#pragma once
// The MRZ 700/710 coordinators as an entry of the family table: their window,
// the core's config, the write policies and the model the caption names.
//
// The caption decides the model everywhere in the window: "700" or "710". The
// variant check reads the device type (3167) and compares it, as 0x00 and its
// low byte, with the two digits after "MRZ 7" in the caption; a caption
// without them gives no identity, so every gated job ends at the check.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "devices/infonumber/core/infowindowcore.h"
#include "devices/infonumber/core/writesequence.h"

class TInfoFamilies;

namespace mrz {
// The device type the variant check reads.
inline constexpr quint16 VariantNumber = 3167;
// The block-CRC cells of the manual-mode parameter and the HW block.
inline constexpr quint16 ParameterCell = 3153;
inline constexpr quint16 HWCell = 3175;
// The coordinator's shut-off state.
inline constexpr quint16 ShutOffNumber = 4030;
inline constexpr quint16 ShutOffValue = 0x0020;
// The buffers of its own the window adds to the frame's.
inline constexpr const char* ShutOffRole = "shutOff";
inline constexpr const char* ManualStateRole = "manualState";
}  // namespace mrz

// What the caption and the ident tell of the device.
struct TMrzModel {
  bool Is700 = false;  // the caption contains "700"
  bool Is710 = false;  // ... "710"
  // Characters 3 and 4 of the ident as a decimal number; 0 for "Sim" and for no digits.
  int Firmware = 0;
  // 0x00 and the number of the two digits after "MRZ 7"; empty when the caption has none.
  QByteArray ExpectedVariant;
  // The process picture in the working directory.
  QString Picture;
};
TMrzModel MrzModelOf(const QString& caption, const QString& ident);

// The core's buffers, jobs, failures, poll and variant check of the window.
TInfoWindowConfig MrzWindowConfig();
// The protected write: the variant check, programming mode on without the mode query, the block CRCs asked by
// the family's own codes and answered without a status.
TWriteSequenceSpec MrzWriteSequenceSpec();

// Adds the MRZ 700/710; false when the table refused it (why is in errors).
bool AddMrzFamily(TInfoFamilies& table, QStringList* errors);
