#pragma once
// The defaults of the parameters whose controls are disabled (and, for some
// combos, whose selected item reads "--"), as rows of the model's table
// (data/defaults_*.txt). A row either sets an item or a text itself or names
// a rule of the model's own that decides (a notice, a condition on other
// parameters).

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "devices/infonumber/core/infodata.h"

class IParamForm;

struct TParamDefault {
  QString Control;
  int Row = -1;            // edit-group row; -1: the control itself
  enum TWhen { Disabled, DisabledOrDash, Always, Hidden, PageHidden, Caption } When = Disabled;
  QString WhenArg;         // PageHidden: the page; Caption: the text the window caption contains
  enum TSet { Item, Text, Rule } Set = Item;
  QString Value;           // the item index, the text, or the rule's name
  QString Where;           // "file:line"
};

class TParamDefaults {
 public:
  bool Load(TInfoModel model, QStringList* errors);
  static bool Parse(const QString& name, const QString& content, TParamDefaults* table, QStringList* errors);

  // Applies the rows in order; a rule row whose condition holds calls rule(name).
  void Apply(IParamForm& form, const std::function<void(const QString& rule)>& rule) const;
  // Whether a row's condition holds on the form.
  static bool Holds(const TParamDefault& row, const IParamForm& form);

  QList<TParamDefault> Rows;
};

// The model's table, read once.
const TParamDefaults& ParamDefaults(TInfoModel model);
