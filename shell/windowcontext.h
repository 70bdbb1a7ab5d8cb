#pragma once
// What a window gets when the window registry creates it: the device entry
// it opens for, its form name and device name, and the services of the main
// window it may use. A window takes what it needs from its context and
// reaches for no program-wide state of the shell (the device table, the
// current device, the report list). The main window lends its services
// through the small interfaces below, as it lends the scan its view through
// IScanHost; a test lends its own.
//
// A device window opened by the dispatch gets the entry of the current
// device; a tool window opened from a menu gets a context without an entry.
// The entry is a reference into the device table: a later scan refills it,
// so a window reads what it needs when it is created.
//
// The services are lent for the life of the window: the main window deletes
// its child windows before its services go.

#include <QString>
#include <QStringList>

class IStatusSink;
class QObject;
class QWidget;
class TDeviceTable;
struct TDeviceEntry;

// The service-report road: the report list and the dialog that saves and
// prints it.
class IReportRoad {
 public:
  virtual ~IReportRoad() = default;
  // The list a window fills with its report body before SaveReport.
  virtual QStringList& Lines() = 0;
  // The report dialog for Lines() (WM_SAVE_REPORT), captioned with window's
  // caption; captionWidth is the width of the report's longest row caption.
  // Returns when the dialog has closed; Lines() is empty again by then.
  virtual void SaveReport(QWidget* window, int captionWidth) = 0;
};

// The access road: a window the device refused for lack of access asks for
// the access-level dialog.
class IAccessRequests {
 public:
  virtual ~IAccessRequests() = default;
  // The dialog opens for requester, or requester joins the one already open.
  // The outcome reaches requester as WM_ACCESS_RESULT. Null: nobody asks.
  virtual void RequestAccess(QObject* requester) = 0;
};

// The main window's services a context lends; a missing one is a silent
// stand-in (an empty report list that saves nothing, no dialog, no status).
struct TWindowServices {
  IReportRoad* Reports = nullptr;
  IAccessRequests* Access = nullptr;
  IStatusSink* Status = nullptr;
};

class TWindowContext {
 public:
  // A device window: entry index of table (an index outside the table gives
  // a context without an entry); its device name is the entry's Name.
  static TWindowContext ForDevice(TDeviceTable& table, int index, const QString& formName,
                                  const TWindowServices& services);
  // A tool window opened from a menu: no entry. deviceName names the window
  // where a message needs a name (the menu item's caption).
  static TWindowContext ForTool(const QString& formName, const QString& deviceName,
                                const TWindowServices& services);

  // The entry the window opens for; null for a tool window.
  TDeviceEntry* Device() const { return m_entry; }
  bool HasDevice() const { return m_entry != nullptr; }
  // Its index in the table; -1 for a tool window.
  int DeviceIndex() const { return m_index; }
  // The table the entry lies in; null for a tool window.
  TDeviceTable* Table() const { return m_table; }

  const QString& FormName() const { return m_formName; }
  const QString& DeviceName() const { return m_deviceName; }
  // A tool window opened from a menu: the name of the current device's entry
  // when it opened (a tool that works on that device is captioned with it);
  // empty when there was none.
  const QString& CurrentDeviceName() const { return m_currentDeviceName; }
  void SetCurrentDeviceName(const QString& name) { m_currentDeviceName = name; }

  IReportRoad& Reports() const;
  IAccessRequests& Access() const;
  IStatusSink& Status() const;
  const TWindowServices& Services() const { return m_services; }

 private:
  TWindowContext() = default;

  TDeviceTable* m_table = nullptr;
  TDeviceEntry* m_entry = nullptr;
  int m_index = -1;
  QString m_formName;
  QString m_deviceName;
  QString m_currentDeviceName;
  TWindowServices m_services;
};
