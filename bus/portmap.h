#pragma once
// COM port numbers and where they are on this system.
//
// The program names a serial port by its number everywhere (settings
// records, Tyn.Ini, "COM" + n in texts and lists). On Windows "COMn" is the
// system's own name. Elsewhere the port map stands in for the system's COM
// table: explicit entries (the [Ports] section of Tyn.Ini, pseudo-terminals
// named in a set-up dialog or by a test) and every serial port the system
// lists that has no number yet, which gets the lowest free one.
//
// Whether a port is still there is asked often (the RAdi2 protocol asks per
// byte), so the answer is cached and looked up again at most once a second,
// or at once after a port failed.

#include <QMap>
#include <QString>

class TIniFile;

// "COM" + port.
QString ComPortName(int port);
// The number of a "COMn" name (letter case ignored), 0 when it is none.
int ComPortNumber(const QString& name);

class TPortMap {
 public:
  static constexpr int MaxPort = 255;  // port numbers are one byte

  // The system location of COM port (for example "/dev/ttyUSB0"); empty when
  // the port is unknown. Unmapped system ports get their numbers first.
  static QString Location(int port);
  // The port number of a system location; 0 when it has none.
  static int PortOf(const QString& location);
  // Maps port to location (a pseudo-terminal, a link to one, a device node).
  // Any other number mapped to the same location loses it. False, and nothing
  // changed, for a number outside 1..MaxPort or a location that cannot be a
  // device path.
  static bool SetLocation(int port, const QString& location);
  static void Remove(int port);
  // Gives every listed system port that has no number the lowest free one.
  static void MapSystemPorts();
  // All entries after MapSystemPorts, by number.
  static QMap<int, QString> Entries();
  // Forgets every entry (tests, or before Load).
  static void Clear();

  // [Ports] of Tyn.Ini: "COM<n>=<location>" lines. Load adds the valid
  // lines (others are skipped with a warning); Save replaces the section
  // with every entry, so numbers stay the same from run to run.
  static constexpr const char* Section = "Ports";
  static void Load(const TIniFile& ini);
  static void Save(TIniFile& ini);
};

// True when the port at location is still there (the foundation's
// SerialPortPresent, and a device path must exist). Cached for a second.
bool PortPresent(const QString& location);
// Drops the cached answers, for example after a port failed.
void InvalidatePortPresence();
