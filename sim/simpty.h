#pragma once
// A raw pseudo-terminal the simulator serves, and the symlink that names it for the program.

#include <QString>

class SimPty {
 public:
  SimPty() = default;
  ~SimPty() { Close(); }
  SimPty(const SimPty&) = delete;
  SimPty& operator=(const SimPty&) = delete;

  // Opens a new raw pty (non-blocking master). The simulator also keeps the slave open, so the master
  // never sees a hang-up while the program has the port closed.
  bool Open(QString* error);
  void Close();
  bool IsOpen() const { return m_master >= 0; }
  int Master() const { return m_master; }
  QString Path() const { return m_path; }

 private:
  int m_master = -1;
  int m_slave = -1;
  QString m_path;
};

// Points the symlink at link to target, replacing an older symlink there in one step. Refuses to replace
// anything that is not a symlink.
bool SimPlaceLink(const QString& link, const QString& target, QString* error);
// Removes the symlink at link when it is one.
void SimRemoveLink(const QString& link);
