/*
 * Plays the device side of an info-number protocol: one request telegram goes in, one reply comes
 * out, and its effects stay in the object for the next request. Handle picks who answers, trying
 * the handlers for a service with its code first and the built-in services last. The access level
 * and the programming mode, changed by services of their own, decide what the info-number and
 * block writes accept. Info numbers are the shared data: reads, writes, the PIN check and the
 * block checksums use the same map. A client usually gains a level, turns programming mode on,
 * writes, asks for the checksum and writes the check cell.
 */
#include "sim/chipcomdevice.h"

#include <algorithm>
#include <memory>

#include "core/accesscodes.h"
#include "core/accesskeys.h"
#include "core/blockconfirm.h"
#include "core/func.h"
#include "sim/coordinatormanual.h"
#include "sim/fsoecheck.h"
#include "sim/servicecommands.h"
#include "sim/simwire.h"

namespace {

// QByteArray holds plain char, which may be signed; without the cast a byte such as 0x90 could
// turn negative and spoil comparisons and shifts.
quint8 TelegramAt(const QByteArray& t, int i) { return static_cast<quint8>(t.at(i)); }
// High byte first: the bytes 0x0C 0x52 give 0x0C52 = 3154. The caller makes sure that byte i + 1
// exists.
quint16 TelegramWord(const QByteArray& t, int i) {
  return static_cast<quint16>(TelegramAt(t, i) << 8 | TelegramAt(t, i + 1));
}

// Answered for a number the device does not have, so that a read of several numbers still returns
// one word for each.
constexpr quint16 kNoValue = 0x8000;

}  // namespace

// Memory spans the whole 16-bit address range, so an address masked with 0xFFFF is a valid index.
// The CRC query handlers capture this, so the object has to stay at its address.
SimChipComState::SimChipComState(const SimProfile& profile)
    : Blocks(profile.Blocks), Memory(0x10000, '\0'), ProcessImages(profile.Images), m_numbers(profile.Numbers) {
  ShortBlockStatus = profile.ShortBlockStatus;
  Process.ShortImage = profile.ShortProcessImage;
  FixedAccessCodes = profile.FixedAccessCodes;
  FSoECheck.BusyAnswers = profile.FSoECheckBusy;
  FSoECheck.EndStatus = profile.FSoECheckStatus;
  // A registration further down for the same service and code replaces the one made here.
  for (const SimProfile::CrcQuery& q : profile.CrcQueries)
    q.Reseal ? AnswerReseal(q.Service, q.Code, q.Block) : AnswerBlockCrcQuery(q.Service, q.Code, q.Block);
  RegisterSimServiceCommands(*this);
  RegisterSimCoordinatorManual(*this);
  RegisterSimStatisticsClears(*this);
  RegisterSimK15Memory(*this);
  RegisterSimFSoECheck(*this);
}

quint16 SimChipComState::InfoValue(quint16 number) const {
  auto it = m_numbers.constFind(number);
  return it == m_numbers.constEnd() ? kNoValue : it->Value;
}

void SimChipComState::SetInfoValue(quint16 number, quint16 value) {
  auto it = m_numbers.find(number);
  if (it == m_numbers.end()) {
    // A number set from outside becomes readable; nobody may write it until a profile says so.
    SimInfoNumber n;
    n.Value = value;
    m_numbers.insert(number, n);
    return;
  }
  it->Value = value;
}

// WriteService refuses a negative level, so such a number is closed to telegrams whatever access
// level was reached.
int SimChipComState::WriteLevel(quint16 number) const {
  auto it = m_numbers.constFind(number);
  return it == m_numbers.constEnd() ? -1 : it->WriteLevel;
}

void SimChipComState::RegisterService(quint8 service, SimServiceHandler handler) {
  m_handlers.insert(service, std::move(handler));
}

// The 6 is the length byte, which counts what follows it with the telegram CRC, so the whole
// telegram has 7 bytes.
void SimChipComState::AnswerBlockCrcQuery(quint8 service, quint16 code, quint8 block) {
  RegisterServiceCode(service, code, [this, block](SimServiceContext& ctx) {
    return BlockCrcAnswer(ctx.Request, 6, block, QByteArray());
  });
}

void SimChipComState::AnswerReseal(quint8 service, quint16 code, quint8 block) {
  RegisterServiceCode(service, code, [this, block](SimServiceContext& ctx) {
    // Recorded before the telegram is checked, so a refused one is in the list too.
    ServiceCommands.Telegrams.append(ctx.Request);
    return BlockCrcAnswer(ctx.Request, 8, block, QByteArray(1, '\0'));
  });
}

void SimChipComState::SetInfoWritable(quint16 number, int level, int block, bool anyMode) {
  // Creates a number that is not there yet, which makes it readable; an existing one keeps its
  // value. A new Block moves that value into another block's checksum.
  SimInfoNumber& n = m_numbers[number];
  n.WriteLevel = level;
  n.Block = block;
  n.AnyMode = anyMode;
}

SimReply SimChipComState::BlockCrcAnswer(const QByteArray& request, int length, quint8 block, const QByteArray& tail) {
  // The request's length byte, the telegram whole (its CRC included), and programming mode.
  if (request.size() != length + 1 || quint8(request[0]) != length || !ProgrammingMode()) return SimReply::Nak();
  const quint16 crc = BlockChecksumOf(block);
  // BlockService reads this flag as well: a checksum of 0x01A5 sets it and 0x00A5 clears it.
  WideBlockCrc = crc > 0xFF;
  QByteArray data;
  data.append(char(crc >> 8));
  data.append(char(crc & 0xFF));
  return SimReply::Of(data + tail);
}

void SimChipComState::RegisterServiceCode(quint8 service, quint16 code, SimServiceHandler handler) {
  // Service 0x84 with code 0x8003 gets the key 0x848003, so equal codes of different services stay
  // apart.
  m_codeHandlers.insert(static_cast<quint32>(service) << 16 | code, std::move(handler));
}

quint16 SimChipComState::BlockChecksumOf(int block) const {
  // The block's image: its info numbers (the check cell left out) in rising order, high byte first.
  QByteArray image;
  // QMap runs through its keys in rising order, which fixes the order of the image. The check cell
  // is compared with this very checksum; counted in, it would change the result each time it is
  // written.
  for (auto it = m_numbers.constBegin(); it != m_numbers.constEnd(); ++it) {
    if (it->Block != block || it->Cell) continue;
    image.append(static_cast<char>(it->Value >> 8));
    image.append(static_cast<char>(it->Value & 0xFF));
  }
  if (image.size() > EepromImageSize) image.truncate(EepromImageSize);
  const int size = static_cast<int>(image.size());
  const int crc = BlockChecksum(reinterpret_cast<const quint8*>(image.constData()), size, 0, size, false);
  // A negative result becomes 0 here; cast directly, -1 would turn into 0xFFFF.
  return static_cast<quint16>(std::max(crc, 0));
}

SimReply SimChipComState::Handle(const QByteArray& t) {
  const quint8 service = TelegramAt(t, 1);
  // Length, service, two code bytes and CRC make five bytes; in a shorter telegram byte 3 would be
  // the CRC or lie behind the end.
  if (t.size() >= 5) {
    auto code = m_codeHandlers.constFind(static_cast<quint32>(service) << 16 | TelegramWord(t, 2));
    if (code != m_codeHandlers.constEnd()) {
      SimServiceContext ctx{this, t};
      return (*code)(ctx);
    }
  }
  // The five codes left out are the ones BlockService answers, so checksum requests go on working
  // while the recorder runs.
  if (K8Recording && t.size() >= 5 &&
      (service == 0x80 ||
       (service == 0x84 && TelegramWord(t, 2) != 0x8003 && TelegramWord(t, 2) != 0x8004 &&
        TelegramWord(t, 2) != 0x8006 && TelegramWord(t, 2) != 0x8010 && TelegramWord(t, 2) != 0x8014))) {
    K8Telegrams.append(t);
    return K8Answer;
  }
  // Looked up before the switches, so a registered handler takes the place of the built-in service
  // of that number.
  auto custom = m_handlers.constFind(service);
  if (custom != m_handlers.constEnd()) {
    SimServiceContext ctx{this, t};
    return (*custom)(ctx);
  }
  // These families carry an item count in the low nibble: 0x50 to 0x5F all reach ReadService, and
  // a count of 0 is refused there.
  switch (service >> 4) {
    case 0x2:
      return MemoryReadService(t);
    case 0x3:
      return MemoryWriteService(t);
    case 0x5:
      return ReadService(t);
    case 0x6:
      return WriteService(t);
    default:
      break;
  }
  switch (service) {
    case 0x10:
      return ProgrammingModeService(t);
    case 0x11:
      return GetModeService(t);
    case 0x12:
      return RequestAccessService(t);
    case 0x13:
      return AccessResponseService(t);
    case 0x84:
      return BlockService(t);
    case 0x40:
    case kProcessService:
      return ProcessService(t);
    case kManualService:
      return ManualService(t);
    case kBlockInfoService:
      return BlockInfo(t, false);
    case kBlockWriteInfoService:
      return BlockInfo(t, true);
    case kBlockReadService:
      return BlockRead(t);
    case kBlockWriteService:
      return BlockWrite(t);
    default:
      return SimReply::Unsupported(QByteArray(1, static_cast<char>(service)));
  }
}

SimReply SimChipComState::ProgrammingModeService(const QByteArray& t) {
  if (TelegramAt(t, 0) != 3) return SimReply::Nak();
  switch (TelegramAt(t, 2)) {
    case 0xFF:
      // The level is asked for only when switching on; switching off works at any level.
      if (m_level < 10) return SimReply::Nak();
      m_programming = true;
      return SimReply::Ack();
    case 0x00:
      m_programming = false;
      return SimReply::Ack();
    default:
      return SimReply::Nak();
  }
}

SimReply SimChipComState::GetModeService(const QByteArray& t) {
  if (TelegramAt(t, 0) != 2) return SimReply::Nak();
  QByteArray data;
  data.append(static_cast<char>(m_programming ? 0xFF : 0x00));
  data.append(static_cast<char>(m_level));
  return SimReply::Of(data);
}

// The level is byte 2 and the code bytes 4 and 5; byte 3 is not looked at. A refused request
// leaves the level reached before as it is.
SimReply SimChipComState::RequestAccessService(const QByteArray& t) {
  if (TelegramAt(t, 0) != 6) return SimReply::Nak();
  const int level = TelegramAt(t, 2);
  const quint16 code = TelegramWord(t, 4);
  // A request of the right length voids the challenge in flight even when it is then refused, so
  // an old challenge cannot be answered after it.
  m_challengeLevel = -1;
  TAccessKeys& keys = TAccessKeys::Instance();
  // Levels 0 and 5 go on to the switch below: level 0 needs no code, and level 5 has the manual
  // mode code.
  if (FixedAccessCodes && level != 0 && level != 5) {
    // Each level by its own fixed code, granted at once.
    const std::optional<quint16> expected = FixedAccessCode(level);
    if (!expected || *expected != code) return SimReply::Nak();
    m_level = level;
    return SimReply::Ack();
  }
  switch (level) {
    case 0:
      m_level = 0;
      return SimReply::Ack();
    case 5:
      if (code != keys.ManualModeCode()) return SimReply::Nak();
      m_level = 5;
      return SimReply::Ack();
    case 10:
      if (code != InfoValue(kPinNumber)) return SimReply::Nak();
      m_level = 10;
      return SimReply::Ack();
    // These levels take two steps: the challenge goes out now, and the level changes only when
    // AccessResponseService gets the matching response. The code sent here is not compared.
    case 20:
    case 40:
    case 100:
    case 255: {
      // A challenge that is never 0, so that a client answering "nothing" cannot pass by chance.
      do {
        // The generator starts from a fixed seed, so the same run of requests gets the same
        // challenges unless SetChallengeSeed changes it.
        m_challenge = static_cast<quint16>(m_random() & 0xFFFF);
      } while (m_challenge == 0);
      m_challengeLevel = level;
      QByteArray data;
      data.append(static_cast<char>(m_challenge >> 8));
      data.append(static_cast<char>(m_challenge & 0xFF));
      return SimReply::Of(data);
    }
    default:
      return SimReply::Nak();
  }
}

SimReply SimChipComState::AccessResponseService(const QByteArray& t) {
  // Copied before the reset, since the telegram holds only the response: which level to grant is
  // known from the request alone.
  const int level = m_challengeLevel;
  m_challengeLevel = -1;  // one answer per challenge
  if (TelegramAt(t, 0) != 4 || level < 0) return SimReply::Nak();
  if (TelegramWord(t, 2) != AccessResponse(m_challenge, level)) return SimReply::Nak();
  m_level = level;
  return SimReply::Ack();
}

SimReply SimChipComState::ReadService(const QByteArray& t) {
  const int n = TelegramAt(t, 1) & 0x0F;
  // With n = 2 the service is 0x52 and the length 6: the service, two numbers of two bytes and the
  // CRC.
  if (n == 0 || TelegramAt(t, 0) != 2 + 2 * n) return SimReply::Nak();
  QByteArray data;
  for (int i = 0; i < n; ++i) {
    const quint16 v = InfoValue(TelegramWord(t, 2 + 2 * i));
    data.append(static_cast<char>(v >> 8));
    data.append(static_cast<char>(v & 0xFF));
  }
  return SimReply::Of(data);
}

SimReply SimChipComState::WriteService(const QByteArray& t) {
  const int n = TelegramAt(t, 1) & 0x0F;
  // Each item is a number and a value, four bytes together: service 0x62 has length 10 and its
  // second number at byte 6.
  if (n == 0 || TelegramAt(t, 0) != 2 + 4 * n) return SimReply::Nak();
  // All or nothing: the telegram is checked whole before any value changes. Outside programming mode only
  // numbers marked for any mode are taken.
  for (int i = 0; i < n; ++i) {
    const quint16 number = TelegramWord(t, 2 + 4 * i);
    // The order of the checks decides the answer: an unknown number gets the plain refusal, a
    // known one closed by mode or level the access-denied byte.
    if (!m_numbers.contains(number)) return SimReply::Nak();
    if (!m_programming && !m_numbers.value(number).AnyMode) return SimReply::Byte(simwire::kAccessDenied);
    const int need = WriteLevel(number);
    if (need < 0 || m_level < need) return SimReply::Byte(simwire::kAccessDenied);
  }
  for (int i = 0; i < n; ++i) {
    const quint16 number = TelegramWord(t, 2 + 4 * i);
    const quint16 value = TelegramWord(t, 4 + 4 * i);
    SimInfoNumber& entry = m_numbers[number];
    entry.Value = value;
    // A number named twice in one telegram is written and recorded twice, and the later value
    // stays.
    InfoWrites.append({number, value, m_programming});
    if (entry.Cell) {
      // Compared at the width the block service answered.
      const quint16 expected = BlockConfirmValue(BlockChecksumOf(entry.Block), m_lastCrcWide.value_or(WideBlockCrc)
                                                                                   ? TBlockCrcWidth::Bits16
                                                                                   : TBlockCrcWidth::Bits8);
      CheckCellWrites.append({static_cast<quint8>(entry.Block), number, value, value == expected});
    }
  }
  return SimReply::Ack();
}

SimReply SimChipComState::MemoryReadService(const QByteArray& t) {
  const int n = TelegramAt(t, 1) & 0x0F;
  if (n == 0 || TelegramAt(t, 0) != 4) return SimReply::Nak();
  const int base = TelegramAt(t, 2) << 8 | TelegramAt(t, 3);
  QByteArray data;
  // Addresses wrap at 64 KiB: three bytes from 0xFFFF are those at 0xFFFF, 0x0000 and 0x0001.
  for (int i = 0; i < n; ++i) data.append(Memory.at((base + i) & 0xFFFF));
  return SimReply::Of(data);
}

SimReply SimChipComState::MemoryWriteService(const QByteArray& t) {
  const int n = TelegramAt(t, 1) & 0x0F;
  // The data starts at byte 4, behind the two address bytes, so writing 4 bytes has length 8.
  if (n == 0 || TelegramAt(t, 0) != 4 + n) return SimReply::Nak();
  const int base = TelegramAt(t, 2) << 8 | TelegramAt(t, 3);
  for (int i = 0; i < n; ++i) Memory[(base + i) & 0xFFFF] = t.at(4 + i);
  return SimReply::Ack();
}

SimReply SimChipComState::BlockService(const QByteArray& t) {
  if (TelegramAt(t, 0) != 6) return SimReply::Unsupported(QByteArray(1, static_cast<char>(0x84)));
  const quint16 code = TelegramWord(t, 2);
  if (code != 0x8003 && code != 0x8004 && code != 0x8006 && code != 0x8010 && code != 0x8014)
    return SimReply::Unsupported(QByteArray(1, static_cast<char>(0x84)));
  const quint8 block = TelegramAt(t, 4);
  const quint8 flag = TelegramAt(t, 5);
  // Recorded before the mode check, so a request refused outside programming mode is in the list
  // too.
  BlockServices.append({code, block, flag});
  if (!m_programming) return SimReply::Nak();
  // A status answer: the state byte, in the long form with a zero byte after it.
  const auto status = [this](quint8 state) {
    QByteArray data(1, char(state));
    if (!ShortBlockStatus) data.append('\0');
    return SimReply::Of(data);
  };
  // A forced status answers before any count is touched, so it uses up none of the busy answers.
  if (BlockStatus >= 0) return status(quint8(BlockStatus));
  // Each code and block has a count of its own: code 0x8003 for block 5 has the key 0x0305.
  const int key = (code & 0xFF) << 8 | block;
  // A start (flag 0) begins the computation anew; a poll of a block nobody started finds it ready.
  if (flag == 0) m_blockRemaining.insert(key, BlockBusyPolls);
  // The busy fault answers in the device's place; the device's own count is left as it is.
  if (BlockFault.Type == TBlockFault::Busy) return status(1);
  int& remaining = m_blockRemaining[key];
  // With BlockBusyPolls = 2 the start and the first poll answer busy, and the second poll gets the
  // result.
  if (remaining > 0) {
    --remaining;
    return status(1);  // still computing
  }
  const bool reportsCrc = code == 0x8003 || code == 0x8004 || code == 0x8014;
  // In the long form 0x8006 and 0x8010 go on and answer with the checksum as well.
  if (ShortBlockStatus && !reportsCrc) return status(0);
  const bool wide = code == 0x8014 || WideBlockCrc;
  // Kept for WriteService, which compares a check cell at this width.
  if (reportsCrc) m_lastCrcWide = wide;
  // The first byte stays 0, the state for done. A checksum of 0x12A5 goes out as 00 12 A5 when
  // wide and as 00 A5 otherwise.
  QByteArray data(2, '\0');
  if (wide) {
    const quint16 crc = BlockChecksumOf(block);
    data[1] = static_cast<char>(crc >> 8);
    data.append(static_cast<char>(crc & 0xFF));
  } else {
    data[1] = static_cast<char>(BlockChecksumOf(block) & 0xFF);
  }
  return SimReply::Of(data);
}

// Code 3 has one byte more from layout 3 on, and the Com-Access byte then moves from index 21 to
// 22. Other codes return an empty array before anything is indexed.
QByteArray SimChipComState::ProcessImage(quint8 code, quint8 layout, quint8 comAccess) {
  int dataBytes = 0;
  if (code == 4) dataBytes = 29;
  if (code == 3) dataBytes = layout >= 3 ? 32 : 31;
  if (dataBytes == 0) return {};
  QByteArray data(dataBytes, '\0');
  // Telegram byte n is data byte n - 1.
  data[(layout >= 3 && code == 3 ? kComAccessByte + 1 : kComAccessByte) - 1] = static_cast<char>(comAccess);
  return data;
}

SimReply SimChipComState::ProcessService(const QByteArray& t) {
  if (t.size() != 5 || TelegramAt(t, 0) != 4) return SimReply::Nak();
  const quint8 service = TelegramAt(t, 1), code = TelegramAt(t, 2), layout = TelegramAt(t, 3);
  // The tick comes before the image is built, so the answer shows the state after it. A
  // well-formed request that is refused further down ticks too.
  SimManualTick(Process);
  const QByteArray generated =
      service == kProcessService ? SimProcessData(Process, code, layout, ComAccess) : QByteArray();
  QByteArray image = generated;
  const auto set = ProcessImages.constFind(SimImageKey(service, code, layout));
  if (set != ProcessImages.constEnd()) {
    // The image set by the profile or the API lies over the generated one; the Com-Access byte stays the
    // device's own.
    if (image.size() < set->size()) image.resize(set->size(), '\0');
    // A shorter set image covers only the front: 10 set bytes over 29 generated ones leave the
    // last 19 as generated.
    std::copy(set->begin(), set->end(), image.begin());
    const int at = SimComAccessByte(code, layout) - 1;
    // The byte comes back from the untouched generated image. Service 0x40 has none, so there the
    // set image goes out whole.
    if (at < generated.size() && at < image.size()) image[at] = generated[at];
  }
  if (!image.isEmpty()) return SimReply::Of(image);
  if (service == kProcessService) return SimReply::Unsupported(QByteArray(1, static_cast<char>(kProcessService)));
  return SimReply::Nak();
}

SimReply SimChipComState::ManualService(const QByteArray& t) {
  // The size is tested first because the code word reads bytes 2 and 3.
  if (t.size() < 4 || TelegramWord(t, 2) != 0x8002)
    return SimReply::Unsupported(QByteArray(1, char(kManualService)));
  return SimReply::Byte(SimManualRequest(Process, t, m_level));
}

SimReply SimChipComState::BlockInfo(const QByteArray& t, bool write) {
  if (t.size() != 5 || TelegramAt(t, 0) != 4) return SimReply::Nak();
  const auto it = Blocks.constFind(TelegramWord(t, 2));
  if (it == Blocks.constEnd()) return SimReply::Nak();
  int size = int(it->Data.size()), piece = it->Piece;
  // The faults change only what is announced; BlockRead and BlockWrite still go by the real data
  // size. A size of 300 goes out as 01 2C.
  if (BlockFault.Type == TBlockFault::BlockSize) size = BlockFault.Arg;
  if (BlockFault.Type == TBlockFault::TelSize) piece = BlockFault.Arg;
  QByteArray data;
  data.append(char(size >> 8));
  data.append(char(size & 0xFF));
  data.append(char(piece));
  data.append(char(write ? it->WriteLevel : it->Access));
  if (write) data.append(char(m_programming ? 0xFF : 0x00));
  return SimReply::Of(data);
}

SimReply SimChipComState::BlockRead(const QByteArray& t) {
  if (t.size() != 8 || TelegramAt(t, 0) != 7) return SimReply::Nak();
  const auto it = Blocks.constFind(TelegramWord(t, 2));
  const int offset = TelegramWord(t, 4), count = TelegramAt(t, 6);
  if (it == Blocks.constEnd() || count == 0 || offset >= it->Data.size() || m_level < it->Access)
    return SimReply::Nak();
  // This stands behind the checks, so a request that breaks a rule is still refused and not
  // answered empty.
  if (BlockFault.Type == TBlockFault::NoData) return SimReply::Of({});
  // mid stops at the end of the data: in a block of 16 bytes, offset 12 and count 8 give 4 bytes.
  return SimReply::Of(it->Data.mid(offset, count));
}

SimReply SimChipComState::BlockWrite(const QByteArray& t) {
  // The length byte has to fit both the count and the real size: 4 data bytes mean length 11 and
  // 12 bytes in all. The copy loop below relies on it to stay inside the telegram.
  if (t.size() < 9 || TelegramAt(t, 0) != 7 + TelegramAt(t, 6) || t.size() != TelegramAt(t, 0) + 1)
    return SimReply::Nak();
  const auto it = Blocks.find(TelegramWord(t, 2));
  const int offset = TelegramWord(t, 4), count = TelegramAt(t, 6);
  if (it == Blocks.end() || count == 0 || offset >= it->Data.size()) return SimReply::Nak();
  if (!m_programming || m_level < it->WriteLevel) return SimReply::Nak();
  // The offset is below the size here, so at least one byte has room.
  int taken = std::min<int>(count, int(it->Data.size()) - offset);
  if (BlockFault.Type == TBlockFault::Accept) taken = std::min(taken, BlockFault.Arg);
  for (int i = 0; i < taken; ++i) it->Data[offset + i] = t.at(7 + i);
  // Keeps all bytes offered beside the number taken, so a shortened write can be told from a full
  // one.
  BlockWrites.append({TelegramWord(t, 2), quint16(offset), t.mid(7, count), taken});
  QByteArray data(1, '\0');
  data.append(char(taken));
  return SimReply::Of(data);
}
