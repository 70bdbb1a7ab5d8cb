#include "shell/appoptions.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QList>
#include <QProcessEnvironment>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

namespace {

// How long a display on another host may take to accept the connection.
constexpr int DisplayConnectWaitMs = 3000;
// X servers listen on TCP port 6000 + the display number.
constexpr int XTcpPortBase = 6000;

// Closes the socket when it goes.
struct TSocket {
  int Fd;
  explicit TSocket(int fd) : Fd(fd) {}
  ~TSocket() {
    if (Fd >= 0) ::close(Fd);
  }
  TSocket(const TSocket&) = delete;
  TSocket& operator=(const TSocket&) = delete;
};

// The X server's local socket /tmp/.X11-unix/X<number>: in the abstract namespace first, as the X
// library looks, then the file.
bool LocalDisplayAccepts(int number) {
  const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
  for (const bool abstract : {true, false}) {
    const TSocket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.Fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    std::memcpy(address.sun_path + offset, path.constData(), size_t(path.size()));
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + size_t(path.size()) + (abstract ? 0 : 1));
    if (::connect(socket.Fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) return true;
  }
  return false;
}

// Whether some address of host accepts a TCP connection on port within waitMs.
bool TcpDisplayAccepts(const QByteArray& host, int port, int waitMs) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found) != 0) return false;
  bool accepted = false;
  for (const addrinfo* a = found; a && !accepted; a = a->ai_next) {
    const TSocket socket(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
    if (socket.Fd < 0) continue;
    if (::connect(socket.Fd, a->ai_addr, a->ai_addrlen) == 0) {
      accepted = true;
      break;
    }
    if (errno != EINPROGRESS) continue;
    pollfd wait{socket.Fd, POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    accepted = ::poll(&wait, 1, waitMs) == 1 &&
               ::getsockopt(socket.Fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
  }
  ::freeaddrinfo(found);
  return accepted;
}

}  // namespace

bool XDisplayAnswers(const QString& display) {
  // [protocol/]host:number[.screen]; a form this does not read is left to the X library.
  const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
  if (colon < 0) return true;
  QString host = display.left(colon);
  if (host.endsWith(QLatin1Char(':')) || host.startsWith(QLatin1Char('/'))) return true;
  bool isNumber = false;
  const int number = display.mid(colon + 1).section(QLatin1Char('.'), 0, 0).toInt(&isNumber);
  if (!isNumber || number < 0) return true;
  QString protocol;
  if (const qsizetype slash = host.indexOf(QLatin1Char('/')); slash >= 0) {
    protocol = host.mid(slash + 1);
    host = host.left(slash);
  }
  const bool local = host.isEmpty() || host == QLatin1String("unix") || protocol == QLatin1String("unix");
  if (local && LocalDisplayAccepts(number)) return true;
  // A display without a host falls back to TCP on this host, as the X library does.
  if (local && !(host.isEmpty() && protocol.isEmpty())) return false;
  const int port = XTcpPortBase + number;
  if (port > 0xFFFF) return false;
  return TcpDisplayAccepts(host.isEmpty() ? QByteArrayLiteral("localhost") : host.toLocal8Bit(), port,
                           DisplayConnectWaitMs);
}

QString XDisplayOf(const QStringList& arguments, const QProcessEnvironment& environment) {
  const QString display = environment.value(QStringLiteral("DISPLAY"));
  const QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
  const bool x11 = !display.isEmpty() && environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() &&
                   (platform.isEmpty() || platform.startsWith(QLatin1String("xcb"))) &&
                   !arguments.contains(QLatin1String("-platform")) &&
                   !arguments.contains(QLatin1String("--platform"));
  return x11 ? display : QString();
}

namespace {

// What Qt said while the application object was made, kept whole to be handed on.
struct THeldMessage {
  QtMsgType Type;
  QByteArray File;
  int Line;
  QByteArray Function;
  QByteArray Category;
  QString Text;

  QMessageLogContext Context() const {
    const auto text = [](const QByteArray& b) { return b.isNull() ? nullptr : b.constData(); };
    return QMessageLogContext(text(File), Line, text(Function), text(Category));
  }
};

// The GUI start in progress. Qt's message handler is a plain function: it finds the start here, and only
// while StartGui makes the application object.
struct TGuiStart {
  QString RefusedLine;  // the line for a refusal on an X display; empty on another platform
  QList<THeldMessage> Held;
};
TGuiStart* GuiStarting = nullptr;

void HoldWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  TGuiStart& start = *GuiStarting;
  if (type != QtFatalMsg) {
    start.Held.append({type, QByteArray(context.file), context.line, QByteArray(context.function),
                       QByteArray(context.category), text});
    return;
  }
  // A fatal message while the application object is made: the platform could not start.
  QByteArray out;
  if (!start.RefusedLine.isEmpty()) {
    out = start.RefusedLine.toLocal8Bit();
  } else {
    for (const THeldMessage& m : std::as_const(start.Held))
      out += qFormatLogMessage(m.Type, m.Context(), m.Text).toLocal8Bit() + '\n';
    out += qFormatLogMessage(type, context, text).toLocal8Bit() + '\n';
  }
  std::fwrite(out.constData(), 1, size_t(out.size()), stderr);
  std::fflush(stderr);
  // Qt aborts once the handler returns from a fatal message; nothing of the program has run yet that
  // would need an orderly end.
  std::_Exit(2);
}

}  // namespace

std::unique_ptr<QApplication> StartGui(int& argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  TGuiStart start;
  const QString display = XDisplayOf(arguments, QProcessEnvironment::systemEnvironment());
  if (!display.isEmpty())
    start.RefusedLine = QStringLiteral("varnik: cannot reach the display \"%1\" that DISPLAY names: "
                                       "its X server refused the program\n")
                            .arg(display);
  GuiStarting = &start;
  const QtMessageHandler previous = qInstallMessageHandler(HoldWhileStarting);
  auto app = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previous);
  GuiStarting = nullptr;
  for (const THeldMessage& m : std::as_const(start.Held)) previous(m.Type, m.Context(), m.Text);
  return app;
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
  if (HasDisplayOrPlatform(arguments, environment)) {
    // Qt would abort on an X display that does not answer; a platform chosen otherwise is Qt's to try.
    const QString display = XDisplayOf(arguments, environment);
    if (display.isEmpty() || XDisplayAnswers(display)) return answer;
    answer.Exit = true;
    answer.Code = 2;
    answer.Err = QStringLiteral("varnik: cannot reach the display \"%1\" that DISPLAY names: no X server answers there\n")
                     .arg(display);
    return answer;
  }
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
