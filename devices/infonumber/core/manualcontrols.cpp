#include "devices/infonumber/core/processdisplay.h"

namespace {

QString S(const char* text) { return QString::fromLatin1(text); }

}  // namespace

TControlStates ManualControls(const TManualInputs& in) {
  TControlStates c;
  // The VTK 5xx follows the VTK 570's rules with its own simulation boxes.
  const bool own = in.Model == TInfoModel::VTK5xx;
  const bool vtk = in.Model == TInfoModel::VTK570 || own;
  const bool step4 = in.Step == 4;
  const bool manual = in.Mode > 2;
  // The input boxes: the picture's enabled and shown, the LED view's shown, at step 4 only.
  QStringList picture{S("ChkBxHbStart"), S("ChkBxHBFE"), S("ChkBxHBVentilieren")};
  QStringList ledView{S("ChkBxStart"), S("ChkbxVentilieren"), S("ChkBxFE")};
  if (own) {
    // Shown at step 4, nothing else.
    picture.clear();
    ledView = in.SimulationBoxes;
  } else if (vtk) {
    picture << S("ChkBxHBOpen") << S("ChkBxHBClose");
    ledView << S("ChkBxOpen") << S("ChkBxClose");
  } else if (in.Gen >= 3) {
    picture << S("ChkBxHBOpen") << S("ChkBxHBClose") << S("ChkBxHBSPS");
  }
  for (const QString& box : picture) {
    c.Enabled[box] = step4;
    c.Visible[box] = step4;
  }
  for (const QString& box : ledView) c.Visible[box] = step4;

  c.Enabled[S("BtnActivateHB")] = in.Mode == 0;
  c.Enabled[S("BtnDeactivateHB")] = manual;
  c.Visible[S("GrpBxHBButtons")] = manual;
  bool function = in.FunctionEnabled;
  if (!manual) function = true;
  if (vtk) {
    function = in.Step == 0;
    // The VTK 5xx offers "Klappe justieren" only while the choice is open.
    c.FunctionItem1 = in.FlapAvailable && (!own || function);
  }
  if (vtk || !manual) c.Enabled[S("RGrpHBFunktion")] = function;
  c.Visible[S("CbBxKlappeJust")] = in.Step >= 10 && in.Step <= 23;
  c.Enabled[S("CbBxKlappeJust")] = in.Step == 10 && !function;

  if (!vtk) {
    const bool from3 = in.Mode >= 3;
    c.Enabled[S("BtnOperationSim")] = from3 && in.SimInputsTag == 0;
    c.Enabled[S("BtnSimInputs")] = from3 && in.OperationSimTag == 0;
    c.Enabled[S("BtnRQ20Flap")] =
        from3 && !in.Caption.contains(S("F0")) && in.SimInputsTag == 0 && in.OperationSimTag == 0;
    c.Enabled[S("BtnStandbyHB")] = from3 && !step4;
    const bool both = in.FlapAvailable && in.OperatingFlag;
    c.Enabled[S("TbUp")] = both;
    c.Enabled[S("TbDown")] = both;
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
  c.Enabled[S("TbUp")] = up;
  c.Enabled[S("TbDown")] = down;
  return c;
}
