#pragma once
// The layout check of a shown page: what a user must be able to read and
// reach on it. Each fault is one line "rule: where: what".
//   inside    a visible control lies outside its page, or outside the widget
//             of the scroll area it stands in (or a scroll area without
//             scroll bars is smaller than what it shows)
//   overlap   two visible controls overlap
//   fits      a label's, check box's, button's or group box's text is wider
//             than the control (a control that elides by design carries the
//             property "elides")
//   title     a tab is untitled, or a tab or group box is titled with an
//             object name of the window
//   caption   a caption label is neither on its field's row (left of it) nor
//             directly above it
//   value     an edit's or combo box's text is wider than the room the field
//             gives it in its own font (a read-only field may show that its
//             text continues by the whole text as its tool tip; a field
//             that elides by design carries "elides")
//   blank     a button without text or icon (a box of a radio or check
//             group keeps its table's text), a caption label without text
//             (an edit group's row label may be left to the group beside it),
//             or a signal lamp with no text beside it: a lamp in an LED
//             group needs its caption, any other one a label whose buddy it
//             is
//   tabbar    a control lies over a tab bar (CheckTabBars, once per window)
//   orphan    a label with text that captions nothing: its buddy hidden, the
//             control it is named the caption of ("<control>Label") not
//             shown, or a display's text beside the digits that show it
//   whole     a read-only field shows only part of its text (the whole as its
//             tool tip) while the room its row leaves free on the page would
//             hold the rest (a row of an edit group too: the group could
//             widen its edits)
//   digits    the digits of one display do not stand in one row
//   hidden    a control the window keeps hidden is shown (CheckHidden)
//
// Compiled once into the test-support library; the check looks at widgets
// only, so any window can be checked.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QFontMetrics>
#include <QHash>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>

#include "core/widgets/led.h"
#include "core/widgets/leddigit.h"
#include "core/widgets/ledgroup.h"

namespace layoutcheck {

QString NameOf(const QWidget* w);

// A widget that only holds others: the check looks into it rather than at it.
bool IsContainer(const QWidget* w);

// The visible controls under root, in no particular order.
void Controls(QWidget* root, QList<QWidget*>* out);

// The widget whose rectangle a control must lie in: the widget of the
// nearest scroll area around it, else the page.
QWidget* Frame(QWidget* w, QWidget* page);

QRect RectIn(const QWidget* w, const QWidget* in);

// The part of w the user sees, in window coordinates: a control scrolled out of its
// scroll area's viewport covers nothing outside that viewport.
QRect ShownRect(QWidget* w, QWidget* page);

// The width a text needs in w's font: the widest of its lines.
int TextWidth(const QWidget* w, const QString& text);

bool Elides(const QWidget* w);

// Every object name of the window: titles must be none of them.
QSet<QString> ObjectNames(const QWidget* window);

// The room a line edit gives its text: the contents less the frame and the margins the edit keeps.
int EditRoom(const QLineEdit* edit);

// The room a combo box gives its current text: its edit field.
int ComboRoom(const QComboBox* combo);

// A box of a radio or check group: its text is the group's table's, which may leave an unused bit empty.
bool TableItem(const QWidget* w);

// A signal lamp's text: the caption beside it in its LED group, or a label whose buddy it is.
bool LedHasText(const Led* led);

// Whether label captions nothing on its page: its buddy is hidden, or it is named as the caption of a control
// ("<control>Label") the window does not show, or its text is that of a display whose digits ("<label>Digit0")
// show it.
bool CaptionsNothing(const QLabel* label, QWidget* page);

// The room w's row leaves free on its page: from the right edge of the rightmost control on the row (w's own
// group's edits included) to the edge of the page, or of the scroll area around w's control. A group of rows
// (an edit or check group) scrolls its rows in a frame just as wide as they are, so for a row of one the room
// is that of the page or scroll area around the group.
int RowRoom(QWidget* w, const QList<QWidget*>& controls, QWidget* page);

// The faults of page as it is shown now; window gives the object names titles are checked against.
QStringList CheckPage(QWidget* page, const QWidget* window, const QString& where);

// The faults of the controls named hidden that page shows.
QStringList CheckHidden(QWidget* page, const QStringList& hidden, const QString& where);

// The faults of window's tab bars: no visible control of the window may lie over one.
QStringList CheckTabBars(QWidget* window, const QString& where);

}  // namespace layoutcheck
