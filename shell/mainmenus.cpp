// The main window's own rows of the menu table, in menu order.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "shell/dispatch.h"
#include "shell/linkcontroller.h"
#include "shell/mainform.h"
#include "shell/mainwindowservices.h"
#include "shell/menutable.h"
#include "shell/printing.h"
#include "shell/toolmenus.h"
#include "shell/windowregistry.h"

namespace {

using THandler = std::function<void(TMainForm&, bool)>;

// Names, text keys and shortcuts are read as Latin-1, this file's own captions as UTF-8, because
// some of them hold letters outside ASCII, as in "Variante ändern".
QString L1(const char* text) { return QString::fromLatin1(text); }
QString U8(const char* text) { return QString::fromUtf8(text); }

TMenuRow Menu(const char* parent, const char* name, const char* key, const char* english) {
  TMenuRow row;
  row.Kind = TMenuKind::Menu;
  row.Parent = L1(parent);
  row.Name = L1(name);
  row.TextKey = key ? L1(key) : QString();
  row.Caption = U8(english);
  return row;
}

// An item whose caption has a text key (key null: the caption in every language).
TMenuRow Item(const char* parent, const char* name, const char* key, const char* english, THandler handler,
              const char* shortcut = "") {
  TMenuRow row;
  row.Parent = L1(parent);
  row.Name = L1(name);
  row.TextKey = key ? L1(key) : QString();
  row.Caption = U8(english);
  row.Shortcut = L1(shortcut);
  row.Handler = std::move(handler);
  return row;
}

// Takes the row by value and returns the changed copy, so that the call can be wrapped around Item
// or Menu and its result go straight to add.
TMenuRow ShownBy(TMenuRow row, TTynKey key) {
  row.Show = TMenuShow::ByIniKey;
  row.ShowKey = key;
  return row;
}

// checked is the tick the item starts with; from then on Qt flips it before the handler runs, and
// the handler's bool is the new state.
TMenuRow Checkable(TMenuRow row, bool checked) {
  row.Checkable = true;
  row.Checked = checked;
  return row;
}

// Clicks the item of that name (the tool-bar buttons click the menu items).
THandler Click(const char* name) {
  // The name is copied into the handler and looked up at the click, since the actions do not exist
  // yet while the rows are being built. An unknown name makes the click do nothing.
  return [name = L1(name)](TMainForm& f, bool) {
    if (QAction* item = f.Item(name)) item->trigger();
  };
}

// The tool-window items of one menu of the tool table.
void AddToolRows(QList<TMenuRow>& rows, const char* parent, const char* toolMenu) {
  // Tools are taken in table order when their menu text equals toolMenu exactly, letter case
  // included. A menu path is one string, so "Development" does not also pick up the tools of
  // "Development > Netzwerk".
  for (const TToolItem& tool : ToolItems()) {
    if (qstrcmp(tool.Menu, toolMenu) != 0) continue;
    const QString english = U8(tool.EnglishCaption);
    const QString caption = english.isEmpty() ? U8(tool.Caption) : english;
    const QString formName = L1(tool.FormName);
    TMenuRow row;
    row.Parent = L1(parent);
    row.Name = QStringLiteral("mnuTool_") + formName;
    row.Caption = caption;
    row.Shortcut = L1(tool.Shortcut);
    // Copied out so that the handler owns all it needs and keeps no reference to the loop's tool;
    // the MDI area and the services are read from the form at the click.
    const bool forEntry = tool.ForCurrentEntry;
    row.Handler = [formName, caption, forEntry](TMainForm& f, bool) {
      OpenToolWindow(f.MdiArea, TWindowRegistry::Instance(), f.WindowServices->Services(), formName, caption,
                     forEntry);
    };
    rows.append(row);
  }
}

}  // namespace

// Appends the rows from top to bottom, each menu or tool bar before the rows that name it as their
// parent. Handlers get the form as an argument when they run, so building the list needs no
// window.
QList<TMenuRow> MainMenuRows() {
  QList<TMenuRow> rows;
  // add stores a copy, so a row held in a variable has to be complete before it is added; changing
  // models or busScan afterwards would not reach the list.
  const auto add = [&rows](const TMenuRow& row) { rows.append(row); };

  // ---- File ----
  add(Menu("", "mnuFile", "mnuFile", "&File"));
  add(Menu("mnuFile", "mnuFileOpen", "mnuFileOpen", "&Open"));
  // The handler keeps only the item name and searches for the viewer again at the click, so it
  // does not depend on the loop's viewer. If the name is not found, nothing opens.
  for (const TViewerItem& viewer : ViewerItems()) {
    const QString name = L1(viewer.ItemName);
    TMenuRow row = Item("mnuFileOpen", viewer.ItemName, nullptr, viewer.Caption, [name](TMainForm& f, bool) {
      if (const TViewerItem* found = FindViewerItem(name)) f.Printing->OpenViewerItem(f.MdiArea, *found, &f);
    });
    // A viewer without a key keeps the default of TMenuRow. Of the keys only PWPara is told apart:
    // any other text ends up under HWPara, so a further key needs its own case here.
    if (viewer.ShownByKey)
      row = ShownBy(row, QLatin1String(viewer.ShownByKey) == QLatin1String("PWPara") ? TTynKey::PWPara
                                                                                     : TTynKey::HWPara);
    add(row);
  }
  add(Item(
      "mnuFile", "mnuPrint", "mnuPrint", "&Print", [](TMainForm& f, bool) { f.mnuPrintClick(); }, "Ctrl+P"));
  add(Item("mnuFile", "mnuPrinterSetup", "mnuPrinterSetup", "P&rinter settings",
           [](TMainForm& f, bool) { f.mnuPrinterSetupClick(); }));
  // The offline model menu: shown by [Dlgs] PWPara; usable again whenever no protocol is open.
  TMenuRow models = ShownBy(Menu("mnuFile", "mnuVTKForm", "mnuVTKForm", "Device models"), TTynKey::PWPara);
  models.Link = TMenuLink::EnabledWhileOffline;
  add(models);
  for (const TOfflineItem& offline : OfflineItems()) {
    // A null name stands for a separator. It is dealt with first, since the rest of the loop
    // builds a command from the name.
    if (!offline.Name) {
      TMenuRow separator;
      separator.Kind = TMenuKind::Separator;
      separator.Parent = QStringLiteral("mnuVTKForm");
      add(separator);
      continue;
    }
    const QString name = L1(offline.Name);
    TMenuRow row = Item("mnuVTKForm", offline.Name, nullptr, offline.Caption, [name](TMainForm& f, bool) {
      if (f.Dispatch) f.Dispatch->OpenOfflineItem(name);
    });
    // Item has read the caption as UTF-8; here it is replaced by a Latin-1 reading, in which each
    // byte is one character: the byte E4 gives ä, whereas alone it is not valid UTF-8.
    row.Caption = L1(offline.Caption);
    if (!offline.Shown) row.Show = TMenuShow::Never;
    add(row);
  }
  add(Item("mnuFile", "mnuFileExit", "mnuFileExit", "E&xit",
           [](TMainForm& f, bool) { f.mnuFileExitClick(); }));

  // ---- Window: the window fills it with the child list when it opens ----
  add(Menu("", "mnuLook", "mnuLook", "&Window"));
  add(Item("mnuLook", "mnuCascade", "mnuCascade", "&Cascade",
           [](TMainForm& f, bool) { f.MdiArea->cascadeSubWindows(); }));
  add(Item("mnuLook", "mnuArrangeIcons", "mnuArrangeIcons", "&Arrange Icons", [](TMainForm& f, bool) {
    // Minimised children side by side along the bottom edge.
    int x = 0;
    // x grows only by the widths of minimised children, so they stand without gaps whatever lies
    // between them in the list. Two of 160 by 30 in a view 600 high go to (0, 570) and (160, 570).
    for (QMdiSubWindow* child : f.MdiArea->subWindowList()) {
      if (!child->isMinimized()) continue;
      child->move(x, f.MdiArea->viewport()->height() - child->height());
      x += child->width();
    }
  }));

  // ---- Extras ----
  add(Menu("", "mnuExtras", "mnuExtras", "E&xtras"));
  TMenuRow busScan = Item(
      "mnuExtras", "mnuBusscan", "mnuBusscan", "Bus scan", [](TMainForm& f, bool) { f.mnuBusscanClick(); },
      "F3");
  // A disabled action does not react to its shortcut either, so F3 starts a scan only while the
  // item is enabled.
  busScan.Link = TMenuLink::EnabledWhileOpen;
  add(busScan);
  add(Item("mnuExtras", "mnuTerminal", "mnuTerminal", "&Terminal",
           [](TMainForm& f, bool) { f.mnuTerminalClick(); }));
  add(ShownBy(Item("mnuExtras", "mnuFindAdr", "mnuFindAdr", "&Find Adr",
                   [](TMainForm& f, bool) { f.mnuFindAdrClick(); }),
              TTynKey::HWPara));
  add(ShownBy(Item(
                  "mnuExtras", "mnuBusGraphic", "mnuBusGraphic", "Datalogger",
                  [](TMainForm& f, bool) { f.mnuBusGraphicClick(); }, "F4"),
              TTynKey::DL));
  // The lines below take the last row of the list to be Extra access, so that tool has to stay the
  // last "Extras" entry of the tool table; a tool placed after it would get its name and link
  // state instead.
  AddToolRows(rows, "mnuExtras", "Extras");
  // Extra access: the tool item of Extras, enabled while a protocol is open.
  TMenuRow& extraAccess = rows.last();
  // This replaces the mnuTool_ name, while the handler still opens the tool by the form name it
  // captured. extraAccess refers into rows, so these changes have to come before the next append,
  // which may move the rows.
  extraAccess.Name = QStringLiteral("mnuSonderzugriff");
  extraAccess.TextKey = QStringLiteral("mnuSonderzugriff");
  extraAccess.Enabled = false;
  extraAccess.Link = TMenuLink::EnabledWhileOpen;

  add(Menu("mnuExtras", "mnuOptions", "mnuOptions", "&Options"));
  add(Menu("mnuOptions", "mnuInterface", "mnuInterface", "&Interface"));
  add(Item("mnuInterface", "mnueBUSstp", nullptr, "eBUS", [](TMainForm& f, bool) { f.mnueBUSstpClick(); }));
  add(Item("mnuInterface", "mnuFenkStp", nullptr, "Fenk", [](TMainForm& f, bool) { f.mnuFenkStpClick(); }));
  add(Item("mnuInterface", "mnuRADI2stp", nullptr, "RAdi2",
           [](TMainForm& f, bool) { f.mnuRADI2stpClick(); }));
  add(Item("mnuInterface", "mnuChipCom", nullptr, "ChipCom",
           [](TMainForm& f, bool) { f.mnuChipComClick(); }));
  add(Item("mnuInterface", "mnuTCP_IP", nullptr, "TCP/IP", [](TMainForm& f, bool) { f.mnuTCP_IPClick(); }));
  add(ShownBy(Item("mnuOptions", "mnuPasswordVTK", "mnuPasswordVTK", "Change PIN",
                   [](TMainForm& f, bool) { f.mnuPasswordVTKClick(); }),
              TTynKey::PWPara));
  add(Item("mnuOptions", "mnuAccessLevelVTK", "mnuAccessLevelVTK", "Access level",
           [](TMainForm& f, bool) { f.mnuAccessLevelVTKClick(); }));
  add(ShownBy(Menu("mnuOptions", "mnuLanguage", "mnuLanguage", "&Language"), TTynKey::SelectLang));
  // The order matters: the position gives the language number that mnuSpracheClick takes, so tag 1
  // is the first pair and tag 3 is mnuUSA. The first text of a pair is both the item's name and
  // its text key.
  static const char* const languages[][2] = {{"mnuDeutsch", "German"},   {"mnuEnglisch", "English"},
                                             {"mnuUSA", "&USA"},         {"mnufra", "French"},
                                             {"mnuspa", "Spanish"},      {"mnuita", "Italian"},
                                             {"mnuCsy", "&Tschechisch"}, {"mnuJap", "Japanese"}};
  for (int tag = 1; tag <= 8; ++tag) {
    const char* name = languages[tag - 1][0];
    TMenuRow row = Checkable(Item("mnuLanguage", name, name, languages[tag - 1][1],
                                  [tag](TMainForm& f, bool) { f.mnuSpracheClick(tag); }),
                             false);
    // All eight items share one group name; Data holds the same number that the handler passes on.
    row.Group = QStringLiteral("language");
    row.Data = tag;
    if (tag > 6) row.Show = TMenuShow::Never;  // Czech and Japanese have no texts of the main window
    add(row);
  }

  // ---- Info ----
  add(Menu("", "mnuInfo", "mnuInfo", "&Info"));
  add(Item("mnuInfo", "mnuAbout", "mnuAbout", "&About", [](TMainForm& f, bool) { f.mnuAboutClick(); }));
  // The link items are named by Tyn.Ini and keep that name in every language.
  TMenuRow home =
      ShownBy(Item("mnuInfo", "mnuHomepage", nullptr, "", [](TMainForm& f, bool) { f.mnuHomepageClick(); }),
              TTynKey::Home);
  home.CaptionFromIni = true;
  add(home);
  TMenuRow mail = ShownBy(
      Item("mnuInfo", "mnuInfoVarnik", nullptr, "", [](TMainForm& f, bool) { f.mnuInfoVarnikClick(); }),
      TTynKey::Mail);
  mail.CaptionFromIni = true;
  add(mail);

  // ---- Functions: a menu that is never shown; its items act through their keys ----
  TMenuRow functions = Menu("", "mnuFunc", nullptr, "Functions");
  functions.Show = TMenuShow::Never;
  add(functions);
  add(Item(
      "mnuFunc", "mnuNext", nullptr, "Next", [](TMainForm& f, bool) { f.mnuNextClick(); }, "F6"));
  add(Item(
      "mnuFunc", "mnuPrevious", nullptr, "Previous", [](TMainForm& f, bool) { f.mnuPreviousClick(); }, "F5"));
  add(Item(
      "mnuFunc", "mnuClose", nullptr, "Close", [](TMainForm& f, bool) { f.mnuCloseClick(); }, "Esc"));
  add(Item(
      "mnuFunc", "mnuClipboard", nullptr, "Clipboard", [](TMainForm& f, bool) { f.mnuClipboardClick(); },
      "F7"));
  add(Item(
      "mnuFunc", "mnuSaveBitmap", nullptr, "SaveBitmap", [](TMainForm& f, bool) { f.mnuSaveBitmapClick(); },
      "F8"));
  add(Item(
      "mnuFunc", "mnuStopScan", nullptr, "Stop Scan", [](TMainForm& f, bool) { f.mnuStopScanClick(); },
      "F9"));

  // ---- Service functions ----
  add(Menu("", "mnuServiceFkt", "mnuServiceFkt", "Service functions"));
  AddToolRows(rows, "mnuServiceFkt", "Service functions");
  add(Item("mnuServiceFkt", "mnuProfibusMaster", nullptr, "&ProfibusMaster",
           [](TMainForm& f, bool) { f.mnuProfibusMasterClick(); }));
  add(Item("mnuServiceFkt", "mnuVariante", nullptr, "Variante ändern",
           [](TMainForm& f, bool) { f.mnuVarianteClick(); }));

  // ---- Development ----
  add(Menu("", "mnuEntwicklung", "mnuEntwicklung", "&Development"));
  add(Menu("mnuEntwicklung", "mnuBT", nullptr, "TBH300-Funktionen"));
  add(Item("mnuBT", "mnuAdapterAus", nullptr, "Adapter Aus", [](TMainForm& f, bool) { f.mnuBTClick(); }));
  // Qt has toggled the tick already: the command follows the tick before the click.
  add(Checkable(Item("mnuBT", "mnuDebugON_OFF", nullptr, "Debug ON/Off",
                     [](TMainForm& f, bool checked) { f.Link->AdapterDebug(!checked); }),
                true));
  // The two ticks work in opposite ways. Debug starts ticked, so its first click clears the tick
  // and sends AdapterDebug(true), the second AdapterDebug(false). This one starts clear and passes
  // the new tick on: the first click sends SetEBusTrigger(true).
  add(Checkable(Item("mnuEntwicklung", "mnueBusTrigger", nullptr, "eBus-Trigger",
                     [](TMainForm& f, bool checked) { f.Link->SetEBusTrigger(checked); }),
                false));
  add(Menu("mnuEntwicklung", "mnuNetzwerk", nullptr, "Netzwerk"));
  // Both calls come after the Netzwerk menu row: the second needs it as its parent, and the first
  // thereby lists the Development tools below that submenu.
  AddToolRows(rows, "mnuEntwicklung", "Development");
  AddToolRows(rows, "mnuNetzwerk", "Development > Netzwerk");
  add(Item("mnuNetzwerk", "mnuIPConnect", nullptr, "Connect",
           [](TMainForm& f, bool) { f.mnuIPConnectClick(); }));
  add(Item("mnuNetzwerk", "mnuAbortUDP", nullptr, "Abbruch",
           [](TMainForm& f, bool) { f.mnuAbortUDPClick(); }));
  add(Checkable(Item("mnuNetzwerk", "mnuFalscheAdr", nullptr, "Falsche Adr",
                     [](TMainForm& f, bool) { f.mnuFalscheAdrClick(); }),
                false));
  // Items of the menu that do nothing.
  for (const char* caption : {"QY-Regler", "&KLS", "&Analyse KLS", "RQ40-Dauerversuch"})
    add(Item("mnuEntwicklung", "", nullptr, caption, {}));

  // ---- the tool bar: its buttons click the menu items ----
  TMenuRow bar;
  // The buttons below give this row's Name as their parent, so the two have to match.
  bar.Kind = TMenuKind::ToolBar;
  bar.Name = QStringLiteral("ToolBarTyn");
  bar.Caption = QStringLiteral("ToolBarTyn");
  add(bar);
  // These four buttons trigger menu items, so button and menu run the same handler and a change to
  // the item's handler serves both.
  add(Item("ToolBarTyn", "TbRAdi2", nullptr, "RAdi2", Click("mnuRADI2stp")));
  add(Item("ToolBarTyn", "TbeBUS", nullptr, "eBUS", Click("mnueBUSstp")));
  add(Item("ToolBarTyn", "TbFenk", nullptr, "Fenk", Click("mnuFenkStp")));
  add(Item("ToolBarTyn", "TbCCom", nullptr, "CCom", Click("mnuChipCom")));
  add(Item("ToolBarTyn", "TblAccesslevel", nullptr, "Access level",
           [](TMainForm& f, bool) { f.TblAccesslevelClick(); }));
  // Down while the UDP link is up.
  add(Checkable(Item("ToolBarTyn", "TbUDPConnect", nullptr, "UDP Connect/Disconnect",
                     [](TMainForm& f, bool down) { f.TbUDPConnectClick(down); }),
                false));
  return rows;
}
