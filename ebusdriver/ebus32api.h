#ifndef VARNIK_EBUS32API_H
#define VARNIK_EBUS32API_H
/* The interface of the eBUS driver library eBus32: plain C, so that the
 * program can load any library that exports these functions by name.
 *
 * Every boolean is a 32-bit integer (0 false, anything else true), bus
 * addresses and the primary/secondary command bytes (PB, SB) are single
 * bytes, handles are 32-bit (0 = none). An answer buffer always has room for
 * EBUS_ANSWER_SIZE bytes; the library never writes more and refuses longer
 * answers. On 32-bit Windows every function and the data callback use the
 * standard-call convention; elsewhere there is only one convention.
 *
 * The program never links the library: it loads it at run time (bus/ebus_dyn.h)
 * and calls it through pointers of the *Proc types below. Only the library
 * itself defines EBUS32_DECLARE_EXPORTS to get the prototypes as well.
 *
 * This contract belongs to the driver: the program's bus library includes
 * it, and the driver includes nothing of the program.
 */

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define EBUS_CALL __stdcall
#else
#define EBUS_CALL
#endif

#if defined(_WIN32)
#define EBUS32_EXPORT __declspec(dllexport)
#else
#define EBUS32_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t TeBusBool;
typedef int32_t TeBusHandle;

/* Room of every answer and data buffer the caller hands to the library. */
#define EBUS_ANSWER_SIZE 256

/* Connection kinds answered by eBUS_GetConnectionType. */
#define EBUS_KIND_ADAPTER 10 /* active adapter, direct */
#define EBUS_KIND_VXD 20     /* passive adapter, the PC arbitrates itself */
#define EBUS_KIND_MODEM 30   /* active adapter over a modem */
#define EBUS_KIND_PEERTOPEER 40
#define EBUS_KIND_USB 50

/* Codes of eBusGetLastError (0: the last call succeeded). */
#define EBUS_OK 0
#define EBUS_ERR_NOT_CONNECTED 1  /* no port connected */
#define EBUS_ERR_HANDLE 2         /* no such handle */
#define EBUS_ERR_ARGUMENT 3       /* an address, length or buffer the call cannot take */
#define EBUS_ERR_NO_SYN 4         /* the bus gave no SYN to start at */
#define EBUS_ERR_ARBITRATION 5    /* other masters won every arbitration */
#define EBUS_ERR_COLLISION 6      /* a byte came back other than it was sent */
#define EBUS_ERR_NACK 7           /* the telegram was refused, also when repeated */
#define EBUS_ERR_NO_ANSWER 8      /* no acknowledgement or answer in time */
#define EBUS_ERR_CRC 9            /* the answer's CRC was wrong, also when repeated */
#define EBUS_ERR_TOO_LONG 10      /* an answer longer than EBUS_ANSWER_SIZE */
#define EBUS_ERR_PORT 11          /* the port cannot be opened, or it vanished */
#define EBUS_ERR_NOT_SUPPORTED 12 /* not offered by this library */
#define EBUS_ERR_NO_DATA 13       /* no received telegram waiting */
#define EBUS_ERR_TIMEOUT 14       /* the call's time bound passed */
#define EBUS_ERR_CONFIG 15        /* configuration mode needed, or a value out of range */

/* Called by the library, from a thread of its own, when a master telegram
 * addressed to the PC's master address has arrived and waits to be fetched
 * with eBusGetDataFromMaster. handle: the handle it arrived for; source: the
 * sending master's address; length: its number of data bytes. */
typedef void(EBUS_CALL* TeBusDataCallback)(int32_t handle, int32_t source, int32_t length);

/* The 15 required functions, in the order the loader resolves them. */
typedef TeBusHandle(EBUS_CALL* TeBusAllocHandleProc)(uint8_t pcMasterAddress, TeBusDataCallback callback);
typedef void(EBUS_CALL* TeBusFreeHandleProc)(TeBusHandle handle);
typedef TeBusBool(EBUS_CALL* TeBusSendDataMasterToSlaveProc)(TeBusHandle handle, uint8_t slaveAddress,
                                                             uint8_t pb, uint8_t sb, const uint8_t* data,
                                                             int32_t dataLength,
                                                             uint8_t* answer /* EBUS_ANSWER_SIZE */,
                                                             int32_t* answerLength);
typedef TeBusBool(EBUS_CALL* TeBusSendDataMasterToMasterProc)(TeBusHandle handle, uint8_t targetMaster,
                                                              uint8_t pb, uint8_t sb, const uint8_t* data,
                                                              int32_t dataLength);
typedef int32_t(EBUS_CALL* TeBusGetLastErrorProc)(void);
typedef TeBusBool(EBUS_CALL* TeBusGetDataFromMasterProc)(TeBusHandle handle, uint8_t* sourceMaster,
                                                         uint8_t* pb, uint8_t* sb,
                                                         uint8_t* data /* EBUS_ANSWER_SIZE */,
                                                         int32_t* dataLength);
typedef TeBusBool(EBUS_CALL* TeBusSendBroadcastProc)(TeBusHandle handle, uint8_t pb, uint8_t sb,
                                                     const uint8_t* data, int32_t dataLength);
typedef TeBusBool(EBUS_CALL* TeBusGetVersionProc)(int32_t* libraryVersion, int32_t* driverVersion);
typedef void(EBUS_CALL* TeBusDebugWinOnProc)(void);
typedef TeBusBool(EBUS_CALL* TeBusCheckConnectionProc)(void);
typedef int32_t(EBUS_CALL* TeBusGetConnectionTypeProc)(void);
typedef TeBusBool(EBUS_CALL* TeBusDisconnectProc)(void);
typedef void(EBUS_CALL* TeBusConnectVxDProc)(uint8_t comPort);
typedef void(EBUS_CALL* TeBusConnectAdapterProc)(uint8_t comPort);
typedef void(EBUS_CALL* TeBusConnectProc)(void);

/* The optional functions, in the order the loader resolves them. */
typedef TeBusBool(EBUS_CALL* TeBusSetAdapterConfigModeProc)(int32_t mode /* -1 enter, 0 leave */);
typedef TeBusBool(EBUS_CALL* TeBusGetAdapterStopCounterProc)(int32_t* stopCounter);
typedef TeBusBool(EBUS_CALL* TeBusSetAdapterStopCounterProc)(int32_t stopCounter);
typedef void(EBUS_CALL* TeBusSetAutoSYNProc)(int32_t on /* -1 on, 0 off */);
typedef void(EBUS_CALL* TeBusSetAutoSYNTimeProc)(int32_t intervalMs);
typedef int32_t(EBUS_CALL* TeBusAllocTraceHandleProc)(void);

/* This program's own addition, optional: where COM port comPort is on this
 * system (a device path, UTF-8, NUL-terminated). The loader hands it over
 * right before each connect; without it a library has to find the port by
 * its number alone. False when the location is refused. */
typedef TeBusBool(EBUS_CALL* TeBusSetPortLocationProc)(uint8_t comPort, const char* location);

#ifdef EBUS32_DECLARE_EXPORTS
EBUS32_EXPORT TeBusHandle EBUS_CALL eBusAllocHandle(uint8_t pcMasterAddress, TeBusDataCallback callback);
EBUS32_EXPORT void EBUS_CALL eBusFreeHandle(TeBusHandle handle);
EBUS32_EXPORT TeBusBool EBUS_CALL eBusSendDataMasterToSlave(TeBusHandle handle, uint8_t slaveAddress,
                                                            uint8_t pb, uint8_t sb, const uint8_t* data,
                                                            int32_t dataLength, uint8_t* answer,
                                                            int32_t* answerLength);
EBUS32_EXPORT TeBusBool EBUS_CALL eBusSendDataMasterToMaster(TeBusHandle handle, uint8_t targetMaster,
                                                             uint8_t pb, uint8_t sb, const uint8_t* data,
                                                             int32_t dataLength);
EBUS32_EXPORT int32_t EBUS_CALL eBusGetLastError(void);
EBUS32_EXPORT TeBusBool EBUS_CALL eBusGetDataFromMaster(TeBusHandle handle, uint8_t* sourceMaster,
                                                        uint8_t* pb, uint8_t* sb, uint8_t* data,
                                                        int32_t* dataLength);
EBUS32_EXPORT TeBusBool EBUS_CALL eBusSendBroadcast(TeBusHandle handle, uint8_t pb, uint8_t sb,
                                                    const uint8_t* data, int32_t dataLength);
EBUS32_EXPORT TeBusBool EBUS_CALL eBusGetVersion(int32_t* libraryVersion, int32_t* driverVersion);
EBUS32_EXPORT void EBUS_CALL eBusDebugWinOn(void);
EBUS32_EXPORT TeBusBool EBUS_CALL eBUS_CheckConnection(void);
EBUS32_EXPORT int32_t EBUS_CALL eBUS_GetConnectionType(void);
EBUS32_EXPORT TeBusBool EBUS_CALL eBUS_Disconnect(void);
EBUS32_EXPORT void EBUS_CALL eBUS_ConnectVxD(uint8_t comPort);
EBUS32_EXPORT void EBUS_CALL eBUS_ConnectAdapter(uint8_t comPort);
EBUS32_EXPORT void EBUS_CALL eBUSConnect(void);
EBUS32_EXPORT TeBusBool EBUS_CALL eBUS_SetAdapterConfigMode(int32_t mode);
EBUS32_EXPORT TeBusBool EBUS_CALL eBUS_GetAdapterStopCounter(int32_t* stopCounter);
EBUS32_EXPORT TeBusBool EBUS_CALL eBUS_SetAdapterStopCounter(int32_t stopCounter);
EBUS32_EXPORT void EBUS_CALL eBusSetAutoSYN(int32_t on);
EBUS32_EXPORT void EBUS_CALL eBUSSetAutoSYNTime(int32_t intervalMs);
EBUS32_EXPORT TeBusBool EBUS_CALL eBusSetPortLocation(uint8_t comPort, const char* location);
#endif

#ifdef __cplusplus
}
#endif

#endif /* VARNIK_EBUS32API_H */
