#pragma once
// The command line of varnik. The network link's ports can be moved off their standard numbers, so that
// the program and the device simulator's bus module or gateway can run on one host (two UDP sockets of
// one host cannot share a port).

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QApplication;
class QProcessEnvironment;
class TNetLink;

struct TAppOptions {
  // Ports given on the command line; unset ones keep the link's own.
  std::optional<quint16> TcpPort;        // --tcp-port
  std::optional<quint16> UdpLocalPort;   // --udp-local-port
  std::optional<quint16> UdpRemotePort;  // --udp-remote-port
  bool Help = false;                     // --help: print HelpText and start nothing
  QString HelpText;                      // the usage, also after a refusal
};

// Reads the arguments (the program's name first, as QCoreApplication::arguments() gives them). False
// with a message for the standard error in *error for an unknown option, a missing value, a port outside
// 1..65535 or an argument the program does not take. Works without an application object.
bool ParseAppOptions(const QStringList& arguments, TAppOptions* options, QString* error);

// Whether the GUI has somewhere to start: a display (DISPLAY, WAYLAND_DISPLAY) or a platform chosen by
// QT_QPA_PLATFORM or Qt's -platform argument. Without one Qt would abort.
bool HasDisplayOrPlatform(const QStringList& arguments, const QProcessEnvironment& environment);

// Whether an X server accepts a connection at display (the form of DISPLAY, e.g. ":0", "unix:1",
// "host:10.0"): its local socket, or TCP port 6000 + its number on the host. A form it does not read
// answers true (the X library is left to judge it).
bool XDisplayAnswers(const QString& display);

// What the command line is answered with before the GUI starts, so that no answer needs a display: the
// usage for --help (exit code 0); without a display, an option error with the usage (exit code 2) or
// else one line saying that there is no display (exit code 2); with an X display (DISPLAY, no other
// platform chosen) that no server answers, one line naming it (exit code 2). Exit false: start the GUI (whose own
// options, such as -platform, are then taken out of the arguments before they are read again).
struct TEarlyAnswer {
  bool Exit = false;
  int Code = 0;
  QString Out;  // for the standard output
  QString Err;  // for the standard error
};
TEarlyAnswer AnswerBeforeGui(const QStringList& arguments, const QProcessEnvironment& environment);
// The standard error's text for a refused command line: the message, then the usage.
QString RefusalText(const QString& error, const TAppOptions& options);

// The X display the GUI will connect to: DISPLAY when no other platform is chosen (WAYLAND_DISPLAY,
// QT_QPA_PLATFORM other than xcb, Qt's -platform argument); empty otherwise.
QString XDisplayOf(const QStringList& arguments, const QProcessEnvironment& environment);

// Makes the application object (which takes Qt's own options out of argc and argv). An X server can
// answer AnswerBeforeGui's check and still refuse the GUI's own connection a moment later (one going
// down accepts connections until it closes its socket and then drops them; one may turn clients away);
// Qt would then abort. Instead the program ends there with exit code 2 and, on an X display, one line
// naming it, as for a display that no server answers (after the X library's line with the server's
// reason, where the server gave one; on another platform, with what Qt said). What Qt says while the
// object is made is held back until then, and handed on as usual once the GUI stands.
std::unique_ptr<QApplication> StartGui(int& argc, char** argv);

// Sets the ports that were given on the link.
void ApplyAppOptions(const TAppOptions& options, TNetLink& link);
