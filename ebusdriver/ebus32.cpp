// The exported functions of the eBus32 driver library.
#define EBUS32_DECLARE_EXPORTS
#include "ebusdriver/ebus32api.h"
#include "ebusdriver/ebusengine.h"

namespace {
// Every export except eBusGetVersion and eBusDebugWinOn forwards to this one engine, so a port
// connected through one function is the one the others work on. This layer keeps no state of its
// own.
TeBusEngine& Engine() { return TeBusEngine::Instance(); }
}  // namespace

extern "C" {

TeBusHandle EBUS_CALL eBusAllocHandle(uint8_t pcMasterAddress, TeBusDataCallback callback) {
  return Engine().AllocHandle(pcMasterAddress, callback);
}

void EBUS_CALL eBusFreeHandle(TeBusHandle handle) { Engine().FreeHandle(handle); }

// The signature carries no buffer size, so answer must have room for EBUS_ANSWER_SIZE bytes
// whatever length the caller expects back.
TeBusBool EBUS_CALL eBusSendDataMasterToSlave(TeBusHandle handle, uint8_t slaveAddress, uint8_t pb,
                                              uint8_t sb, const uint8_t* data, int32_t dataLength,
                                              uint8_t* answer, int32_t* answerLength) {
  return Engine().SendMasterToSlave(handle, slaveAddress, pb, sb, data, dataLength, answer, answerLength);
}

// There is no answer buffer because on eBUS a master target only acknowledges a telegram and
// returns no data.
TeBusBool EBUS_CALL eBusSendDataMasterToMaster(TeBusHandle handle, uint8_t targetMaster, uint8_t pb,
                                               uint8_t sb, const uint8_t* data, int32_t dataLength) {
  return Engine().SendMasterToMaster(handle, targetMaster, pb, sb, data, dataLength);
}

// Read it straight after the call that failed, since the code describes only the last call.
int32_t EBUS_CALL eBusGetLastError(void) { return Engine().LastError(); }

TeBusBool EBUS_CALL eBusGetDataFromMaster(TeBusHandle handle, uint8_t* sourceMaster, uint8_t* pb, uint8_t* sb,
                                          uint8_t* data, int32_t* dataLength) {
  return Engine().GetDataFromMaster(handle, sourceMaster, pb, sb, data, dataLength);
}

TeBusBool EBUS_CALL eBusSendBroadcast(TeBusHandle handle, uint8_t pb, uint8_t sb, const uint8_t* data,
                                      int32_t dataLength) {
  return Engine().SendBroadcast(handle, pb, sb, data, dataLength);
}

TeBusBool EBUS_CALL eBusGetVersion(int32_t* libraryVersion, int32_t* driverVersion) {
  // Both pointers are required: if either is null, neither is written and the result is 0. The
  // last error is not set here.
  if (!libraryVersion || !driverVersion) return 0;
  *libraryVersion = TeBusEngine::LibraryVersion;
  *driverVersion = TeBusEngine::DriverVersion;
  return 1;
}

// This library has no window of its own.
void EBUS_CALL eBusDebugWinOn(void) {}

TeBusBool EBUS_CALL eBUS_CheckConnection(void) { return Engine().IsConnected(); }

int32_t EBUS_CALL eBUS_GetConnectionType(void) { return Engine().ConnectionKind(); }

TeBusBool EBUS_CALL eBUS_Disconnect(void) { return Engine().Disconnect(); }

// The connect functions return nothing, so the caller learns the outcome from
// eBUS_CheckConnection.
void EBUS_CALL eBUS_ConnectVxD(uint8_t comPort) { Engine().Connect(comPort, EBUS_KIND_VXD); }

void EBUS_CALL eBUS_ConnectAdapter(uint8_t comPort) { Engine().Connect(comPort, EBUS_KIND_ADAPTER); }

void EBUS_CALL eBUSConnect(void) { Engine().ConnectByDialog(); }

// The mode goes on as the raw number (-1 enter, 0 leave), not reduced to a bool as in
// eBusSetAutoSYN.
TeBusBool EBUS_CALL eBUS_SetAdapterConfigMode(int32_t mode) { return Engine().SetConfigMode(mode); }

TeBusBool EBUS_CALL eBUS_GetAdapterStopCounter(int32_t* stopCounter) {
  return Engine().GetStopCounter(stopCounter);
}

TeBusBool EBUS_CALL eBUS_SetAdapterStopCounter(int32_t stopCounter) {
  return Engine().SetStopCounter(stopCounter);
}

// Comparing with 0 makes the documented -1 count as on, and 1 as well.
void EBUS_CALL eBusSetAutoSYN(int32_t on) { Engine().SetAutoSyn(on != 0); }

void EBUS_CALL eBUSSetAutoSYNTime(int32_t intervalMs) { Engine().SetAutoSynTime(intervalMs); }

// Has to come before the connect call for the same comPort, which itself passes only the number.
TeBusBool EBUS_CALL eBusSetPortLocation(uint8_t comPort, const char* location) {
  return Engine().SetPortLocation(comPort, location);
}

}  // extern "C"
