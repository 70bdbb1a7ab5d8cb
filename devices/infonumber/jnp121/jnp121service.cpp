#include "devices/infonumber/jnp121/jnp121service.h"

#include "core/chipcomcodes.h"
#include "devices/infonumber/jnp121/jnp121family.h"

namespace {

using B = TServiceButton;
using F = TServiceFollow;

// Every K8 service the device refuses at its level is shown and asks for access; the K8 commands (cold and
// warm start, HW reset) and the single write are acknowledged or shown as refused.
constexpr TServiceCommandRow kRows[] = {
    {B::ColdStart, "BtnKaltstart", K8_COMMAND, 0x01C7, false, F::None},
    {B::WarmStart, "BtnWStart", K8_COMMAND, 0x3B3B, false, F::None},
    {B::HWReset, "BtnHWReset", K8_COMMAND, 0x3CB7, false, F::None},
    {B::InitFS, "BtnInitFs", K8_SERVICE, jnp121::InitFSCode, false, F::CheckValue, jnp121::SafetyCell, false, true},
    {B::InitHW, "BtnInitHW", K8_SERVICE, jnp121::InitHWCode, false, F::CheckValue, jnp121::InitHWCell, false, true},
    {B::DisplayOn, "BtnDisplayON", K8_SERVICE, 0x0D26, false, F::None, 0, false, true},
    {B::DisplayOff, "BtnDisplayOFF", K8_SERVICE, 0x0D26, false, F::None, 0, false, true},
    {B::SetOutputs, "BtnSetOutputs", K8_SERVICE, 0x3B04, false, F::None, 0, false, true},
    {B::SetIgnition, "BtnSetIgnition", K8_SERVICE, 0x3C88, false, F::None, 0, false, true},
    {B::ProgModeOn, "BtnProgModeON_Off", 0, 0, false, F::ProgMode},
    {B::ProgModeOff, "BtnProgModeON_Off", 0, 0, false, F::ProgMode},
    // The test-mode code, then the warm start once the device acknowledged it.
    {B::TestMode, "BtnPruefMod", 0, 0, false, F::WarmStart},
    {B::ReadInfoNr, "BtnReadINr", 0, 0, false, F::Result},
    {B::WriteInfoNr, "BtnWriteINr", 0, 0, false, F::None},
};

}  // namespace

std::span<const TServiceCommandRow> JnpServiceRows() { return kRows; }
