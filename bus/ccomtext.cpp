#include "bus/ccomtext.h"

#include <QStringList>
#include <algorithm>

#include "bus/chipcomcrc.h"
#include "core/chipcomcodes.h"
#include "core/strtools.h"

std::vector<bool> CComSecretPositions(const QByteArray& telegram) {
  std::vector<bool> secret(size_t(telegram.size()), false);
  if (telegram.size() < 2) return secret;
  auto mark = [&](int from, int to) {
    for (int i = from; i <= to && i < telegram.size(); ++i) secret[size_t(i)] = true;
  };
  int to = -1;
  const quint8 service = quint8(telegram[1]);
  switch (service) {
    case K2_2_REQUEST_ACCESS:
      mark(4, 5);
      to = 5;
      break;
    case K2_3_ACCESS_RESPONSE:
      mark(2, 3);
      to = 3;
      break;
    default:
      if ((service & 0xF0) != K6_WRITE) return secret;
      // Items [number hi][number lo][value hi][value lo] from byte 2 on.
      for (int i = 2; i + 3 < telegram.size(); i += 4) {
        const quint16 number = quint16(quint8(telegram[i])) << 8 | quint8(telegram[i + 1]);
        if (number != CComPinInfoNumber && number != CComTestModeInfoNumber) continue;
        mark(i + 2, i + 3);
        to = i + 3;
      }
      if (to < 0) return secret;
      break;
  }
  // The CRC would give away part of the secret.
  const int crc = quint8(telegram[0]);
  if (crc > to && crc < telegram.size()) secret[size_t(crc)] = true;
  return secret;
}

std::vector<bool> CComReplySecretPositions(const QByteArray& request, const QByteArray& reply) {
  std::vector<bool> secret(size_t(reply.size()), false);
  if (request.size() < 2 || reply.isEmpty() || (quint8(request[1]) & 0xF0) != K5_READ) return secret;
  const int count = quint8(request[1]) & 0x0F;
  int to = -1;
  // The values stand in request order from byte 1 on, two bytes each.
  for (int k = 0; k < count && 3 + 2 * k < request.size(); ++k) {
    const quint16 number = quint16(quint8(request[2 + 2 * k])) << 8 | quint8(request[3 + 2 * k]);
    if (number != CComPinInfoNumber && number != CComTestModeInfoNumber) continue;
    for (int i = 1 + 2 * k; i <= 2 + 2 * k && i < reply.size(); ++i) secret[size_t(i)] = true;
    to = 2 + 2 * k;
  }
  if (to < 0) return secret;
  const int crc = quint8(reply[0]);
  if (crc > to && crc < reply.size()) secret[size_t(crc)] = true;
  return secret;
}

bool CComAnySecret(const std::vector<bool>& positions) {
  return std::find(positions.begin(), positions.end(), true) != positions.end();
}

QString HexText(const QByteArray& bytes, const std::vector<bool>& mask) {
  QString text;
  text.reserve(bytes.size() * 3);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const bool hidden = size_t(i) < mask.size() && mask[size_t(i)];
    text += hidden ? QStringLiteral("**") : IntToHexBytes(quint8(bytes[i]), 1);
    text += QLatin1Char(' ');
  }
  return text;
}

std::optional<QByteArray> ParseHexTelegram(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  QByteArray bytes;
  for (const QString& token : text.split(QLatin1Char(' '))) {
    bool ok = false;
    const qint32 value = HexToInt(token, &ok);  // an empty token is 0
    if (!ok || token.size() > 2 || value < 0 || value > 0xFF) return std::nullopt;
    bytes.append(char(quint8(value)));
    if (bytes.size() > CComMaxTypedBytes) return std::nullopt;
  }
  return bytes;
}

QByteArray CComRawTelegram(const QByteArray& bytes) {
  if (bytes.isEmpty()) return {};
  QByteArray t = bytes;
  ChipComAppendCrc(nullptr, t);
  return t;
}
