#pragma once
// The VTK 5xx (VTK 560, 565, 580 and the WZE 001) as an entry of the family
// table: its buffers, the shared VTK jobs with its own resume order, its
// variant by the type text of the window ident, and its window.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "devices/infonumber/core/controlrules.h"
#include "devices/infonumber/core/infowindowcore.h"
#include "devices/infonumber/core/writesequence.h"

class TInfoFamilies;

// The WZE's identity: the device and its type, one telegram.
inline const QList<quint16> Vtk5xxWzeIdentityNumbers = {3166, 3167};

// The core's config of a window with this ident (the variant's process request and shortest image).
TInfoWindowConfig Vtk5xxWindowConfig(const QString& windowIdent);
// The protected write: the VTK blocks, refusals of the block service tried four more times, the CRC width by
// the length byte, a pause after programming mode on.
TWriteSequenceSpec Vtk5xxWriteSequenceSpec();
// The caption and identity from the HW values: "VTK <3167> " (or "HLD 500 ") + " Fw" + the firmware digits
// + the mains code of 3826, " C0"/" C1" by 3827, " F0".." F2" by 3828; the warning "Variante <> Firmware!"
// when the window ident holds neither the type nor "560".
TInfoVariant Vtk5xxVariant(const std::function<double(int)>& value, const QString& windowIdent);

// Adds the VTK 5xx; false when the table refused it (why is in errors).
bool AddVtk5xxFamily(TInfoFamilies& table, QStringList* errors);
