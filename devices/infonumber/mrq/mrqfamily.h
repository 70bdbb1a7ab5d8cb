#pragma once
// The MRQ 7xx as an entry of the family table: its window, its config of the
// core, its write policies and its variant.

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <functional>

#include "devices/infonumber/core/controlrules.h"
#include "devices/infonumber/core/infowindowcore.h"
#include "devices/infonumber/core/writesequence.h"

class TInfoFamilies;

namespace mrq {
// The seven numbers the variant check reads in one telegram, in their order.
inline const QList<quint16> VariantNumbers = {3162, 3163, 3164, 3165, 3166, 3167, 3176};
// The block-CRC cells of the parameter and the HW block.
inline constexpr quint16 ParameterCell = 3153;
inline constexpr quint16 HWCell = 3175;
}  // namespace mrq

// The core's buffers, jobs, failures, poll and variant check of the window.
TInfoWindowConfig MrqWindowConfig();
// The protected write: the variant check, programming mode on without the
// mode query, and the block CRCs asked by the family's own codes.
TWriteSequenceSpec MrqWriteSequenceSpec();
// The variant from the HW list's values: the identity the check compares
// (each number's two bytes as the device sends them) and the variant caption
// (mrqvariant.h; windowIdent gives the firmware digits).
TInfoVariant MrqVariant(const std::function<double(int)>& value, const QString& windowIdent);

// Adds the MRQ 7xx; false when the table refused it (why is in errors).
bool AddMrq700Family(TInfoFamilies& table, QStringList* errors);
