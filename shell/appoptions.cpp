#include "shell/appoptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QProcessEnvironment>

#include "shell/netlink.h"

bool ParseAppOptions(const QStringList& arguments, TAppOptions* options, QString* error) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Varnik, the service program for burner, furnace and valve controls.\n\n"
                     "The port options move the network link off its standard ports, for example to run\n"
                     "the program and varnik-sim's bus module on one host."));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption tcpPort(QStringLiteral("tcp-port"),
                                   QStringLiteral("Port of the remote computer for TCP/IP (default 1024)."),
                                   QStringLiteral("N"));
  const QCommandLineOption udpLocalPort(
      QStringLiteral("udp-local-port"),
      QStringLiteral("Local port of the UDP bus-module link (default 2000)."), QStringLiteral("N"));
  const QCommandLineOption udpRemotePort(QStringLiteral("udp-remote-port"),
                                         QStringLiteral("Port of the UDP bus module (default 2000)."),
                                         QStringLiteral("N"));
  parser.addOptions({tcpPort, udpLocalPort, udpRemotePort});

  QString usage = parser.helpText();
  // Without an application object Qt knows no program name.
  if (!QCoreApplication::instance() && !arguments.isEmpty())
    usage.replace(QStringLiteral("<executable_name>"), arguments.constFirst());
  options->HelpText = usage;

  const QString tryHelp = QStringLiteral("\nTry 'varnik --help'.");
  if (!parser.parse(arguments)) {
    *error = QStringLiteral("varnik: ") + parser.errorText() + tryHelp;
    return false;
  }
  if (!parser.positionalArguments().isEmpty()) {
    *error =
        QStringLiteral("varnik: unexpected argument \"%1\"").arg(parser.positionalArguments().constFirst()) +
        tryHelp;
    return false;
  }
  TAppOptions parsed;
  parsed.HelpText = usage;
  const std::pair<const QCommandLineOption*, std::optional<quint16>*> ports[] = {
      {&tcpPort, &parsed.TcpPort},
      {&udpLocalPort, &parsed.UdpLocalPort},
      {&udpRemotePort, &parsed.UdpRemotePort}};
  for (const auto& [option, port] : ports) {
    if (!parser.isSet(*option)) continue;
    const QString text = parser.value(*option);
    bool valid = false;
    const uint value = text.trimmed().toUInt(&valid, 10);
    if (!valid || value < 1 || value > 0xFFFF) {
      *error = QStringLiteral("varnik: --%1 needs a port from 1 to 65535, not \"%2\"")
                   .arg(option->names().constFirst(), text);
      return false;
    }
    *port = quint16(value);
  }
  parsed.Help = parser.isSet(help) || parser.isSet(QStringLiteral("help-all"));
  *options = parsed;
  return true;
}

bool HasDisplayOrPlatform(const QStringList& arguments, const QProcessEnvironment& environment) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    if (!environment.value(QLatin1String(name)).isEmpty()) return true;
  // Qt takes "-platform NAME" and "--platform NAME".
  for (qsizetype i = 1; i + 1 < arguments.size(); ++i)
    if (arguments[i] == QLatin1String("-platform") || arguments[i] == QLatin1String("--platform")) return true;
  return false;
}

QString RefusalText(const QString& error, const TAppOptions& options) {
  return error + QStringLiteral("\n\n") + options.HelpText;
}

TEarlyAnswer AnswerBeforeGui(const QStringList& arguments, const QProcessEnvironment& environment) {
  TEarlyAnswer answer;
  TAppOptions options;
  QString error;
  const bool parsed = ParseAppOptions(arguments, &options, &error);
  if (parsed && options.Help) {
    answer.Exit = true;
    answer.Out = options.HelpText;
    return answer;
  }
  // With a display a refusal may be one of Qt's own options: the GUI takes those out first.
  if (HasDisplayOrPlatform(arguments, environment)) return answer;
  answer.Exit = true;
  answer.Code = 2;
  answer.Err = parsed ? QStringLiteral(
                            "varnik: no display to show the program on: neither DISPLAY nor WAYLAND_DISPLAY "
                            "is set (nor QT_QPA_PLATFORM)\n")
                      : RefusalText(error, options);
  return answer;
}

void ApplyAppOptions(const TAppOptions& options, TNetLink& link) {
  if (options.TcpPort) link.TcpPort = *options.TcpPort;
  if (options.UdpLocalPort) link.UdpLocalPort = *options.UdpLocalPort;
  if (options.UdpRemotePort) link.UdpRemotePort = *options.UdpRemotePort;
}
