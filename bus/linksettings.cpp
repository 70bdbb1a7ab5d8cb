#include "bus/linksettings.h"

namespace {
// Constant-initialised, so the references below are bound before any code runs.
TLinkSettings Record;
}  // namespace

TLinkSettings& LinkSettings() { return Record; }

TPortSettings& SComSettings = Record.SCom;
TPortSettings& CComSettings = Record.CCom;
TeBusSettings& eBusSettings = Record.eBus;
