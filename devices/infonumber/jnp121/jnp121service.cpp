#include "devices/infonumber/jnp121/jnp121service.h"

#include "core/chipcomcodes.h"
#include "devices/infonumber/jnp121/jnp121family.h"

namespace {

using JnpButton = TServiceButton;
using JnpFollow = TServiceFollow;

// Every K8 service the device refuses at its level is shown and asks for access; the K8 commands (cold and
// warm start, HW reset) and the single write are acknowledged or shown as refused.
constexpr TServiceCommandRow kJnpServiceRows[] = {
    {JnpButton::ColdStart, "BtnKaltstart", K8_COMMAND, 0x01C7, false, JnpFollow::None},
    {JnpButton::WarmStart, "BtnWStart", K8_COMMAND, 0x3B3B, false, JnpFollow::None},
    {JnpButton::HWReset, "BtnHWReset", K8_COMMAND, 0x3CB7, false, JnpFollow::None},
    {JnpButton::InitFS, "BtnInitFs", K8_SERVICE, jnp121::InitFSCode, false, JnpFollow::CheckValue,
     jnp121::SafetyCell, false, true},
    {JnpButton::InitHW, "BtnInitHW", K8_SERVICE, jnp121::InitHWCode, false, JnpFollow::CheckValue,
     jnp121::InitHWCell, false, true},
    {JnpButton::DisplayOn, "BtnDisplayON", K8_SERVICE, 0x0D26, false, JnpFollow::None, 0, false, true},
    {JnpButton::DisplayOff, "BtnDisplayOFF", K8_SERVICE, 0x0D26, false, JnpFollow::None, 0, false, true},
    {JnpButton::SetOutputs, "BtnSetOutputs", K8_SERVICE, 0x3B04, false, JnpFollow::None, 0, false, true},
    {JnpButton::SetIgnition, "BtnSetIgnition", K8_SERVICE, 0x3C88, false, JnpFollow::None, 0, false, true},
    {JnpButton::ProgModeOn, "BtnProgModeON_Off", 0, 0, false, JnpFollow::ProgMode},
    {JnpButton::ProgModeOff, "BtnProgModeON_Off", 0, 0, false, JnpFollow::ProgMode},
    // The test-mode code, then the warm start once the device acknowledged it.
    {JnpButton::TestMode, "BtnPruefMod", 0, 0, false, JnpFollow::WarmStart},
    {JnpButton::ReadInfoNr, "BtnReadINr", 0, 0, false, JnpFollow::Result},
    {JnpButton::WriteInfoNr, "BtnWriteINr", 0, 0, false, JnpFollow::None},
};

}  // namespace

std::span<const TServiceCommandRow> JnpServiceRows() { return kJnpServiceRows; }
