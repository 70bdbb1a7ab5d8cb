/*
 * Turns a model's tab of five-column lines (control, row, condition, kind, value) into rules that
 * put values into a parameter form when their condition holds. Load reads the text and hands it to
 * Parse, which checks each line and appends a row; Apply later walks the rows in file order, asks
 * Holds about the form as it stands, and sets an item, sets a text or calls back with a rule.
 */
#include "devices/infonumber/core/paramdefaults.h"

#include "core/paramlines.h"
#include "devices/infonumber/core/paramform.h"

bool TParamDefaults::Parse(const QString& name, const QString& content, TParamDefaults* table, QStringList* errors) {
  bool ok = true;
  for (const TDataLine& line : DataLines(content, true)) {
    const QString where = name + QLatin1Char(':') + QString::number(line.Line);
    const QStringList& f = line.Fields;
    // Records the reason as "name:line: reason" and makes the result false; the caller must still
    // continue to drop the line. Later good lines are still added, so a false result can come with
    // a partly filled table.
    const auto fail = [&](const QString& reason) {
      if (errors) errors->append(where + QStringLiteral(": ") + reason);
      ok = false;
    };
    if (f.size() != 5) {
      fail(QStringLiteral("expected 5 columns"));
      continue;
    }
    TParamDefault row;
    row.Control = f[0];
    row.Where = where;
    bool num = true;
    // "-" leaves the row at its default; anything else must be a whole number.
    if (f[1] != QLatin1String("-")) row.Row = f[1].toInt(&num);
    if (!num || row.Control.isEmpty()) {
      fail(QStringLiteral("bad control or row"));
      continue;
    }
    if (f[2] == QLatin1String("disabled"))
      row.When = TParamDefault::Disabled;
    else if (f[2] == QLatin1String("disabled-or-dash"))
      row.When = TParamDefault::DisabledOrDash;
    else if (f[2] == QLatin1String("always"))
      row.When = TParamDefault::Always;
    else if (f[2] == QLatin1String("hidden"))
      row.When = TParamDefault::Hidden;
    else if (f[2].startsWith(QLatin1String("page-hidden:")) && f[2].size() > 12) {
      row.When = TParamDefault::PageHidden;
      // The prefix "page-hidden:" is 12 characters long, so the size test above refuses a line
      // with nothing after the colon.
      row.WhenArg = f[2].mid(12);
    } else if (f[2].startsWith(QLatin1String("caption:")) && f[2].size() > 8) {
      row.When = TParamDefault::Caption;
      row.WhenArg = f[2].mid(8);
    } else {
      fail(QStringLiteral("unknown condition ") + f[2]);
      continue;
    }
    if (f[3] == QLatin1String("item"))
      row.Set = TParamDefault::Item;
    else if (f[3] == QLatin1String("text"))
      row.Set = TParamDefault::Text;
    else if (f[3] == QLatin1String("rule"))
      row.Set = TParamDefault::Rule;
    else {
      fail(QStringLiteral("unknown kind ") + f[3]);
      continue;
    }
    row.Value = f[4];
    if (row.Set == TParamDefault::Item) {
      // Checked here because Apply converts the value again without a test.
      row.Value.toInt(&num);
      if (!num) {
        fail(QStringLiteral("item is no number"));
        continue;
      }
    }
    table->Rows.append(row);
  }
  return ok;
}

bool TParamDefaults::Load(TInfoModel model, QStringList* errors) {
  const QString name = QStringLiteral("defaults_%1.txt").arg(InfoModelKey(model));
  QString content, error;
  if (!ReadInfoData(name, &content, &error)) {
    if (errors) errors->append(error);
    return false;
  }
  // Parse only appends, so a second load would double the rows without this; a failed read returns
  // earlier and keeps the old ones.
  Rows.clear();
  return Parse(name, content, this, errors);
}

bool TParamDefaults::Holds(const TParamDefault& row, const IParamForm& form) {
  switch (row.When) {
    case TParamDefault::Always:
      return true;
    case TParamDefault::Hidden:
      return !form.Shown(row.Control);
    case TParamDefault::PageHidden:
      return !form.Shown(row.WhenArg);
    case TParamDefault::Caption:
      return form.CaptionHas(row.WhenArg);
    default:
      break;
  }
  // Only Disabled and DisabledOrDash get here: a disabled control satisfies both, an enabled one
  // showing "--" only the latter.
  if (!form.Enabled(row.Control, row.Row)) return true;
  return row.When == TParamDefault::DisabledOrDash && form.ItemText(row.Control) == QLatin1String("--");
}

void TParamDefaults::Apply(IParamForm& form, const std::function<void(const QString& rule)>& rule) const {
  for (const TParamDefault& row : Rows) {
    // Tested just before the row acts, so what an earlier row set can decide whether a later one
    // holds; the line order matters.
    if (!Holds(row, form)) continue;
    switch (row.Set) {
      case TParamDefault::Item:
        form.SetIndex(row.Control, row.Value.toInt());
        break;
      case TParamDefault::Text:
        // A text with a decimal point takes the locale's separator.
        form.SetText(row.Control, row.Row, FixDecimalSeparator(row.Value));
        break;
      case TParamDefault::Rule:
        if (rule) rule(row.Value);
        break;
    }
  }
}

const TParamDefaults& ParamDefaults(TInfoModel model) { return LoadedOnce<TParamDefaults>(model); }
