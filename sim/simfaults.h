#pragma once
// Faults the simulator can be told to make, parsed from the text form shared by the API and --fault.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

struct SimFault {
  enum Kind {
    Silence,         // no answer
    Late,            // answer Arg ms later than usual
    LostByte,        // the last byte of the answer never arrives
    NotReady,        // 0x00
    Busy,            // 0x9E
    InvertedCrc,     // the answer telegram with its CRC complemented
    WrongVersion,    // 0x9F
    Denied,          // 0xA0
    Nak,             // 0x82
    BadCrc,          // the answer telegram with a CRC that is neither right nor inverted
    OtherProtocol,   // '?'
    GarbledEcho,     // the hardware echo comes back with one byte changed
    Split,           // the answer in two parts, Arg ms apart
    Short,           // a well-formed answer telegram Arg data bytes short (1 when not given)
    WrongId,         // wireless frame with another message id
    AdapterMessage,  // the adapter answers FF type 01 Arg instead of forwarding the answer
    Disconnect,      // the port vanishes at the next request; reopened after Arg ms when Arg > 0
    // RAdi2 handshake (Arg: the position of the device's answer in the handshake, 0..3; -1 default)
    Refuse,         // the letter answered 0xF0
    WAnswer,        // 'w' instead of the echo at Arg
    WrongEcho,      // the echo at Arg with its lowest bit flipped
    Garbage,        // garbage bytes every Arg ms, never ending until the faults are cleared
    AdapterStatus,  // the adapter answers status Arg without running the handshake
    // ChipCom data blocks (the device executes the request, changed as said)
    BlockAccept,     // a block write takes at most Arg bytes
    BlockTelSize,    // the block infos answer the telegram size Arg
    BlockSize,       // the block infos answer the size Arg
    BlockNoData,     // a block read is answered without data
    BlockBusy,       // a block service (K8 [..][84]) is answered busy, status 1, in the device's form
    AckOnly,         // 0x81 alone, without the data the answer carries (a challenge, a value)
  };
  Kind Type = Silence;
  int Count = 1;  // requests it applies to
  int Arg = 0;
  QByteArray Prefix;  // aimed: only requests that start with these bytes (empty: every request)

  bool Aims(const QByteArray& request) const { return Prefix.isEmpty() || request.startsWith(Prefix); }

  // "NAME[:COUNT][=ARG][@HEX]" (ARG and COUNT in either order; ARG decimal or 0x-hex; HEX an even number
  // of hex digits, the request's first bytes). nullopt when malformed.
  static std::optional<SimFault> Parse(const QString& spec);
  static QString Help();  // one line per fault, for --help

 private:
  static std::optional<SimFault> ParseUnaimed(const QString& spec);
};
