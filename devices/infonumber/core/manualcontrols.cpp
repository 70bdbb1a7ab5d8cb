#include "devices/infonumber/core/processdisplay.h"

namespace {

QString ManualControlText(const char* text) { return QString::fromLatin1(text); }

}  // namespace

TControlStates ManualControls(const TManualInputs& in) {
  TControlStates c;
  // The VTK 5xx follows the VTK 570's rules with its own simulation boxes.
  const bool own = in.Model == TInfoModel::VTK5xx;
  const bool vtk = in.Model == TInfoModel::VTK570 || own;
  const bool step4 = in.Step == 4;
  const bool manual = in.Mode > 2;
  // The input boxes: the picture's enabled and shown, the LED view's shown, at step 4 only.
  QStringList picture{ManualControlText("ChkBxHbStart"), ManualControlText("ChkBxHBFE"),
                      ManualControlText("ChkBxHBVentilieren")};
  QStringList ledView{ManualControlText("ChkBxStart"), ManualControlText("ChkbxVentilieren"),
                      ManualControlText("ChkBxFE")};
  if (own) {
    // Shown at step 4, nothing else.
    picture.clear();
    ledView = in.SimulationBoxes;
  } else if (vtk) {
    picture << ManualControlText("ChkBxHBOpen") << ManualControlText("ChkBxHBClose");
    ledView << ManualControlText("ChkBxOpen") << ManualControlText("ChkBxClose");
  } else if (in.Gen >= 3) {
    picture << ManualControlText("ChkBxHBOpen") << ManualControlText("ChkBxHBClose")
            << ManualControlText("ChkBxHBSPS");
  }
  for (const QString& box : picture) {
    c.Enabled[box] = step4;
    c.Visible[box] = step4;
  }
  for (const QString& box : ledView) c.Visible[box] = step4;

  c.Enabled[ManualControlText("BtnActivateHB")] = in.Mode == 0;
  c.Enabled[ManualControlText("BtnDeactivateHB")] = manual;
  c.Visible[ManualControlText("GrpBxHBButtons")] = manual;
  bool function = in.FunctionEnabled;
  if (!manual) function = true;
  if (vtk) {
    function = in.Step == 0;
    // The VTK 5xx offers "Klappe justieren" only while the choice is open.
    c.FunctionItem1 = in.FlapAvailable && (!own || function);
  }
  if (vtk || !manual) c.Enabled[ManualControlText("RGrpHBFunktion")] = function;
  c.Visible[ManualControlText("CbBxKlappeJust")] = in.Step >= 10 && in.Step <= 23;
  c.Enabled[ManualControlText("CbBxKlappeJust")] = in.Step == 10 && !function;

  if (!vtk) {
    const bool from3 = in.Mode >= 3;
    c.Enabled[ManualControlText("BtnOperationSim")] = from3 && in.SimInputsTag == 0;
    c.Enabled[ManualControlText("BtnSimInputs")] = from3 && in.OperationSimTag == 0;
    c.Enabled[ManualControlText("BtnRQ20Flap")] = from3 && !in.Caption.contains(ManualControlText("F0")) &&
                                                  in.SimInputsTag == 0 && in.OperationSimTag == 0;
    c.Enabled[ManualControlText("BtnStandbyHB")] = from3 && !step4;
    const bool both = in.FlapAvailable && in.OperatingFlag;
    c.Enabled[ManualControlText("TbUp")] = both;
    c.Enabled[ManualControlText("TbDown")] = both;
    return c;
  }
  // VTK 570: the flap buttons; the "Verfahren" tags free both, else one locks the other.
  const bool tags = in.UpTag == 1 || in.DownTag == 1;
  bool up = in.UpPressed, down = in.DownPressed;
  if (in.OperatingFlag && in.FlapAvailable) {
    up = tags || !in.DownPressed;
    down = tags || !in.UpPressed;
  } else if (in.FlapAvailable && tags) {
    up = !in.DownPressed;
    down = !in.UpPressed;
  }
  c.Enabled[ManualControlText("TbUp")] = up;
  c.Enabled[ManualControlText("TbDown")] = down;
  return c;
}
