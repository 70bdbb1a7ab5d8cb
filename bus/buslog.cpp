#include "bus/buslog.h"

Q_LOGGING_CATEGORY(lcBus, "varnik.bus")
