#include "sim/netmodule.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include "sim/chipcomdevice.h"
#include "sim/radi2device.h"
#include "sim/radi2memory.h"
#include "sim/simprofile.h"
#include "sim/simwire.h"

namespace {

std::unique_ptr<SimChipComState> makeDevice() {
  SimProfile profile;
  QString error;
  if (!profile.Load(SimProfile::DefaultPath(), &error)) profile = SimProfile();
  return std::make_unique<SimChipComState>(profile);
}

}  // namespace

QByteArray SimChipComAnswer(SimChipComState& device, const QByteArray& telegram) {
  if (!simwire::CrcOk(telegram)) return {};
  const SimReply r = device.Handle(telegram);
  switch (r.Type) {
    case SimReply::None:
      return {};
    case SimReply::Status:
      return QByteArray(1, char(r.StatusByte));
    case SimReply::Telegram:
      return simwire::ReplyTelegram(r.Data);
    case SimReply::InvertedCrc:
      return simwire::ReplyTelegram(r.Data, true);
  }
  return {};
}

// ---- UDP bus module ---------------------------------------------------------

SimUdpBusModule::SimUdpBusModule(QObject* parent) : QObject(parent), m_device(makeDevice()) {}

SimUdpBusModule::~SimUdpBusModule() = default;

bool SimUdpBusModule::Start(quint16 port, QString* error) {
  m_socket = new QUdpSocket(this);
  if (!m_socket->bind(QHostAddress::LocalHost, port)) {
    if (error) *error = m_socket->errorString();
    return false;
  }
  connect(m_socket, &QUdpSocket::readyRead, this, &SimUdpBusModule::onReadyRead);
  return true;
}

quint16 SimUdpBusModule::Port() const { return m_socket ? m_socket->localPort() : 0; }

void SimUdpBusModule::onReadyRead() {
  while (m_socket->hasPendingDatagrams()) {
    const QNetworkDatagram d = m_socket->receiveDatagram();
    handle(d.data(), d.senderAddress(), quint16(d.senderPort()));
  }
}

void SimUdpBusModule::SendAbort() {
  SendToPeer(QByteArray("\x07", 1) + char(SwitchAddress >> 8) + char(SwitchAddress & 0xFF));
}

void SimUdpBusModule::SendToPeer(const QByteArray& datagram, bool fromForeignPort) {
  if (!m_hasPeer) return;
  if (fromForeignPort) {
    if (!m_foreign) {
      m_foreign = new QUdpSocket(this);
      m_foreign->bind(QHostAddress::LocalHost, 0);
    }
    m_foreign->writeDatagram(datagram, m_peer, m_peerPort);
    return;
  }
  m_socket->writeDatagram(datagram, m_peer, m_peerPort);
}

void SimUdpBusModule::reply(const QByteArray& datagram) {
  if (LateReplyMs > 0) {
    QTimer::singleShot(LateReplyMs, this, [this, datagram] { SendToPeer(datagram); });
    return;
  }
  SendToPeer(datagram);
}

void SimUdpBusModule::handle(const QByteArray& d, const QHostAddress& from, quint16 port) {
  if (d.isEmpty()) return;
  m_peer = from;
  m_peerPort = port;
  m_hasPeer = true;
  const quint8 kind = quint8(d[0]);
  if (kind == 0x05)
    ++KeepAlives;
  else
    Received.append(d);
  if (Silent) return;
  // [kind][hi][lo] carries an address: one not ours is for another module.
  const bool addressed = (kind == 0x03) ? false : d.size() >= 3;
  if (addressed && quint16((quint8(d[1]) << 8) | quint8(d[2])) != SwitchAddress) return;
  switch (kind) {
    case 0x01:
      ++Connects;
      SendToPeer(QByteArray(1, '\x02'));
      return;
    case 0x05:
      SendToPeer(QByteArray(1, '\x05'));
      return;
    case 0x07:
      SendToPeer(QByteArray(1, '\x08'));
      return;
    case 0x03:
      break;
    default:
      return;
  }
  // A telegram: its own length byte tells whether the address follows the kind.
  QByteArray body = d.mid(1);
  bool withAddress = false;
  auto fits = [](const QByteArray& t) {
    return t.size() >= 3 && quint8(t[0]) + 1 + 2 == t.size() && simwire::CrcOk(t.left(quint8(t[0]) + 1));
  };
  if (!fits(body) && body.size() >= 2) {
    const quint16 a = quint16((quint8(body[0]) << 8) | quint8(body[1]));
    if (!fits(body.mid(2))) return;  // garbage
    if (a != SwitchAddress) return;
    withAddress = true;
    body.remove(0, 2);
  }
  const QByteArray telegram = body.left(quint8(body[0]) + 1);
  const QByteArray answer = SimChipComAnswer(*m_device, telegram);
  if (answer.isEmpty()) return;
  QByteArray out(1, '\x03');
  if (withAddress) {
    const quint16 a = WrongAddressReplies > 0 ? quint16(SwitchAddress + 1) : SwitchAddress;
    if (WrongAddressReplies > 0) --WrongAddressReplies;
    out.append(char(a >> 8)).append(char(a & 0xFF));
  }
  if (GarbageReplies > 0) {
    --GarbageReplies;
    out.append(char(0x40)).append(answer.mid(1, 2));
  } else {
    out.append(answer);
  }
  while (out.size() < 5) out.append('\0');
  if (ShortReplies > 0) {
    --ShortReplies;
    SendToPeer(QByteArray("\x03\x09", 2));
  }
  reply(out);
}

// ---- TCP gateway ------------------------------------------------------------

SimTcpGateway::SimTcpGateway(QObject* parent)
    : QObject(parent), m_device(makeDevice()), m_memory(std::make_unique<SimRadi2Memory>()) {}

SimTcpGateway::~SimTcpGateway() = default;

bool SimTcpGateway::Start(quint16 port, QString* error) {
  m_server = new QTcpServer(this);
  if (!m_server->listen(QHostAddress::LocalHost, port)) {
    if (error) *error = m_server->errorString();
    return false;
  }
  connect(m_server, &QTcpServer::newConnection, this, &SimTcpGateway::onNewConnection);
  return true;
}

quint16 SimTcpGateway::Port() const { return m_server ? m_server->serverPort() : 0; }

void SimTcpGateway::onNewConnection() {
  while (QTcpSocket* s = m_server->nextPendingConnection()) {
    if (m_client) m_client->deleteLater();
    m_client = s;
    m_rx.clear();
    m_held.clear();
    s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(s, &QTcpSocket::readyRead, this, &SimTcpGateway::onReadyRead);
    connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
  }
}

void SimTcpGateway::send(const QByteArray& bytes) {
  if (m_client) m_client->write(bytes);
}

void SimTcpGateway::onReadyRead() {
  if (!m_client) return;
  m_rx.append(m_client->readAll());
  for (;;) {
    if (m_rx.isEmpty()) return;
    if (quint8(m_rx[0]) == 0x03) {
      // [03][L][L bytes][r1][r2]
      if (m_rx.size() < 2) return;
      const int size = 1 + 1 + quint8(m_rx[1]) + 2;
      if (m_rx.size() < size) return;
      const QByteArray telegram = m_rx.mid(1, size - 3);
      m_rx.remove(0, size);
      ++Telegrams;
      const QByteArray answer = SimChipComAnswer(*m_device, telegram);
      if (answer.isEmpty()) continue;
      QByteArray frame(1, char(0x55));
      frame.append(answer.left(answer.size() - 1));
      frame.append(char(m_random() & 0xFF)).append(char(m_random() & 0xFF));
      frame.append(answer.back());
      if (MergeFrames > 0 && m_held.isEmpty()) {
        --MergeFrames;
        m_held = frame;
        continue;
      }
      frame.prepend(m_held);
      m_held.clear();
      if (SplitFrames) {
        const int half = int(frame.size()) / 2;
        send(frame.left(half));
        m_client->flush();
        const QPointer<QTcpSocket> client = m_client;
        const QByteArray rest = frame.mid(half);
        QTimer::singleShot(SplitGapMs, this, [client, rest] {
          if (client) client->write(rest);
        });
      } else {
        send(frame);
      }
      continue;
    }
    if (m_rx.size() < 5) return;
    const QByteArray item = m_rx.left(5);
    m_rx.remove(0, 5);
    ++Telegrams;
    char memoryLetter = 0;
    int address = 0;
    SimRadi2Device::Decode(item[0], quint8(item[2]), m_memory->XramPage(), &memoryLetter, &address);
    quint8 answer = 0;
    if (SimRadi2Device::IsWriteLetter(item[0])) {
      m_memory->Write(memoryLetter, address, quint8(item[4]));
      answer = quint8(item[4]);
    } else {
      answer = quint8(m_memory->Read(memoryLetter, address));
    }
    send(QByteArray(1, char(answer)));
  }
}
