#pragma once
// Small text helpers shared by the whole program: hexadecimal and binary
// texts of numbers, printable forms of bytes, integer conversion with a
// success flag, and the key/value tokenizer of the list-file reader.
// (The message-pumping wait WaitMs lives in core/ticks.h.)

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Hexadecimal text of the lowest n bytes of value, two upper-case digits per
// byte, most significant first, no separators. n outside 1..4 counts as 4.
// IntToHexBytes(0x1A2B, 2) == "1A2B", IntToHexBytes(0x1A2B, 1) == "2B".
QString IntToHexBytes(quint32 value, int n);

// Binary text of the lowest n bytes of value ("1"/"0" per bit, bit 8n-1 first).
// n outside 1..4 counts as 4. IntToBinBytes(5, 1) == "00000101".
QString IntToBinBytes(quint32 value, int n);

// True when bit (taken modulo 32) of value is set.
bool BitIsSet(quint32 value, int bit);

// The value of a hexadecimal text (digits 0-9, a-f, A-F; only the first eight
// digits count, the result wraps to 32 bits like the device's registers).
// An empty text is 0. A text holding any other character is invalid: the
// answer is 0 and *ok (when given) is false; otherwise *ok is true.
qint32 HexToInt(const QString& text, bool* ok = nullptr);

// The byte itself when it is from 32 to 127, otherwise "<" + decimal + ">"
// (13 -> "<13>", 200 -> "<200>").
QString ByteToPrintable(quint8 b);

// Two upper-case hexadecimal digits and one blank per byte, also after the last.
QString BytesToHex(const QByteArray& bytes);

// The platform's standard integer conversion: leading blanks skipped, an
// optional sign, "$", "x", "X", "0x" or "0X" before hexadecimal digits (up to
// eight, wrapping to 32 bits). True only when the whole text converts without
// overflow; an empty text does not. value is 0 when the answer is false.
bool StrToIntOk(const QString& text, int& value);

// mode above 1: trailing blanks removed, but never the first character (a text
// of blanks keeps one blank). mode 1 or below: leading blanks removed.
QString TrimBlanks(const QString& text, int mode);

// The larger of the text's length and width.
int MaxTextLength(const QString& text, int width);

// The key/value tokenizer of the list-file reader. A line holds pairs such as
// "B=Title;V=X": keys end at an assignment character, pairs at a separator;
// an end character ends the pair and the rest of the line.
struct TTextParser {
  QString AssignChars;     // empty: the parser reads values only (Key is a blank)
  QString SeparatorChars;  // characters that end a pair
  QString EndChars;        // characters that end a pair and the rest of the line
  QString Key;             // key of the last pair read
  QString Value;           // value of the last pair read

  // Stores the three character sets and empties Key and Value. lineStart is
  // accepted for the callers' sake and has no effect.
  void Init(const QString& assign, const QString& separators, const QString& endChars,
            const QString& lineStart = QString());

  // Reads one pair of line starting at the 1-based position pos. True when a
  // complete pair (key and value both not empty) was read into Key and Value;
  // pos then stands on the first character of the next pair (or past the end
  // of the line). A false answer ends the line: pos is put past its end (at
  // least 257), so a caller looping "while pos <= length" stops. Keys and
  // values keep their blanks; callers trim them (TrimBlanks).
  bool NextPair(const QString& line, int& pos);
};
