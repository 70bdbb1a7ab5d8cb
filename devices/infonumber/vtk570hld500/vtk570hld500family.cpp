/*
 * Describes the VTK 570 and the HLD 500 to the shared info-number window code, as two family
 * records filled with names, switches and callbacks, and adds them to the family table. The shared
 * code reaches the variant, the parameter rules, the process picture and the code texts of these
 * models through the callbacks. Where the two differ, the difference lies in the record or in the
 * model the callback passes on.
 */
#include "devices/infonumber/vtk570hld500/vtk570hld500family.h"

#include <QCheckBox>
#include <QComboBox>

#include "bus/chipcomservices.h"
#include "devices/infonumber/core/infofamily.h"
#include "devices/infonumber/core/parameterjobs.h"
#include "devices/infonumber/core/vtkrows.h"
#include "devices/infonumber/core/paramrules.h"
#include "devices/infonumber/vtk570hld500/hldparamrules.h"
#include "devices/infonumber/vtk570hld500/infomodels.h"
#include "devices/infonumber/vtk570hld500/infovariant.h"
#include "devices/infonumber/core/manualpage.h"
#include "devices/infonumber/vtk570hld500/paircodes.h"
#include "devices/infonumber/vtk570hld500/processpicture.h"
#include "devices/infonumber/vtk570hld500/infowindows.h"
#include "devices/infonumber/vtk570hld500/vtkparamrules.h"

using namespace Qt::StringLiterals;

namespace {

// The variant and the offline identity come from the pair's own tables; both write their HW page alike.
void PairVariant(TInfoFamily& f) {
  // The callbacks keep a copy of the model, not a reference to the family: the record is moved
  // into the table later and the local one is gone by the time they run. Model must therefore be
  // set before this function is called.
  const TInfoModel model = f.Model;
  f.Variant = [model](const std::function<double(int)>& value, const QString& windowIdent) {
    return BuildVariant(model, value, windowIdent);
  };
  f.SimulatedHardware = [model](const QString& text) { return SimulatedHardware(model, text); };
  f.SimulatedIdent = [model](int gen) { return SimulatedIdent(model, gen); };
  // The HW write stops at the first row out of its limits with the focus there, and asks before writing rows
  // nobody changed.
  f.ListWrites.FocusOutOfLimits = true;
  f.ListWrites.AskWhenUnchanged = true;
}

}  // namespace

// Both records are built in full before either is added, so nothing reaches the table half filled.
bool AddVtk570Hld500Families(TInfoFamilies& table, QStringList* errors) {
  TInfoFamily vtk;
  vtk.Model = TInfoModel::VTK570;
  vtk.Name = QStringLiteral("VTK 570");
  vtk.FormName = QStringLiteral("frmVTK500");
  vtk.DataKey = QStringLiteral("vtk570");
  vtk.Config = [](int gen) { return InfoWindowConfig(TInfoModel::VTK570, gen); };
  vtk.WriteSpec = [](int gen) { return PairWriteSequenceSpec(TInfoModel::VTK570, gen); };
  // Each form gets a rules object of its own, which works on that form directly.
  vtk.ParamRules = [](IParamForm& form) -> std::unique_ptr<TParamRules> {
    return std::make_unique<TVtkParamRules>(form);
  };
  // The window is created without a parent widget, so Qt deletes it with no other object; whoever
  // receives the pointer has to see to its lifetime.
  vtk.OpenWindow = [](const TInfoFamily&, const TWindowContext& context) -> QWidget* { return new TfrmVTK500(context); };
  PairVariant(vtk);
  // Written in the marks SimulatedHardware searches for: here 3827 becomes 1 and 3828 becomes 1,
  // and the missing H1 leaves 3829 at 0.
  vtk.OfflineHardware = QStringLiteral("C1 F1");
  vtk.WarningBlockFrom = 0;
  // This lookup cuts the code to its low byte, and it goes to the table directly, so no combo on
  // the window changes its selection.
  vtk.WarningText = [](quint32 code, int language) { return LookupCode(TCodeLookup::VtkWarning, code, language).Text; };
  vtk.FaultText = [](quint32 code, int language) { return LookupCode(TCodeLookup::VtkFault, code, language).Text; };
  // The VTK 570 keeps its combo items when the table has none; the HLD 500 is left empty.
  vtk.KeepsComboItems = true;
  // Sixteen labels, two runs of .0 to .7; the place in the list tells the two runs apart, so
  // entries must not be dropped or reordered.
  vtk.ServiceOutputs = {u".0 V1"_s, u".1 V2"_s, u".2 V3"_s, u".3 Relais UA"_s, u".4 V4"_s, u".5 Zündrelais"_s,
                        u".6 Störung"_s, u".7 Regler Freigabe"_s, u".0  Betrieb"_s, u".1 Klappe Zündung"_s,
                        u".2 Klappe auf High"_s, u".3 Klappe zu Low"_s, u".4 Gebläse"_s, u".5 Zündtriac"_s,
                        u".6 Reserve"_s, u".7 Test Kontaktverschweißen"_s};
  // One process layout serves each generation of the VTK 570.
  vtk.ProcessLayout = [](int) { return 1; };
  vtk.BlockPass = VtkBlockPassPlan(TInfoModel::VTK570);
  vtk.ParamFile.ModelTexts = {QStringLiteral("VTK 570")};
  // Both families use the same function, which branches on the model in its inputs.
  vtk.ProcessView = ProcessDisplay;
  vtk.ProcessCodeTexts = [](TProcessTexts& t, const std::function<QWidget*(const char*)>& control) {
    // The cast gives null for a control that is absent or of another type, and ShowCode then falls
    // back to the table's text.
    const auto combo = [control](const char* name) { return qobject_cast<QComboBox*>(control(name)); };
    // The power module's fault codes when "PelmFCode" is ticked; warnings are fault words too.
    t.FaultText = [control, combo](quint32 code) {
      // The tick is read at each lookup, so a change takes effect with the next code shown. The
      // callbacks hold copies of control and combo because they outlive this function.
      auto* pelm = qobject_cast<QCheckBox*>(control("ChkBxPelmFCode"));
      if (pelm && pelm->isChecked()) return ShowCode(combo("CbBxPelmFCode"), TCodeLookup::VtkPelmFault, code);
      return ShowCode(combo("CbBxFCode"), TCodeLookup::VtkFault, code);
    };
    // Warnings thus use the whole word and follow the tick as well, unlike the one-byte lookup in
    // WarningText of the family.
    t.WarningText = t.FaultText;
  };
  vtk.ManualClientAtStart = 3;
  vtk.ManualPage = [](TInfoNumberForm& form) { new TManualPage(&form, 0x04); };
  vtk.Parameters.SwitchOffFlameMirror = true;
  vtk.Parameters.MirrorsBeforeReadEnd = true;
  vtk.Parameters.ReadShowsP01 = true;
  vtk.Parameters.HWWriteChecksParameters = true;
  vtk.Statistics.WarningPagesOnce = true;
  vtk.Statistics.WarningRowUnits = true;
  vtk.Statistics.WholeWarningListAtOpening = true;
  vtk.Statistics.HistoryWarningCodes = true;
  vtk.Statistics.SubPageReadOnce = true;

  TInfoFamily hld;
  hld.Model = TInfoModel::HLD500;
  hld.Name = QStringLiteral("HLD 500");
  hld.FormName = QStringLiteral("frmHLD500");
  hld.DataKey = QStringLiteral("hld500");
  hld.Config = [](int gen) { return InfoWindowConfig(TInfoModel::HLD500, gen); };
  hld.WriteSpec = [](int gen) { return PairWriteSequenceSpec(TInfoModel::HLD500, gen); };
  hld.ParamRules = [](IParamForm& form) -> std::unique_ptr<TParamRules> {
    return std::make_unique<THldParamRules>(form);
  };
  hld.OpenWindow = [](const TInfoFamily&, const TWindowContext& context) -> QWidget* { return new TfrmHLD500(context); };
  PairVariant(hld);
  // SimulatedHardware reads H1 from this text too, and H1 in the caption is what the temperature
  // display asks for.
  hld.OfflineHardware = QStringLiteral("C1 F1 H1");
  hld.OfflineFirmwareCaption = QStringLiteral("HLD 500 -Fw");
  hld.WarningBlockFrom = 3;
  // HLD 500 codes are looked up unmasked.
  hld.WarningText = [](quint32 code, int language) { return LookupCode(TCodeLookup::HldWarning, code, language).Text; };
  hld.FaultText = [](quint32 code, int language) { return LookupCode(TCodeLookup::HldFault, code, language).Text; };
  hld.VariantAroundParameterLoad = true;
  hld.ServiceOutputs = {u".0 V1"_s, u".1 V2"_s, u".2 V3"_s, u".3 Relais UA"_s, u".4 LDS"_s, u".5 Purge"_s,
                        u".6 DI"_s, u".7 Regler Freigabe"_s, u".0 SK"_s, u".1 Klappe Zündung"_s,
                        u".2 Klappe auf High"_s, u".3 Klappe zu Low"_s, u".4 Gebläse"_s, u".5 Stoermeldung"_s,
                        u".6 Betriebsmeldung"_s, u".7 Reserve"_s};
  // Generations 0 and 1 share layout 1, 2 has its own, and 3 and later use layout 3.
  hld.ProcessLayout = [](int gen) { return gen <= 1 ? 1 : gen == 2 ? 2 : 3; };
  hld.ProcessBeforeModuleWrite = true;
  hld.BlockPass = VtkBlockPassPlan(TInfoModel::HLD500);
  // The thermocouple maxima are shown, never written.
  hld.Parameters.NeverWritten = {std::begin(ParameterJobs::TcMaxIds), std::end(ParameterJobs::TcMaxIds)};
  hld.ProcessView = ProcessDisplay;
  hld.ProcessCodeTexts = [](TProcessTexts& t, const std::function<QWidget*(const char*)>& control) {
    const auto combo = [control](const char* name) { return qobject_cast<QComboBox*>(control(name)); };
    // Faults and warnings have a combo each, so one does not move the other's selection. Below
    // generation 3 ProcessDisplay sends both codes through the fault lookup, and the second
    // callback goes unused there.
    t.FaultText = [combo](quint32 code) { return ShowCode(combo("CbBxFCode"), TCodeLookup::HldFault, code); };
    t.WarningText = [combo](quint32 code) { return ShowCode(combo("CbBxECode"), TCodeLookup::HldWarning, code); };
  };
  hld.ManualClientByNetMode = true;
  hld.ManualPage = [](TInfoNumberForm& form) { new TManualPage(&form, 0x03); };
  hld.Parameters.VariantRunsReadEndHandlers = true;
  // BuildVariant captions a window of this family with either name, so both are listed.
  hld.ParamFile.ModelTexts = {QStringLiteral("HLD 500"), QStringLiteral("HLD 505")};
  hld.ParamFile.LanguageLine = 3;
  hld.ParamFile.LanguageKey = QStringLiteral("LblP10.Caption");
  hld.ParamFile.OlderFiles = true;
  hld.Statistics.PowerClearButton = QStringLiteral("BtnStatisticPelmClear1");
  hld.Statistics.DisablesMakerClear = true;
  hld.Statistics.WarningListFirstFrom = 3;
  hld.Statistics.DiagnosisFrom = 3;
  hld.Statistics.AutoRefresh = true;
  hld.Statistics.HistoryClearsDiagnosis = true;
  hld.Report.ModuleSections = true;
  hld.Report.PowerCaption = QStringLiteral("Powermodul");

  // The first result is stored and the second Add stands left of the &&, so the HLD 500 is added
  // even when the VTK 570 was refused, and errors can collect the reasons for both. After the
  // moves the local records must not be used.
  const bool vtkOk = table.Add(std::move(vtk), errors);
  return table.Add(std::move(hld), errors) && vtkOk;
}
