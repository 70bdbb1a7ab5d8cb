#pragma once
// The editor's send string, its cyclic sending and its initialisation bytes,
// without widgets.
//
// "<letter>,<address>,<value>": on eBUS a capital letter goes out as one
// item; on the serial byte protocol ':' or a capital letter is one blocking
// exchange, and any other text is a single raw byte. Other protocols send
// nothing. Address 0..65535, value and raw byte 0..255; anything else is
// refused with " Value out of limits!" and nothing goes out.
//
// Cyclic sending counts the interval (whole seconds, at least 1) down a
// second at a time; the send goes out when the count was 1 and the count
// starts again from the interval.

#include <QString>
#include <optional>

inline constexpr const char* SendOutOfLimitsText = " Value out of limits!";

enum class TSendRoute { Nothing, Item, Exchange, RawByte, Refused };

struct TSendOrder {
  TSendRoute Route = TSendRoute::Nothing;
  char Letter = 0;
  quint16 Address = 0;
  quint8 Value = 0;
  bool operator==(const TSendOrder&) const = default;
};

// protocolName: the active protocol's name, empty without one.
TSendOrder ParseSendString(const QString& text, const QString& protocolName);

// The interval edit: whole seconds from 1 on; nullopt otherwise.
std::optional<int> SendInterval(const QString& text);

// One second of the countdown: the count shown next, or nullopt when the
// count is no number (the timer stops). *send: the count was 1.
std::optional<int> CountdownTick(const QString& count, bool* send);

// The raw byte of an initialisation choice (0..2): 253, 85 ('U'), 170 (0xAA).
std::optional<quint8> InitByte(int item);
