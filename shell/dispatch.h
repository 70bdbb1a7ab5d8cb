#pragma once
// Device-window dispatch: opens the window class that fits the current
// device-table entry, once per form name, and the offline model menu, which
// opens a device window for a chosen model without communication (marked
// with the property "offline"; the next identification closes it).
//
// Windows are created only through the window registry given, each with a
// context that names its entry (the current one, or entry 1 offline) and
// lends the main window's services. The class an entry
// opens may carry another form name than the entry's FormName (a "frmVTK560"
// entry opens "frmVTKxxx"), so the check for an open window uses the name of
// the class that would open: a second request brings the first window forward
// instead of opening another one on the same device.

#include <QList>
#include <QString>

#include "shell/devicetable.h"
#include "shell/windowcontext.h"

class QMdiArea;
class QMdiSubWindow;
class TWindowRegistry;

// The property that marks a window opened offline.
inline constexpr char OfflineProperty[] = "offline";

// One item of the offline model menu.
struct TOfflineItem {
  const char* Name;     // object name of the menu item
  const char* Caption;  // its caption
  bool Shown;           // shown by the PWPara setting (false: always hidden)
};
// The items in menu order; a null Name stands for a separator.
const QList<TOfflineItem>& OfflineItems();

class TDeviceDispatch {
 public:
  TDeviceDispatch(QMdiArea* area, TWindowRegistry& registry, const TWindowServices& services,
                  TDeviceTable& table = DeviceTable());

  // WM_OPEN_DEVICE_WINDOW: the window of the current entry. Nothing while a
  // scan runs or when no rule fits the entry.
  void OpenDeviceWindow();
  // The older VTK and MRQ offline items.
  void OpenOfflineVTK(QString model);
  // An offline menu item by its object name ("mnuVTK570", ...); false for an unknown item.
  bool OpenOfflineItem(const QString& itemName);

  // The child of that form name (letter case ignored) comes to the front,
  // restored: true; false when there is none.
  bool FindFormByName(const QString& name) const;
  QMdiSubWindow* FindForm(const QString& name) const;

 private:
  // Entry 1 for an offline window.
  void SetOfflineEntry(const QString& name, const QString& ident);
  // Creates an offline window of formName.
  void CreateOffline(const QString& formName);

  // Creates the window of formName for entry index.
  QMdiSubWindow* Create(const QString& formName, int index);

  QMdiArea* m_area;
  TWindowRegistry& m_registry;
  TWindowServices m_services;
  TDeviceTable& m_table;
};
