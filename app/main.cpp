#include <QApplication>
#include <QDir>

#include "core/prompt.h"
#include "shell/aboutbox.h"
#include "shell/mainform.h"
#include "shell/singleinstance.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Varnik3x"));

  return RunSingleInstance(SingleInstanceLockPath(), Prompt(), [] {
    // The working directory at start holds Tyn.Ini and the program's files.
    TMainForm form(QDir::currentPath());
    // Kept for the whole run; the Info menu shows it.
    AboutBox = new TAboutBox(form.WorkDirectory(), &form);
    form.showMaximized();
    return QApplication::exec();
  });
}
