/*
 * Holds the fixed table that ties each service button to its control name, its K8 code and what
 * follows the answer, and hands it out as a span. The command group reads the rows; nothing here
 * sends anything.
 */
#include "devices/infonumber/ukn2xx/ukn2xxservice.h"

#include "core/chipcomcodes.h"
#include "devices/infonumber/ukn2xx/ukn2xxfamily.h"

namespace {

// The parameter block's check cell.
constexpr quint16 ParameterCell = 3153;

// Rows with 0, 0 carry no K8 code of their own. DisplayOn and DisplayOff share one code, and both
// ProgMode rows share one control name, so only the button value tells them apart. InitFS and
// InitHW also name the cell for their check value.
constexpr TServiceCommandRow kUknServiceRows[] = {
    {TServiceButton::ColdStart, "BtnKaltstart", K8_COMMAND, 0x01C7, false, TServiceFollow::None},
    {TServiceButton::InitFS, "BtnInitFs", K8_SERVICE, 0x078C, false, TServiceFollow::CheckValue, ParameterCell},
    {TServiceButton::InitHW, "BtnInitHW", K8_SERVICE, 0x37E5, false, TServiceFollow::CheckValue, ukn::HWCell},
    {TServiceButton::DisplayOn, "BtnDisplayON", K8_SERVICE, 0x0D26, false, TServiceFollow::None},
    {TServiceButton::DisplayOff, "BtnDisplayOFF", K8_SERVICE, 0x0D26, false, TServiceFollow::None},
    {TServiceButton::ReadInfoNr, "BtnReadINr", 0, 0, false, TServiceFollow::Result},
    {TServiceButton::WriteInfoNr, "BtnWriteINr", 0, 0, false, TServiceFollow::None},
    {TServiceButton::ProgModeOn, "BtnProgModeON_Off", 0, 0, false, TServiceFollow::ProgMode},
    {TServiceButton::ProgModeOff, "BtnProgModeON_Off", 0, 0, false, TServiceFollow::ProgMode},
    {TServiceButton::WarmStart, "BtnWStart", K8_COMMAND, 0x3B3B, false, TServiceFollow::None},
    {TServiceButton::HWReset, "BtnHWReset", K8_COMMAND, 0x3CB7, false, TServiceFollow::None},
    {TServiceButton::TestMode, "BtnPruefMod", 0, 0, false, TServiceFollow::WarmStart},
    // [08][84][3B][04][v hi][v lo][00][00]: the outputs word, high byte first.
    {TServiceButton::SetOutputs, "BtnSetOutputs", K8_SERVICE, 0x3B04, false, TServiceFollow::None},
    // [08][84][3C][88][x][00][00][00]: the ignition with the flame, x 1 when "OFF/ON" is ticked.
    {TServiceButton::SetIgnition, "BtnSetIgnition", K8_SERVICE, 0x3C88, false, TServiceFollow::None},
};

}  // namespace

// The span owns nothing; it stays valid because the table has static storage.
std::span<const TServiceCommandRow> UknServiceRows() { return kUknServiceRows; }
