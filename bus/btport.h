#pragma once
// The port of the wireless PC adapter, which the system presents as a
// serial port. It has no receive event: the protocols poll it every 30 ms,
// the set-up dialogs use it for the adapter test and the main window writes
// its adapter commands through it. Every operation answers a result code
// (0 = done, the others in ErrorToText) instead of raising an error.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#include "bus/portmap.h"

class QSerialPort;

class TBTPort {
 public:
  enum : quint16 {
    btOk = 0,
    btOpenFailed = 100,
    btBufferSize = 101,
    btGetState = 102,
    btBuildConfig = 103,
    btSetConfig = 104,
    btTimeouts = 105,
    btReadFailed = 106,
    btReadTimeout = 107,
    btWriteFailed = 108,
    btWriteShort = 109,
    btPurgeFailed = 110,
    btNotOpen = 111,
    btGetCommState = 112,
    btSetCommState = 113,
  };

  TBTPort();
  ~TBTPort();
  TBTPort(const TBTPort&) = delete;
  TBTPort& operator=(const TBTPort&) = delete;

  // Opens portName ("COM" + number; the port map gives its location) for
  // reading and writing, exclusively, and configures it from the fields
  // below. On failure the port stays closed and the code says which step.
  quint16 Open(const QString& portName);
  // Clears the port name and closes the port; true when it is closed.
  bool Close();
  // Discards what waits in both directions.
  quint16 Purge();
  // Writes the whole of data; OnWrite gets it on success.
  quint16 Write(const QByteArray& data);
  // Clears data and reads what waits or arrives within ReadTimeout (up to
  // 64000 bytes); 107 when nothing came. OnRead gets the bytes. A port that
  // is not open answers 111 and leaves data as it was.
  quint16 Read(QByteArray& data);
  bool Active() const { return m_active; }
  bool connected() const { return m_active; }
  // The system handle of the open port, -1 when closed.
  qintptr GetCommHandle() const;
  // RTS off for mode 0, on for mode 1; other modes leave it. 0 also on a port
  // that is not open; a pseudo-terminal's refusal is only a warning.
  quint16 SetRTS(int mode);
  // The defaults: 8 data bits, 1 stop bit, parity "N", read time-out 10 ms,
  // write time-out 0, buffers of 1000 bytes, 19200 Bd.
  quint16 SetBTPort();
  // "TBTPort (#" + the code in four digits + "): " + the code's text.
  static QString ErrorToText(quint16 code);
  // The configuration text Open applies: "baud=19200 parity=n data=8 stop=1".
  QString ConfigText() const;

  QString PortName() const { return m_portName; }
  // True while the port is open, has not broken, and the location it opened
  // still leads to the node it holds (NodeWatch: looked at at most once per
  // interval); StillThereNow looks now.
  bool StillThere();
  bool StillThereNow();
  TPortNodeWatch NodeWatch;

  int DataBits = 8;
  QString Parity = QStringLiteral("N");
  int StopBits = 1;
  int ReadTimeout = 10;  // ms: total read time-out
  int WriteTimeout = 0;  // ms: total write time-out (0: none)
  int BaudRate = 19200;
  int InBufferSize = 1000;
  int OutBufferSize = 1000;
  std::function<void(TBTPort*, const QByteArray&)> OnWrite;
  std::function<void(TBTPort*, const QByteArray&)> OnRead;

 private:
  quint16 configure();
  void fail();

  std::unique_ptr<QSerialPort> m_port;
  bool m_active = false;
  bool m_failed = false;  // the open port broke (unplugged); reads and writes fail
  QString m_portName;
  QString m_location;  // where the port name is on this system
};
