#pragma once
// The buffers of the VTK 5xx window. Those the shared jobs and pages look up
// keep the shared role names (inforoles.h); the window's own carry their
// buffer's name.

#include "devices/infonumber/core/inforoles.h"

namespace vtk5xxrole {
inline constexpr const char* FlapQuery = inforole::PollP40;  // the VTK 570's P40 poll, the same read
inline constexpr const char* CounterBlock = "CounterBlockBuffer";
inline constexpr const char* WarningBlock = "WarningBlockBuffer";
inline constexpr const char* ParamBlock = "ParamBlockBuffer";
inline constexpr const char* HWBlock = "HWBlockBuffer";
inline constexpr const char* TestStandBlock = "TestStandBlockBuffer";
inline constexpr const char* HistoryBlock = "HistoryBlockBuffer";
inline constexpr const char* NameBlock = "NameBlockBuffer";
}  // namespace vtk5xxrole

// A buffer of the window by its name, and its role in the core.
struct TVtk5xxBuffer {
  const char* Buffer;
  const char* Role;
};
inline constexpr TVtk5xxBuffer Vtk5xxBuffers[] = {
    {"ProcessBuffer", inforole::Process},
    {"ManualBuffer", inforole::Manual},
    {"ManualAccessBuffer", inforole::ManualAccess},
    {"FlapQueryBuffer", vtk5xxrole::FlapQuery},
    {"IdentityBuffer", inforole::Identity},
    {"ControlBuffer", inforole::Access},
    {"BlockServiceBuffer", inforole::BlockService},
    {"ParamBuffer", inforole::Parameter},
    {"HWBuffer", inforole::HW},
    {"TestStandBuffer", inforole::TestBench},
    {"KLSIdBuffer", inforole::KLSId},
    {"PowerModIdBuffer", inforole::PowerModId},
    {"TotalStatBuffer", inforole::MakerStat},
    {"OperatorStatBuffer", inforole::OperatorStat},
    {"PowerModCountBuffer", inforole::PowerModCounter},
    {"HistoryClearBuffer", inforole::History},
    {"CounterBlockBuffer", vtk5xxrole::CounterBlock},
    {"WarningBlockBuffer", vtk5xxrole::WarningBlock},
    {"ParamBlockBuffer", vtk5xxrole::ParamBlock},
    {"HWBlockBuffer", vtk5xxrole::HWBlock},
    {"TestStandBlockBuffer", vtk5xxrole::TestStandBlock},
    {"HistoryBlockBuffer", vtk5xxrole::HistoryBlock},
    {"NameBlockBuffer", vtk5xxrole::NameBlock},
    // The customer-name list of the shared job 10.
    {"CustomerNameBuffer", inforole::DeviceName},
};
