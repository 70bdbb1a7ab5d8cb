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
// Whether a port the system lists is there (PortPresent) is asked where
// ports are offered or a link starts; the answer is cached for a second, or
// until a port failed. An open port is watched differently (TPortNodeWatch):
// by the one node it holds, never by reading the system's whole list, which
// takes milliseconds.

#include <QMap>
#include <QString>
#include <QtGlobal>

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

// True when the port at location is there: the system lists it
// (SerialPortPresent) and a device path exists. Cached for a second. For
// lists and start-up checks; an open port asks TPortNodeWatch instead.
bool PortPresent(const QString& location);
// Drops the cached answers, for example after a port failed.
void InvalidatePortPresence();

// True when location still leads to the very device node that the open
// handle holds: the node was not removed (an unplugged adapter, a closed
// pseudo-terminal) and nothing else took its name since (a replugged
// adapter that came back under the same or another name is another node).
// Asks the file system about this one node only: a few microseconds.
bool PortNodeHeld(const QString& location, qintptr handle);

// The presence check of an open port, cheap enough for its send path: the
// file system is asked (PortNodeHeld) at most once per IntervalMs, and a
// port found gone stays gone until it is opened again. Between two looks a
// port that breaks reports itself through its own read or write error.
class TPortNodeWatch {
 public:
  static constexpr qint64 DefaultIntervalMs = 1000;
  qint64 IntervalMs = DefaultIntervalMs;  // tests shorten it

  // The port was opened at location.
  void Opened(const QString& location);
  // True while the node at the location is the one handle holds.
  bool Present(qintptr handle);
  // The same, asking the file system now.
  bool PresentNow(qintptr handle);

 private:
  QString m_location;
  qint64 m_lookedAt = 0;
  bool m_gone = false;
};
