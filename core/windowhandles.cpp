#include "core/windowhandles.h"

QPointer<QObject> MainWindowHandle;
QPointer<QObject> CComWindowHandle;
QPointer<QObject> FlameMonitorHandle;
QPointer<QObject> RQ40WindowHandle;
QPointer<QObject> StreamWindowHandle;
QPointer<QObject> TerminalWindowHandle;
