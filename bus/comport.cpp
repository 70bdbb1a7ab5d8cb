#include "bus/comport.h"

#include <QFileInfo>

#include "bus/buslog.h"
#include "bus/portmap.h"

namespace {
bool IsPseudoTerminalPath(const QString& location) {
  const QString target = QFileInfo(location).canonicalFilePath();
  return target.startsWith(QLatin1String("/dev/pts/"));
}
}  // namespace

TComPort::TComPort(QObject* parent) : QObject(parent) {
  connect(&m_port, &QSerialPort::readyRead, this, [this] {
    if (OnReceive) OnReceive();
  });
  connect(&m_port, &QSerialPort::errorOccurred, this, &TComPort::onError);
}

TComPort::~TComPort() { Close(); }

QString TComPort::PortName() const { return ComPortName(m_portNumber); }

QString TComPort::Location() const { return TPortMap::Location(m_portNumber); }

bool TComPort::SetBaudRate(int baud) {
  if (baud <= 0) return false;
  m_baud = baud;
  if (!m_port.isOpen()) return true;
  return m_port.setBaudRate(baud);
}

bool TComPort::Open() {
  Close();
  m_error.clear();
  const QString location = Location();
  if (location.isEmpty()) {
    m_error = PortName() + QStringLiteral(": no such port");
    return false;
  }
  m_port.setPortName(location);
  m_port.setBaudRate(m_baud);
  m_port.setDataBits(QSerialPort::Data8);
  m_port.setParity(QSerialPort::NoParity);
  m_port.setStopBits(QSerialPort::OneStop);
  m_port.setFlowControl(QSerialPort::NoFlowControl);
  if (!m_port.open(QIODevice::ReadWrite)) {
    m_error = location + QStringLiteral(": ") + m_port.errorString();
    m_port.clearError();
    return false;
  }
  m_pseudoTerminal = IsPseudoTerminalPath(location);
  NodeWatch.Opened(location);
  return true;
}

void TComPort::Close() {
  if (m_port.isOpen()) m_port.close();
  m_port.clearError();
}

bool TComPort::SetDTR(bool on) {
  if (!m_port.isOpen()) return false;
  if (m_port.setDataTerminalReady(on)) return true;
  qCWarning(lcBus) << PortName() << "refused DTR" << (m_pseudoTerminal ? "(pseudo-terminal)" : "")
                   << m_port.errorString();
  m_port.clearError();
  return false;
}

bool TComPort::SetRTS(bool on) {
  if (!m_port.isOpen()) return false;
  if (m_port.setRequestToSend(on)) return true;
  qCWarning(lcBus) << PortName() << "refused RTS" << (m_pseudoTerminal ? "(pseudo-terminal)" : "")
                   << m_port.errorString();
  m_port.clearError();
  return false;
}

bool TComPort::Write(const QByteArray& data) {
  if (!m_port.isOpen()) return false;
  if (data.isEmpty()) return true;
  if (m_port.write(data) != data.size()) return false;
  m_port.flush();
  return m_port.isOpen();
}

QByteArray TComPort::ReadAll() { return m_port.isOpen() ? m_port.readAll() : QByteArray(); }

void TComPort::onError(QSerialPort::SerialPortError error) {
  switch (error) {
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
      break;
    default:
      return;  // open failures are answered by Open; the rest are not fatal
  }
  if (!m_port.isOpen()) return;
  // A failed port keeps failing on every event: close it at once.
  qCWarning(lcBus) << PortName() << "failed:" << m_port.errorString();
  m_port.close();
  m_port.clearError();
  InvalidatePortPresence();
  emit Vanished();
}
