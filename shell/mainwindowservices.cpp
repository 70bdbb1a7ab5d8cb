#include "shell/mainwindowservices.h"

#include <QWidget>

#include "core/messages.h"
#include "shell/accessleveldlg.h"
#include "shell/accessroad.h"
#include "shell/reportlines.h"

TMainWindowServices::TMainWindowServices(QObject* mainWindow, TAccessRoad* access, IStatusSink* status)
    : m_main(mainWindow), m_access(access), m_status(status) {}

TWindowServices TMainWindowServices::Services() { return {this, m_access, m_status}; }

QStringList& TMainWindowServices::Lines() { return ReportLines(); }

void TMainWindowServices::SaveReport(QWidget* window, int captionWidth) {
  // Sent, not posted: the window goes on only after the dialog has closed.
  SendMessage(m_main, WM_SAVE_REPORT, captionWidth, window);
}
