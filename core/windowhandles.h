#pragma once
// Program-wide window handles. Each is an auto-clearing guarded pointer: when
// the window is destroyed the handle reads null, and a message to a null
// handle goes nowhere.

#include <QObject>
#include <QPointer>

extern QPointer<QObject> MainWindowHandle;
extern QPointer<QObject> CComWindowHandle;
extern QPointer<QObject> FlameMonitorHandle;
extern QPointer<QObject> RQ40WindowHandle;
extern QPointer<QObject> StreamWindowHandle;
extern QPointer<QObject> TerminalWindowHandle;
