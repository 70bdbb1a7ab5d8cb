// A stand-in driver library for the loader's tests: it exports only the
// first EBUS32_PARTIAL_COUNT functions of the driver interface, in the order
// the loader resolves them, and none of them does anything.
#define EBUS32_DECLARE_EXPORTS
#include "ebusdriver/ebus32api.h"

#ifndef EBUS32_PARTIAL_COUNT
#error "EBUS32_PARTIAL_COUNT: how many of the functions to export"
#endif

extern "C" {
#if EBUS32_PARTIAL_COUNT > 0
TeBusHandle EBUS_CALL eBusAllocHandle(uint8_t, TeBusDataCallback) { return 0; }
#endif
#if EBUS32_PARTIAL_COUNT > 1
void EBUS_CALL eBusFreeHandle(TeBusHandle) {}
#endif
#if EBUS32_PARTIAL_COUNT > 2
TeBusBool EBUS_CALL eBusSendDataMasterToSlave(TeBusHandle, uint8_t, uint8_t, uint8_t, const uint8_t*, int32_t,
                                              uint8_t*, int32_t*) {
  return 0;
}
#endif
#if EBUS32_PARTIAL_COUNT > 3
TeBusBool EBUS_CALL eBusSendDataMasterToMaster(TeBusHandle, uint8_t, uint8_t, uint8_t, const uint8_t*,
                                               int32_t) {
  return 0;
}
#endif
#if EBUS32_PARTIAL_COUNT > 4
int32_t EBUS_CALL eBusGetLastError(void) { return EBUS_ERR_NOT_SUPPORTED; }
#endif
#if EBUS32_PARTIAL_COUNT > 5
TeBusBool EBUS_CALL eBusGetDataFromMaster(TeBusHandle, uint8_t*, uint8_t*, uint8_t*, uint8_t*, int32_t*) {
  return 0;
}
#endif
#if EBUS32_PARTIAL_COUNT > 6
TeBusBool EBUS_CALL eBusSendBroadcast(TeBusHandle, uint8_t, uint8_t, const uint8_t*, int32_t) { return 0; }
#endif
#if EBUS32_PARTIAL_COUNT > 7
TeBusBool EBUS_CALL eBusGetVersion(int32_t*, int32_t*) { return 0; }
#endif
#if EBUS32_PARTIAL_COUNT > 8
void EBUS_CALL eBusDebugWinOn(void) {}
#endif
#if EBUS32_PARTIAL_COUNT > 9
TeBusBool EBUS_CALL eBUS_CheckConnection(void) { return 0; }
#endif
#if EBUS32_PARTIAL_COUNT > 10
int32_t EBUS_CALL eBUS_GetConnectionType(void) { return 0; }
#endif
#if EBUS32_PARTIAL_COUNT > 11
TeBusBool EBUS_CALL eBUS_Disconnect(void) { return 1; }
#endif
#if EBUS32_PARTIAL_COUNT > 12
void EBUS_CALL eBUS_ConnectVxD(uint8_t) {}
#endif
#if EBUS32_PARTIAL_COUNT > 13
void EBUS_CALL eBUS_ConnectAdapter(uint8_t) {}
#endif
#if EBUS32_PARTIAL_COUNT > 14
void EBUS_CALL eBUSConnect(void) {}
#endif
#if EBUS32_PARTIAL_COUNT > 15
TeBusBool EBUS_CALL eBUS_SetAdapterConfigMode(int32_t) { return 0; }
#endif
#if EBUS32_PARTIAL_COUNT > 16
TeBusBool EBUS_CALL eBUS_GetAdapterStopCounter(int32_t*) { return 0; }
#endif
}  // extern "C"
