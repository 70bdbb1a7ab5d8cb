#pragma once
// The network links of the main window: a TCP connection to a remote
// computer that carries the serial link, and the UDP bus module on the local
// network. The active protocol (SCom or ChipCom) stays active but in network
// mode: it puts each telegram into NetTelegram and sends
// WM_SEND_NET_TELEGRAM to the main window, whose handler calls
// SendNetTelegram here; the replies come back through the sockets into the
// protocol's reply handling.
//
// UDP: connect [01] -> [02] turns network mode on; while connected a
// keep-alive [05] goes out on every TimerUDP tick and at once after each
// keep-alive answer. Five ticks without any answer drop the link and fail
// the waiting request. Only datagrams from the connected module's address
// and port are read; anything else is dropped and logged.
//
// TCP: the reply stream is buffered. ChipCom frames are cut from it whole
// (see CutChipComFrame); SCom answers are one byte per item sent.
//
// Ports are members so that tests (and the command line) can choose them.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;
class QUdpSocket;
class TTynIni;

class TNetLink : public QObject {
  Q_OBJECT
 public:
  explicit TNetLink(QObject* parent = nullptr);
  ~TNetLink() override;

  // ---- ports and timing ----
  quint16 TcpPort = 1024;
  quint16 UdpLocalPort = 2000;
  quint16 UdpRemotePort = 2000;
  int UdpPeriodMs = 3000;  // TimerUDP
  static constexpr int UdpMissLimit = 5;

  // ---- the bus module's address switch ----
  bool SwitchAddressing = false;
  quint16 SwitchAddress = 0;
  // The tick of Development > Netzwerk > "Falsche Adr".
  bool FalscheAdrChecked = false;
  // What status panel 0 shows while no UDP link is up (the main window's logo).
  QString Panel0Idle;

  // ---- TCP ----
  // Options > Interface > TCP/IP: an active client is closed (network mode
  // off); then the host is asked for and, when given, connected to.
  void TcpIpClick();
  // Connects the client to host at TcpPort; network mode on at once.
  void ConnectTcp(const QString& host);
  void DisconnectTcp();
  bool TcpActive() const;
  QString TcpHost() const { return m_tcpHost; }

  // ---- UDP ----
  // The tool button "UDP Connect/Disconnect" (and Development > Netzwerk >
  // "Connect", always with down): down asks and connects, up disconnects; a
  // connect cancelled or refused while a link was up leaves no link. Answers
  // whether the button stays down, which is whether a link is up.
  bool TbUDPConnectClick(bool down, TTynIni* ini);
  // The connect questions ([UDP] RemoteHost and SchalterAdr read from ini
  // and written back); false when cancelled or refused (the button comes up).
  bool UdpConnectClick(TTynIni* ini);
  // Opens the UDP socket to host and sends the connect datagram when a
  // protocol exists; false with a message when that is not possible.
  bool ConnectUdp(const QString& host);
  // Drops the UDP link without sending anything; network mode off.
  void DisconnectUdp();
  bool UdpUp() const { return m_udp != nullptr; }
  QString UdpHost() const { return m_udpHost; }
  int UdpMisses() const { return m_misses; }
  bool UdpTimerActive() const;
  // "Abbruch": in network mode with the link up, the abort datagram.
  void AbortUdpClick();
  // "Falsche Adr": toggles the tick, asks for the switch address.
  void FalscheAdrClick();
  // One keep-alive, only in network mode.
  void SendUDPKeepAlive();

  // WM_SEND_NET_TELEGRAM: NetTelegram over the active link.
  void SendNetTelegram();

 signals:
  // The UDP link dropped on its own: the tool button must come up.
  void UdpDropped();

 private:
  void onUdpReadyRead();
  void onUdpDatagram(const QByteArray& datagram);
  void onUdpTimer();
  void onTcpConnected();
  void onTcpDisconnected();
  void onTcpError();
  void onTcpReadyRead();
  void processTcp();
  void setNetMode(bool on);
  void sendDatagram(const QByteArray& datagram);
  // Reads a switch address the user typed: 1 to 4 hex digits; otherwise the
  // warning and false.
  static bool readSwitchAddress(const QString& text, quint16* address);
  static void log(const QString& line);
  static bool logging();

  QTcpSocket* m_tcp = nullptr;
  QString m_tcpHost;
  QByteArray m_tcpRx;          // reply bytes not yet taken
  bool m_tcpReading = false;   // processTcp is running (a reply handler may wait in an event loop)
  bool m_scomWaiting = false;  // an SCom item went out over TCP and has no answer yet

  QUdpSocket* m_udp = nullptr;
  QString m_udpHost;
  QHostAddress m_udpAddress;
  QTimer* m_udpTimer = nullptr;
  int m_misses = 0;  // TimerUDP's tag
};
