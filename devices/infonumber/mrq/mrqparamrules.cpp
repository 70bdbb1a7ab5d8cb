#include "devices/infonumber/mrq/mrqparamrules.h"

#include "core/paramlines.h"
#include "devices/infonumber/core/paramdefaults.h"

using namespace Qt::StringLiterals;

namespace {

const QString MrqP22 = u"RGrpP22"_s;
const QString P24 = u"RGrpP24"_s;
const QString P26 = u"RGrpP26"_s;
const QString MrqP30 = u"RGrpP30"_s;
const QString MrqP31 = u"RGrpP31"_s;
const QString P36Combo = u"CbBxP36"_s;
const QString P36 = u"EGrpP36"_s;
const QString P45 = u"CbbxP45"_s;
const QString MrqP46 = u"cbbxP46"_s;
// The ignition times: row 2 of burner 1's time group, row 1 of burner 2's.
const QString Ignition1 = u"EGrpP2x"_s;
const QString Ignition2 = u"EGrpP25"_s;

// The ignition time that goes with the safety time item (3 s, 5 s, 10 s); the first without a selection.
QString IgnitionTime(int item, const char* const (&times)[3]) {
  return FixDecimalSeparator(QString::fromLatin1(times[item >= 0 && item < 3 ? item : 0]));
}

}  // namespace

QStringList TMrqParamRules::HandledCombos() const { return {MrqP22, P24, P26, MrqP30, P36Combo, P45}; }

void TMrqParamRules::Changed(const QString& control) {
  if (control == MrqP22) RGrpP22Click();
  if (control == P24) RGrpP24Click();
  if (control == P26 || control == MrqP30) RGrpP26Click();
  if (control == P36Combo) CbBxP36Change();
  if (control == P45) CbbxP45Change();
}

void TMrqParamRules::RGrpP22Click() {
  static const char* const times[3] = {"1.8", "3.0", "6.0"};
  m_form.SetText(Ignition1, 2, IgnitionTime(m_form.Index(MrqP22), times));
}

void TMrqParamRules::RGrpP24Click() {
  static const char* const times[3] = {"2.0", "4.0", "9.0"};
  m_form.SetText(Ignition2, 1, IgnitionTime(m_form.Index(P24), times));
}

void TMrqParamRules::RGrpP26Click() {
  const bool external = m_form.Index(MrqP30) == 0;
  if (!external) {
    m_form.SetIndex(P26, 0);
    m_form.SetIndex(MrqP31, 0);
  }
  m_form.SetEnabled(MrqP31, external);
  if (m_form.CaptionHas(u"760"_s) && !m_form.CaptionHas(u"Z0001"_s)) m_form.SetEnabled(P26, external);
}

void TMrqParamRules::CbBxP36Change() {
  const QString text = m_form.ItemText(P36Combo);
  m_form.SetText(P36, 0, text.isEmpty() ? u"0"_s : text);
}

void TMrqParamRules::CbbxP45Change() { m_form.SetIndex(MrqP46, m_form.Index(P45)); }

void TMrqParamRules::FillMissingParameters() { ParamDefaults(TInfoModel::MRQ700).Apply(m_form, {}); }

void TMrqParamRules::BeforeWrite() {
  FillMissingParameters();
  // The ignition times always follow the safety times when written.
  RGrpP22Click();
  RGrpP24Click();
  // Whole seconds (P21, P23, P20, P25, P36) and whole tenths of a microampere (P04, P05).
  const std::pair<const char*, int> whole[] = {{"EGrpP21", 0}, {"EGrpP2x", 0}, {"EGrpP2x", 1},
                                               {"EGrpP04", 0}, {"EGrpP25", 0}, {"EGrpP05", 0},
                                               {"EGrpP36", 0}};
  for (const auto& [group, row] : whole)
    if (const std::optional<int> v = m_form.Value(QLatin1String(group), row))
      m_form.SetText(QLatin1String(group), row, QString::number(*v));
}
