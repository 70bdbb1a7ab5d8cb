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

#include <QString>
#include <QStringList>
#include <functional>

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

// The type text of a caption: up to the character before " -Fw".
QString OrderTypeText(const QString& caption);
// The first item that contains the whole type text; -1 for none.
int OrderTypeItem(const QStringList& items, const QString& typeText);
// The text a row shows; itemsOf gives a radio group's item texts.
QString OrderRowText(const TEepromForm& form, const TOrderRow& row,
                     const std::function<QStringList(const TFormControl&)>& itemsOf);

}  // namespace Vtk4
