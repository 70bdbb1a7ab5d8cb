/*
 * Keeps the device families in one table and hands out their entries by model or form name. Add
 * refuses an incomplete or duplicate entry, so what Find returns has passed its checks. InfoFamily
 * answers a model without an entry with a warning and an empty entry.
 */
#include "devices/infonumber/core/infofamily.h"

#include "shell/windowregistry.h"

bool TInfoFamilies::Add(TInfoFamily family, QStringList* errors) {
  const QString name = family.Name.isEmpty() ? QStringLiteral("(unnamed family)") : family.Name;
  // Gaps are collected before refusing, so one message names everything the entry lacks.
  QStringList missing;
  if (family.Name.isEmpty()) missing << QStringLiteral("no name");
  if (family.FormName.isEmpty()) missing << QStringLiteral("no form name");
  if (family.DataKey.isEmpty()) missing << QStringLiteral("no data key");
  if (!family.Config) missing << QStringLiteral("no config");
  if (!family.WriteSpec) missing << QStringLiteral("no write policies");
  if (!family.ParamRules) missing << QStringLiteral("no parameter rules");
  if (!family.OpenWindow) missing << QStringLiteral("no window");
  if (!family.Variant || !family.SimulatedHardware || !family.SimulatedIdent)
    missing << QStringLiteral("no variant");
  if (Find(family.Model)) missing << QStringLiteral("its model has an entry already");
  if (!family.FormName.isEmpty() && FindForm(family.FormName))
    missing << QStringLiteral("form %1 has an entry already").arg(family.FormName);
  if (!missing.isEmpty()) {
    if (errors) errors->append(QStringLiteral("%1: %2").arg(name, missing.join(QStringLiteral(", "))));
    return false;
  }
  m_families.push_back(std::move(family));
  return true;
}

const TInfoFamily* TInfoFamilies::Find(TInfoModel model) const {
  for (const TInfoFamily& f : m_families)
    if (f.Model == model) return &f;
  return nullptr;
}

const TInfoFamily* TInfoFamilies::FindForm(const QString& formName) const {
  for (const TInfoFamily& f : m_families)
    if (f.FormName == formName) return &f;
  return nullptr;
}

const TInfoFamily& InfoFamily(TInfoModel model) {
  if (const TInfoFamily* f = InfoFamilies().Find(model)) return *f;
  qWarning("info-number model %d has no family entry", int(model));
  // This entry has empty names and empty functions; calling its Config or OpenWindow would throw
  // std::bad_function_call.
  static const TInfoFamily none;
  return none;
}

void TInfoFamilies::RegisterWindows(TWindowRegistry& registry) const {
  // The capture refers to the table's element, not to a copy, so the table must outlive the
  // registered function. Growing the deque with push_back leaves earlier elements in place.
  for (const TInfoFamily& family : m_families)
    registry.Register(family.FormName, [&family](const TWindowContext& context) { return family.OpenWindow(family, context); });
}
