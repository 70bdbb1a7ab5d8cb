#include "sim/radi2device.h"

#include "sim/radi2memory.h"

namespace {

constexpr quint8 kAck = 0x06;
constexpr quint8 kNak = 0x15;
constexpr quint8 kReady = '?';
constexpr quint8 kRefused = 0xF0;
constexpr quint8 kChipComRefusal = 0x82;
constexpr quint8 kWait = 'w';

// Position of the device's answers in a handshake.
constexpr int kPosLetter = 0;
constexpr int kPosAddress = 1;
constexpr int kPosValue = 2;
constexpr int kPosFinal = 3;

bool IsAsciiLetter(quint8 b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

}  // namespace

SimRadi2Device::SimRadi2Device(SimRadi2Memory* memory, bool viaAdapter)
    : m_memory(memory), m_viaAdapter(viaAdapter) {}

bool SimRadi2Device::IsReadLetter(char letter) {
  switch (letter) {
    case 'A':
    case 'C':
    case 'D':
    case 'E':
    case 'G':
    case 'H':
    case 'K':
    case 'M':
    case 'Q':
    case 'R':
    case 'T':
    case 'X':
      return true;
    default:
      return false;
  }
}

bool SimRadi2Device::IsWriteLetter(char letter) {
  switch (letter) {
    case 'B':
    case 'F':
    case 'I':
    case 'J':
    case 'L':
    case 'N':
    case 'P':
    case 'S':
    case 'V':
    case 'W':
    case 'Y':
    case 'Z':
      return true;
    default:
      return false;
  }
}

void SimRadi2Device::Decode(char letter, quint8 address, int xramPage, char* memoryLetter, int* fullAddress) {
  struct TPage {
    char Read, Write;
    int Offset;
  };
  static constexpr TPage kPages[] = {{'R', 'W', 0},    {'T', 'Z', 256},  {'M', 'N', 512},  {'E', 'F', 768},
                                     {'K', 'L', 1024}, {'H', 'J', 1280}, {'Q', 'V', 1536}, {'A', 'B', 1792}};
  for (const TPage& p : kPages) {
    if (letter == p.Read || letter == p.Write) {
      *memoryLetter = letter == p.Read ? 'R' : 'W';
      *fullAddress = p.Offset + address;
      return;
    }
  }
  *memoryLetter = letter;
  *fullAddress = (letter == 'X' || letter == 'Y') ? (xramPage & 0xFF) << 8 | address : address;
}

void SimRadi2Device::Reset() {
  m_state = TState::Idle;
  m_fault.reset();
  m_wUsed = false;
}

bool SimRadi2Device::FaultAt(SimFault::Kind kind, int pos) const {
  if (!m_fault || m_fault->Type != kind) return false;
  if (kind == SimFault::LostByte && m_fault->Arg < 0) return pos == kPosFinal;
  return m_fault->Arg == pos;
}

void SimRadi2Device::Answer(TOutput& out, int pos, quint8 byte) {
  if (m_fault && m_fault->Type == SimFault::Late) out.DelayMs = m_fault->Arg;
  if (FaultAt(SimFault::LostByte, pos)) return;
  if (FaultAt(SimFault::WrongEcho, pos)) byte ^= 0x01;
  out.Bytes = QByteArray(1, char(byte));
}

SimRadi2Item SimRadi2Device::Item() const {
  SimRadi2Item item;
  item.Letter = m_letter;
  item.Address = m_address;
  int full = 0;
  Decode(m_letter, m_address, m_memory->XramPage(), &item.Memory, &full);
  item.FullAddress = quint16(full);
  item.Value = m_value;
  item.Write = IsWriteLetter(m_letter);
  item.ViaAdapter = m_viaAdapter;
  return item;
}

SimRadi2Device::TOutput SimRadi2Device::Idle(quint8 byte,
                                             const std::function<std::optional<SimFault>()>& takeFault) {
  TOutput out;
  const char letter = char(byte);
  if (!IsAsciiLetter(byte)) {
    out.Bytes = QByteArray(1, char(kReady));
    return out;
  }
  if (!IsReadLetter(letter) && !IsWriteLetter(letter)) {
    out.Bytes = QByteArray(1, char(kRefused));
    return out;
  }
  out.StartedRequest = letter;
  m_fault = takeFault ? takeFault() : std::nullopt;
  m_wUsed = false;
  m_letter = letter;
  if (m_fault) {
    switch (m_fault->Type) {
      case SimFault::Silence:
        m_state = TState::Deaf;
        return out;
      case SimFault::Disconnect:
        out.Unplug = true;
        out.ReplugMs = m_fault->Arg;
        Reset();
        return out;
      case SimFault::Garbage:
        out.GarbageMs = m_fault->Arg;
        Reset();
        return out;
      case SimFault::OtherProtocol:
        Answer(out, kPosLetter, kChipComRefusal);
        Reset();
        return out;
      case SimFault::Refuse:
        Answer(out, kPosLetter, kRefused);
        Reset();
        return out;
      default:
        break;
    }
  }
  m_state = TState::WaitAddress;
  if (FaultAt(SimFault::WAnswer, kPosLetter)) {
    m_wUsed = true;
    Answer(out, -1, kWait);
  } else {
    Answer(out, kPosLetter, byte);
  }
  return out;
}

SimRadi2Device::TOutput SimRadi2Device::Feed(quint8 byte, TimePoint at,
                                             const std::function<std::optional<SimFault>()>& takeFault) {
  std::optional<SimRadi2Item> left;
  if (m_seen && m_state != TState::Idle && at - m_last > std::chrono::milliseconds(IdleResetMs)) {
    // A request silenced by its fault is no item the master left.
    if (m_state != TState::Deaf) left = Item();
    Reset();
  }
  m_seen = true;
  m_last = at;
  TOutput out;
  switch (m_state) {
    case TState::Idle:
      out = Idle(byte, takeFault);
      out.Abandoned = left;
      return out;
    case TState::Deaf:
      return out;
    case TState::WaitAddress:
      if (FaultAt(SimFault::WAnswer, kPosAddress) && !m_wUsed) {
        // The device asks for the address once more.
        m_wUsed = true;
        Answer(out, -1, kWait);
        return out;
      }
      m_address = byte;
      m_state = TState::WaitThird;
      Answer(out, kPosAddress, byte);
      return out;
    case TState::WaitThird:
      if (IsReadLetter(m_letter)) {
        char memoryLetter = 0;
        int full = 0;
        Decode(m_letter, m_address, m_memory->XramPage(), &memoryLetter, &full);
        const int value = m_memory->ServeRead(memoryLetter, full);
        quint8 v = value < 0 ? 0 : quint8(value);
        if (FaultAt(SimFault::WrongEcho, kPosValue)) v ^= 0x01;
        m_value = v;
        m_state = TState::WaitValueEcho;
        if (m_fault && m_fault->Type == SimFault::Late) out.DelayMs = m_fault->Arg;
        if (!FaultAt(SimFault::LostByte, kPosValue)) out.Bytes = QByteArray(1, char(v));
        return out;
      }
      m_value = byte;
      m_state = TState::WaitAck;
      Answer(out, kPosValue, byte);
      return out;
    case TState::WaitValueEcho: {
      const bool good = byte == m_value && !(m_fault && m_fault->Type == SimFault::Nak);
      Answer(out, kPosFinal, good ? kAck : kNak);
      SimRadi2Item item = Item();
      item.Acked = good;
      out.Done = item;
      Reset();
      return out;
    }
    case TState::WaitAck: {
      if (byte != kAck && byte != kNak) {
        // Not the end of this handshake: it is dropped, and the byte is taken as in idle.
        const SimRadi2Item dropped = Item();
        Reset();
        out = Idle(byte, takeFault);
        out.Abandoned = dropped;
        return out;
      }
      SimRadi2Item item = Item();
      item.Acked = byte == kAck;
      char memoryLetter = 0;
      int full = 0;
      Decode(m_letter, m_address, m_memory->XramPage(), &memoryLetter, &full);
      if (item.Acked) m_memory->Write(memoryLetter, full, m_value);
      if (ValueAfterAck) {
        const int held = m_memory->Read(memoryLetter, full);
        Answer(out, kPosFinal, held < 0 ? m_value : quint8(held));
      }
      out.Done = item;
      Reset();
      return out;
    }
  }
  return out;
}
