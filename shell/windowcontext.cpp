/*
 * Builds the context handed to a new window and supplies do-nothing services where the main window
 * lent none. Both factories fill a default context whose entry fields start out empty. The service
 * getters return references, so windows can call them without testing for null.
 */
#include "shell/windowcontext.h"

#include "core/sinks.h"
#include "shell/devicetable.h"

namespace {

class TSilentReports final : public IReportRoad {
 public:
  // A window without a report road fills a list nobody reads; saving empties
  // it, as the dialog empties the real one.
  QStringList& Lines() override { return m_lines; }
  void SaveReport(QWidget*, int) override { m_lines.clear(); }

 private:
  QStringList m_lines;
};

class TSilentAccess final : public IAccessRequests {
 public:
  void RequestAccess(QObject*) override {}
};

class TSilentStatus final : public IStatusSink {
 public:
  void SetStatusText(const QString&) override {}
  void SetPanelText(int, const QString&) override {}
};

// Created at first use and shared by every context without a report road, so all of them fill the
// same list.
IReportRoad& SilentReports() {
  static TSilentReports reports;
  return reports;
}

IAccessRequests& SilentAccess() {
  static TSilentAccess access;
  return access;
}

IStatusSink& SilentStatus() {
  static TSilentStatus status;
  return status;
}

}  // namespace

TWindowContext TWindowContext::ForDevice(TDeviceTable& table, int index, const QString& formName,
                                         const TWindowServices& services) {
  TWindowContext c;
  c.m_formName = formName;
  c.m_services = services;
  // Table, entry, index and device name are set together or not at all, so a non-null Device()
  // implies a valid Table() and DeviceIndex().
  if (TDeviceEntry* entry = table.Entry(index)) {
    c.m_table = &table;
    c.m_entry = entry;
    c.m_index = index;
    c.m_deviceName = entry->Name;
  }
  return c;
}

TWindowContext TWindowContext::ForTool(const QString& formName, const QString& deviceName,
                                       const TWindowServices& services) {
  TWindowContext c;
  c.m_formName = formName;
  c.m_deviceName = deviceName;
  c.m_services = services;
  return c;
}

// The pointer is checked on each call; a lent service must outlive the context's use of it.
IReportRoad& TWindowContext::Reports() const {
  return m_services.Reports ? *m_services.Reports : SilentReports();
}

IAccessRequests& TWindowContext::Access() const {
  return m_services.Access ? *m_services.Access : SilentAccess();
}

IStatusSink& TWindowContext::Status() const {
  return m_services.Status ? *m_services.Status : SilentStatus();
}
