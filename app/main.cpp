#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

#include "core/prompt.h"
#include "core/windowhandles.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Varnik3x"));

  QMainWindow window;
  window.setObjectName(QStringLiteral("MainForm"));
  window.setWindowTitle(QStringLiteral("Varnik3x"));
  window.setCentralWidget(new QMdiArea(&window));
  window.resize(1024, 700);
  MainWindowHandle = &window;
  SetPromptParent(&window);
  window.show();
  return app.exec();
}
