/*
 * Describes the K8 group's buttons as a constant table, one row per command, and hands it out for
 * the family entry.
 */
#include "devices/infonumber/mrq/mrqservice.h"

#include "core/chipcomcodes.h"
#include "devices/infonumber/mrq/mrqfamily.h"

namespace {

// Rows followed by CheckValue also name the cell that receives the check value; the other rows
// leave it out. Both programming-mode rows name the same button.
constexpr TServiceCommandRow kMrqServiceRows[] = {
    {TServiceButton::ColdStart, "BtnKaltstart", K8_COMMAND, 0x01C7, false, TServiceFollow::None},
    {TServiceButton::InitFS, "BtnInitFs", K8_SERVICE, mrq::InitFSCode, false, TServiceFollow::CheckValue,
     mrq::ParameterCell},
    {TServiceButton::InitHW, "BtnInitHW", K8_SERVICE, mrq::InitHWCode, false, TServiceFollow::CheckValue,
     mrq::HWCell},
    {TServiceButton::DisplayOn, "BtnDisplayON", K8_SERVICE, 0x0D26, false, TServiceFollow::None},
    {TServiceButton::DisplayOff, "BtnDisplayOFF", K8_SERVICE, 0x0D26, false, TServiceFollow::None},
    {TServiceButton::ReadInfoNr, "BtnReadINr", 0, 0, false, TServiceFollow::Result},
    {TServiceButton::WriteInfoNr, "BtnWriteINr", 0, 0, false, TServiceFollow::None},
    {TServiceButton::ProgModeOn, "BtnProgModeON_Off", 0, 0, false, TServiceFollow::ProgMode},
    {TServiceButton::ProgModeOff, "BtnProgModeON_Off", 0, 0, false, TServiceFollow::ProgMode},
};

}  // namespace

// The span refers to a table with static lifetime, so a caller may keep it without copying the
// rows.
std::span<const TServiceCommandRow> MrqServiceRows() { return kMrqServiceRows; }
