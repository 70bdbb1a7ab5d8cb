#pragma once
// The JNP 121 as an entry of the family table: its window, its config of the
// core and its write policies.

#include <QStringList>

#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/core/infowindowcore.h"
#include "devices/infonumber/core/writesequence.h"

class TInfoFamilies;

namespace jnp121 {
// The buffer roles the core does not name.
inline constexpr const char* ExpertRole = "expert";
inline constexpr const char* SafetyRole = "safety";
inline constexpr const char* JnpHistoryRole = "jnpHistory";
inline constexpr const char* ExtraDataRole = "extraData";
// The variant read alone: [04][51][0C][5F].
inline constexpr const char* VariantRequest = "04510C5F";
// The HW block and the cell of its check value.
inline constexpr quint8 HWBlock = 5;
inline constexpr quint16 HWCell = 3885;
// The levels the writes need: expert 10, safety 20, HW 100.
inline constexpr int ExpertLevel = 10;
inline constexpr int SafetyLevel = 20;
inline constexpr int HWLevel = 100;
// The safety block and the cell of its check value.
inline constexpr quint8 SafetyBlock = 3;
inline constexpr quint16 SafetyCell = 3153;
// The jobs the core does not number. The HW, maker-statistics and history jobs are the core's.
inline constexpr int ExpertJob = 30;
inline constexpr int SafetyJob = 31;
inline constexpr int JnpHistoryJob = 32;
inline constexpr int ExtraDataJob = 33;
// The lists of those jobs, after the core's own (TInfoWindowCore::SetList takes them there).
inline constexpr int ExpertList = InfoListCount;
inline constexpr int SafetyList = InfoListCount + 1;
inline constexpr int JnpHistoryList = InfoListCount + 2;
inline constexpr int ExtraDataList = InfoListCount + 3;
// The window's language German or any other (English) by the window's language.
QString SafetyTimeoutText(bool german);
}  // namespace jnp121

// The core's buffers, jobs, failures and poll of the window.
TInfoWindowConfig JnpWindowConfig();
// The protected write: the variant read as its gate, the mode query, the block CRC with its status and the
// one-byte check value.
TWriteSequenceSpec JnpWriteSequenceSpec();

// Adds the JNP 121; false when the table refused it (why is in errors).
bool AddJnp121Family(TInfoFamilies& table, QStringList* errors);
