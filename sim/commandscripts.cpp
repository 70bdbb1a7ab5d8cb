/*
 * Plays the device program's reactions to single bytes being written and read, by changing other
 * bytes of the simulated memory. A command takes two writes, a code and then its complement, and
 * only the matching pair runs it. Some commands start a sequence that later reads move on: the
 * motor stop counts polls, and the calibration walks through a list of values until it ends or is
 * cancelled. The public methods take one mutex and pass on to Private, which holds the state
 * between calls and a log of what happened.
 */
#include "sim/commandscripts.h"

#include <mutex>

#include "sim/radi2memory.h"

namespace {

// Values of the calibration byte and of Info_Kali the scripts act on.
constexpr int kKaliTakeZero = 7;
constexpr int kKaliCancel = 8;
constexpr int kInfoSetZero = 21;     // the walk waits here for the zero position
constexpr int kInfoTakingZero = 22;  // shown after the zero position was taken
constexpr int kInfoCancelled = 31;
constexpr quint8 kManualFlag = 0x80;  // bit 7 of InfoXIst: the external inputs are off
// Bit 7 of the high byte of XEXT; a write without it moves no set point.
constexpr quint8 kSetPointFlag = 0x80;
constexpr quint8 kInputBits = 0x03;

// One byte (or bit) of the device by symbol.
struct TCell {
  SimRadi2Memory::Area Area = SimRadi2Memory::Ram;
  int Address = -1;
  quint8 Mask = 0;  // a bit symbol's mask; 0 for a byte
  bool Valid() const { return Address >= 0; }
};

// A symbol of any other class has no area here, and Cell then returns an invalid cell.
std::optional<SimRadi2Memory::Area> AreaOfClass(char cls) {
  switch (cls) {
    case 'D':
      return SimRadi2Memory::Ram;
    case 'X':
      return SimRadi2Memory::Xram;
    case 'R':
      return SimRadi2Memory::Eeprom;
    default:
      return std::nullopt;
  }
}

}  // namespace

// Base 0 lets each part choose its notation: 21,0x16,30 gives 21, 22 and 30, while a leading 0
// means octal. One bad part rejects the whole text, and so does an empty text, whose single part
// is no number.
std::optional<QList<int>> SimScriptOptions::ParseSequence(const QString& text) {
  QList<int> out;
  for (const QString& part : text.split(QLatin1Char(','))) {
    bool ok = false;
    const int v = part.trimmed().toInt(&ok, 0);
    if (!ok || v < 0 || v > 0xFF) return std::nullopt;
    out << v;
  }
  if (out.isEmpty()) return std::nullopt;
  return out;
}

class SimCommandScripts::Private {
 public:
  Private(SimRadi2Memory& memory, SimEepromDevice& device, const SimScriptOptions& options)
      : Mem(memory), Device(device), Options(options) {
    // Run takes the first element of the sequence, so it must not be empty.
    if (Options.KaliSequence.isEmpty()) Options.KaliSequence = SimScriptOptions().KaliSequence;
    for (const QStringList& s : device.Profile().Scripts) {
      // When several lines match, the last one sets the range. An operand that cannot be placed
      // gives -1, which keeps function 14 from clearing anything.
      if (s.size() == 3 && s.at(0).compare(QLatin1String("customer"), Qt::CaseInsensitive) == 0) {
        CustomerFirst = EepromOf(s.at(1));
        CustomerLast = EepromOf(s.at(2));
      }
    }
  }

  SimRadi2Memory& Mem;
  SimEepromDevice& Device;
  SimScriptOptions Options;
  // Guards the state below; the outer class takes it and the methods here expect it held. It is
  // not recursive, so nothing they call may come back into the public methods.
  mutable std::mutex Mu;
  QStringList Log;
  std::optional<quint8> PendingCode;  // a code waiting for its check byte
  int MotorReads = -1;                // reads of the Motor_Stopp byte since code 12; -1: not stopping
  QList<int> KaliWalk;                // the Info_Kali values still to show; empty: no calibration runs
  int CustomerFirst = -1, CustomerLast = -1;

  // Looks the symbol up by name. A symbol the table lacks gives an invalid cell, which Set and
  // SetBits ignore and Is never matches, so a script skips bytes the device does not have.
  TCell Cell(const char* name) const {
    TCell c;
    const std::optional<SimSymbolPlace> p = Mem.PlaceOf(QString::fromLatin1(name));
    if (!p) return c;
    const std::optional<SimRadi2Memory::Area> area = AreaOfClass(p->Class);
    if (!area) return c;
    c.Area = *area;
    c.Address = p->Address;
    c.Mask = p->BitMask;
    return c;
  }
  // Takes a symbol with an optional offset, such as NAME+0x10 for 16 bytes behind NAME. Only class
  // R is accepted, since the result is used as an EEPROM address.
  int EepromOf(const QString& operand) const {
    const QStringList e = operand.split(QLatin1Char('+'));
    const std::optional<SimSymbolPlace> p = Mem.PlaceOf(e.at(0));
    if (!p || p->Class != 'R') return -1;
    return p->Address + (e.size() > 1 ? e.at(1).toInt(nullptr, 0) : 0);
  }
  static bool Is(const TCell& c, SimRadi2Memory::Area area, int address) {
    return c.Valid() && c.Area == area && c.Address == address;
  }
  void Set(const TCell& c, quint8 value) {
    if (c.Valid()) Mem.SetByte(c.Area, c.Address, value);
  }
  // Reads, changes and writes back, so the other bits stay: 0x81 with mask 0x80 switched off
  // becomes 0x01.
  void SetBits(const TCell& c, quint8 mask, bool on) {
    if (!c.Valid()) return;
    const quint8 old = Mem.Byte(c.Area, c.Address);
    Mem.SetByte(c.Area, c.Address, on ? quint8(old | mask) : quint8(old & ~mask));
  }
  void SetBit(const TCell& bit, bool on) { SetBits(bit, bit.Mask, on); }

  void Note(const QString& line) { Log << line; }

  void ManualMode(int handAuto, bool manual) {
    Set(Cell("HAND_AUTO"), quint8(handAuto));
    SetBits(Cell("InfoXIst"), kManualFlag, manual);
  }
  // Leaves info on show as the final value; with the walk empty, later reads no longer change it.
  void StopCalibration(int info) {
    KaliWalk.clear();
    Set(Cell("Info_Kali"), quint8(info));
    SetBit(Cell("PSZU_KALIB"), false);
  }

  void Run(quint8 code) {
    Note(QStringLiteral("function %1").arg(code));
    switch (code) {
      case 1:
        Device.TakeOverMirrors();
        // A motor stop still being counted is dropped, else later polls would set the bit again.
        MotorReads = -1;
        SetBit(Cell("Motor_Stopp"), false);
        break;
      case 2:
        Device.Refresh();
        ManualMode(0, false);
        MotorReads = -1;
        SetBit(Cell("Motor_Stopp"), false);
        break;
      case 3:
      case 8:
        // The first value is shown at once but stays in the list, so the first read shows it again
        // before the walk moves on.
        KaliWalk = Options.KaliSequence;
        Set(Cell("Info_Kali"), quint8(KaliWalk.first()));
        SetBit(Cell("PSZU_KALIB"), true);
        break;
      case 5:
        Set(Cell("F_Code"), 0);
        break;
      case 6:
      case 7:
        Set(Cell("Info_Kali"), quint8(Options.KaliAnalog));
        break;
      case 9:
        ManualMode(1, true);
        break;
      case 10:
        ManualMode(2, true);
        break;
      case 11:
        ManualMode(0, false);
        break;
      case 12:
        // Counting starts at 0 with the bit cleared; Reading sets it once enough polls have come.
        MotorReads = 0;
        SetBit(Cell("Motor_Stopp"), false);
        break;
      case 14:
        // Both ends belong to the range: addresses 0x10 to 0x1F are 16 bytes.
        if (CustomerFirst >= 0 && CustomerLast >= CustomerFirst)
          Mem.SetBytes(SimRadi2Memory::Eeprom, CustomerFirst,
                       QByteArray(CustomerLast - CustomerFirst + 1, '\0'));
        break;
      default:
        break;
    }
  }

  void Written(char letter, int address, quint8 value) {
    const std::optional<SimRadi2Memory::Area> area = SimRadi2Memory::AreaOf(letter);
    if (!area) return;
    // Only writes with the letter S count as code or check byte, even if another letter reaches
    // the same address.
    const bool code = Is(Cell("USR_Func"), *area, address) && letter == 'S';
    const bool check = Is(Cell("USR_FuncINV"), *area, address) && letter == 'S';
    // The pair is two items in a row: whatever else comes between breaks it.
    if (PendingCode && !check) {
      Note(QStringLiteral("function %1 without a check byte").arg(*PendingCode));
      PendingCode.reset();
    }
    if (code) {
      PendingCode = value;
      return;
    }
    if (check) {
      if (!PendingCode) {
        Note(QStringLiteral("check byte 0x%1 without a code").arg(value, 2, 16, QLatin1Char('0')));
        return;
      }
      const quint8 c = *PendingCode;
      PendingCode.reset();
      // Code 3 needs the check byte 0xFC. The pending code is already dropped here, so after a
      // mismatch both bytes have to be sent again.
      if (value != quint8(0xFF - c)) {
        Note(QStringLiteral("function %1 refused: check byte 0x%2")
                 .arg(c)
                 .arg(value, 2, 16, QLatin1Char('0')));
        return;
      }
      Run(c);
      return;
    }
    if (Is(Cell("USER_Kali"), *area, address)) {
      Note(QStringLiteral("calibration %1").arg(value));
      if (KaliWalk.isEmpty()) return;
      if (value == kKaliTakeZero) {
        // Skips the rest of the walk: from 20, 21, 30 it becomes 22, 30, so the next read shows 22
        // and the one after it shows 30 and ends the calibration.
        KaliWalk = {kInfoTakingZero, KaliWalk.last()};
        Set(Cell("Info_Kali"), kInfoTakingZero);
      } else if (value == kKaliCancel) {
        StopCalibration(kInfoCancelled);
      }
      return;
    }
    const TCell xext = Cell("XEXT");
    if (letter == 'S' && Is(xext, *area, address) && (value & kSetPointFlag)) {
      // The low byte comes from memory, so it has to be stored before the high byte is reported.
      // High byte 0x83 with low byte 0x20 gives 0x0320 = 800.
      const int low = Mem.Byte(xext.Area, xext.Address + 1);
      const int setPoint = (value & ~kSetPointFlag) << 8 | low;
      const TCell xist = Cell("XIST");
      if (xist.Valid()) {
        QByteArray bytes;
        bytes.append(char(setPoint >> 8)).append(char(setPoint & 0xFF));
        Mem.SetBytes(xist.Area, xist.Address, bytes);
      }
      Note(QStringLiteral("set point %1").arg(setPoint));
      return;
    }
    if (Is(Cell("EB00Varnik"), *area, address) || Is(Cell("EB_0000"), *area, address)) {
      const TCell io = Cell("InfoIO");
      if (io.Valid())
        Mem.SetByte(io.Area, io.Address,
                    quint8((Mem.Byte(io.Area, io.Address) & ~kInputBits) | (value & kInputBits)));
      Note(QStringLiteral("inputs %1").arg(value));
      return;
    }
    if (Is(Cell("AnaVarnik"), *area, address)) {
      Set(Cell("InfoAnalog"), value);
      Note(QStringLiteral("analog %1").arg(value));
    }
  }

  void Reading(char letter, int address) {
    const std::optional<SimRadi2Memory::Area> area = SimRadi2Memory::AreaOf(letter);
    if (!area) return;
    const TCell motor = Cell("Motor_Stopp");
    if (MotorReads >= 0 && Is(motor, *area, address)) {
      // With MotorStopPolls = 3 the first two reads leave the bit clear and the third sets it; -1
      // then ends the counting.
      if (++MotorReads >= Options.MotorStopPolls) {
        SetBit(motor, true);
        MotorReads = -1;
      }
    }
    const TCell info = Cell("Info_Kali");
    if (!KaliWalk.isEmpty() && Is(info, *area, address)) {
      const int shown = KaliWalk.first();
      Set(info, quint8(shown));
      // Tested before the waiting value, so a walk whose last entry is 21 ends there. Anywhere
      // else 21 stays in front, read after read, until a write to USER_Kali takes the zero
      // position or cancels.
      if (KaliWalk.size() == 1)
        StopCalibration(shown);
      else if (shown != kInfoSetZero)
        KaliWalk.removeFirst();
    }
  }
};

SimCommandScripts::SimCommandScripts(SimRadi2Memory& memory, SimEepromDevice& device,
                                     const SimScriptOptions& options)
    : d(std::make_unique<Private>(memory, device, options)) {}

SimCommandScripts::~SimCommandScripts() = default;

// Both command symbols must be there and in class D; without the pair no command could run.
bool SimCommandScripts::AppliesTo(const SimEepromProfile& profile) {
  const std::optional<SimSymbolPlace> code = profile.Table.PlaceOf(QStringLiteral("USR_Func"));
  const std::optional<SimSymbolPlace> check = profile.Table.PlaceOf(QStringLiteral("USR_FuncINV"));
  return code && check && code->Class == 'D' && check->Class == 'D';
}

void SimCommandScripts::Written(char letter, int address, quint8 value) {
  std::lock_guard<std::mutex> lock(d->Mu);
  d->Written(letter, address, value);
}

void SimCommandScripts::Reading(char letter, int address) {
  std::lock_guard<std::mutex> lock(d->Mu);
  d->Reading(letter, address);
}

// Returns a copy made under the lock, so the caller can go through it while further lines are
// added.
QStringList SimCommandScripts::Log() const {
  std::lock_guard<std::mutex> lock(d->Mu);
  return d->Log;
}

void SimCommandScripts::ClearLog() {
  std::lock_guard<std::mutex> lock(d->Mu);
  d->Log.clear();
}
