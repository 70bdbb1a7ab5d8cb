#include "bus/protserial.h"

#include <QPointer>
#include <QTimer>

#include "bus/buslog.h"
#include "bus/comport.h"
#include "bus/portmap.h"

TSerialLinkProtocol::TSerialLinkProtocol(const QString& name, char dispatchChar, QObject* owner)
    : TBusProtocol(name, owner), m_dispatchChar(dispatchChar) {
  makeComPort();
  makeBTPort();
  connect(PollTimer, &QTimer::timeout, this, &TSerialLinkProtocol::PollWireless);
}

// The protocol above this layer is gone already: nothing may reach it any
// more, even while the ports themselves are torn down.
TSerialLinkProtocol::~TSerialLinkProtocol() {
  PollTimer->disconnect(this);
  if (ComPort) {
    ComPort->OnReceive = nullptr;
    ComPort->disconnect(this);
  }
}

void TSerialLinkProtocol::makeComPort() {
  ComPort = new TComPort(this);
  ComPort->SetBaudRate(2400);
  ComPort->OnReceive = [this] { ReceiveChars(); };
  connect(ComPort, &TComPort::Vanished, this, &TSerialLinkProtocol::portVanished);
}

void TSerialLinkProtocol::makeBTPort() {
  BTPort = std::make_unique<TBTPort>();
  BTPort->SetBTPort();
}

void TSerialLinkProtocol::dropComPort() {
  if (!ComPort) return;
  ComPort->OnReceive = nullptr;
  ComPort->disconnect(this);
  ComPort->Close();
  ComPort->deleteLater();
  ComPort = nullptr;
}

void TSerialLinkProtocol::dropBTPort() { BTPort.reset(); }

void TSerialLinkProtocol::portVanished() {
  Log(QStringLiteral("Port ") + ComPortName(int(Port)) + QStringLiteral(" has gone"));
  dropComPort();
  Close();
}

void TSerialLinkProtocol::btVanished() {
  Log(QStringLiteral("Port ") + ComPortName(int(Port)) + QStringLiteral(" has gone"));
  dropBTPort();
  Close();
}

// ---- opening and closing ---------------------------------------------------

void TSerialLinkProtocol::OpenPort(bool flag, const TPortSettings& settings) {
  if (!flag) return;
  Port = settings.Port;
  Baudrate = settings.Baudrate;
  Parity = settings.Parity;
  USB = settings.USB;
  Bluetooth = settings.Bluetooth;
  // The adapter runs the exchange with the device itself and never echoes;
  // an echo that never comes would hold every reply back.
  HwEcho = settings.Echo && !Bluetooth;
  LinkReset();
  if (Bluetooth) {
    if (!BTPort) makeBTPort();
    if (ComPort) ComPort->Close();  // the device is reached through the adapter now
    if (BTPort->Open(ComPortName(int(Port))) == TBTPort::btOk)
      PollTimer->start();
    else
      qCWarning(lcBus) << "wireless adapter on" << ComPortName(int(Port)) << "could not be opened";
  } else {
    PollTimer->stop();  // the adapter is no longer in use
    if (BTPort) BTPort->Close();
    if (!ComPort) makeComPort();
    OpenComPort(ComPort, settings);
  }
  // Buffers that waited for an open protocol start now.
  if (IsOpen() && !actService && XChgQueue) TimeOutStart(taDispatch, m_dispatchChar);
}

bool TSerialLinkProtocol::Close() {
  // Nothing may start while the failure of the current buffer is reported;
  // its handler may even free the protocol.
  const QPointer<TSerialLinkProtocol> self(this);
  const bool wasClosing = m_closing;
  m_closing = true;
  TBusProtocol::Close();
  if (!self) return true;
  m_closing = wasClosing;
  if (ComPort && ComPort->IsOpen() && !ComPort->StillThereNow()) dropComPort();
  if (BTPort && BTPort->connected() && !BTPort->StillThereNow()) dropBTPort();
  if (ComPort) ComPort->Close();
  if (BTPort) BTPort->Close();
  PollTimer->stop();
  ActionTimer->stop();
  LinkClosed();
  return !IsOpen();
}

bool TSerialLinkProtocol::IsOpen() const {
  if (Bluetooth) return BTPort && BTPort->connected();
  return ComPort && ComPort->IsOpen();
}

QString TSerialLinkProtocol::GetPortName() const {
  if (Bluetooth) return BTPort ? BTPort->PortName() : QString();
  return ComPort && ComPort->IsOpen() ? ComPort->PortName() : QString();
}

void TSerialLinkProtocol::run() { Dispatch(); }

void TSerialLinkProtocol::Dispatch() {
  if (!m_closing) TBusProtocol::Dispatch();
}
