#include "sim/simfaults.h"

#include <QRegularExpression>

namespace {

struct TSimFaultName {
  const char* name;
  SimFault::Kind kind;
  bool needsArg;  // ARG required
  bool takesArg;  // ARG allowed
  int defaultArg;
  const char* help;
};

constexpr TSimFaultName kSimFaults[] = {
    {"silence", SimFault::Silence, false, false, 0, "silence[:n]         no answer"},
    {"late", SimFault::Late, true, true, 0, "late=MS[:n]         answer MS milliseconds late"},
    {"lostbyte", SimFault::LostByte, false, true, -1,
     "lostbyte[=POS][:n]  the last byte of the answer is lost (RAdi2: the answer at POS 0..3)"},
    {"notready", SimFault::NotReady, false, false, 0, "notready[:n]        answer 0x00 (not ready)"},
    {"busy", SimFault::Busy, false, false, 0, "busy[:n]            answer 0x9E (busy)"},
    {"invcrc", SimFault::InvertedCrc, false, false, 0, "invcrc[:n]          answer with an inverted CRC"},
    {"version", SimFault::WrongVersion, false, false, 0,
     "version[:n]         answer 0x9F (telegram version)"},
    {"denied", SimFault::Denied, false, false, 0, "denied[:n]          answer 0xA0 (access not allowed)"},
    {"nak", SimFault::Nak, false, false, 0,
     "nak[:n]             answer 0x82 (refused; RAdi2: a read ends with 0x15)"},
    {"badcrc", SimFault::BadCrc, false, false, 0, "badcrc[:n]          answer with a wrong CRC"},
    {"other", SimFault::OtherProtocol, false, false, 0,
     "other[:n]           answer '?' (other serial protocol; RAdi2: the letter answered 0x82)"},
    {"garbledecho", SimFault::GarbledEcho, false, false, 0,
     "garbledecho[:n]     hardware echo with one byte changed"},
    {"refuse", SimFault::Refuse, false, false, 0, "refuse[:n]          RAdi2: the letter answered 0xF0"},
    {"wecho", SimFault::WAnswer, false, true, 0,
     "wecho[=POS][:n]     RAdi2: 'w' instead of the echo of the letter (0) or the address (1)"},
    {"wrongecho", SimFault::WrongEcho, false, true, 2,
     "wrongecho[=POS][:n] RAdi2: the echo at POS 0..2 (default 2) with its lowest bit flipped"},
    {"garbage", SimFault::Garbage, false, true, 20,
     "garbage[=MS]        RAdi2: from the next letter on a garbage byte every MS ms (20) until cleared"},
    {"status", SimFault::AdapterStatus, true, true, 0,
     "status=CODE[:n]     RAdi2 adapter: answers status CODE (1..255) without a handshake"},
    {"split", SimFault::Split, false, true, 50, "split[=MS][:n]      answer in two parts MS ms apart (50)"},
    {"short", SimFault::Short, false, true, 1,
     "short[=N][:n]       answer telegram N data bytes short (1)"},
    {"wrongid", SimFault::WrongId, false, false, 0,
     "wrongid[:n]         wireless answer with another message id"},
    {"adaptermsg", SimFault::AdapterMessage, false, true, 11,
     "adaptermsg[=CODE][:n] adapter message FF type 01 CODE (11: other protocol)"},
    {"accept", SimFault::BlockAccept, true, true, 0, "accept=N[:n]        a block write takes at most N bytes"},
    {"telsize", SimFault::BlockTelSize, true, true, 0,
     "telsize=N[:n]       the block infos answer telegram size N"},
    {"blocksize", SimFault::BlockSize, true, true, 0, "blocksize=N[:n]     the block infos answer size N"},
    {"nodata", SimFault::BlockNoData, false, false, 0, "nodata[:n]          a block read answered without data"},
    {"blockbusy", SimFault::BlockBusy, false, false, 0,
     "blockbusy[:n]       the next n block services (84 80 03/04/06/10) answered busy (status 1)"},
    {"disconnect", SimFault::Disconnect, false, true, 0,
     "disconnect[=MS]     port vanishes at the next request; back after MS ms"},
    {"ackonly", SimFault::AckOnly, false, false, 0, "ackonly[:n]         answer 0x81 alone, without its data"},
};

std::optional<int> ParseArg(const QString& text) {
  bool ok = false;
  int v = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toInt(&ok, 16)
                                                                    : text.toInt(&ok, 10);
  if (!ok || v < 0) return std::nullopt;
  return v;
}

}  // namespace

std::optional<SimFault> SimFault::Parse(const QString& whole) {
  QString spec = whole.trimmed();
  QByteArray prefix;
  if (const qsizetype at = spec.indexOf(QLatin1Char('@')); at >= 0) {
    static const QRegularExpression hex(QStringLiteral("^([0-9a-fA-F]{2})+$"));
    const QString digits = spec.mid(at + 1);
    if (!hex.match(digits).hasMatch()) return std::nullopt;
    prefix = QByteArray::fromHex(digits.toLatin1());
    spec.truncate(at);
  }
  std::optional<SimFault> fault = ParseUnaimed(spec);
  if (fault) fault->Prefix = prefix;
  return fault;
}

std::optional<SimFault> SimFault::ParseUnaimed(const QString& spec) {
  static const QRegularExpression re(
      QStringLiteral("^([a-z]+)(?::(\\d+))?(?:=((?:0x)?[0-9a-fA-F]+))?(?::(\\d+))?$"));
  const QRegularExpressionMatch m = re.match(spec.trimmed().toLower());
  if (!m.hasMatch()) return std::nullopt;
  const QString count1 = m.captured(2), arg = m.captured(3), count2 = m.captured(4);
  if (!count1.isEmpty() && !count2.isEmpty()) return std::nullopt;
  for (const TSimFaultName& f : kSimFaults) {
    if (m.captured(1) != QLatin1String(f.name)) continue;
    SimFault fault;
    fault.Type = f.kind;
    fault.Arg = f.defaultArg;
    if (!arg.isEmpty()) {
      if (!f.takesArg) return std::nullopt;
      const std::optional<int> v = ParseArg(arg);
      if (!v) return std::nullopt;
      fault.Arg = *v;
    } else if (f.needsArg) {
      return std::nullopt;
    }
    const QString count = count1.isEmpty() ? count2 : count1;
    if (!count.isEmpty()) {
      fault.Count = count.toInt();
      if (fault.Count < 1 || f.kind == Disconnect || f.kind == Garbage) return std::nullopt;
    }
    if (f.kind == AdapterMessage && fault.Arg > 0xFF) return std::nullopt;
    if ((f.kind == BlockAccept || f.kind == BlockTelSize) && fault.Arg > 0xFF) return std::nullopt;
    if (f.kind == BlockSize && fault.Arg > 0xFFFF) return std::nullopt;
    if (f.kind == AdapterStatus && (fault.Arg < 1 || fault.Arg > 0xFF)) return std::nullopt;
    if ((f.kind == LostByte && fault.Arg > 3) || (f.kind == WAnswer && fault.Arg > 1) ||
        (f.kind == WrongEcho && fault.Arg > 2) || (f.kind == Garbage && fault.Arg < 1))
      return std::nullopt;
    return fault;
  }
  return std::nullopt;
}

QString SimFault::Help() {
  QString text;
  for (const TSimFaultName& f : kSimFaults)
    text += QLatin1String("  ") + QLatin1String(f.help) + QLatin1Char('\n');
  text += QLatin1String("  clear               drop every queued fault\n");
  text += QLatin1String("  FAULT@HEX           ChipCom: only requests starting with bytes HEX (e.g. nak@0652)\n");
  return text;
}
