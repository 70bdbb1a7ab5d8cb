#pragma once
// What the tool windows in this folder share around their cores: their
// children named as the language keys know them, the title shown on the
// window and on its MDI frame, the language captions of those children, and
// WM_ACCESS_RESULT handed on to a ChipCom tool's core.

#include <QString>
#include <QStringList>

class QEvent;
class QWidget;
class TCComToolCore;
class TEditGroup;

// w, named name (the language keys and the tests find it by that name).
template <typename T>
T* Named(T* w, const char* name) {
  w->setObjectName(QLatin1String(name));
  return w;
}

// The most characters a value of each kind has, sign included. A row takes
// the length of the longest value its kind can hold and shows it whole: a
// value read is never cut, so it goes back to the device as it came.
inline constexpr int ToolByteLength = 3;   // 0..255
inline constexpr int ToolWordLength = 5;   // 0..65535
inline constexpr int ToolLongLength = 11;  // -2147483648..2147483647

// An edit group named name with a row per label, each row taking length
// characters, its edits at least fitDigits digits wide.
TEditGroup* ToolRows(QWidget* parent, const char* name, const QStringList& rows, bool readOnly, int length,
                     int fitDigits = 5);
// Every row of g takes length characters (again after its rows were rebuilt).
void SetToolRowLengths(TEditGroup* g, int length);

// Shows title on window and, when it sits in an MDI frame, on the frame.
void ShowToolTitle(QWidget* window, const QString& title);
// Sets the text of window's child called name: a button's or label's text,
// a group box's title; any other child is left as it is.
void SetToolCaption(QWidget* window, const char* name, const QString& text);
// A window message to a ChipCom tool window: WM_ACCESS_RESULT goes to core.
// True when e was a window message (all of them are taken).
bool TakeToolMessage(QEvent* e, TCComToolCore& core);
