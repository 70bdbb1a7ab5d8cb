#include "devices/infonumber/vtk5xx/vtk5xxfamily.h"

#include <cmath>

#include "devices/infonumber/core/infofamily.h"
#include "devices/infonumber/core/noparamrules.h"
#include "devices/infonumber/core/vtkrows.h"
#include "devices/infonumber/vtk5xx/vtk5xxprocess.h"
#include "devices/infonumber/vtk5xx/vtk5xxroles.h"
#include "devices/infonumber/vtk5xx/vtk5xxservice.h"
#include "devices/infonumber/vtk5xx/vtk5xxvariant.h"
#include "devices/infonumber/vtk5xx/vtk5xxwindow.h"

using namespace Qt::StringLiterals;

namespace {

// The mains-voltage letters of 3826.
QString MainsCode(int value) {
  switch (value) {
    case 0: return u" P"_s;
    case 1: return u" Q"_s;
    case 2: return u" Y"_s;
    case 3: return u" W"_s;
    default: return u" ?"_s;
  }
}

}  // namespace

TInfoWindowConfig Vtk5xxWindowConfig(const QString& windowIdent) {
  const TVtk5xxVariant variant = Vtk5xxVariants().Of(windowIdent);
  TInfoWindowConfig c;
  for (const TVtk5xxBuffer& b : Vtk5xxBuffers) {
    TInfoRoleSpec role{QString::fromLatin1(b.Role), {}, ReplyKindData};
    if (role.Name == QLatin1String(inforole::Process)) role.Telegram = variant.Request;
    c.Roles.append(role);
  }
  AddVtkListJobs(c, u"BtnStatisticPelmClear"_s);
  // A grant resumes the waiting jobs in this order.
  c.ResumeOrder = {9, 12, 13, 11, 14, 15, 16, 18, 17, 10};

  const int process = c.RoleIndex(QLatin1String(inforole::Process));
  // Without a type text in the ident there is no process request: nothing is polled.
  c.Poll.ProcessRole = variant.Request.isEmpty() ? -1 : process;
  c.Poll.MinLength = variant.MinImageLength;
  c.Gate.Role = c.RoleIndex(QLatin1String(inforole::Identity));
  c.Gate.Steps = variant.Wze ? QList<QList<quint16>>{Vtk5xxWzeIdentityNumbers} : VtkIdentitySteps();
  c.Gate.WideNumbers = {VtkWideIdentityNumber};
  AddVtk5xxProcessPoll(c, variant);
  c.Failures = VtkFailureRows(c, 0);
  return c;
}

TWriteSequenceSpec Vtk5xxWriteSequenceSpec() {
  TWriteSequenceSpec s;
  s.Blocks = VtkWriteBlocks();
  // The CRC is asked 16 bits wide (the window's box may switch it), its start 100 ms after the last write for
  // the parameters, the HW and the test bench.
  for (TWriteBlockSpec& b : s.Blocks) {
    b.Code = 0x8014;
    if (b.Job == infojob::Parameters || b.Job == infojob::HW || b.Job == infojob::TestBench) b.ChecksumDelayMs = 100;
  }
  s.GateDelayMs = {{infojob::Parameters, 500}, {infojob::DeviceName, 500}};
  s.RefusalRetries = 4;  // the fifth refusal in a row gives up
  s.OneByteCrc = false;
  s.AckPauseMs = 500;
  // A refused Com-Access names the holder alone, without the manual-operation hint.
  s.AccessText = TAccessTextForm::Plain;
  return s;
}

TInfoVariant Vtk5xxVariant(const std::function<double(int)>& value, const QString& windowIdent) {
  const auto v = [&](int number) { return int(std::lround(value(number))); };
  TInfoVariant out;
  const bool wze = Vtk5xxVariants().Of(windowIdent).Wze;
  const QList<quint16> numbers = wze ? Vtk5xxWzeIdentityNumbers : VtkIdentityNumbers;
  QList<quint16> values;
  for (quint16 n : numbers) values.append(quint16(v(n)));
  out.Identity = InfoIdentityBytes(numbers, values, {VtkWideIdentityNumber});
  // The caption names the type the HW values give; the WZE keeps the scan's name through its ticked
  // "Ohne Check der Variante" (the form leaves the caption then).
  const int type = v(3167);
  out.Caption = type == 500 ? u"HLD 500 "_s : u"VTK %1 "_s.arg(type);
  out.Caption += u" Fw"_s + windowIdent.mid(2, 2) + MainsCode(v(3826)) + (v(3827) != 0 ? u" C1"_s : u" C0"_s);
  const int flame = v(3828);
  if (flame >= 0 && flame <= 2) out.Caption += u" F%1"_s.arg(flame);
  // An ident naming the 560 takes any type; another warns unless it names the type.
  if (!windowIdent.contains(QString::number(type)) && !windowIdent.contains(u"560"_s))
    out.Warning = u"Variante <> Firmware!"_s;
  return out;
}

bool AddVtk5xxFamily(TInfoFamilies& table, QStringList* errors) {
  TInfoFamily f;
  f.Model = TInfoModel::VTK5xx;
  f.Name = u"VTK 5xx"_s;
  f.FormName = u"frmVTKxxx"_s;
  f.DataKey = u"vtk5xx"_s;
  f.Config = [](int) { return Vtk5xxWindowConfig(QString()); };
  f.IdentConfig = [](int, const QString& windowIdent) { return Vtk5xxWindowConfig(windowIdent); };
  f.WriteSpec = [](int) { return Vtk5xxWriteSequenceSpec(); };
  f.ParamRules = [](IParamForm& form) -> std::unique_ptr<TParamRules> {
    // The device describes its parameters: the window has no plausibility rules of its own.
    return std::make_unique<TNoParamRules>(form, TInfoModel::VTK5xx);
  };
  f.OpenWindow = [](const TInfoFamily&, const TWindowContext& context) -> QWidget* { return new TfrmVTKxxx(context); };
  f.FixedClientSize = QSize(866, 648);
  f.Variant = Vtk5xxVariant;
  f.VariantCheckBox = u"ChkBxNoVarCheck"_s;
  // Offline (the development menu without an entry) the window asks nothing and sends nothing.
  f.OfflineAsksHardware = false;
  f.SimulatedHardware = [](const QString&) -> QList<std::pair<int, int>> { return {}; };
  f.SimulatedIdent = [](int) { return QString(); };
  // Every page reads by its buttons: showing a page only marks it.
  f.PageReads = {{}, {}, {}, {}, {}, {}};
  f.ModuleLists = true;
  // Every write button of the page lists: focus on the first row out of its limits, and nothing changed asks
  // before writing every row.
  f.ListWrites.FocusOutOfLimits = true;
  f.ListWrites.AskWhenUnchanged = true;
  f.OwnOpeningReads = true;
  f.OwnFileButtons = true;
  // The bus-module page is not the window's.
  f.WarningBlockFrom = 100;
  f.ManualClientByNetMode = true;
  AddVtk5xxProcessPage(f);
  // The K8 group, the "Init All" pass (the HLD 500's blocks) and the statistics tab.
  f.ServiceRows = Vtk5xxServiceRows();
  f.BlockPass = VtkBlockPassPlan(TInfoModel::VTK5xx);
  f.Statistics = Vtk5xxStatisticsStyle();
  return table.Add(std::move(f), errors);
}
