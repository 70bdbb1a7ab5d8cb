#pragma once
// The network side of the simulator: a UDP bus module and a TCP gateway on
// loopback ports the caller chooses, both relaying to a simulated ChipCom
// device (the gateway also to a RAdi2 memory for SCom items). They live in
// the thread that creates them and answer from its event loop.
//
// Bus module datagrams: [01] or [01][hi][lo] -> [02]; [05](+[hi][lo]) ->
// [05]; [07][hi][lo] -> [08]; [03](+[hi][lo]) + telegram with CRC + two
// random bytes -> [03](+[hi][lo]) + the reply (padded to at least five
// bytes). A request with a bad CRC gets no answer.
//
// Gateway frames: SCom, five bytes (letter, blank, address, blank, value) ->
// one byte; ChipCom, [03] + telegram + two random bytes -> lead byte, reply
// without its last byte, two filler bytes, the reply's last byte.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>
#include <random>

class QTcpServer;
class QTcpSocket;
class QUdpSocket;
class SimChipComState;
class SimRadi2Memory;

// The ChipCom answer to one request telegram as it goes over the wire (empty:
// no answer).
QByteArray SimChipComAnswer(SimChipComState& device, const QByteArray& telegram);

class SimUdpBusModule : public QObject {
 public:
  explicit SimUdpBusModule(QObject* parent = nullptr);
  ~SimUdpBusModule() override;

  // Binds 127.0.0.1:port; false with the reason in *error.
  bool Start(quint16 port, QString* error = nullptr);
  quint16 Port() const;

  SimChipComState& Device() { return *m_device; }

  // The module's address switch; requests that carry another address are ignored.
  quint16 SwitchAddress = 0x0001;

  // ---- faults ----
  bool Silent = false;          // answers nothing at all
  int WrongAddressReplies = 0;  // the next replies carry SwitchAddress + 1
  int LateReplyMs = 0;          // replies wait this long
  int GarbageReplies = 0;       // the next replies say a length beyond the datagram
  int ShortReplies = 0;         // the next replies are preceded by a short datagram of an unknown kind

  // Module-initiated messages to the last peer: the abort [07] ...
  void SendAbort();
  // ... and any datagram, from the module's port or from another one.
  void SendToPeer(const QByteArray& datagram, bool fromForeignPort = false);

  // Every datagram received except keep-alives, and the keep-alives counted.
  QList<QByteArray> Received;
  int KeepAlives = 0;
  int Connects = 0;

 private:
  void onReadyRead();
  void handle(const QByteArray& d, const QHostAddress& from, quint16 port);
  void reply(const QByteArray& datagram);

  std::unique_ptr<SimChipComState> m_device;
  QUdpSocket* m_socket = nullptr;
  QUdpSocket* m_foreign = nullptr;
  QHostAddress m_peer;
  quint16 m_peerPort = 0;
  bool m_hasPeer = false;
};

class SimTcpGateway : public QObject {
 public:
  explicit SimTcpGateway(QObject* parent = nullptr);
  ~SimTcpGateway() override;

  bool Start(quint16 port, QString* error = nullptr);
  quint16 Port() const;

  SimChipComState& Device() { return *m_device; }
  SimRadi2Memory& Memory() { return *m_memory; }

  // ---- faults ----
  bool SplitFrames = false;  // every ChipCom frame goes out in two segments
  int MergeFrames = 0;       // the next frames are held back and sent with the one after them
  int SplitGapMs = 20;

  int Telegrams = 0;  // requests answered (SCom items and ChipCom telegrams)

 private:
  void onNewConnection();
  void onReadyRead();
  void send(const QByteArray& bytes);

  std::unique_ptr<SimChipComState> m_device;
  std::unique_ptr<SimRadi2Memory> m_memory;
  QTcpServer* m_server = nullptr;
  QPointer<QTcpSocket> m_client;
  QByteArray m_rx;
  QByteArray m_held;
  std::mt19937 m_random{0xF111u};
};
