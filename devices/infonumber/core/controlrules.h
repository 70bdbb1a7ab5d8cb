#pragma once
// The variant a family builds from its hardware list, and the control rules
// of the info-number windows. Which controls are enabled or shown, and which
// combo items read "--", are rows of the model's rule file
// (data/buttons_<data key>.txt):
//
//   set      "buttons" (SetButtonsForAccessLevel) or "variant" (after the caption is built)
//   control  a control of the layout, or "group:row" for one row of an edit or check group
//   action   enable, disable, show, hide, or dash:N (item N of a combo replaced by "--")
//   when     always, online, offline, gen>=N, gen<N, caption:TEXT, !caption:TEXT
//
// Rows apply in file order, so a later row overrides an earlier one.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "devices/infonumber/core/infodata.h"

struct TInfoVariant {
  bool Refused = false;  // VTK 570 with a customer flag: the window closes
  QString Caption;
  QString DeviceTypeName;
  QByteArray Identity;
};

// ---- rules ----------------------------------------------------------------------------------------

struct TControlRule {
  QString Set;      // "buttons" or "variant"
  QString Control;  // control name
  int Part = -1;    // row or box, -1: the control itself
  QString Action;   // enable, disable, show, hide, dash
  int Item = -1;    // dash: the item
  QString When;     // always, online, offline, gen>=N, gen<N, caption:X, !caption:X
  QString Where;    // "file:line"
};

struct TRuleState {
  bool Online = false;
  int Gen = 0;
  QString Caption;
};

class TControlRules {
 public:
  bool Load(TInfoModel model, QStringList* errors);
  static bool Parse(const QString& name, const QString& content, TControlRules* rules, QStringList* errors);
  // The rows of set whose condition holds in state, in file order.
  QList<TControlRule> Applying(const QString& set, const TRuleState& state) const;
  static bool Holds(const QString& when, const TRuleState& state);

  QList<TControlRule> Rules;
};

// The model's rules, read once.
const TControlRules& InfoControlRules(TInfoModel model);

// The language the window shows its texts in, for the program's language
// (a TLanguage): German and English as they are, French, Spanish, Italian,
// Czech and US English show English, and Japanese (which the tables lack)
// German.
int InfoWindowLanguage(int language);
// The language of the five variant combos' item lists: the window's, so
// Japanese loads the German lists.
int InfoItemListLanguage(int language);
