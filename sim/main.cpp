// varnik-sim: serves a simulated device on pseudo-terminals until SIGINT or SIGTERM.
#include <signal.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include "sim/simfaults.h"
#include "sim/simulator.h"
#include "sim/simversion.h"

int main(int argc, char** argv) {
  // The simulator thread inherits this mask, so the signals reach only the sigwait below. A shell starts
  // background jobs with SIGINT ignored, and an ignored signal never reaches sigwait: take it back first.
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("varnik-sim"));
  QCoreApplication::setApplicationVersion(QString::number(kSimVersion));
  QTextStream out(stdout);
  QTextStream err(stderr);

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Simulated device for the Varnik program, served on pseudo-terminals.\n\n"
                     "Faults (--fault, repeatable, applied to the next requests in order):\n") +
      SimFault::Help());
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption chipcom(QStringLiteral("chipcom"),
                                   QStringLiteral("Simulate a ChipCom info-number device."));
  const QCommandLineOption echo(QStringLiteral("echo"),
                                QStringLiteral("Echo every request byte (hardware echo)."));
  const QCommandLineOption baud(QStringLiteral("baud"),
                                QStringLiteral("Line rate for the byte pacing (default 9600)."),
                                QStringLiteral("N"), QStringLiteral("9600"));
  const QCommandLineOption adapter(
      QStringLiteral("adapter"),
      QStringLiteral("Also serve the wireless adapter on a second pseudo-terminal."));
  const QCommandLineOption link(
      QStringLiteral("link"), QStringLiteral("Keep a symlink to the device port at PATH (adapter: PATH-bt)."),
      QStringLiteral("PATH"));
  const QCommandLineOption fault(QStringLiteral("fault"),
                                 QStringLiteral("Inject a fault (see the list above)."),
                                 QStringLiteral("SPEC"));
  const QCommandLineOption profile(QStringLiteral("profile"),
                                   QStringLiteral("Info-number profile file (default: the built-in one)."),
                                   QStringLiteral("FILE"));
  parser.addOptions({chipcom, echo, baud, adapter, link, fault, profile});
  parser.process(app);

  if (!parser.isSet(chipcom)) {
    err << "varnik-sim: choose the device to simulate (--chipcom)\n";
    return 2;
  }
  SimOptions options;
  options.Echo = parser.isSet(echo);
  options.Adapter = parser.isSet(adapter);
  options.LinkPath = parser.value(link);
  options.ProfilePath = parser.value(profile);
  bool ok = false;
  options.Baud = parser.value(baud).toInt(&ok);
  if (!ok || options.Baud <= 0) {
    err << "varnik-sim: --baud needs a positive number, not \"" << parser.value(baud) << "\"\n";
    return 2;
  }

  Simulator sim(options);
  for (const QString& spec : parser.values(fault)) {
    if (!sim.InjectFault(spec)) {
      err << "varnik-sim: unknown or malformed fault \"" << spec << "\" (see --help)\n";
      return 2;
    }
  }
  QString error;
  if (!sim.Start(&error)) {
    err << "varnik-sim: " << error << "\n";
    return 1;
  }
  out << "varnik-sim " << kSimVersion << ": ChipCom device at " << options.Baud << " Bd"
      << (options.Echo ? " with echo" : "") << "\n";
  out << "device: " << sim.DevicePort() << "\n";
  if (!options.LinkPath.isEmpty()) out << "link: " << sim.DeviceLink() << "\n";
  if (options.Adapter) {
    out << "adapter: " << sim.AdapterPort() << "\n";
    if (!options.LinkPath.isEmpty()) out << "adapter link: " << sim.AdapterLink() << "\n";
  }
  out << "Stop with Ctrl+C.\n";
  out.flush();

  int signalNumber = 0;
  sigwait(&stopSignals, &signalNumber);
  sim.Stop();
  out << "varnik-sim: stopped\n";
  return 0;
}
