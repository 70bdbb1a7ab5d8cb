#pragma once
// The protocols' message numbers live with the other window messages in
// core/messages.h; this header stays for the bus code that includes it.

#include "core/messages.h"
