#pragma once
// The main window's menus and tool bar as rows of one table: each row names
// an item (or a submenu, a separator, the tool bar), the menu that holds it,
// its caption's text key, its shortcut, when it is shown (always, never, or
// by a Tyn.Ini key), how it follows the link (enabled while the link is open,
// or enabled again while it is not) and its handler. The window builds its
// menus from its own rows and then from the rows other libraries registered,
// so a device or tool library adds an item by registering a row.
//
// Rows are built in order: a row's menu must come before it. A row without
// Before is appended to its menu; with Before it goes in front of that item.
// Items of a menu that is never shown (the function keys' menu) act through
// their shortcuts: they are also actions of the window itself.

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

#include "shell/tynini.h"

class QAction;
class QMenu;
class QToolBar;
class TMainForm;

enum class TMenuKind { Item, Menu, Separator, ToolBar };

// When an item is shown.
enum class TMenuShow {
  Always,
  Never,     // hidden in every run
  ByIniKey,  // by the Tyn.Ini key ShowKey: a boolean that is set, a text that is not empty
};

// How an item follows the link on every status tick.
enum class TMenuLink {
  None,
  EnabledWhileOpen,     // enabled exactly while the protocol is open
  EnabledWhileOffline,  // enabled again (when shown) while no protocol is open
};

struct TMenuRow {
  TMenuKind Kind = TMenuKind::Item;
  QString Parent;    // object name of the menu or tool bar that holds it; empty: the menu bar
  QString Name;      // object name of the item or menu (may be empty for an item of no interest)
  QString TextKey;   // key of the caption in the text table; empty: Caption in every language
  QString Caption;   // the English caption (the default of TextKey), or the caption itself
  QString Shortcut;  // key sequence text ("F3", "Ctrl+P"); empty: none
  TMenuShow Show = TMenuShow::Always;
  TTynKey ShowKey = TTynKey::PWPara;  // with ByIniKey
  bool CaptionFromIni = false;        // the caption is the value of ShowKey and stays in every language
  TMenuLink Link = TMenuLink::None;
  bool Enabled = true;  // at start
  bool Checkable = false;
  bool Checked = false;  // at start
  QString Group;         // checkable items of one group are ticked one at a time
  QVariant Data;
  QString Before;  // object name of the item of the same menu it goes in front of
  // What a click does; checked is the item's tick after the click.
  std::function<void(TMainForm& form, bool checked)> Handler;
};

// The rows other libraries register; the main window builds them after its own.
class TMenuTable {
 public:
  static TMenuTable& Instance();
  void Add(const TMenuRow& row);
  const QList<TMenuRow>& Rows() const { return m_rows; }
  // Drops every registered row (tests).
  void Clear() { m_rows.clear(); }

 private:
  QList<TMenuRow> m_rows;
};

// The menus of one window, built from rows.
class TMenuSet {
 public:
  // Builds rows into form's menu bar and tool bars; the actions and menus
  // belong to the window. A row whose menu is unknown is skipped.
  void Build(TMainForm& form, const QList<TMenuRow>& rows);

  QAction* Item(const QString& name) const { return m_items.value(name); }
  QMenu* Menu(const QString& name) const { return m_menus.value(name); }
  QToolBar* ToolBar(const QString& name) const { return m_bars.value(name); }

  // Captions with a text key in the current language.
  void UpdateCaptions();
  // Items shown by a key, and captions taken from the file, as tyn says.
  void ApplyIni(const TTynIni& tyn);
  // The items that follow the link.
  void ShowLinkState(bool open);

 private:
  QList<TMenuRow> m_rows;
  QHash<QString, QAction*> m_items;  // items and the menus' own actions, by name
  QHash<QString, QMenu*> m_menus;
  QHash<QString, QToolBar*> m_bars;
  QList<QAction*> m_rowActions;  // the action of each row, null for separators and tool bars
};
