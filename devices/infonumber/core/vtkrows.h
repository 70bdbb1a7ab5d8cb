#pragma once
// The rows the VTK windows share (the VTK 570 / HLD 500 pair and the VTK 5xx):
// the list jobs 9..18 with their buffers, levels and buttons, the failure
// table of their buffers, the blocks a protected write confirms, and the
// identity the read gate compares. Each family adds what differs.

#include <QList>
#include <QString>

#include "devices/infonumber/core/blockpass.h"
#include "devices/infonumber/core/infodata.h"
#include "devices/infonumber/core/infowindowcore.h"
#include "devices/infonumber/core/writesequence.h"

// The numbers of the identity, in the order the gate reads them (3167 counts both bytes).
inline const QList<quint16> VtkIdentityNumbers = {3166, 3167, 3826, 3827, 3828, 3176};
inline constexpr quint16 VtkWideIdentityNumber = 3167;
// The identity chain: two numbers per telegram.
QList<QList<quint16>> VtkIdentitySteps();

// Appends the list jobs 9..18 to a config whose roles are in place; makerClear: the maker statistics'
// clear button.
void AddVtkListJobs(TInfoWindowConfig& c, const QString& makerClear);

// The failure table of the VTK buffers (the config's roles; a role the config lacks has no row).
// processWrongVersion: what a wrong telegram version of the process image does besides the message.
QList<TInfoFailureRow> VtkFailureRows(const TInfoWindowConfig& c, unsigned processWrongVersion);

// The blocks a protected write confirms: the HW block copied to the plug-in module, the parameters in place,
// the test bench, KLS and power-module ids with check cells of their own.
QList<TWriteBlockSpec> VtkWriteBlocks();

// The "Init All" block pass of a VTK model: the VTK 570's blocks; the HLD 500 adds block 15 and its
// generations' exceptions; the VTK 5xx takes the HLD 500's rows of generation 4 on, whatever its firmware.
// Only the HLD 500 asks before giving up on a refused block service; only the VTK 570 reports its CRC in
// byte 2 alone.
TBlockPassPlan VtkBlockPassPlan(TInfoModel model);
