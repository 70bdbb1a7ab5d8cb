/*
 * Turns a decoded process image into the texts, list selections, masks and control states of the
 * window, and sets up polling and page hooks for this device family. AddVtk5xxProcessPoll fills
 * the poll settings from the variant, and AddVtk5xxProcessPage installs the functions the page
 * calls. Vtk5xxProcessDisplay touches no widget: it builds a view from its arguments alone. Image
 * values are optional, and a missing one becomes an empty text, no selection or a zero mask. The
 * WZE takes a shorter path at several points.
 */
#include "devices/infonumber/vtk5xx/vtk5xxprocess.h"

#include <QPointer>
#include <QWidget>

#include "core/formatfixed.h"
#include "devices/infonumber/core/infofamily.h"
#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/core/manualpage.h"
#include "devices/infonumber/vtk5xx/vtk5xxroles.h"
#include "devices/infonumber/vtk5xx/vtk5xxvariant.h"
#include "devices/infonumber/vtk5xx/vtk5xxwindow.h"

using namespace Qt::StringLiterals;

namespace {

using Vtk5xxField = TProcessField;

// The item a value selects: 255 the last one; -1 when the list has none.
int Vtk5xxItemOf(const QStringList& items, std::optional<int> value, bool lastFor255) {
  // With 12 items, 255 selects item 11 when lastFor255 is set, and 12 selects nothing. For an
  // empty list 255 gives 0 - 1, which is again the -1 for no selection.
  if (!value) return -1;
  if (lastFor255 && *value == 255) return int(items.size()) - 1;
  return *value >= 0 && *value < items.size() ? *value : -1;
}

// Only the -1 is caught here; any other index must come from Vtk5xxItemOf with the same list.
QString Vtk5xxItemText(const QStringList& items, int index) {
  return index >= 0 ? items.at(index) : QString();
}

// Only the low byte counts: 0x141 shows "A" (0x41).
QString Vtk5xxChar(std::optional<int> v) { return v ? QString(QChar(char16_t(*v & 0xFF))) : QString(); }

// A value in thousandths (flame) or tenths (remaining time) with its decimals, in the user's locale.
QString Scaled(std::optional<int> v, double divisor, int decimals) {
  return v ? FormatFixed(*v / divisor, 10, decimals) : QString();
}

// WParam whole µA, LParam tenths, both toward zero.
std::optional<std::pair<int, int>> FlameMessage(std::optional<int> raw) {
  // 12345 gives 12 and 3. For negative values both parts carry the sign: -1250 gives -1 and -2.
  if (!raw) return std::nullopt;
  return std::pair{*raw / 1000, (*raw % 1000) / 100};
}

// Climbs the parent chain, starting with the widget itself; a null widget gives null.
TfrmVTKxxx* WindowOf(QWidget* w) {
  for (; w; w = w->parentWidget())
    if (auto* window = qobject_cast<TfrmVTKxxx*>(w)) return window;
  return nullptr;
}

}  // namespace

QByteArray Vtk5xxFlapQuery() { return QByteArray::fromHex("04510EE2"); }

// The one table of box names and bits, used for the manual page as well as for the control states,
// so both work with the same boxes.
QList<std::pair<QString, int>> Vtk5xxSimulationBits() {
  return {{u"ChkBxFE"_s, 0},      {u"ChkBxStart"_s, 1},    {u"ChkbxVentilieren"_s, 2}, {u"ChkBxHBPurge"_s, 3},
          {u"ChkBxStartHB"_s, 4}, {u"ChkBxHBDalvit"_s, 5}, {u"ChkBxOpen"_s, 6},        {u"ChkBxClose"_s, 7}};
}

void AddVtk5xxProcessPoll(TInfoWindowConfig& c, const TVtk5xxVariant& variant) {
  const int flap = c.RoleIndex(QLatin1String(vtk5xxrole::FlapQuery));
  // A configuration without this role has a negative index; it then gets no value poll, and Roles
  // is not touched.
  if (flap >= 0) {
    c.Roles[flap].Telegram = Vtk5xxFlapQuery();
    c.Poll.ValueRoles = {flap};
  }
  TInfoPollSpec& p = c.Poll;
  p.StartMs = 500;
  p.ValueStartMs = 200;
  p.RequeueMs = 150;
  p.WatchdogMs = 2000;
  p.RestartMs = 3000;
  p.FailureRestartMs = 1000;
  p.ValueRequeueMs = 5000;
  // Device codes from Vtk5xxWzeCode upward count as WZE here and in Vtk5xxProcessDisplay, so a new
  // code above it would follow the WZE paths.
  p.ComAccessByte = variant.DeviceCode >= Vtk5xxWzeCode ? 22 : 24;
  // On another page the VTK models' poll ends with its reply; the WZE takes its flap read out too.
  p.WithdrawValuePolls = variant.DeviceCode >= Vtk5xxWzeCode;
}

TProcessView Vtk5xxProcessDisplay(const TProcessImage& image, const TProcessLayout& layout,
                                  const TProcessTexts& texts, const TProcessInputs& in) {
  TProcessView v;
  const bool wze = layout.Number >= Vtk5xxWzeCode;

  // A group whose field is missing is shown with no bit set.
  for (const TProcessGroup& g : layout.Groups) v.Groups[g.Group] = quint32(image[g.Field].value_or(0));
  // The remaining bytes come first, then the layout's rows. A missing value still adds an empty
  // text, so the rows after it keep their positions.
  for (const std::optional<int>& b : image.Rest) v.RawRows << (b ? QString::number(*b) : QString());
  for (const TProcessRow& r : layout.Rows) {
    // The two flame currents are in thousandths and get two decimals; the other rows show the
    // plain number.
    const bool flame = r.Field == Vtk5xxField::FlameCurrent || r.Field == Vtk5xxField::FlameCurrent2;
    v.RawRows << (flame ? Scaled(image[r.Field], 1000.0, 2)
                        : image[r.Field] ? QString::number(*image[r.Field]) : QString());
  }

  // No code gives an empty text, and a code without a text function shows its number. Warning
  // codes go through the same FaultText.
  const auto codeText = [&](Vtk5xxField field) {
    const std::optional<int> code = image[field];
    if (!code) return QString();
    return texts.FaultText ? texts.FaultText(quint32(*code)) : QString::number(*code);
  };
  v.Texts[u"EdtFCodeStr"_s] = codeText(Vtk5xxField::FaultCode);
  if (!wze) v.Texts[u"EdtWCodeStr"_s] = codeText(Vtk5xxField::WarningCode);

  // Manual step and mode: the WZE has none.
  const int stepItem = wze ? -1 : Vtk5xxItemOf(texts.ManualSteps, image[Vtk5xxField::Step], true);
  const int modeItem = wze ? -1 : Vtk5xxItemOf(texts.ManualModes, image[Vtk5xxField::Mode], false);
  v.Combos[u"CbbxHB_Step"_s] = stepItem;
  v.Combos[u"CbbxHB_Modus"_s] = modeItem;
  v.Texts[u"EdtHB_Step"_s] = Vtk5xxItemText(texts.ManualSteps, stepItem);
  v.Texts[u"EdtHB_Modus"_s] = Vtk5xxItemText(texts.ManualModes, modeItem);

  v.Texts[u"LEDZehner"_s] = wze ? QString() : Vtk5xxChar(image[Vtk5xxField::Tens]);
  v.Texts[u"LEDEiner"_s] = wze ? QString() : Vtk5xxChar(image[Vtk5xxField::Ones]);
  v.Texts[u"EdtRestlaufzeit"_s] = wze ? QString() : Scaled(image[Vtk5xxField::RemainingTime], 10.0, 1);

  // Device status; programming mode shows a backslash and a slash whatever the digit bytes hold.
  const int deviceItem = Vtk5xxItemOf(texts.DeviceStatus, image[Vtk5xxField::DeviceStatus], false);
  v.Combos[u"CbbxGeraeteStatus"_s] = deviceItem;
  v.Texts[u"EdtGeraeteStatus"_s] = Vtk5xxItemText(texts.DeviceStatus, deviceItem);
  // This has to follow the digits set above, which it replaces. A missing status equals neither
  // number and leaves them alone. It applies to the WZE too, whose digits are otherwise empty.
  if (image[Vtk5xxField::DeviceStatus] == 6 || image[Vtk5xxField::DeviceStatus] == 8) {
    v.Texts[u"LEDZehner"_s] = u"\\"_s;
    v.Texts[u"LEDEiner"_s] = u"/"_s;
  }
  const int operatingItem = Vtk5xxItemOf(texts.OperatingStatus, image[Vtk5xxField::OperatingStatus], false);
  v.Combos[u"cbBxBetriebsStatus"_s] = operatingItem;
  v.Texts[u"EdtBetriebsStatus"_s] = Vtk5xxItemText(texts.OperatingStatus, operatingItem);

  // The WZE leaves here, so its flame messages, operating flags and manual controls keep the
  // view's defaults apart from what is switched off below.
  if (wze) {
    v.Controls.Enabled[u"BtnActivateHB"_s] = false;
    v.Controls.Enabled[u"BtnDeactivateHB"_s] = false;
    v.Controls.Visible[u"GrpBxHBButtons"_s] = false;
    v.Controls.Visible[u"GrpBoxInlets"_s] = false;
    v.Controls.Visible[u"GrpBxOutlets"_s] = false;
    return v;
  }
  v.FlamePilot = FlameMessage(image[Vtk5xxField::FlameCurrent]);
  v.FlameMain = FlameMessage(image[Vtk5xxField::FlameCurrent2]);

  // Manual operation: the burner runs in status 11; the flap may be moved in 5, 11 and 15.
  const std::optional<int> burner = image[Vtk5xxField::OperatingStatus];
  // A missing status compares unequal to each number, so both flags are then false.
  v.OperatingFlag23 = burner == 11;
  v.OperatingFlag24 = burner == 5 || burner == 11 || burner == 15;
  // Both values are dereferenced below. Without either of them the controls keep the view's
  // defaults.
  if (image[Vtk5xxField::Mode] && image[Vtk5xxField::Step]) {
    // Works on a copy: the caller's manual inputs are the base, and what the image and this family
    // know is put over them.
    TManualInputs m = in.Manual;
    m.Model = TInfoModel::VTK5xx;
    m.Mode = *image[Vtk5xxField::Mode];
    m.Step = *image[Vtk5xxField::Step];
    m.OperatingFlag = v.OperatingFlag23;
    for (const auto& [box, bit] : Vtk5xxSimulationBits()) m.SimulationBoxes << box;
    v.Controls = ManualControls(m);
  }
  return v;
}

void AddVtk5xxProcessPage(TInfoFamily& f) {
  f.ProcessLayoutFile = u"process_vtk5xx.txt"_s;
  // The layout is the variant's device code (0 without a type text: no layout, the page shows nothing).
  f.IdentProcessLayout = [](int, const QString& windowIdent) { return int(Vtk5xxVariants().Of(windowIdent).DeviceCode); };
  f.ProcessView = Vtk5xxProcessDisplay;
  f.ProcessSetsComAccess = true;
  // Manual operation with the variant's device code; the WZE has none.
  f.ManualPage = [](TInfoNumberForm& form) {
    const TVtk5xxVariant& variant = Vtk5xxVariants().Of(form.WindowIdent);
    if (variant.Wze || variant.DeviceCode == 0) return;
    new TManualPage(&form, quint8(variant.DeviceCode), Vtk5xxSimulationBits());
  };
  // Fault and warning codes by the window's code file.
  f.ProcessCodeTexts = [](TProcessTexts& t, const std::function<QWidget*(const char*)>& control) {
    // The window is found by way of one of its controls. Without it the text functions stay as
    // they were.
    TfrmVTKxxx* window = WindowOf(control("EdtFCodeStr"));
    if (!window) return;
    // The stored function may outlive the window; the guarded pointer then gives an empty text
    // instead of a call on a deleted object.
    const QPointer<TfrmVTKxxx> guarded = window;
    t.FaultText = [guarded](quint32 code) { return guarded ? guarded->FCodeToError(int(code)) : QString(); };
    t.WarningText = t.FaultText;
  };
}
