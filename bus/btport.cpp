/*
 * Drives one serial line through QSerialPort and reports results as bt... codes that ErrorToText
 * turns into German text. Open resolves the name to a device path, opens it, applies the line
 * settings and starts listening for errors; Read, Write, Purge and SetRTS then work on that port.
 * Two flags carry the state: m_active from a successful Open until Close, and m_failed once the
 * line has broken. A broken port stays active, so calls report a read, write or purge failure
 * instead of "not open" until Close or a new Open.
 */
#include "bus/btport.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSerialPort>

#include "bus/buslog.h"
#include "bus/portmap.h"

namespace {

// The most one Read hands over; anything beyond it stays in the port's buffer for the next call.
constexpr qint64 MaxReadBytes = 64000;

// Symbolic links are resolved first, so a link that leads to /dev/pts/3 counts too. A path that
// does not exist resolves to an empty string and gives false.
bool IsPseudoTerminal(const QString& location) {
  return QFileInfo(location).canonicalFilePath().startsWith(QLatin1String("/dev/pts/"));
}

// The parsed configuration text; Valid is false when a part is missing or wrong.
struct TBTConfig {
  bool Valid = false;
  qint32 Baud = 0;
  QSerialPort::Parity Parity = QSerialPort::NoParity;
  QSerialPort::DataBits DataBits = QSerialPort::Data8;
  QSerialPort::StopBits StopBits = QSerialPort::OneStop;
};

// Any unknown key or bad value returns at once with Valid still false, so a caller must test Valid
// before using the other fields.
TBTConfig ParseConfig(const QString& text) {
  TBTConfig c;
  int found = 0;
  for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const qsizetype eq = part.indexOf(QLatin1Char('='));
    // Rejects a part without "=" (-1) as well as one with nothing before it (0).
    if (eq <= 0) return c;
    const QString key = part.left(eq);
    const QString value = part.mid(eq + 1);
    bool ok = false;
    if (key == QLatin1String("baud")) {
      c.Baud = value.toInt(&ok);
      if (!ok || c.Baud <= 0) return c;
    } else if (key == QLatin1String("parity")) {
      if (value == QLatin1String("n"))
        c.Parity = QSerialPort::NoParity;
      else if (value == QLatin1String("e"))
        c.Parity = QSerialPort::EvenParity;
      else if (value == QLatin1String("o"))
        c.Parity = QSerialPort::OddParity;
      else if (value == QLatin1String("m"))
        c.Parity = QSerialPort::MarkParity;
      else if (value == QLatin1String("s"))
        c.Parity = QSerialPort::SpaceParity;
      else
        return c;
    } else if (key == QLatin1String("data")) {
      const int bits = value.toInt(&ok);
      if (!ok || bits < 5 || bits > 8) return c;
      // The cast holds because Qt's Data5 to Data8 have the values 5 to 8, the range just checked.
      c.DataBits = static_cast<QSerialPort::DataBits>(bits);
    } else if (key == QLatin1String("stop")) {
      if (value == QLatin1String("1"))
        c.StopBits = QSerialPort::OneStop;
      else if (value == QLatin1String("1.5"))
        c.StopBits = QSerialPort::OneAndHalfStop;
      else if (value == QLatin1String("2"))
        c.StopBits = QSerialPort::TwoStop;
      else
        return c;
    } else {
      return c;
    }
    ++found;
  }
  c.Valid = found == 4;
  return c;
}

}  // namespace

TBTPort::TBTPort() { SetBTPort(); }

TBTPort::~TBTPort() { Close(); }

// With the defaults this gives "baud=19200 parity=n data=8 stop=1". Parity is lowered because
// ParseConfig compares with small letters.
QString TBTPort::ConfigText() const {
  return QStringLiteral("baud=") + QString::number(BaudRate) + QStringLiteral(" parity=") + Parity.toLower() +
         QStringLiteral(" data=") + QString::number(DataBits) + QStringLiteral(" stop=") +
         QString::number(StopBits);
}

// Closes whatever was open before. After a failed open the port is inactive, but the name stays
// set until the next Close or Open.
quint16 TBTPort::Open(const QString& portName) {
  Close();
  m_portName = portName;
  // A name with a COM number goes through the port map; any other name is taken as the device path
  // itself.
  const int number = ComPortNumber(portName);
  const QString location = number > 0 ? TPortMap::Location(number) : portName;
  if (location.isEmpty()) return btOpenFailed;

  m_location = location;
  m_port = std::make_unique<QSerialPort>();
  m_port->setPortName(location);
  if (!m_port->open(QIODevice::ReadWrite)) {
    m_port.reset();
    return btOpenFailed;
  }
  const quint16 code = configure();
  if (code != btOk) {
    m_port->close();
    m_port.reset();
    return code;
  }
  // Connected only after configure, so a parity refused by a pseudo-terminal cannot mark the port
  // as failed. The connection ends with m_port, which this object owns.
  QObject::connect(m_port.get(), &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError e) {
    if (e == QSerialPort::ResourceError || e == QSerialPort::ReadError || e == QSerialPort::WriteError)
      fail();
  });
  m_active = true;
  m_failed = false;
  NodeWatch.Opened(location);
  return btOk;
}

bool TBTPort::StillThere() { return m_active && !m_failed && m_port && NodeWatch.Present(m_port->handle()); }

bool TBTPort::StillThereNow() { return m_active && !m_failed && m_port && NodeWatch.PresentNow(m_port->handle()); }

// Needs the port already open, so that Qt applies each setting at once and can report a refusal.
// Returns the code of the first step that fails; Open does the closing.
quint16 TBTPort::configure() {
  if (InBufferSize < 0 || OutBufferSize < 0) return btBufferSize;
  m_port->setReadBufferSize(0);  // unlimited: the poll takes everything anyway
  const TBTConfig config = ParseConfig(ConfigText());
  if (!config.Valid) return btBuildConfig;
  const bool pty = IsPseudoTerminal(m_location);
  if (!m_port->setBaudRate(config.Baud) || !m_port->setDataBits(config.DataBits) ||
      !m_port->setStopBits(config.StopBits) || !m_port->setFlowControl(QSerialPort::NoFlowControl))
    return btSetConfig;
  if (!m_port->setParity(config.Parity)) {
    // A pseudo-terminal has no parity; the adapter's own port has.
    if (!pty) return btSetConfig;
    qCWarning(lcBus) << m_portName << "(pseudo-terminal) refused the parity" << Parity;
    m_port->clearError();
  }
  if (ReadTimeout < 0 || WriteTimeout < 0) return btTimeouts;
  return btOk;
}

// Runs from the port's own error signal, so it closes m_port but does not destroy it: the sender
// must outlive its signal. Close or the next Open frees it. Setting m_failed before closing makes
// further errors return at the top.
void TBTPort::fail() {
  if (!m_port || m_failed) return;
  // A broken port reports on every event: close the handle, keep the name so
  // the owner sees that the port has gone.
  m_failed = true;
  qCWarning(lcBus) << m_portName << "failed:" << m_port->errorString();
  m_port->close();
  InvalidatePortPresence();
}

// May be called repeatedly and on a port that was never opened.
bool TBTPort::Close() {
  m_portName.clear();
  if (!m_active) {
    m_port.reset();
    return true;
  }
  m_active = false;
  m_failed = false;
  if (m_port) {
    m_port->close();
    m_port.reset();
  }
  return true;
}

quint16 TBTPort::Purge() {
  if (!m_active) return btNotOpen;
  if (m_failed || !m_port->clear(QSerialPort::AllDirections)) return btPurgeFailed;
  return btOk;
}

// Empty data sends nothing, yet still reaches OnWrite and returns btOk. OnWrite is not called when
// a write fails.
quint16 TBTPort::Write(const QByteArray& data) {
  if (!m_active) return btNotOpen;
  if (m_failed) return btWriteFailed;
  if (!data.isEmpty()) {
    const qint64 written = m_port->write(data);
    if (written < 0) return btWriteFailed;
    if (written < data.size()) return btWriteShort;
    m_port->flush();
    // The flush can raise the error signal, which sets m_failed before control returns here.
    if (m_failed) return btWriteFailed;
    // With WriteTimeout 0, the default, bytes may still be queued when Write returns.
    if (WriteTimeout > 0 && m_port->bytesToWrite() > 0 && !m_port->waitForBytesWritten(WriteTimeout))
      return m_failed ? btWriteFailed : btWriteShort;
  }
  if (OnWrite) OnWrite(this, data);
  return btOk;
}

// On btNotOpen the caller's data is left as it was; otherwise it is emptied first, so a failure or
// timeout leaves it empty.
quint16 TBTPort::Read(QByteArray& data) {
  if (!m_active) return btNotOpen;
  data.clear();
  if (m_failed) return btReadFailed;
  if (m_port->bytesAvailable() == 0) {
    const QDeadlineTimer deadline(ReadTimeout);
    // A wait may end early without bytes, so the loop waits again for what is left: of 10 ms, 6
    // remain after a 4 ms wait. The minimum of 1 covers a deadline that passes between the test
    // and the call.
    while (m_port->bytesAvailable() == 0 && !deadline.hasExpired() && !m_failed)
      m_port->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
  }
  if (m_failed) return btReadFailed;
  data = m_port->read(MaxReadBytes);
  if (data.isEmpty()) return btReadTimeout;
  if (OnRead) OnRead(this, data);
  return btOk;
}

qintptr TBTPort::GetCommHandle() const { return m_active && m_port ? m_port->handle() : -1; }

// Modes other than 0 and 1, and a closed or failed port, are ignored with btOk.
quint16 TBTPort::SetRTS(int mode) {
  if (!m_active || m_failed || (mode != 0 && mode != 1)) return btOk;
  if (m_port->setRequestToSend(mode == 1)) return btOk;
  m_port->clearError();
  if (IsPseudoTerminal(m_location)) {
    qCWarning(lcBus) << m_portName << "(pseudo-terminal) refused RTS";
    return btOk;
  }
  return btSetCommState;
}

// Line settings changed here reach the port at the next Open, while Read and Write look up their
// timeouts on each call.
quint16 TBTPort::SetBTPort() {
  DataBits = 8;
  StopBits = 1;
  Parity = QStringLiteral("N");
  ReadTimeout = 10;
  WriteTimeout = 0;
  InBufferSize = 1000;
  OutBufferSize = 1000;
  BaudRate = 19200;
  return btOk;
}

QString TBTPort::ErrorToText(quint16 code) {
  const char* text = nullptr;
  switch (code) {
    case btOk:
      text = "Befehl erfolgreich ausgeführt.";
      break;
    case btOpenFailed:
      text = "Gerät konnte nicht geöffnet werden.";
      break;
    case btBufferSize:
      text = "Puffergröße konnte nicht gesetzt werden.";
      break;
    case btGetState:
      text = "Status konnte nicht ermittelt werden.";
      break;
    case btBuildConfig:
      text = "Geräte-Konfigurations-Block (DCB) konnte nicht erstellt werden.";
      break;
    case btSetConfig:
      text = "Kommunikationseigenschaften konnten nicht definiert werden.";
      break;
    case btTimeouts:
      text = "Grenzzeiten konnten nicht definiert werden.";
      break;
    case btReadFailed:
      text = "Von dem Gerät konnte nicht gelesen werden.";
      break;
    case btReadTimeout:
      text = "Keine Daten empfangen - Grenzzeit überschritten.";
      break;
    case btWriteFailed:
      text = "Auf das Gerät konnte nicht geschrieben werden.";
      break;
    case btWriteShort:
      text = "Größenunterschied beim Senden von Daten (Senden <> Gesendet).";
      break;
    case btPurgeFailed:
      text = "Leeren der Buffer nicht möglich.";
      break;
    case btNotOpen:
      text = "Anschluß wurde nicht geöffnet.";
      break;
    case btGetCommState:
      text = "GetCommState fehlgeschlagen.";
      break;
    case btSetCommState:
      text = "SetCommState fehlgeschlagen.";
      break;
    default:
      text = "Unbekannter Fehler";
      break;
  }
  // The code is padded to four decimal digits, so 7 would appear as "TBTPort (#0007): ".
  return QStringLiteral("TBTPort (#") + QStringLiteral("%1").arg(code, 4, 10, QLatin1Char('0')) +
         QStringLiteral("): ") + QString::fromUtf8(text);
}
