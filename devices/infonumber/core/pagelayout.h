#pragma once
// The control inventory of the VTK 570 and HLD 500 windows: which controls
// exist, where they sit (page, sub-page, group box), their kind, the
// language-table keys of their caption and items, the first firmware
// generation that uses them and, for a caption label, the field it captions.
// The inventory is what the info-number lists and the page rules bind to;
// ArrangeControls lays it out as a form (caption and field on one row, group
// boxes in columns, every page scrolling).

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "devices/infonumber/core/infodata.h"
#include "devices/infonumber/core/infolisttables.h"

class QWidget;

struct TLayoutLine {
  QString Page;        // page of PgeCtrlVTK, or empty
  QString SubPage;     // page of PgCtrlParas or PgeCtrlStat, or empty
  QString Group;       // group box, or empty
  QString Control;
  QString Kind;        // pagecontrol page groupbox combo editgroup checkgroup edit label checkbox button led
                       // ledgroup leddigit segments (a seven-segment number display) radiogroup
                       // moreitems (items added to the combo of that name from FirstGen on)
  QString CaptionKey;  // empty: none; "KEY#N": item N of the item list KEY (a lamp named as its LED group names it)
  QString ItemsKey;    // empty: none; "codes:T": the items of code table T
  int FirstGen = 0;
  QString Where;       // "file:line"
  QStringList Fields;  // a label's: the controls it captions (on its row); a check box's: the LED it lights
};

class TPageLayout {
 public:
  // Reads the model's layout; false with "file:line: reason" per bad line (an
  // unknown kind, a control given twice, a page, sub-page or group box that is
  // not itself a line before it, a "moreitems" line for no combo, a field
  // column on a line that is no label or naming no control of the layout, a
  // column more than the builder knows).
  bool Load(TInfoModel model, QStringList* errors);
  static bool Parse(const QString& name, const QString& content, TPageLayout* layout, QStringList* errors);

  // The line of a control (never a "moreitems" line); null when none.
  const TLayoutLine* Find(const QString& control) const;

  TInfoModel Model{};
  QList<TLayoutLine> Lines;
};

// The kinds of a layout line, in the order the files use them.
const QStringList& LayoutKinds();

// The controls built from a layout, by name.
class TControlSet {
 public:
  QWidget* Control(const QString& name) const;
  // The control itself (part < 0), the edit of row part of an edit group,
  // the box part of a check group, LED part of an LED group or button part of
  // a radio group; null when there is none.
  QWidget* Find(const QString& name, int part) const;
  TControlLookup Lookup() const;
  int Count() const { return int(m_controls.size()); }

  QHash<QString, QPointer<QWidget>> m_controls;
};

// Makes the layout's controls bare (children of parent, not arranged, named
// by their control names) with their captions and items in language from the
// model's language and code tables; a combo gets the items of its
// "moreitems" lines whose generation gen has reached.
TControlSet BuildControlSet(const TPageLayout& layout, QWidget* parent, int gen, int language);

// The items BuildControlSet gives a combo box or radio group of the layout in language (with those of its
// "moreitems" lines that gen has reached); empty for a control without items.
QStringList LayoutItems(const TPageLayout& layout, const QString& control, int gen, int language);

// Lays the controls of set out on their pages as the layout places them: a
// caption label and its fields on one row, a control without caption on a
// row of its own, check boxes with their own text, LEDs in a grid, group
// boxes in columns as wide as the page allows, buttons in wrapping rows, and
// each page's controls inside a scroll area. Pages, sub-pages and group boxes
// without a caption of their own take a title from the data (DerivedTitle).
// The page control of the layout's first "pagecontrol" line goes into top,
// with the window's own buttons (on no page) in a row below it.
void ArrangeControls(const TPageLayout& layout, const TControlSet& set, QWidget* top, int language);

// Gives the controls of set the captions and items of language to as BuildControlSet and ArrangeControls
// gave them those of language from: label, button, check box, group and page titles (a page's tab too), the
// items of combos and radio groups (the chosen item kept), the row labels and units of edit groups (their
// values kept), the boxes of check groups, the lamps of LED groups. A text that no longer shows what the
// layout gave it in from (a window or rule set its own) is left to whoever set it.
void RetranslateControls(const TPageLayout& layout, const TControlSet& set, int gen, int from, int to);

// The title of a page or group box that has no caption: the caption of its
// first control (no button) that has one (a trailing colon dropped), for a
// group box that is the only one of its page the page's title; empty when
// there is none.
QString DerivedTitle(const TPageLayout& layout, const TControlSet& set, const QString& control, int language);
