#pragma once
// The wired serial port of a protocol: a thin layer over QSerialPort that
// keeps the COM port number as the port's identity (the port map turns it
// into the system location) and delivers received bytes through one receive
// event in the user-interface thread. The protocol reads the waiting bytes
// in the event and handles them one at a time, however the system chunked
// them.
//
// A port that fails while open (unplugged adapter, closed pseudo-terminal)
// is closed at once and reports Vanished; its owner drops it and makes a new
// one for the next Open.

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <functional>

#include "bus/portmap.h"

class TComPort : public QObject {
  Q_OBJECT
 public:
  explicit TComPort(QObject* parent = nullptr);
  ~TComPort() override;

  // The COM port number (1 = "COM1"); takes effect at the next Open.
  int Port() const { return m_portNumber; }
  void SetPort(int port) { m_portNumber = port; }
  // "COM" + the port number.
  QString PortName() const;
  // The system location the port number maps to now.
  QString Location() const;

  int BaudRate() const { return m_baud; }
  // Applied at once to an open port; false when refused.
  bool SetBaudRate(int baud);

  // Opens the mapped location with the baud rate (8 data bits, no parity, one
  // stop bit, no flow control). False when the port is unknown or cannot be
  // opened (ErrorString says why).
  bool Open();
  void Close();
  bool IsOpen() const { return m_port.isOpen(); }
  QString ErrorString() const { return m_error; }
  // True while the port is open and the location it opened still leads to
  // the node it holds (NodeWatch: looked at at most once per interval);
  // StillThereNow looks now.
  bool StillThere() { return IsOpen() && NodeWatch.Present(m_port.handle()); }
  bool StillThereNow() { return IsOpen() && NodeWatch.PresentNow(m_port.handle()); }
  TPortNodeWatch NodeWatch;
  // True when the open port is a pseudo-terminal (which refuses modem lines
  // and parity).
  bool IsPseudoTerminal() const { return m_pseudoTerminal; }

  // The modem lines; a refusal is logged as a warning and answers false.
  bool SetDTR(bool on);
  bool SetRTS(bool on);

  // Queues data for sending; false when the port is not open or refuses it.
  bool Write(const QByteArray& data);
  // Bytes waiting to be read.
  qint64 InCount() const { return m_port.isOpen() ? m_port.bytesAvailable() : 0; }
  // Takes every waiting byte.
  QByteArray ReadAll();

  // The receive event: called in the user-interface thread when bytes are
  // waiting. Empty: bytes stay waiting until read.
  std::function<void()> OnReceive;

 signals:
  // The open port failed and has been closed.
  void Vanished();

 private:
  void onError(QSerialPort::SerialPortError error);

  QSerialPort m_port;
  int m_portNumber = 1;
  int m_baud = 2400;
  bool m_pseudoTerminal = false;
  QString m_error;
};
