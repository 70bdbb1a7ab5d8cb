#pragma once
// The UKN 2xx flame and ignition units as an entry of the family table: their
// window, the core's config, the write policies and the identity the caption
// names.
//
// The scan names a unit "UKP 2" and two digits nn; the variant check reads the
// device type (3167) and compares it, as 0x00 and its low byte, with nn. A
// caption without the digits gives no identity, so every HW job ends at the
// check. Nothing is read at opening: each page reads itself when first shown.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "devices/infonumber/core/infowindowcore.h"
#include "devices/infonumber/core/writesequence.h"

class TInfoFamilies;

namespace ukn {
// The device type the variant check reads.
inline constexpr quint16 VariantNumber = 3167;
// The HW block's check cell and the K8 code that asks for its CRC.
inline constexpr quint16 HWCell = 3175;
inline constexpr quint16 HWCrcCode = 0x3AC3;
// The two phase-angle rows of EGrpHWParas and the presets of RGrpPhasenwinkel ("induktiv", "kapazitiv").
inline constexpr int PhaseOnRow = 7;
inline constexpr int PhaseOffRow = 8;
// The buffer of the calibration read.
inline constexpr const char* CalibrationRole = "calibration";
}  // namespace ukn

// 0x00 and the number of the two digits after "UKP 2" in the caption ("UKP 244 Fw 01": 0x00 0x2C); empty
// when the caption has none.
QByteArray UknExpectedVariant(const QString& caption);

// The phase-angle rows a choice of RGrpPhasenwinkel fills ("Phasenwinkel Ein", "Phasenwinkel Aus"): item 1
// ("kapazitiv") 10 and 90, any other 90 and 80.
QPair<QString, QString> UknPhasePreset(int item);

// The core's buffers, jobs, failures, poll and variant check of the window.
TInfoWindowConfig UknWindowConfig();
// The protected HW write: the variant check, programming mode on, the block CRC asked by the family's code
// and answered without a status, its check value into 3175, programming mode off.
TWriteSequenceSpec UknWriteSequenceSpec();

// Adds the UKN 2xx; false when the table refused it (why is in errors).
bool AddUkn2xxFamily(TInfoFamilies& table, QStringList* errors);
