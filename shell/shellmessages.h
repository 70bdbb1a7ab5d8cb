#pragma once
// The window messages between the windows and the main window are defined
// with all other window messages in core/messages.h.

#include "core/messages.h"
