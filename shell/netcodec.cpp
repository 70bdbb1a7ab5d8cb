#include "shell/netcodec.h"

#include "bus/chipcomcrc.h"

namespace {

QByteArray withAddress(char kind, bool switchAddressing, quint16 switchAddress) {
  QByteArray d(1, kind);
  if (switchAddressing) d.append(char(switchAddress >> 8)).append(char(switchAddress & 0xFF));
  return d;
}

// A reply telegram whose last byte is its CRC or the complement of it.
bool crcOrInverted(const QByteArray& telegram) {
  if (telegram.size() < 2) return false;
  const quint8 crc = ChipComCrc(telegram.left(telegram.size() - 1));
  const quint8 last = quint8(telegram.back());
  return last == crc || last == quint8(~crc);
}

bool singleByteReply(quint8 b) { return b >= 0x80 || b == 0x00; }

}  // namespace

QByteArray UdpConnectDatagram(bool switchAddressing, quint16 switchAddress) {
  return withAddress(char(0x01), switchAddressing, switchAddress);
}

QByteArray UdpKeepAliveDatagram(bool switchAddressing, quint16 switchAddress) {
  return withAddress(char(0x05), switchAddressing, switchAddress);
}

QByteArray UdpAbortDatagram(quint16 switchAddress) { return withAddress(char(0x07), true, switchAddress); }

QByteArray UdpTelegramDatagram(const QByteArray& netTelegram, bool switchAddressing, quint16 switchAddress) {
  if (netTelegram.isEmpty()) return {};
  QByteArray d;
  if (switchAddressing) {
    d = withAddress(netTelegram[0], true, switchAddress);
    d.append(netTelegram.mid(1));
  } else {
    d = netTelegram;
  }
  if (d.size() > UdpMaxDatagram) return {};
  return d;
}

TUdpParsed ParseUdpDatagram(const QByteArray& datagram, bool switchAddressing, quint16 switchAddress) {
  TUdpParsed p;
  if (datagram.isEmpty()) return p;
  if (datagram.size() <= 4) {
    switch (quint8(datagram[0])) {
      case 0x02:
        p.Kind = TUdpKind::ConnectAck;
        break;
      case 0x05:
        p.Kind = TUdpKind::KeepAliveAck;
        break;
      case 0x07:
        p.Kind = TUdpKind::ModuleAbort;
        break;
      case 0x08:
        p.Kind = TUdpKind::AbortAck;
        break;
      default:
        break;
    }
    return p;
  }
  QByteArray rest = datagram.mid(1);
  if (switchAddressing) {
    const quint16 address = quint16((quint8(rest[0]) << 8) | quint8(rest[1]));
    rest.remove(0, 2);
    if (address != switchAddress) {
      p.Kind = TUdpKind::WrongSwitchAddress;
      p.Address = address;
      return p;
    }
  }
  const quint8 first = quint8(rest[0]);
  if (first >= 0x80) {
    p.Kind = TUdpKind::Reply;
    p.Reply = rest.left(1);
    return p;
  }
  if (rest.size() < 1 + int(first)) {
    p.Kind = TUdpKind::Malformed;
    p.Problem =
        QStringLiteral("reply length %1 beyond the datagram (%2 bytes)").arg(first).arg(rest.size() - 1);
    return p;
  }
  p.Kind = TUdpKind::Reply;
  p.Reply = rest.left(1 + int(first));
  return p;
}

TTcpFrame CutChipComFrame(const QByteArray& stream, bool expectSingle) {
  TTcpFrame f;
  const int size = int(stream.size());
  const bool single = size >= 4 && singleByteReply(quint8(stream[3]));
  // The telegram reading: [lead][n][... n-1 bytes][f1][f2][CRC].
  bool telegram = false;
  bool telegramPending = false;
  int n = 0;
  if (size >= 2) {
    n = quint8(stream[1]);
    if (n >= 1 && n < 0x80) {
      if (size >= n + 4) {
        QByteArray reply = stream.mid(1, n);
        reply.append(stream[n + 3]);
        telegram = crcOrInverted(reply);
        if (telegram) f.Reply = reply;
      } else {
        telegramPending = true;
      }
    }
  }
  if (telegram && (!single || !expectSingle)) {
    f.Cut = TTcpCut::Frame;
    f.Used = n + 4;
    return f;
  }
  if (single && (expectSingle || !telegramPending)) {
    f.Cut = TTcpCut::Frame;
    f.Reply = stream.mid(3, 1);
    f.Used = 4;
    return f;
  }
  f.Reply.clear();
  f.Cut = (size < 4 || telegramPending) ? TTcpCut::NeedMore : TTcpCut::Invalid;
  return f;
}
