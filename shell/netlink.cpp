#include "shell/netlink.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include "bus/busprot.h"
#include "bus/protchipcom.h"
#include "bus/protscom.h"
#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/savefile.h"
#include "core/sinks.h"
#include "core/strtools.h"
#include "shell/netcodec.h"
#include "shell/tynini.h"

namespace {

// The module's datagrams are read into a buffer of this size.
constexpr int UdpReceiveSize = 999;

// The typed address must not be lost silently: a failed save says so and
// the connection goes on with it.
void saveTyn(TTynIni& ini) {
  if (!ini.Save()) ShowError(SaveErrorText(ini.FilePath(), ini.ErrorString()));
}

QString hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

// Compares addresses as IPv4 where both have an IPv4 form (v4-mapped IPv6 included).
bool sameHost(const QHostAddress& a, const QHostAddress& b) {
  bool okA = false;
  bool okB = false;
  const quint32 v4a = a.toIPv4Address(&okA);
  const quint32 v4b = b.toIPv4Address(&okB);
  if (okA && okB) return v4a == v4b;
  return a == b;
}

}  // namespace

TNetLink::TNetLink(QObject* parent) : QObject(parent) {
  m_udpTimer = new QTimer(this);
  connect(m_udpTimer, &QTimer::timeout, this, &TNetLink::onUdpTimer);
}

TNetLink::~TNetLink() {
  // Freed at close: nothing more reaches the protocol.
  if (m_tcp) m_tcp->disconnect(this);
  delete m_udp;
  m_udp = nullptr;
}

bool TNetLink::logging() { return TerminalLog().IsLogging(); }
void TNetLink::log(const QString& line) {
  if (logging()) TerminalLog().LogLine(line);
}

void TNetLink::setNetMode(bool on) {
  if (ActiveProtocol) ActiveProtocol->NetMode = on;
}

// ---- TCP --------------------------------------------------------------------

bool TNetLink::TcpActive() const { return m_tcp && m_tcp->state() != QAbstractSocket::UnconnectedState; }

void TNetLink::TcpIpClick() {
  if (TcpActive()) {
    DisconnectTcp();
    setNetMode(false);
  }
  QString host;
  if (!Prompt().InputText(QStringLiteral("Computer to connect to"), QStringLiteral("Address Name:"), host))
    return;
  host = host.trimmed();
  if (host.isEmpty()) return;
  ConnectTcp(host);
}

void TNetLink::ConnectTcp(const QString& host) {
  if (!m_tcp) {
    m_tcp = new QTcpSocket(this);
    connect(m_tcp, &QTcpSocket::connected, this, &TNetLink::onTcpConnected);
    connect(m_tcp, &QTcpSocket::disconnected, this, &TNetLink::onTcpDisconnected);
    connect(m_tcp, &QTcpSocket::errorOccurred, this, &TNetLink::onTcpError);
    connect(m_tcp, &QTcpSocket::readyRead, this, &TNetLink::onTcpReadyRead);
  }
  m_tcp->abort();
  m_tcpHost = host;
  m_tcpRx.clear();
  m_scomWaiting = false;
  m_tcp->connectToHost(host, TcpPort);
  m_tcp->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  setNetMode(true);
}

void TNetLink::DisconnectTcp() {
  if (!m_tcp) return;
  m_tcp->abort();
  m_tcpRx.clear();
  m_scomWaiting = false;
  StatusSink().SetPanelText(3, QString());
}

void TNetLink::onTcpConnected() {
  StatusSink().SetPanelText(3, QStringLiteral("Connected to: ") + m_tcpHost);
  setNetMode(true);
}

void TNetLink::onTcpDisconnected() {
  StatusSink().SetPanelText(3, QString());
  setNetMode(false);
  m_tcpRx.clear();
  m_scomWaiting = false;
}

void TNetLink::onTcpError() {
  // No box: the panel says it. Without a connection there is no network mode.
  StatusSink().SetPanelText(3, QStringLiteral("Error connecting to : ") + m_tcpHost);
  log(QStringLiteral("TCP_IP: ") + m_tcp->errorString());
  if (m_tcp->state() != QAbstractSocket::ConnectedState) setNetMode(false);
}

void TNetLink::onTcpReadyRead() {
  const QByteArray data = m_tcp->readAll();
  if (data.isEmpty()) return;
  if (logging()) {
    QString shown;
    if (auto* ccom = qobject_cast<TChipComProtocol*>(ActiveProtocol)) {
      shown = ccom->LogHex(data);
    } else {
      // An SCom answer may be a byte of the PIN; the protocol logs what it may show.
      shown = QStringLiteral("** ").repeated(data.size()).trimmed();
    }
    log(QStringLiteral("TCP_IP: received: ") + shown);
  }
  m_tcpRx.append(data);
  if (!m_tcpReading) processTcp();
}

void TNetLink::processTcp() {
  m_tcpReading = true;
  const QPointer<TNetLink> self(this);
  while (self && !m_tcpRx.isEmpty()) {
    if (auto* scom = qobject_cast<TSComProtocol*>(ActiveProtocol)) {
      const quint8 byte = quint8(m_tcpRx[0]);
      m_tcpRx.remove(0, 1);
      if (!scom->actService || !m_scomWaiting) {
        log(QStringLiteral("TCP_IP: byte without an item waiting dropped"));
        continue;
      }
      m_scomWaiting = false;
      scom->ItemAnswered(byte);
      continue;
    }
    auto* ccom = qobject_cast<TChipComProtocol*>(ActiveProtocol);
    if (!ccom) {
      m_tcpRx.clear();
      break;
    }
    if (!ccom->actService) {
      log(QStringLiteral("TCP_IP: ") + hex(m_tcpRx) + QStringLiteral(" without a request dropped"));
      m_tcpRx.clear();
      ccom->EndOfService();
      break;
    }
    const TTcpFrame frame = CutChipComFrame(m_tcpRx, ccom->ReplyMode < 0);
    if (frame.Cut == TTcpCut::NeedMore) break;
    if (frame.Cut == TTcpCut::Invalid) {
      log(QStringLiteral("TCP_IP: no reply frame in ") + hex(m_tcpRx) + QStringLiteral(", dropped"));
      m_tcpRx.clear();
      break;
    }
    m_tcpRx.remove(0, frame.Used);
    ccom->RxText = frame.Reply;
    ccom->HandleReply();
  }
  if (self) m_tcpReading = false;
}

// ---- UDP --------------------------------------------------------------------

bool TNetLink::UdpTimerActive() const { return m_udpTimer->isActive(); }

bool TNetLink::readSwitchAddress(const QString& text, quint16* address) {
  const QString t = text.trimmed();
  bool ok = false;
  const qint32 value = HexToInt(t, &ok);
  if (!ok || t.isEmpty() || t.size() > 4 || value < 0 || value > 0xFFFF) {
    ShowWarning(text + LangText(QStringLiteral("IDS_7"), QStringLiteral(" Value out of limits!")));
    return false;
  }
  *address = quint16(value);
  return true;
}

bool TNetLink::TbUDPConnectClick(bool down, TTynIni* ini) {
  if (down && UdpConnectClick(ini)) return true;
  // Released, or a connect that did not come about while a link was up (the
  // menu item asks again): the button comes up, and no link stays behind it.
  if (UdpUp() || !down) DisconnectUdp();
  return false;
}

bool TNetLink::UdpConnectClick(TTynIni* ini) {
  setNetMode(false);
  const TTynSettings defaults;
  QString host = defaults.RemoteHost;
  QString switchText = defaults.SchalterAdr;
  if (ini) {
    ini->Read({TTynKey::RemoteHost, TTynKey::SchalterAdr});
    host = ini->Settings.RemoteHost;
    switchText = ini->Settings.SchalterAdr;
  }
  if (!Prompt().InputText(QStringLiteral("Computer to connect to"), QStringLiteral("Busmodul IP-Adress:"),
                          host))
    return false;
  host = host.trimmed();
  if (host.isEmpty()) return false;
  if (ini) {
    ini->Settings.RemoteHost = host;
    ini->Write(TTynKey::RemoteHost);
    saveTyn(*ini);
  }
  if (AskYesNo(QStringLiteral("Neues Busmodul?"))) {
    if (Prompt().InputText(QStringLiteral("Schalterstellung"), QStringLiteral("Bitte eingeben (in hex):"),
                           switchText)) {
      quint16 address = 0;
      if (!readSwitchAddress(switchText, &address)) return false;
      if (ini) {
        ini->Settings.SchalterAdr = switchText.trimmed();
        ini->Write(TTynKey::SchalterAdr);
        saveTyn(*ini);
      }
      SwitchAddress = address;
    }
    SwitchAddressing = true;
  } else {
    SwitchAddressing = false;
  }
  return ConnectUdp(host);
}

bool TNetLink::ConnectUdp(const QString& host) {
  QHostAddress address;
  if (!address.setAddress(host)) {
    const QHostInfo info = QHostInfo::fromName(host);
    for (const QHostAddress& a : info.addresses()) {
      if (a.protocol() == QAbstractSocket::IPv4Protocol) {
        address = a;
        break;
      }
    }
  }
  bool v4 = false;
  address.toIPv4Address(&v4);
  if (!v4) {
    ShowError(QStringLiteral("Bus module not found: ") + host);
    return false;
  }
  if (!m_udp) {
    auto* socket = new QUdpSocket(this);
    if (!socket->bind(QHostAddress::AnyIPv4, UdpLocalPort)) {
      const QString why = socket->errorString();
      delete socket;
      ShowError(QStringLiteral("UDP port %1 cannot be used: %2").arg(UdpLocalPort).arg(why));
      return false;
    }
    m_udp = socket;
    connect(m_udp, &QUdpSocket::readyRead, this, &TNetLink::onUdpReadyRead);
  }
  m_udpHost = host;
  m_udpAddress = address;
  m_misses = 0;
  if (ActiveProtocol) {
    sendDatagram(UdpConnectDatagram(SwitchAddressing, SwitchAddress));
    m_udpTimer->start(UdpPeriodMs);
  }
  return true;
}

void TNetLink::DisconnectUdp() {
  setNetMode(false);
  m_udpTimer->stop();
  m_misses = 0;
  if (m_udp) {
    m_udp->disconnect(this);
    m_udp->close();
    m_udp->deleteLater();
    m_udp = nullptr;
  }
  m_udpHost.clear();
  m_udpAddress.clear();
  StatusSink().SetPanelText(0, Panel0Idle);
}

void TNetLink::sendDatagram(const QByteArray& datagram) {
  if (!m_udp || datagram.isEmpty()) return;
  m_udp->writeDatagram(datagram, m_udpAddress, UdpRemotePort);
}

void TNetLink::SendUDPKeepAlive() {
  if (!ActiveProtocol || !ActiveProtocol->NetMode) return;
  sendDatagram(UdpKeepAliveDatagram(SwitchAddressing, SwitchAddress));
}

void TNetLink::AbortUdpClick() {
  if (!ActiveProtocol || !ActiveProtocol->NetMode || !m_udp) return;
  sendDatagram(UdpAbortDatagram(SwitchAddress));
}

void TNetLink::FalscheAdrClick() {
  FalscheAdrChecked = !FalscheAdrChecked;
  QString text = QStringLiteral("%1").arg(SwitchAddress, 4, 16, QLatin1Char('0')).toUpper();
  if (!Prompt().InputText(QStringLiteral("Schalterstellung"), QStringLiteral("Bitte eingeben (in hex):"),
                          text))
    return;
  quint16 address = 0;
  if (readSwitchAddress(text, &address)) SwitchAddress = address;
}

void TNetLink::onUdpTimer() {
  SendUDPKeepAlive();
  if (++m_misses < UdpMissLimit) return;
  m_udpTimer->stop();
  DisconnectUdp();
  emit UdpDropped();
  // The request waiting on the silent module did not succeed.
  if (ActiveProtocol) ActiveProtocol->FailService();
  ShowMessage(QStringLiteral("Busmodul hat nicht geantwortet!"));
}

void TNetLink::onUdpReadyRead() {
  const QPointer<TNetLink> self(this);
  while (self && m_udp && m_udp->hasPendingDatagrams()) {
    const QNetworkDatagram d = m_udp->receiveDatagram(UdpReceiveSize);
    if (!sameHost(d.senderAddress(), m_udpAddress) || d.senderPort() != int(UdpRemotePort)) {
      log(QStringLiteral("UDP: datagram from %1:%2 dropped (not the bus module)")
              .arg(d.senderAddress().toString())
              .arg(d.senderPort()));
      continue;
    }
    onUdpDatagram(d.data());
  }
}

void TNetLink::onUdpDatagram(const QByteArray& datagram) {
  const TUdpParsed p = ParseUdpDatagram(datagram, SwitchAddressing, SwitchAddress);
  const bool netMode = ActiveProtocol && ActiveProtocol->NetMode;
  switch (p.Kind) {
    case TUdpKind::Ignored:
      return;
    case TUdpKind::ConnectAck:
      m_udpTimer->stop();
      setNetMode(true);
      if (ActiveProtocol) StatusSink().SetPanelText(0, m_udpHost + QStringLiteral(" connected"));
      // The keep-alive exchange of the connected link starts here.
      m_misses = 0;
      SendUDPKeepAlive();
      if (ActiveProtocol) m_udpTimer->start(UdpPeriodMs);
      return;
    case TUdpKind::KeepAliveAck:
      m_udpTimer->stop();
      m_misses = 0;
      SendUDPKeepAlive();
      m_udpTimer->start(UdpPeriodMs);
      return;
    case TUdpKind::ModuleAbort:
      if (!netMode) return;
      DisconnectUdp();
      emit UdpDropped();
      ShowMessage(QStringLiteral("Busmodul hat Verbindung abgebrochen!"));
      return;
    case TUdpKind::AbortAck:
      if (!netMode) return;
      DisconnectUdp();
      emit UdpDropped();
      ShowMessage(QStringLiteral("Busmodul hat auf Abbruch geantwortet!"));
      return;
    default:
      break;
  }
  // A reply telegram.
  m_udpTimer->stop();
  m_misses = 0;
  auto* ccom = qobject_cast<TChipComProtocol*>(ActiveProtocol);
  if (!ccom) return;
  if (!ccom->actService) {
    ccom->EndOfService();
    return;
  }
  if (p.Kind == TUdpKind::WrongSwitchAddress) {
    log(QStringLiteral("UDP: reply of switch address %1 ignored").arg(p.Address, 4, 16, QLatin1Char('0')));
    ShowMessage(QStringLiteral("Fehlerhafte Schalteradresse empfangen"));
    return;
  }
  if (p.Kind == TUdpKind::Malformed) {
    log(QStringLiteral("UDP: ") + hex(datagram) + QStringLiteral(" dropped: ") + p.Problem);
    return;
  }
  ccom->RxText = p.Reply;
  ccom->HandleReply();
}

// ---- sending ----------------------------------------------------------------

void TNetLink::SendNetTelegram() {
  TBusProtocol* prot = ActiveProtocol;
  if (!prot) return;
  if (!prot->NetMode) {
    prot->FailService();
    return;
  }
  if (TcpActive()) {
    if (!m_tcpRx.isEmpty()) {
      log(QStringLiteral("TCP_IP: stale bytes ") + hex(m_tcpRx) + QStringLiteral(" dropped"));
      m_tcpRx.clear();
    }
    m_scomWaiting = qobject_cast<TSComProtocol*>(prot) != nullptr;
    m_tcp->write(NetTelegram);
    return;
  }
  const QByteArray datagram = UdpTelegramDatagram(NetTelegram, SwitchAddressing, SwitchAddress);
  if (!m_udp || datagram.isEmpty()) {
    // No module to send to, or a telegram longer than a datagram: never cut short.
    log(m_udp ? QStringLiteral("UDP: telegram of %1 bytes too long for a datagram").arg(NetTelegram.size())
              : QStringLiteral("UDP: no bus module connected"));
    prot->FailService();
    return;
  }
  sendDatagram(datagram);
}
