#include "bus/ebus_dyn.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>

#include "bus/busprot.h"
#include "bus/portmap.h"
#include "core/prompt.h"

Q_LOGGING_CATEGORY(lcEBusDyn, "varnik.ebus.dyn")

TeBusAllocHandleProc eBusAllocHandle = nullptr;
TeBusFreeHandleProc eBusFreeHandle = nullptr;
TeBusSendDataMasterToSlaveProc eBusSendDataMasterToSlave = nullptr;
TeBusSendDataMasterToMasterProc eBusSendDataMasterToMaster = nullptr;
TeBusGetLastErrorProc eBusGetLastError = nullptr;
TeBusGetDataFromMasterProc eBusGetDataFromMaster = nullptr;
TeBusSendBroadcastProc eBusSendBroadcast = nullptr;
TeBusGetVersionProc eBusGetVersion = nullptr;
TeBusDebugWinOnProc eBusDebugWinOn = nullptr;
TeBusCheckConnectionProc eBUS_CheckConnection = nullptr;
TeBusGetConnectionTypeProc eBUS_GetConnectionType = nullptr;
TeBusDisconnectProc eBUS_Disconnect = nullptr;
TeBusConnectVxDProc eBUS_ConnectVxD = nullptr;
TeBusConnectAdapterProc eBUS_ConnectAdapter = nullptr;
TeBusConnectProc eBUSConnect = nullptr;

TeBusSetAdapterConfigModeProc eBUS_SetAdapterConfigMode = nullptr;
TeBusGetAdapterStopCounterProc eBUS_GetAdapterStopCounter = nullptr;
TeBusSetAdapterStopCounterProc eBUS_SetAdapterStopCounter = nullptr;
TeBusSetAutoSYNProc eBusSetAutoSYN = nullptr;
TeBusSetAutoSYNTimeProc eBUSSetAutoSYNTime = nullptr;
TeBusAllocTraceHandleProc eBusAllocTraceHandle = nullptr;

bool eBusStopCounterSupported = false;

namespace {

QLibrary* gLibrary = nullptr;
QString gDirectory;  // empty: the program's directory

// The library's own connect functions and the port hand-over; the public
// pointers of the two connects point at the wrappers below.
TeBusConnectVxDProc gConnectVxD = nullptr;
TeBusConnectAdapterProc gConnectAdapter = nullptr;
TeBusSetPortLocationProc gSetPortLocation = nullptr;

void HandOverLocation(uint8_t port) {
  if (!gSetPortLocation) return;
  const QByteArray location = TPortMap::Location(port).toUtf8();
  if (!gSetPortLocation(port, location.constData()))
    qCWarning(lcEBusDyn) << "the driver refused the location" << location << "of" << ComPortName(port);
}

void EBUS_CALL ConnectVxDWithLocation(uint8_t port) {
  HandOverLocation(port);
  if (gConnectVxD) gConnectVxD(port);
}

void EBUS_CALL ConnectAdapterWithLocation(uint8_t port) {
  HandOverLocation(port);
  if (gConnectAdapter) gConnectAdapter(port);
}

template <typename T>
void Assign(T& pointer, QFunctionPointer entry) {
  pointer = reinterpret_cast<T>(entry);
}

struct TEntry {
  const char* Export;   // the name the library exports
  const char* Message;  // the name the missing-function message gives
  void (*Store)(QFunctionPointer);
};

// The required functions in the order they are resolved.
const TEntry kRequired[] = {
    {"eBusAllocHandle", "eBusAllocHandle", [](QFunctionPointer f) { Assign(eBusAllocHandle, f); }},
    {"eBusFreeHandle", "eBusFreeHandle", [](QFunctionPointer f) { Assign(eBusFreeHandle, f); }},
    {"eBusSendDataMasterToSlave", "eBusSendDataMasterToSlave",
     [](QFunctionPointer f) { Assign(eBusSendDataMasterToSlave, f); }},
    {"eBusSendDataMasterToMaster", "eBusSendDataMasterToMaster",
     [](QFunctionPointer f) { Assign(eBusSendDataMasterToMaster, f); }},
    {"eBusGetLastError", "eBusGetLastError", [](QFunctionPointer f) { Assign(eBusGetLastError, f); }},
    {"eBusGetDataFromMaster", "eBusGetDataFromMaster",
     [](QFunctionPointer f) { Assign(eBusGetDataFromMaster, f); }},
    {"eBusSendBroadcast", "eBusSendBroadcast", [](QFunctionPointer f) { Assign(eBusSendBroadcast, f); }},
    {"eBusGetVersion", "eBusGetVersion", [](QFunctionPointer f) { Assign(eBusGetVersion, f); }},
    {"eBusDebugWinOn", "eBusDebugWinOn", [](QFunctionPointer f) { Assign(eBusDebugWinOn, f); }},
    {"eBUS_CheckConnection", "eBus_CheckConnection",
     [](QFunctionPointer f) { Assign(eBUS_CheckConnection, f); }},
    {"eBUS_GetConnectionType", "eBus_GetConnectionType",
     [](QFunctionPointer f) { Assign(eBUS_GetConnectionType, f); }},
    {"eBUS_Disconnect", "eBus_Disconnect", [](QFunctionPointer f) { Assign(eBUS_Disconnect, f); }},
    {"eBUS_ConnectVxD", "eBus_ConnectVxD",
     [](QFunctionPointer f) {
       Assign(gConnectVxD, f);
       eBUS_ConnectVxD = f ? &ConnectVxDWithLocation : nullptr;
     }},
    {"eBUS_ConnectAdapter", "eBus_ConnectAdapter",
     [](QFunctionPointer f) {
       Assign(gConnectAdapter, f);
       eBUS_ConnectAdapter = f ? &ConnectAdapterWithLocation : nullptr;
     }},
    {"eBUSConnect", "eBusConnect", [](QFunctionPointer f) { Assign(eBUSConnect, f); }},
};

// The optional functions in the order they are resolved.
const TEntry kOptional[] = {
    {"eBUS_SetAdapterConfigMode", "", [](QFunctionPointer f) { Assign(eBUS_SetAdapterConfigMode, f); }},
    {"eBUS_GetAdapterStopCounter", "", [](QFunctionPointer f) { Assign(eBUS_GetAdapterStopCounter, f); }},
    {"eBUS_SetAdapterStopCounter", "", [](QFunctionPointer f) { Assign(eBUS_SetAdapterStopCounter, f); }},
    {"eBusSetAutoSYN", "", [](QFunctionPointer f) { Assign(eBusSetAutoSYN, f); }},
    {"eBUSSetAutoSYNTime", "", [](QFunctionPointer f) { Assign(eBUSSetAutoSYNTime, f); }},
    {"eBusAllocTraceHandle", "", [](QFunctionPointer f) { Assign(eBusAllocTraceHandle, f); }},
};

void ClearEntries() {
  for (const TEntry& e : kRequired) e.Store(nullptr);
  for (const TEntry& e : kOptional) e.Store(nullptr);
  gSetPortLocation = nullptr;
  eBusStopCounterSupported = false;
}

QString LibraryFileName() {
#if defined(Q_OS_WIN)
  return QStringLiteral("eBus32.dll");
#elif defined(Q_OS_MACOS)
  return QStringLiteral("libeBus32.dylib");
#else
  return QStringLiteral("libeBus32.so");
#endif
}

void DropLibrary() {
  if (!gLibrary) return;
  ClearEntries();
  gLibrary->unload();
  delete gLibrary;
  gLibrary = nullptr;
}

}  // namespace

QString eBusLibraryPath() {
  const QString dir = gDirectory.isEmpty() ? QCoreApplication::applicationDirPath() : gDirectory;
  return QDir(QDir(dir).absolutePath()).filePath(LibraryFileName());
}

void eBusSetLibraryDirectory(const QString& directory) { gDirectory = directory; }

bool eBusLibraryLoaded() { return gLibrary != nullptr; }

bool eBusLoadLibrary() {
  if (gLibrary) return true;
  // A library still loaded when the program ends is unloaded with it, so
  // that the driver stops its threads while the program's code is still
  // there for them. No message any more at that point.
  static const bool atExit = [] {
    qAddPostRoutine(&DropLibrary);
    return true;
  }();
  Q_UNUSED(atExit);
  // Only that very file: QLibrary would otherwise go on to try other names.
  const QString path = eBusLibraryPath();
  auto* library = new QLibrary(path);
  if (!QFileInfo(path).isFile() || !library->load()) {
    qCWarning(lcEBusDyn) << "cannot load" << library->fileName() << ":" << library->errorString();
    delete library;
    ShowMessage(QStringLiteral("LoadLibrary(eBus32.dll) failed!"));
    return false;
  }
  gLibrary = library;
  for (const TEntry& e : kRequired) {
    const QFunctionPointer f = gLibrary->resolve(e.Export);
    if (!f) {
      DropLibrary();
      ShowMessage(QStringLiteral("Function \"%1\" not found").arg(QLatin1String(e.Message)));
      return false;
    }
    e.Store(f);
  }
  for (const TEntry& e : kOptional) {
    const QFunctionPointer f = gLibrary->resolve(e.Export);
    if (!f) break;
    e.Store(f);
  }
  eBusStopCounterSupported =
      eBUS_SetAdapterConfigMode && eBUS_GetAdapterStopCounter && eBUS_SetAdapterStopCounter;
  gSetPortLocation = reinterpret_cast<TeBusSetPortLocationProc>(gLibrary->resolve("eBusSetPortLocation"));
  return true;
}

bool eBusFreeLibrary() {
  if (!gLibrary) return true;
  if (!gLibrary->unload()) {
    qCWarning(lcEBusDyn) << "cannot unload" << gLibrary->fileName() << ":" << gLibrary->errorString();
    ShowMessage(QStringLiteral("FreeLibrary(ebus32DLL) failed!"));
    return false;
  }
  ClearEntries();
  delete gLibrary;
  gLibrary = nullptr;
  return true;
}

QString eBusConnectionText(int connKind) {
  if (!ActiveProtocol || ActiveProtocol->Name != QLatin1String("eBus")) return QStringLiteral("- ? -");
  switch (connKind) {
    case EBUS_KIND_ADAPTER:
      return QStringLiteral("Adapter (direkt)");
    case EBUS_KIND_VXD:
      return QStringLiteral("VXD-Treiber (Win-9x)");
    case EBUS_KIND_MODEM:
      return QStringLiteral("Adapter (Modem)");
    case EBUS_KIND_PEERTOPEER:
      return QStringLiteral("PeerToPeer");
    case EBUS_KIND_USB:
      return QStringLiteral("USB Adapter");
    default:
      return QStringLiteral("No-Port");
  }
}
