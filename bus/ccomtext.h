#pragma once
// ChipCom telegrams as text, for the tools that show or take them as hex
// bytes: the secret positions of a request (the rule the terminal log masks
// by), hex texts masked by it, and the hex text a user types turned into a
// telegram.
//
// A tool's echo of a request never shows more than the terminal log does:
// the PIN or level code of an access request, the answer to a challenge,
// the new PIN of a write of the PIN number, and the CRC after them, are "**".

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// The info number that holds the device PIN.
inline constexpr quint16 CComPinInfoNumber = 3154;
// The info number that takes the test-mode code.
inline constexpr quint16 CComTestModeInfoNumber = 4021;

// The positions of telegram (a request, CRC included or not) that carry a
// secret: K2_2_REQUEST_ACCESS bytes 4 and 5, K2_3_ACCESS_RESPONSE bytes 2
// and 3, the value bytes of every item of a K6_WRITE that writes
// CComPinInfoNumber or CComTestModeInfoNumber, and in each case the CRC (the byte the length byte
// points at) when it stands behind them. One flag per byte of telegram.
std::vector<bool> CComSecretPositions(const QByteArray& telegram);
bool CComAnySecret(const std::vector<bool>& positions);
// The positions of reply (CRC included or not) that carry a secret because of
// the request it answers: the value bytes of every number of a K5_READ that
// asks for CComPinInfoNumber or CComTestModeInfoNumber, and the CRC behind
// them. One flag per byte of reply; none for any other request.
std::vector<bool> CComReplySecretPositions(const QByteArray& request, const QByteArray& reply);

// Every byte as two upper-case hex digits followed by a blank ("12 34 "); a
// byte whose flag in mask is set shows as "** ". A mask shorter than bytes
// leaves the rest shown.
QString HexText(const QByteArray& bytes, const std::vector<bool>& mask = {});
// HexText of a request masked by its own secret positions.
inline QString MaskedHexText(const QByteArray& request) {
  return HexText(request, CComSecretPositions(request));
}
// HexText of a reply masked by the secrets its request asked for.
inline QString MaskedReplyText(const QByteArray& request, const QByteArray& reply) {
  return HexText(reply, CComReplySecretPositions(request, reply));
}

// The longest telegram (without its CRC) a typed text may give: the length
// byte cannot count more.
inline constexpr int CComMaxTypedBytes = 254;
// A telegram typed as hex byte texts separated by blanks, without its CRC:
// every character other than a blank joins the current token, a blank ends
// it, the end of the text ends the last one; each token is one byte. An
// empty token is a zero byte, so two blanks in a row or a blank at the end
// add a zero byte. nullopt for an empty text, a token that is not hex or
// above FF, or more than CComMaxTypedBytes bytes.
std::optional<QByteArray> ParseHexTelegram(const QString& text);

// bytes with the CRC-8 appended: a request exactly as typed, ready for a raw
// buffer. Empty for empty bytes.
QByteArray CComRawTelegram(const QByteArray& bytes);
