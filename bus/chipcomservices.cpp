#include "bus/chipcomservices.h"

#include <algorithm>

#include "bus/chipcomcrc.h"
#include "core/blockconfirm.h"

namespace {

// The telegram of service with data: the length byte counts the service,
// the data and the CRC.
QByteArray Telegram(quint8 service, QByteArrayView data = {}) {
  QByteArray t;
  t.reserve(data.size() + 3);
  t.append(char(quint8(data.size() + 2)));
  t.append(char(service));
  t.append(data);
  ChipComAppendCrc(nullptr, t);
  return t;
}

void AppendWord(QByteArray& t, quint16 w) {
  t.append(char(quint8(w >> 8)));
  t.append(char(quint8(w & 0xFF)));
}

QByteArray Words(std::initializer_list<quint16> words) {
  QByteArray t;
  for (quint16 w : words) AppendWord(t, w);
  return t;
}

quint16 WordAt(const QByteArray& data, int i) { return quint16(quint8(data[i]) << 8 | quint8(data[i + 1])); }

template <typename T>
TCComParsed<T> Failure(TCComFault fault, const QString& error) {
  TCComParsed<T> p;
  p.Fault = fault;
  p.Error = error;
  return p;
}

// The data of a reply that must be a data telegram of at least min data
// bytes; the failure otherwise (fault set, data empty).
QByteArray ServiceDataOf(const QByteArray& reply, int min, TCComFault& fault, QString& error) {
  const TCComReply r = ParseCComReply(reply);
  switch (r.Kind) {
    case TCComReply::Nak:
      fault = TCComFault::Refused;
      error = QStringLiteral("the device refused the request");
      return {};
    case TCComReply::Invalid:
      fault = TCComFault::Malformed;
      error = r.Error;
      return {};
    case TCComReply::Telegram:
      if (r.Data.size() >= min) {
        fault = TCComFault::None;
        return r.Data;
      }
      fault = TCComFault::Short;
      error = QStringLiteral("reply of %1 data bytes, %2 expected").arg(r.Data.size()).arg(min);
      return {};
    case TCComReply::Empty:
      fault = TCComFault::Short;
      error = QStringLiteral("no data in the reply");
      return {};
    case TCComReply::Ack:
    case TCComReply::Status:
      break;
  }
  fault = TCComFault::Short;
  error = QStringLiteral("reply 0x%1 instead of data").arg(r.Byte, 2, 16, QLatin1Char('0'));
  return {};
}

}  // namespace

// ---- Requests ---------------------------------------------------------------------------------------

QByteArray CComProcessImage() { return Telegram(K1_0_PROCESS_IMAGE, QByteArray("\x01\x00", 2)); }

QByteArray CComProcessImage(quint8 deviceCode, quint8 layout) {
  const char data[] = {char(deviceCode), char(layout)};
  return Telegram(K1_1_PROCESS_IMAGE, QByteArrayView(data, 2));
}

QByteArray CComProgMode(bool on) {
  const char data[] = {char(on ? CComProgModeOn : CComProgModeOff)};
  return Telegram(K2_0_PROG_MODE, QByteArrayView(data, 1));
}

QByteArray CComGetMode() { return Telegram(K2_1_GET_MODE); }

QByteArray CComRequestAccess(quint8 level, quint16 code) {
  QByteArray data;
  data.append(char(level)).append('\0');
  AppendWord(data, code);
  return Telegram(K2_2_REQUEST_ACCESS, data);
}

QByteArray CComAccessResponse(quint16 answer) { return Telegram(K2_3_ACCESS_RESPONSE, Words({answer})); }

QByteArray CComRead(std::span<const quint16> numbers) {
  if (numbers.empty() || numbers.size() > size_t(CComMaxIdsPerTelegram)) return {};
  QByteArray data;
  for (quint16 n : numbers) AppendWord(data, n);
  return Telegram(quint8(K5_READ + numbers.size()), data);
}

QByteArray CComWrite(std::span<const TCComInfoValue> values) {
  if (values.empty() || values.size() > size_t(CComMaxIdsPerTelegram)) return {};
  QByteArray data;
  for (const TCComInfoValue& v : values) {
    AppendWord(data, v.Number);
    AppendWord(data, v.Value);
  }
  return Telegram(quint8(K6_WRITE + values.size()), data);
}

QByteArray CComK8(quint8 type, quint16 code, QByteArrayView data) {
  if (type != K8_COMMAND && type != K8_SERVICE_82 && type != K8_SERVICE && type != K8_MANUAL) return {};
  if (data.size() > 255 - 4) return {};
  QByteArray d = Words({code});
  d.append(data);
  return Telegram(type, d);
}

QByteArray CComBlockService(quint16 code, quint8 block, bool poll) {
  const char data[] = {char(block), char(poll ? 1 : 0)};
  return CComK8(K8_SERVICE, code, QByteArrayView(data, 2));
}

QByteArray CComBlockInfoRead(quint16 block) { return Telegram(K9_0_BLOCK_INFO, Words({block})); }

QByteArray CComBlockRead(quint16 block, quint16 offset, quint8 count) {
  QByteArray data = Words({block, offset});
  data.append(char(count));
  return Telegram(K9_1_BLOCK_READ, data);
}

QByteArray CComBlockInfoWrite(quint16 block) { return Telegram(K10_0_BLOCK_INFO, Words({block})); }

QByteArray CComBlockWrite(quint16 block, quint16 offset, QByteArrayView bytes) {
  if (bytes.isEmpty() || bytes.size() > 255 - 7) return {};
  QByteArray data = Words({block, offset});
  data.append(char(quint8(bytes.size())));
  data.append(bytes);
  return Telegram(K10_1_BLOCK_WRITE, data);
}

namespace {

void AppendAddress(QByteArray& t, quint32 address) {
  t.append(char(quint8(address >> 16)));
  t.append(char(quint8(address >> 8)));
  t.append(char(quint8(address)));
}

}  // namespace

QByteArray CComK15Read(int area, int count, quint32 address) {
  if (area >= CComK15Areas || count < 1 || count > CComK15MaxRead || address > CComK15MaxAddress) return {};
  QByteArray data;
  data.append(char(area < 0 ? 0 : quint8(area)));
  data.append(char(quint8(count)));
  AppendAddress(data, address);
  return Telegram(area < 0 ? K15_0_LOGICAL_READ : K15_2_PHYSICAL_READ, data);
}

QByteArray CComK15Write(int area, quint32 address, QByteArrayView bytes) {
  const bool logical = area < 0;
  if (area >= CComK15Areas || bytes.isEmpty() || bytes.size() > (logical ? 1 : CComK15MaxWrite) ||
      address > CComK15MaxAddress)
    return {};
  QByteArray data;
  data.append(char(logical ? 0 : quint8(area)));
  // n: the logical service writes exactly one byte.
  data.append(char(quint8(bytes.size())));
  AppendAddress(data, address);
  data.append(bytes);
  return Telegram(logical ? K15_1_LOGICAL_WRITE : K15_3_PHYSICAL_WRITE, data);
}

quint8 CComService(const QByteArray& telegram) { return telegram.size() >= 2 ? quint8(telegram[1]) : 0; }

bool CComIsProgMode(const QByteArray& telegram, bool on) {
  return telegram.size() >= 3 && quint8(telegram[0]) == 3 && quint8(telegram[1]) == K2_0_PROG_MODE &&
         quint8(telegram[2]) == (on ? CComProgModeOn : CComProgModeOff);
}

// ---- Replies ----------------------------------------------------------------------------------------

QString CComRequestHex(const QByteArray& request) {
  return QString::fromLatin1(request.left(std::max<qsizetype>(0, request.size() - 1)).toHex(' ').toUpper());
}

TCComReply ParseCComReply(const QByteArray& reply) {
  TCComReply r;
  if (reply.isEmpty()) return r;
  if (reply.size() == 1) {
    r.Byte = quint8(reply[0]);
    r.Kind = r.Byte == CCOM_ACK    ? TCComReply::Ack
             : r.Byte == CCOM_NACK ? TCComReply::Nak
                                   : TCComReply::Status;
    return r;
  }
  const int length = quint8(reply[0]);
  r.Kind = TCComReply::Invalid;
  if (length < 1)
    r.Error = QStringLiteral("length byte 0 in a reply of %1 bytes").arg(reply.size());
  else if (length + 1 > reply.size())
    r.Error = QStringLiteral("length byte %1 beyond the reply of %2 bytes").arg(length).arg(reply.size());
  else if (length + 1 < reply.size())
    r.Error =
        QStringLiteral("reply of %1 bytes longer than its length byte %2").arg(reply.size()).arg(length);
  else if (!ChipComCheckCrc(reply))
    r.Error = QStringLiteral("reply with a wrong CRC");
  if (!r.Error.isEmpty()) return r;
  r.Kind = TCComReply::Telegram;
  r.Data = reply.mid(1, length - 1);
  return r;
}

TCComParsed<TCComMode> ParseGetModeReply(const QByteArray& reply) {
  TCComParsed<TCComMode> p;
  const QByteArray d = ServiceDataOf(reply, 2, p.Fault, p.Error);
  if (!p.Ok()) return p;
  p.Value.ProgrammingMode = quint8(d[0]) == CComProgModeOn;
  p.Value.Level = quint8(d[1]);
  return p;
}

TCComParsed<quint16> ParseChallengeReply(const QByteArray& reply) {
  TCComParsed<quint16> p;
  const QByteArray d = ServiceDataOf(reply, 2, p.Fault, p.Error);
  if (p.Ok()) p.Value = WordAt(d, 0);
  return p;
}

TCComParsed<quint16> ParseK8Result(const QByteArray& reply) { return ParseChallengeReply(reply); }

bool CComBlockServiceReportsCrc(quint16 code) { return code != CComBlockCopy && code != CComMacService; }

TCComParsed<TCComBlockState> ParseBlockServiceReply(const QByteArray& reply, quint16 code) {
  // The refusal first: it is the one single byte that means more than "too short".
  if (reply.size() == 1 && quint8(reply[0]) == CCOM_NACK)
    return Failure<TCComBlockState>(TCComFault::Refused, QStringLiteral("the device refused the request"));
  if (reply.size() < 3)
    return Failure<TCComBlockState>(TCComFault::Short,
                                    QStringLiteral("answer of %1 bytes, at least 3 expected").arg(reply.size()));
  const TCComReply r = ParseCComReply(reply);
  if (r.Kind != TCComReply::Telegram) return Failure<TCComBlockState>(TCComFault::Malformed, r.Error);
  TCComParsed<TCComBlockState> p;
  const quint8 status = quint8(r.Data[0]);
  if (status == 1) {
    p.Value.Busy = true;
    return p;
  }
  if (status != 0)
    return Failure<TCComBlockState>(TCComFault::Unexpected, QStringLiteral("block service state %1").arg(status));
  if (!CComBlockServiceReportsCrc(code)) return p;
  if (r.Data.size() < 2)
    return Failure<TCComBlockState>(TCComFault::Short, QStringLiteral("done without the block's CRC"));
  p.Value.HasChecksum = true;
  if (r.Data.size() == 2) {  // length byte 3: an 8-bit CRC
    p.Value.Checksum = quint8(r.Data[1]);
    return p;
  }
  p.Value.Checksum = WordAt(r.Data, 1);
  p.Value.Wide = true;
  return p;
}

quint16 CComBlockCheckValue(const TCComBlockState& state, bool oneByte) {
  if (!state.HasChecksum) return 0;
  if (oneByte) {
    // Byte 2 alone: the high byte of a two-byte CRC, the whole of a one-byte one.
    const quint8 crc = state.Wide ? quint8(state.Checksum >> 8) : quint8(state.Checksum);
    return BlockConfirmValue(crc, TBlockCrcWidth::Bits8);
  }
  return BlockConfirmValue(state.Checksum, state.Wide ? TBlockCrcWidth::Bits16 : TBlockCrcWidth::Bits8);
}

TCComParsed<QList<quint16>> ParseReadReply(const QByteArray& reply, int count) {
  TCComParsed<QList<quint16>> p;
  const QByteArray d = ServiceDataOf(reply, 2 * count, p.Fault, p.Error);
  if (!p.Ok()) return p;
  if (count < 1 || d.size() != 2 * count)
    return Failure<QList<quint16>>(TCComFault::Unexpected,
                                   QStringLiteral("%1 data bytes for %2 numbers").arg(d.size()).arg(count));
  for (int i = 0; i < count; ++i) p.Value.append(WordAt(d, 2 * i));
  return p;
}

TCComParsed<TCComBlockInfo> ParseBlockInfoReply(const QByteArray& reply) {
  TCComParsed<TCComBlockInfo> p;
  const QByteArray d = ServiceDataOf(reply, 4, p.Fault, p.Error);
  if (!p.Ok()) return p;
  p.Value.Size = quint8(d[1]);
  p.Value.PieceSize = quint8(d[2]);
  return p;
}

TCComParsed<TCComK15Reply> ParseK15Reply(const QByteArray& reply, bool read) {
  TCComParsed<TCComK15Reply> p;
  const QByteArray d = ServiceDataOf(reply, 1, p.Fault, p.Error);
  if (!p.Ok()) return p;
  p.Value.Status = quint8(read ? d.back() : d.front());
  if (read) p.Value.Data = d.chopped(1);
  return p;
}

TCComParsed<QByteArray> ParseBlockReadReply(const QByteArray& reply, int count) {
  TCComParsed<QByteArray> p;
  const QByteArray d = ServiceDataOf(reply, count, p.Fault, p.Error);
  if (!p.Ok()) return p;
  if (count < 1 || d.size() != count)
    return Failure<QByteArray>(TCComFault::Unexpected,
                               QStringLiteral("%1 data bytes, %2 asked for").arg(d.size()).arg(count));
  p.Value = d;
  return p;
}
