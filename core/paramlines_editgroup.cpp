#include "core/paramlines_editgroup.h"

#include "core/paramlines.h"
#include "core/widgets/editgroup.h"

namespace {
QString RowValue(const QString& line) {
  const QString value = LineValue(line);
  const qsizetype blank = value.indexOf(QLatin1Char(' '));
  return FixDecimalSeparator(blank < 0 ? value : value.left(blank));
}
}  // namespace

QString EditGroupRowValue(const TEditGroup* group, int row) {
  return group->GetEditTextPadded(row) + QLatin1Char(' ') + group->GetUnitText(row);
}

QString EditGroupRowToLine(const TEditGroup* group, int row, int width) {
  return LabelValueLine(group->GetLabelText(row), width, EditGroupRowValue(group, row));
}

void EditGroupRowFromLine(TEditGroup* group, int row, const QString& line) {
  group->SetEditText(row, RowValue(line));
  group->SetLabelText(row, LineLabel(line));
}

void EditGroupValueFromLine(TEditGroup* group, int row, const QString& line) {
  group->SetEditText(row, RowValue(line));
}
