#pragma once
// The names every family's config gives its buffer roles and list jobs, and
// the shared pages and jobs look them up by.

// The buffer roles, by name.
namespace inforole {
inline constexpr const char* Process = "process";
inline constexpr const char* PollP40 = "pollP40";
inline constexpr const char* PollP20 = "pollP20";
inline constexpr const char* PollP24 = "pollP24";
inline constexpr const char* PollP25 = "pollP25";
inline constexpr const char* Manual = "manual";
inline constexpr const char* ManualAccess = "manualAccess";
inline constexpr const char* Access = "access";
inline constexpr const char* Identity = "identity";
inline constexpr const char* BlockService = "blockService";
inline constexpr const char* Parameter = "parameter";
inline constexpr const char* HW = "hw";
inline constexpr const char* TestBench = "testBench";
inline constexpr const char* DeviceName = "deviceName";
inline constexpr const char* KLSId = "klsId";
inline constexpr const char* PowerModId = "powerModId";
inline constexpr const char* MakerStat = "makerStatistics";
inline constexpr const char* OperatorStat = "operatorStatistics";
inline constexpr const char* History = "history";
inline constexpr const char* PowerModCounter = "powerModCounter";
inline constexpr const char* WarningBlock = "warningBlock";
inline constexpr const char* NetworkBlock = "networkBlock";
inline constexpr const char* DiagnosisBlock = "diagnosisBlock";
}  // namespace inforole

// The jobs by number (the resume order counts them so).
namespace infojob {
inline constexpr int Parameters = 9;
inline constexpr int DeviceName = 10;
inline constexpr int MakerStatistics = 11;
inline constexpr int HW = 12;
inline constexpr int TestBench = 13;
inline constexpr int OperatorStatistics = 14;
inline constexpr int History = 15;
inline constexpr int PowerModCounter = 16;
inline constexpr int PowerModId = 17;
inline constexpr int KLSId = 18;
}  // namespace infojob
