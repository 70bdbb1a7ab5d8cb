#pragma once
// The variant a family builds from its hardware list, and the control rules
// of the info-number windows. Which controls are enabled or shown, and which
// combo items read "--", are rows of the model's rule file
// (data/buttons_<data key>.txt):
//
//   set      "buttons" (SetButtonsForAccessLevel) or "variant" (after the caption is built)
//   control  a control of the layout, or "group:row" for one row of an edit or check group
//   action   enable, disable, show, hide, dash:N (item N of a combo replaced by "--"), item:N (the
//            combo or radio group set to item N) or label:KEY (the caption set to the language text KEY)
//   when     always, online, offline, gen>=N, gen<N, caption:TEXT, !caption:TEXT, value:N=V, value:N>V
//            (the HW list's value of info number N, to the nearest whole number), variant:N (the device
//            variant the window identified), fwlevel1, fwlevel2 (firmware levels the family names), several
//            joined by "&"
//
// A part of a control is a row of an edit group, a box of a check group, an
// LED of an LED group or a button of a radio group; a label action on a row of
// an edit group sets the row's label.
//
// Rows apply in file order, so a later row overrides an earlier one.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "devices/infonumber/core/infodata.h"

struct TInfoVariant {
  bool Refused = false;  // VTK 570 with a customer flag: the window closes
  QString Caption;
  QString DeviceTypeName;
  QByteArray Identity;
  // Not empty: the hardware values name a type the device's firmware is not for; the window says so when it
  // builds the caption.
  QString Warning{};
};

// ---- rules ----------------------------------------------------------------------------------------

struct TControlRule {
  QString Set;      // "buttons" or "variant"
  QString Control;  // control name
  int Part = -1;    // row or box, -1: the control itself
  QString Action;   // enable, disable, show, hide, dash, item, label
  int Item = -1;    // dash and item: the item
  QString When;     // always, online, offline, gen>=N, gen<N, caption:X, !caption:X
  QString Where;    // "file:line"
};

struct TRuleState {
  TRuleState() = default;
  TRuleState(bool online, int gen, QString caption, std::function<double(int)> value = {})
      : Online(online), Gen(gen), Caption(std::move(caption)), Value(std::move(value)) {}
  bool Online = false;
  int Gen = 0;
  QString Caption;
  // The HW list's value of an info number; none: every value condition fails.
  std::function<double(int)> Value;
  // The device variant the window identified (0: none yet).
  int Variant = 0;
  // The firmware levels the family reports for the generation ("fwlevel1", "fwlevel2").
  QStringList Flags;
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

// A label action's language key (the text after "label:"); empty for other actions.
inline QString RuleLabelKey(const TControlRule& r) {
  return r.Action.startsWith(QLatin1String("label:")) ? r.Action.mid(6) : QString();
}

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
