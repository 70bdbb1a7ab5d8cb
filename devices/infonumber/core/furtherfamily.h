#pragma once
// What the further info-number families (the coordinators, burner controls
// and flame units after the VTK 570/HLD 500) have in common, set once; each
// family sets only what differs.
//
// The config: every buffer answers with data; the process poll on the
// "process" role, asked again 50 ms after a reply, failures 200 ms later, a
// watchdog that only blanks the display (every 1000 ms); the variant check on
// the "identity" role, 100 ms before the job; 15 numbers a read telegram, 7 a
// write, list reads 10 ms apart. The window's protocol test stays the frame's
// (the families that send over any protocol say so).
//
// The entry: nothing asked offline, the simulated ident "Sim", no variant of
// the HW list's own, no module lists, no warning block; the HW file names the
// whole window caption; a list write stops at the first row out of its limits
// with the focus there and asks before writing rows nobody changed; the service group is captioned "Kxx".

#include <initializer_list>

#include "devices/infonumber/core/infofamily.h"
#include "devices/infonumber/core/infowindowcore.h"

// One buffer: its role name and the fixed request it starts with (hex; empty: built per job).
struct TFurtherRole {
  const char* Name;
  const char* Telegram = "";
};

TInfoWindowConfig FurtherFamilyConfig(std::initializer_list<TFurtherRole> roles);

// A list job on its role's buffer (read, write and clear entries as the window names them).
TInfoJobSpec& AddFurtherJob(TInfoWindowConfig& c, int job, const char* role, int list, int level,
                            const QString& read, const QString& write = QString(),
                            const QString& clear = QString(), bool gated = false);

// The statistics pages' jobs, each on its buffer: maker, operator and history by their roles, the device
// statistics by deviceRole; a page without a job adds none.
void AddStatisticsJobs(TInfoWindowConfig& c, const TInfoStatisticsStyle& style,
                       const char* deviceRole = nullptr);

TInfoFamily FurtherFamilyEntry();
