#pragma once
// The main window's side of the window contexts: lends the windows it
// creates its report road (the shared report list and WM_SAVE_REPORT to
// itself), its access road and its status bar.

#include <QPointer>

#include "shell/windowcontext.h"

class TAccessRoad;

class TMainWindowServices final : public IReportRoad {
 public:
  // mainWindow handles WM_SAVE_REPORT; access and status stay the main window's.
  TMainWindowServices(QObject* mainWindow, TAccessRoad* access, IStatusSink* status);
  TMainWindowServices(const TMainWindowServices&) = delete;
  TMainWindowServices& operator=(const TMainWindowServices&) = delete;

  // What a context lends.
  TWindowServices Services();

  // ---- IReportRoad ----
  QStringList& Lines() override;
  void SaveReport(QWidget* window, int captionWidth) override;

 private:
  QPointer<QObject> m_main;
  TAccessRoad* m_access;
  IStatusSink* m_status;
};
