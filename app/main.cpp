#include <QApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QTextStream>

#include "core/prompt.h"
#include "devices/eeprom/ui/eepromwindows.h"
#include "devices/infonumber/infonumberwindows.h"
#include "devices/infonumber/vtk570hld500/infowindows.h"
#include "logger/loggerwindows.h"
#include "shell/aboutbox.h"
#include "shell/appoptions.h"
#include "shell/mainform.h"
#include "shell/singleinstance.h"
#include "shell/windowregistry.h"
#include "tools/toolwindows.h"

namespace {

// Every window library registers its windows on the program's registry
// once, before the main window can open one: each device, logger and tool
// library adds its one Register...Windows call here.
void RegisterWindows(TWindowRegistry& registry) {
  RegisterLoggerWindows(registry);
  RegisterEepromWindows(registry);
  RegisterInfoNumberWindows(registry);
  RegisterToolWindows(registry);
}

}  // namespace

int main(int argc, char** argv) {
  // The command line is answered before the GUI starts: --help, a wrong
  // option and a missing display need no screen (Qt would abort).
  {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const TEarlyAnswer early = AnswerBeforeGui(arguments, QProcessEnvironment::systemEnvironment());
    if (early.Exit) {
      QTextStream(stdout) << early.Out;
      QTextStream(stderr) << early.Err;
      return early.Code;
    }
  }

  // A display that answered the check above and then refuses the GUI ends the program with one line.
  const std::unique_ptr<QApplication> app = StartGui(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Varnik3x"));

  // Again without Qt's own options, which the application took out.
  TAppOptions options;
  QString error;
  if (!ParseAppOptions(QApplication::arguments(), &options, &error)) {
    QTextStream(stderr) << RefusalText(error, options);
    return 2;
  }
  if (options.Help) {
    QTextStream(stdout) << options.HelpText;
    return 0;
  }

  RegisterWindows(TWindowRegistry::Instance());
  return RunSingleInstance(SingleInstanceLockPath(), Prompt(), [&options] {
    // The working directory at start holds Tyn.Ini and the program's files.
    TMainForm form(QDir::currentPath());
    if (form.NetLink) ApplyAppOptions(options, *form.NetLink);
    // Kept for the whole run; the Info menu shows it.
    AboutBox = new TAboutBox(form.WorkDirectory(), &form);
    form.showMaximized();
    return QApplication::exec();
  });
}
