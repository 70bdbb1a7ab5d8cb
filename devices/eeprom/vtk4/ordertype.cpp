/*
 * Turns a window caption and the form's controls into the texts of an order code. The caption
 * gives the type text, which picks a type item, and that item picks the rows to mark. Filling then
 * copies each row's source through OrderRowText, whose "--" result also decides whether the row is
 * enabled.
 */
#include "devices/eeprom/vtk4/ordertype.h"

#include "devices/eeprom/core/eepromform.h"

namespace Vtk4 {

QString OrderTypeText(const QString& caption) {
  const int fw = int(caption.indexOf(QLatin1String(" -Fw")));
  return fw >= 0 ? caption.left(fw) : caption;
}

// An empty type text is contained in every string, so it selects item 0 of a non-empty list.
int OrderTypeItem(const QStringList& items, const QString& typeText) {
  for (int i = 0; i < items.size(); ++i)
    if (items.at(i).contains(typeText)) return i;
  return -1;
}

// Both bounds count, and where ranges overlap the first match in the list wins.
QStringList TypeMarkedRows(const QList<TTypeMark>& marks, int item) {
  for (const TTypeMark& m : marks)
    if (item >= m.First && item <= m.Last) return QString::fromLatin1(m.Rows).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  return {};
}

QString OrderRowText(const TEepromForm& form, const TOrderRow& row,
                     const std::function<QStringList(const TFormControl&)>& itemsOf) {
  const TFormControl* c = form.Control(QString::fromLatin1(row.Source));
  if (!c || (row.WhenVisible && !c->Visible)) return NoOrderValue;
  switch (row.Value) {
    case TOrderValue::EditText:
      return c->Text.trimmed().isEmpty() ? NoOrderValue : c->Text;
    case TOrderValue::ItemText:
      // An index beyond the item list also ends as "--", through the default of value().
      return c->Index < 0 ? NoOrderValue : itemsOf(*c).value(c->Index, NoOrderValue);
    case TOrderValue::Item:
      return c->Index < 0 ? NoOrderValue : QString::number(c->Index);
    case TOrderValue::ItemPlusOne:
      return c->Index < 0 ? NoOrderValue : QString::number(c->Index + 1);
  }
  return NoOrderValue;
}

QStringList FillOrderRows(TEepromForm& form, std::span<const TOrderRow> rows,
                          const std::function<QStringList(const TFormControl&)>& itemsOf, bool markNoValue) {
  QStringList filled;
  for (const TOrderRow& row : rows) {
    const QString name = QString::fromLatin1(row.Row);
    const QString text = OrderRowText(form, row, itemsOf);
    form.SetText(name, text);
    // The test is on the text, so a source that itself holds "--" disables its row too.
    if (markNoValue)
      if (TFormControl* c = form.Control(name)) c->Enabled = text != NoOrderValue;
    filled << name;
  }
  return filled;
}

}  // namespace Vtk4
