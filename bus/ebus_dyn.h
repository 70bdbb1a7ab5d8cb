#pragma once
// The eBUS driver library, loaded at run time.
//
// eBusLoadLibrary loads eBus32 by its absolute path in the program's own
// directory - never through the system's search path, which on some systems
// includes the working directory where user files lie - and fills one entry
// pointer per library function. The pointers are null while the library is
// not loaded (optional ones also when the library lacks them), so a caller
// checks eBusLibraryLoaded() or the pointer before calling.
//
// eBUS_ConnectVxD and eBUS_ConnectAdapter hand the port map's location of
// the port number (bus/portmap.h) to the library first, when the library
// takes it (eBusSetPortLocation), and then connect.
//
// All of this belongs to the user-interface thread.

#include <QString>

#include "ebusdriver/ebus32api.h"

// ---- entry pointers: the 15 required functions ----
extern TeBusAllocHandleProc eBusAllocHandle;
extern TeBusFreeHandleProc eBusFreeHandle;
extern TeBusSendDataMasterToSlaveProc eBusSendDataMasterToSlave;
extern TeBusSendDataMasterToMasterProc eBusSendDataMasterToMaster;
extern TeBusGetLastErrorProc eBusGetLastError;
extern TeBusGetDataFromMasterProc eBusGetDataFromMaster;
extern TeBusSendBroadcastProc eBusSendBroadcast;
extern TeBusGetVersionProc eBusGetVersion;
extern TeBusDebugWinOnProc eBusDebugWinOn;
extern TeBusCheckConnectionProc eBUS_CheckConnection;
extern TeBusGetConnectionTypeProc eBUS_GetConnectionType;
extern TeBusDisconnectProc eBUS_Disconnect;
extern TeBusConnectVxDProc eBUS_ConnectVxD;
extern TeBusConnectAdapterProc eBUS_ConnectAdapter;
extern TeBusConnectProc eBUSConnect;

// ---- entry pointers: the optional functions ----
extern TeBusSetAdapterConfigModeProc eBUS_SetAdapterConfigMode;
extern TeBusGetAdapterStopCounterProc eBUS_GetAdapterStopCounter;
extern TeBusSetAdapterStopCounterProc eBUS_SetAdapterStopCounter;
extern TeBusSetAutoSYNProc eBusSetAutoSYN;
extern TeBusSetAutoSYNTimeProc eBUSSetAutoSYNTime;
extern TeBusAllocTraceHandleProc eBusAllocTraceHandle;  // resolved when present; never called

// The three adapter functions (configuration mode, get and set the stop
// counter) are all present.
extern bool eBusStopCounterSupported;

// True when the library is loaded already. Otherwise loads it and resolves
// the required functions in their order: the first one missing unloads it
// again and shows "Function "<name>" not found"; a library that cannot be
// loaded shows "LoadLibrary(eBus32.dll) failed!". Either answers false.
// Then the optional functions are resolved in order as long as they are
// found.
bool eBusLoadLibrary();
// Unloads a loaded library; when that fails "FreeLibrary(ebus32DLL) failed!"
// and it stays loaded. Answers true when no library is loaded afterwards.
bool eBusFreeLibrary();
bool eBusLibraryLoaded();

// The text of a connection kind: 10 "Adapter (direkt)", 20 "VXD-Treiber
// (Win-9x)", 30 "Adapter (Modem)", 40 "PeerToPeer", 50 "USB Adapter", any
// other "No-Port"; "- ? -" when the active protocol is not the eBUS one.
QString eBusConnectionText(int connKind);

// The library file: its absolute path in the program's directory (or the
// one set below).
QString eBusLibraryPath();
// Test hook: load the library from directory instead of the program's own
// directory; empty restores the program's directory. Takes effect at the
// next load.
void eBusSetLibraryDirectory(const QString& directory);
