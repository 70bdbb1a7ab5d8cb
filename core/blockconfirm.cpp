#include "core/blockconfirm.h"

quint16 BlockConfirmValue(quint16 blockChecksum) { return blockChecksum; }
