#pragma once
// The command line of varnik. The network link's ports can be moved off their standard numbers, so that
// the program and the device simulator's bus module or gateway can run on one host (two UDP sockets of
// one host cannot share a port).

#include <QString>
#include <QStringList>
#include <optional>

class TNetLink;

struct TAppOptions {
  // Ports given on the command line; unset ones keep the link's own.
  std::optional<quint16> TcpPort;        // --tcp-port
  std::optional<quint16> UdpLocalPort;   // --udp-local-port
  std::optional<quint16> UdpRemotePort;  // --udp-remote-port
  bool Help = false;                     // --help: print HelpText and start nothing
  QString HelpText;
};

// Reads the arguments (the program's name first, as QCoreApplication::arguments() gives them). False
// with a message for the standard error in *error for an unknown option, a missing value, a port outside
// 1..65535 or an argument the program does not take. Needs the application object for the help text.
bool ParseAppOptions(const QStringList& arguments, TAppOptions* options, QString* error);

// Sets the ports that were given on the link.
void ApplyAppOptions(const TAppOptions& options, TNetLink& link);
