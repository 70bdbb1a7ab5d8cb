#pragma once
// The controls of an EEPROM-image window as data: what each control shows and
// holds, without a widget. The window's widgets mirror this model (ui/); the
// machine, the files and the tests work on it alone.
//
// A control is named as the window names it ("RGrpP22ZB"; an edit group's row
// "EGrpParasZB/0"). A changed selection - by the user, by a read, by a file -
// runs the window's rule hooks, whoever made it.
//
// Layout file, one entry per line ('#' comments, fields blank-separated):
//   page    NAME CAPTIONKEY [alt=KEY]...   alt: another caption a file's section
//                                          of this page may carry (the pilot burner's)
//   frame   NAME PAGE [caption=KEY] [disabled]
//   files   NAME PAGE single|statistics save=BUTTON load=BUTTON [filter=KEY] [ext=KEY] [caption=KEY]
//           [header=POLICY]
//           the save and load buttons of a file of one page, in a group of that
//           name; POLICY names the header check (eepromheaders.h; captions
//           when none is named)
//   control NAME KIND PAGE [items=N] [caption=KEY] [unit=TEXT] [length=N] [takes=OTHER] [frame=FRAME] [file=no]
//           [label=NAME] [chars=N]
// KIND is edit, radio, combo, list, check, led, label or button. A list is a
// list box whose selected line is its index, as a combo's; a button is a push
// button: it holds no value and has no row in the parameter files (rules
// show, hide, enable and disable it). takes=OTHER: the control
// takes OTHER's place (the other one is hidden). frame=FRAME: it stands in
// that titled frame of its page (declared before it). file=no: the control
// has no row in the parameter files (a window's option boxes). A plain edit
// (not an edit group's row) with a length is one the user types into, of at
// most that many characters; without one it only shows. label=NAME: the
// object name of a combo box's caption label (default: the control's name and "Label").
// chars=N: the field is wide enough for N characters, for a text the window
// makes itself (a date); the files keep padding to length=.
//   rule    CONDITION hide|show|enable|disable CONTROL
//   rule    CONDITION relabel CONTROL KEY
//   rule    CONDITION hide-item|disable-item CONTROL N   item N of a radio group
//   rule    CONDITION hide|show PAGE        a whole page (its tab)
//   rule    CONDITION hide|show FRAME|FILES a frame or a file group
//   rule    CONDITION relabel FRAME KEY

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "devices/eeprom/core/eepromvariants.h"

enum class TFormKind { Edit, Radio, Combo, Check, Led, Label, Button, List };
enum class TChangeSource { User, Read, File };

struct TFormControl {
  QString Name;
  TFormKind Kind = TFormKind::Edit;
  QString Page;
  QString CaptionKey;
  QString Unit;
  int Items = 0;   // item count of radio groups, combo and list boxes
  int Length = 0;  // edit length; 0: any
  int Chars = 0;   // the most characters it shows where no binding says (a text the window makes); 0: none
  QString Takes;   // the control whose place it takes
  QString Frame;   // the group frame it stands in; empty: the page itself
  QString LabelName;  // a combo box's caption label, when the window names it
  bool FileRow = true;  // has a row in the parameter files (when shown)
  bool Enabled = true;
  bool Visible = true;
  int Index = -1;  // radio, combo, list: the item; -1 none
  // Radio, combo, list: the device's value as the latest read gave it (its
  // text); a value that no shown item holds is shown as an item of its own,
  // marked as not in the list. Any other choice of an item clears it.
  QString ReadValue;
  // Whether the read value is one no shown item holds.
  bool Unlisted() const { return !ReadValue.isEmpty() && (Index < 0 || HiddenItems.contains(Index)); }
  QString Text;    // edit, label
  // A caption loaded from a file (a statistics file's label): shown instead
  // of CaptionKey's text until the page is read again. Empty: none.
  QString CaptionText;
  bool Checked = false;
  QSet<int> HiddenItems;    // radio items the variant hides
  QSet<int> DisabledItems;  // and the ones it shows disabled
};

// The object name of a combo box's caption label.
inline QString ComboLabelName(const TFormControl& c) {
  return c.LabelName.isEmpty() ? c.Name + QStringLiteral("Label") : c.LabelName;
}

// A titled frame on a page that holds the controls naming it; a disabled
// one leaves its controls a display only.
struct TFormFrame {
  QString Name;
  QString Page;
  QString CaptionKey;
  bool Enabled = true;
  bool Visible = true;
};

// The save and load buttons of a file of one page: its rows (single) or its
// counters (statistics), in a titled group.
enum class TFileGroupKind { SinglePage, Statistics };
struct TFormFileGroup {
  QString Name;
  QString Page;
  TFileGroupKind Kind = TFileGroupKind::SinglePage;
  QString SaveButton;
  QString LoadButton;
  QString FilterKey;  // the dialogs' filter and default extension, by text key
  QString ExtKey;
  QString CaptionKey;
  QString Header = QStringLiteral("captions");  // the header policy's name
  bool Visible = true;
};

struct TFormRule {
  QString Condition;
  QString Action;  // hide, show, enable, disable, relabel, hide-item, disable-item
  QString Control;
  QString Key;  // relabel; the item number of an item rule
};

class TEepromForm {
 public:
  // Parses a layout; false with "name:line: reason" in *error (nothing kept).
  bool LoadLayout(const QByteArray& text, const QString& name, QString* error);

  const QList<TFormControl>& Controls() const { return m_controls; }
  const QStringList& Pages() const { return m_pages; }
  const QList<TFormFrame>& Frames() const { return m_frames; }
  const TFormFrame* Frame(const QString& name) const;
  const QList<TFormFileGroup>& FileGroups() const { return m_files; }
  const TFormFileGroup* FileGroup(const QString& name) const;
  QString PageCaptionKey(const QString& page) const;
  // The other captions a file's section of the page may carry.
  QStringList PageAltCaptionKeys(const QString& page) const;
  // Whether the variant's rules leave the page shown.
  bool PageVisible(const QString& page) const { return !m_hiddenPages.contains(page); }
  TFormControl* Control(const QString& name);
  const TFormControl* Control(const QString& name) const;
  bool Has(const QString& name) const { return Control(name) != nullptr; }

  // Selection and values. An index outside the items selects none. A change of
  // a radio group's or combo box's selection runs SelectionChanged.
  void SetIndex(const QString& name, int index, TChangeSource source);
  void SetText(const QString& name, const QString& text);
  void SetChecked(const QString& name, bool on, TChangeSource source);
  // The item count of a radio group, combo or list box whose items come at run time
  // (from a device description rather than the layout's items=N); a
  // selection beyond the new items is dropped without running the hook.
  void SetItems(const QString& name, int count);
  // Empties a control: no selection, blank text, unchecked.
  void Clear(const QString& name);
  // A caption of the control's own (empty: its key's text again).
  void SetCaptionText(const QString& name, const QString& caption);

  // Applies the layout's rules for a variant: visibility and enabling from
  // the rule order; takes=... hides the other. It resets what a page's own
  // rules set, so it runs when the variant is known, not on a language switch.
  void ApplyRules(const TVariant& variant);

  std::function<void(const QString& control, TChangeSource source)> SelectionChanged;

 private:
  QList<TFormControl> m_controls;
  QStringList m_pages;
  QStringList m_pageKeys;
  QList<TFormRule> m_rules;
  QList<TFormFrame> m_frames;
  QList<TFormFileGroup> m_files;
  QList<QStringList> m_pageAltKeys;
  QStringList m_hiddenPages;
};

// "edit", "radio", ... and back.
std::optional<TFormKind> FormKindOf(const QString& text);
