/*
 * Holds the service buttons and the statistics pages of this window as data for the shared
 * classes, which carry out the work. The command table ties each button to its control, its K8
 * service and code, and what follows the command. The style ties each statistics page to its read
 * job, its list, its clear command and the groups that change. Controls are given by name, so a
 * name here has to agree with the form's control.
 */
#include "devices/infonumber/vtk5xx/vtk5xxservice.h"

#include "bus/chipcomservices.h"
#include "core/chipcomcodes.h"
#include "devices/infonumber/core/infodata.h"
#include "devices/infonumber/core/inforoles.h"

using namespace Qt::StringLiterals;

namespace {

using Vtk5xxButton = TServiceButton;
using Vtk5xxFollow = TServiceFollow;

// The on and off rows of the programming mode name the same control, so a row is told apart by its
// TServiceButton value and not by its control. The two display rows likewise share code 0x0D26,
// and the two output rows 0x8001, so the code alone does not tell on from off.
constexpr TServiceCommandRow kVtk5xxServiceRows[] = {
    {Vtk5xxButton::ColdStart, "BtnKaltstart", K8_COMMAND, 0x01C7, false, Vtk5xxFollow::None},
    {Vtk5xxButton::WarmStart, "BtnWStart", K8_COMMAND, 0x37DA, false, Vtk5xxFollow::None},
    {Vtk5xxButton::InitAll, "BtnInitAll", K8_SERVICE, CComBlockPass, true, Vtk5xxFollow::BlockPass},
    {Vtk5xxButton::InitHW, "BtnInitHW", K8_SERVICE, CComBlockPass, true, Vtk5xxFollow::BlockPass},
    {Vtk5xxButton::DisplayOn, "BtnDisplayON", K8_SERVICE, 0x0D26, false, Vtk5xxFollow::None},
    {Vtk5xxButton::DisplayOff, "BtnDisplayOFF", K8_SERVICE, 0x0D26, false, Vtk5xxFollow::None},
    {Vtk5xxButton::ReadInfoNr, "BtnReadINr", 0, 0, false, Vtk5xxFollow::Result},
    {Vtk5xxButton::WriteInfoNr, "BtnWriteINr", 0, 0, true, Vtk5xxFollow::ProgMode, 0, true},
    {Vtk5xxButton::ProgModeOn, "BtnProgModeON_Off", 0, 0, false, Vtk5xxFollow::ProgMode, 0, true},
    {Vtk5xxButton::ProgModeOff, "BtnProgModeON_Off", 0, 0, false, Vtk5xxFollow::ProgMode},
    // The test-mode write alone: the device is started by hand.
    {Vtk5xxButton::TestMode, "BtnPruefMod", 0, 0, false, Vtk5xxFollow::None},
    {Vtk5xxButton::SetOutputs, "BtnSetOutputs", K8_MANUAL, 0x8001, false, Vtk5xxFollow::None},
    {Vtk5xxButton::ResetOutputs, "BtnResetOutputs", K8_MANUAL, 0x8001, false, Vtk5xxFollow::None},
};

}  // namespace

// The span points into the constant table, which lives as long as the program, so a caller may
// keep it.
std::span<const TServiceCommandRow> Vtk5xxServiceRows() { return kVtk5xxServiceRows; }

TInfoStatisticsStyle Vtk5xxStatisticsStyle() {
  TInfoStatisticsStyle s;
  const auto L = [](const char* t) { return QString::fromLatin1(t); };
  // The group names are spelled as in the start chain's target table, "EgrpCounter" with its small
  // g included; the chain fills those groups with rows. Each clear entry pairs a group with the
  // text it shows afterwards, "0" for counters and warnings and a blank for the history.
  s.Pages = {
      {infojob::OperatorStatistics, TInfoList::OperatorStat, TStatisticsClear::Operator, L("BtnStatisticCustomRead"),
       L("BtnStatisticCustomClear"), {L("EGrpCustomWarnings"), L("EGrpCustomCounter")},
       {{L("EGrpCustomWarnings"), L("0")}, {L("EGrpCustomCounter"), L("0")}}},
      {infojob::MakerStatistics, TInfoList::TotalStat, TStatisticsClear::Maker, L("BtnStatisticRead"),
       L("BtnStatisticPelmClear"), {L("EGrpWarnings"), L("EgrpCounter")},
       {{L("EGrpWarnings"), L("0")}, {L("EgrpCounter"), L("0")}}},
      // The history read is the block read of the history page; its clear empties the history groups.
      {infojob::History, TInfoList::History, TStatisticsClear::History, QString(), L("BtnHistClear"), {},
       {{L("EGrpHist"), L(" ")}, {L("EGrpHistStr"), L(" ")}, {L("EgrpBetriebsstd"), L(" ")},
        {L("EGrpStep"), L(" ")}, {L("EGrpLongError"), L(" ")}}},
      {infojob::PowerModCounter, TInfoList::PowerModCounter, TStatisticsClear::PowerModule, L("BtnPowerModulRead"),
       L("BtnPowerModulClear"), {L("EGrpPowerModulCounter")}, {{L("EGrpPowerModulCounter"), L("0")}}},
  };
  // Each sub-page is read when first shown, but the operator's only by its button; the history by its
  // button's own block read.
  s.SubPageReadOnce = true;
  // Counts in the order of Pages: the operator page is 0, so 1 leaves it out. Moving a page in
  // that list changes which one is skipped.
  s.ReadOnShowFrom = 1;
  s.HistoryShowClicks = L("BtnHistRead");
  s.HistoryClearedMasks = {L("ChkGrpHW"), L("ChkGrpDiag1"), L("ChkGrpDiag2")};
  return s;
}
