#pragma once
// Diagnostics of the bus layer that are not telegram log lines: refused
// port settings, vanished ports, dropped bytes. Telegram lines go to the
// terminal log sink (core/sinks.h).

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcBus)
