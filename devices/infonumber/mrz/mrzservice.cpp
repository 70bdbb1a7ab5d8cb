/*
 * Holds the constant table that ties each service button to its control name, its K8 form and
 * code, and what follows the command.
 */
#include "devices/infonumber/mrz/mrzservice.h"

#include "core/chipcomcodes.h"
#include "devices/infonumber/mrz/mrzfamily.h"

namespace {

// A code alone does not identify a row: DisplayOn and DisplayOff both carry 0x0D26 and differ in
// button and control. ProgModeOn and ProgModeOff share one control. Rows with 0 for form and code
// name no telegram here. Only the two CheckValue rows name a cell as well.
constexpr TServiceCommandRow kMrzServiceRows[] = {
    {TServiceButton::ColdStart, "BtnKaltstart", K8_COMMAND, 0x01C7, false, TServiceFollow::None},
    {TServiceButton::InitFS, "BtnInitFs", K8_SERVICE, 0x078C, false, TServiceFollow::CheckValue, mrz::ParameterCell},
    {TServiceButton::InitHW, "BtnInitHW", K8_SERVICE, 0x37E5, false, TServiceFollow::CheckValue, mrz::HWCell},
    {TServiceButton::DisplayOn, "BtnDisplayON", K8_SERVICE, 0x0D26, false, TServiceFollow::None},
    {TServiceButton::DisplayOff, "BtnDisplayOFF", K8_SERVICE, 0x0D26, false, TServiceFollow::None},
    {TServiceButton::ReadInfoNr, "BtnReadINr", 0, 0, false, TServiceFollow::Result},
    {TServiceButton::WriteInfoNr, "BtnWriteINr", 0, 0, false, TServiceFollow::None},
    {TServiceButton::ProgModeOn, "BtnProgModeON_Off", 0, 0, false, TServiceFollow::ProgMode},
    {TServiceButton::ProgModeOff, "BtnProgModeON_Off", 0, 0, false, TServiceFollow::ProgMode},
    {TServiceButton::WarmStart, "BtnWStart", K8_COMMAND, 0x3B3B, false, TServiceFollow::None},
    {TServiceButton::HWReset, "BtnHWReset", K8_COMMAND, 0x3CB7, false, TServiceFollow::None},
    {TServiceButton::SetOutputGroups, "BtnSetOutputs", K8_SERVICE, 0x3B04, false, TServiceFollow::None},
    {TServiceButton::TestMode, "BtnPruefMod", 0, 0, false, TServiceFollow::WarmStart},
};

}  // namespace

// The span points into the static table, so it stays valid for the whole run and nothing is
// copied.
std::span<const TServiceCommandRow> MrzServiceRows() { return kMrzServiceRows; }
