#pragma once
// The order-type page of the older-generation VTK 4xx windows: the device's
// order type and, one row per parameter, the value its window holds in the
// short form of an order code. It talks to no device: each showing fills it
// from the window's own controls (read or loaded).
//
// The type is the caption up to " -Fw"; the first type item that contains the
// whole of it is selected, none when no item does. Each row starts at "--" and
// takes its source's value when the source is shown (or the row does not ask)
// and holds one: an item's text, the item number, or the number plus one; an
// edit's text unless it is blank.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <span>

class TEepromForm;
struct TFormControl;

namespace Vtk4 {

enum class TOrderValue { ItemText, Item, ItemPlusOne, EditText };

struct TOrderRow {
  const char* Row;     // the page's row ("EGrpFSParas/0")
  const char* Source;  // the control it shows
  TOrderValue Value;
  bool WhenVisible;    // a hidden source leaves "--"
};

inline const QString NoOrderValue = QStringLiteral("--");

// The type rule (the combo's change): the rows it marks "--" while a type
// item of First..Last is chosen, blank-separated. It runs before the rows are
// filled, so the filled values stand over its marks.
struct TTypeMark {
  int First;
  int Last;
  const char* Rows;
};

// The type text of a caption: up to the character before " -Fw".
QString OrderTypeText(const QString& caption);
// The first item that contains the whole type text; -1 for none.
int OrderTypeItem(const QStringList& items, const QString& typeText);
// The rows the type rule marks for a chosen item (none for -1).
QStringList TypeMarkedRows(const QList<TTypeMark>& marks, int item);
// The text a row shows; itemsOf gives a radio group's item texts.
QString OrderRowText(const TEepromForm& form, const TOrderRow& row,
                     const std::function<QStringList(const TFormControl&)>& itemsOf);

// Fills every row from its source and answers the rows filled. markNoValue:
// a row without a value ("--") is also disabled, every other one enabled.
QStringList FillOrderRows(TEepromForm& form, std::span<const TOrderRow> rows,
                          const std::function<QStringList(const TFormControl&)>& itemsOf, bool markNoValue);

}  // namespace Vtk4
