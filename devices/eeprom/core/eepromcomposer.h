#pragma once
// The write composer: turns the two images into the items of one write
// buffer. The parts, each chosen by the window:
//   identity   ten 'C' items at 239..248; 239..242 and 245..247 (devices
//              whose ident has a variable middle); none (a synchronous check
//              runs before); none at all
//   body       the bytes of the write span where EditImage differs from
//              DeviceImage, ascending; or every byte of the span ("Transfer
//              all data?" answered Yes)
//   target     'W' into the EEPROM, or 'S'/'Y' into a RAM/XRAM copy (the
//              address moved by a fixed offset); a write of several spans
//              (blocks) names the target of each
//   mirror     after a span's 'W' items, the same bytes in the same order
//              'S'/'Y' into the block's RAM/XRAM mirror (a device that works
//              from the mirror and keeps the EEPROM for the next start)
//   tail       the closing item 'S' 0 at 0; date and order bytes (day, month,
//              year; or the packed month/year then the day, and an order given
//              as argument then code); a
//              function-code pair whose check byte a policy computes; none
//
// Pure: no messages, no buffers. The job engine puts the items into a buffer.

#include <QDate>
#include <QList>
#include <QtGlobal>
#include <functional>

#include "devices/eeprom/core/eepromimage.h"

struct TComposedItem {
  char Cmd = 0;
  quint16 Addr = 0;
  quint8 Value = 0;
  bool Linked = true;  // false: the identity items, tied to no device address
  bool operator==(const TComposedItem&) const = default;
};

enum class TIdentityItems { Full, Partial, None };
enum class TWriteTarget { Eeprom, RamCopy, XramCopy };
enum class TWriteTail { Closing, DateOrder, PackedDateOrder, FunctionCode, None };

struct TComposerPolicy {
  TIdentityItems Identity = TIdentityItems::Full;
  TWriteTarget Target = TWriteTarget::Eeprom;
  int TargetOffset = 0;  // RAM/XRAM copy: address = EEPROM address + offset
  TWriteTail Tail = TWriteTail::Closing;
  // DateOrder: the EEPROM addresses of day, month, year (two digits) and the
  // order byte with its value.
  int DateAddress = -1;
  int OrderAddress = -1;
  quint8 OrderValue = 0;
  // PackedDateOrder: DateAddress the month/year byte, the day behind it; the
  // order's argument goes to OrderAddress + 1 before its code (OrderValue).
  quint8 OrderArgument = 0;
  // FunctionCode: address of the code and of its check byte (-1: the byte
  // behind the code), the code, and the check byte's rule (the family's;
  // unset: the complement).
  int FunctionAddress = -1;
  int FunctionCheckAddress = -1;
  quint8 FunctionCode = 0;
  std::function<quint8(quint8 code)> FunctionCheck;
  // The mirror of a 'W' write (Eeprom: none): its letter's memory, at
  // EEPROM address + MirrorOffset.
  TWriteTarget Mirror = TWriteTarget::Eeprom;
  int MirrorOffset = 0;
};

// The month in the high nibble, (year - 2000) mod 16 in the low one: a later
// year never overwrites the month.
quint8 PackedMonthYear(const QDate& date);

// The identity addresses of a policy, in sending order.
QList<quint16> IdentityAddresses(TIdentityItems identity);

struct TComposedWrite {
  QList<TComposedItem> Items;
  int IdentityCount = 0;
  int BodyCount = 0;  // 0: nothing changed
};

// One span of a write: its EEPROM bytes and where they go.
struct TWriteSpan {
  int First = 0;
  int Last = -1;
  TWriteTarget Target = TWriteTarget::Eeprom;
  int TargetOffset = 0;  // RAM/XRAM copy: address = EEPROM address + offset
  // A span written into the EEPROM may be mirrored (see TComposerPolicy::Mirror).
  TWriteTarget Mirror = TWriteTarget::Eeprom;
  int MirrorOffset = 0;
  // "Transfer all data" writes this span whole too (not only the last one).
  bool WholeOnAll = false;
};

// The code-memory address of the ident's first character (the identity items read from it on).
constexpr int IdentityFirstAddress = 239;
constexpr int IdentityLength = 10;

// Composes a write of span first..last with the policy's target and mirror. all: every byte of the span.
TComposedWrite ComposeWrite(const TEepromImagePair& images, int first, int last, bool all,
                            const TComposerPolicy& policy, const QDate& today = QDate::currentDate());
// One write of several spans in order, each to its own target, behind one
// identity and before one tail (the policy's target is not used). all: every
// byte of the last span (the block the page handles last) and of the spans
// marked WholeOnAll, the others as they changed.
TComposedWrite ComposeWrite(const TEepromImagePair& images, const QList<TWriteSpan>& spans, bool all,
                            const TComposerPolicy& policy, const QDate& today = QDate::currentDate());
