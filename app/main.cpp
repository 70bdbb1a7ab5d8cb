#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

#include "core/prompt.h"
#include "core/windowhandles.h"
#include "core/workdir.h"
#include "shell/aboutbox.h"
#include "shell/singleinstance.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Varnik3x"));

  return RunSingleInstance(SingleInstanceLockPath(), Prompt(), [] {
    QMainWindow window;
    window.setObjectName(QStringLiteral("MainForm"));
    window.setWindowTitle(QStringLiteral("Varnik3x"));
    window.setCentralWidget(new QMdiArea(&window));
    window.resize(1024, 700);
    MainWindowHandle = &window;
    SetPromptParent(&window);
    // Kept for the whole run; the Info menu shows it.
    AboutBox = new TAboutBox(WorkDir, &window);
    window.show();
    return QApplication::exec();
  });
}
