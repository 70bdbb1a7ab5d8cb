#pragma once
// The control rules' rows (controlrules.h) applied to a set of controls: a
// window's, or a bare set a test builds without a window. Enabling and
// showing a whole control goes through the target's own calls (a window
// treats its pages as tabs); a part (a row, box, LED or radio button) is set
// directly, an LED with its caption, an edit-group row as a row.

#include <QList>
#include <QString>
#include <functional>

#include "devices/infonumber/core/controlrules.h"
#include "devices/infonumber/core/infodata.h"
#include "devices/infonumber/core/pagelayout.h"

struct TRuleTarget {
  const TControlSet* Controls = nullptr;
  TInfoModel Model{};
  int Language = 0;  // the label actions' texts (a TLanguage)
  // A whole control enabled or shown; none: the widget's own state.
  std::function<void(const QString& name, bool on)> Enable, Show;
};

void ApplyControlRules(const QList<TControlRule>& rules, const TRuleTarget& target);
