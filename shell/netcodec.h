#pragma once
// The datagrams the program exchanges with the UDP bus module, and the frames
// a TCP gateway sends back, as pure functions: no sockets, no protocol.
//
// Datagrams to the module (adr hi, adr lo: the module's address switch, high
// byte first):
//   connect    [01]                  with switch addressing [01][hi][lo]
//   keep-alive [05]                  with switch addressing [05][hi][lo]
//   abort      [07][hi][lo]          always three bytes
//   telegram   the network telegram; with switch addressing its first byte,
//              [hi][lo], then the rest
// Datagrams from the module: 1 to 4 bytes are a short message named by the
// first byte; 5 or more a reply telegram, [kind]([hi][lo]) reply.

#include <QByteArray>
#include <QString>

// The longest datagram the module takes.
constexpr int UdpMaxDatagram = 127;

QByteArray UdpConnectDatagram(bool switchAddressing, quint16 switchAddress);
QByteArray UdpKeepAliveDatagram(bool switchAddressing, quint16 switchAddress);
QByteArray UdpAbortDatagram(quint16 switchAddress);
// The telegram as the module takes it. A datagram that would be longer than
// UdpMaxDatagram is not formed: empty answer (a telegram is never cut short).
QByteArray UdpTelegramDatagram(const QByteArray& netTelegram, bool switchAddressing, quint16 switchAddress);

enum class TUdpKind {
  Ignored,             // empty, or a short datagram of an unknown kind
  ConnectAck,          // [02]
  KeepAliveAck,        // [05]
  ModuleAbort,         // [07]: the module ended the connection
  AbortAck,            // [08]: the module answered an abort
  Reply,               // a reply telegram in Reply
  WrongSwitchAddress,  // a reply from a module with another switch address (Address)
  Malformed,           // a reply datagram too short for what it says (Problem)
};

struct TUdpParsed {
  TUdpKind Kind = TUdpKind::Ignored;
  QByteArray Reply;     // Reply: the reply telegram (one byte >= 0x80, or length byte + that many bytes)
  quint16 Address = 0;  // WrongSwitchAddress: the address the module sent
  QString Problem;      // Malformed: why, for the log
};

// Reads one datagram from the module. The reply's length byte is checked
// against the datagram: a datagram shorter than it says is Malformed; bytes
// after the reply are ignored.
TUdpParsed ParseUdpDatagram(const QByteArray& datagram, bool switchAddressing, quint16 switchAddress);

// One ChipCom frame of a TCP gateway: a lead byte, the reply with two filler
// bytes before its last byte. A single-byte reply (>= 0x80, or the "not
// ready" 0x00) makes a frame of 4 bytes; a reply telegram with length byte n
// one of n + 4 bytes, taken only when its CRC checks (or is the inverted CRC
// of "service not supported").
enum class TTcpCut {
  NeedMore,  // no whole frame yet
  Frame,     // one frame: Reply holds the reply, Used the bytes it took from the stream
  Invalid,   // the stream's start is no frame of either reading
};
struct TTcpFrame {
  TTcpCut Cut = TTcpCut::NeedMore;
  QByteArray Reply;
  int Used = 0;
};
// Cuts the first frame from stream. Where both readings fit, expectSingle (the
// request expects a single-byte answer) decides; when a reply telegram is
// expected and its frame is not complete yet, the cutter waits for it.
TTcpFrame CutChipComFrame(const QByteArray& stream, bool expectSingle);
