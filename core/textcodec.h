#pragma once
// The text encoding of the program's files. Files written by the old Windows
// program are 8-bit Windows-1252; files edited since may be UTF-8. A file is
// taken as UTF-8 when its bytes are valid UTF-8, else as Windows-1252 (with its
// own table for 0x80..0x9F, which Latin-1 would turn into control characters).

#include <QByteArray>
#include <QString>

// Decodes bytes read from one of the program's files. A leading UTF-8 byte
// order mark is dropped from the text. *wasUtf8 is set when the file must be
// written back as UTF-8: it starts with a byte order mark, or it holds UTF-8
// multi-byte sequences. Plain ASCII counts as Windows-1252, the encoding the
// old program's files have.
QString DecodeFileText(const QByteArray& bytes, bool* wasUtf8 = nullptr);
// As above; *hadBom tells whether the bytes started with a UTF-8 byte order mark.
QString DecodeFileText(const QByteArray& bytes, bool* wasUtf8, bool* hadBom);

// Decodes bytes as Windows-1252 whatever they look like (device data, not files).
QString DecodeWindows1252(const QByteArray& bytes);
// Encodes text as Windows-1252; unmappable characters become '?' (one per
// character, also for characters outside the basic plane).
QByteArray EncodeWindows1252(const QString& text);

// True when every character of text has a Windows-1252 byte.
bool FitsWindows1252(const QString& text);

// True when bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing beyond U+10FFFF, no sequence cut off at the end).
bool IsValidUtf8(const QByteArray& bytes);

// The UTF-8 byte order mark, EF BB BF.
inline constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
