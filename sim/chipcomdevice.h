#pragma once
// The behaviour of a simulated ChipCom info-number device: request telegram in, answer out. No I/O and no
// locking here; the simulator owns one and guards it.

#include <QByteArray>
#include <QHash>
#include <optional>
#include <QList>
#include <QMap>
#include <random>

#include "sim/processstate.h"
#include "sim/simprofile.h"
#include "sim/simulator.h"
#include "sim/fsoecheck.h"
#include "sim/k15memory.h"
#include "sim/statisticsclears.h"

class SimChipComState : public SimChipComDevice {
 public:
  explicit SimChipComState(const SimProfile& profile);

  // Evaluates one whole request telegram whose CRC is right.
  SimReply Handle(const QByteArray& request);

  // The PIN info number (level 10 is granted for its value).
  static constexpr quint16 kPinNumber = 3154;
  // Block services on the data blocks (Blocks, from the profile):
  //   [04][90][block hi][block lo]      -> [05][size hi][size lo][piece size][read level]
  //   [07][91][block][offset][n]        -> the n bytes from offset (fewer at the block's end); needs the read level
  //   [04][A0][block hi][block lo]      -> [06][size hi][size lo][piece size][write level][mode FF/00]
  //   [7+n][A1][block][offset][n][data] -> [03][00][taken]: the bytes written from offset (fewer at the
  //                                        block's end); only in programming mode with the write level
  // An unknown block, an offset at or behind the end, n = 0, a level too low, K10.1 outside programming
  // mode or a malformed request is answered 0x82. BlockFault, set for one request, changes the answer.
  static constexpr quint8 kBlockInfoService = 0x90;
  static constexpr quint8 kBlockReadService = 0x91;
  static constexpr quint8 kBlockWriteInfoService = 0xA0;
  static constexpr quint8 kBlockWriteService = 0xA1;
  struct TBlockFault {
    enum Kind { None, Accept, TelSize, BlockSize, NoData, Busy };
    Kind Type = None;
    int Arg = 0;
  };
  TBlockFault BlockFault;
  QMap<int, SimDataBlock> Blocks;
  QList<SimBlockWrite> BlockWrites;
  // The process image [04][41][device code][layout]: code 4 (VTK 570) answers 29 data bytes, code 3
  // (HLD 500) 31, or 32 for layout 3 (whole telegrams of 31, 33 and 34 bytes). The image is zero but for
  // the Com-Access byte (telegram byte 22, layout 3 byte 23). Any other code is not supported. An image
  // set in ProcessImages (also for K1_0 [04][40][01][00]) lies over the generated one, the Com-Access
  // byte excepted; K1_0 without one is refused with 0x82.
  static constexpr quint8 kProcessService = 0x41;
  static constexpr int kComAccessByte = 22;
  static QByteArray ProcessImage(quint8 code, quint8 layout, quint8 comAccess);
  quint8 ComAccess = 0;
  // The state the generated process image is built from, and the manual operation
  // (K8_MANUAL [0A][8A][80][02]..., sim/processstate.h).
  SimProcessState Process;
  static constexpr quint8 kManualService = 0x8A;

  void RegisterService(quint8 service, SimServiceHandler handler);
  void RegisterServiceCode(quint8 service, quint16 code, SimServiceHandler handler);
  // [06][service][code hi][code lo][00][00] answers the block's 16-bit checksum alone, [03][hi][lo]
  // (refused outside programming mode); the block's check cell is then compared at the width the value
  // needs (8 bits when it fits into 8 bits).
  void AnswerBlockCrcQuery(quint8 service, quint16 code, quint8 block);
  // [08][service][code hi][code lo][4 bytes] re-seals the block: [04][crc hi][crc lo][00] in programming mode,
  // refused outside it; recorded with the service commands. The check cell is then compared as above.
  void AnswerReseal(quint8 service, quint16 code, quint8 block);

  // SimChipComDevice
  int AccessLevel() const override { return m_level; }
  void SetAccessLevel(int level) override { m_level = level; }
  bool ProgrammingMode() const override { return m_programming; }
  void SetProgrammingMode(bool on) override { m_programming = on; }
  bool HasInfoNumber(quint16 number) const override { return m_numbers.contains(number); }
  quint16 InfoValue(quint16 number) const override;
  void SetInfoValue(quint16 number, quint16 value) override;
  void SetInfoWritable(quint16 number, int level, int block, bool anyMode);
  int WriteLevel(quint16 number) const override;

  quint16 LastChallenge() const { return m_challenge; }
  void SetChallengeSeed(quint32 seed) { m_random.seed(seed); }

  quint16 BlockChecksumOf(int block) const;
  int BlockBusyPolls = 2;
  int BlockStatus = -1;  // 0..255: the block services answer [03][status][00] ([02][status] short) instead
  // The short status form: busy [02][01], and done [02][00] for the services that report no CRC (the
  // copy 0x8006 and the MAC-address service 0x8010); the CRC services keep their CRC byte(s).
  // The long form (the default) answers [03][01][00], [03][00][crc].
  bool ShortBlockStatus = false;
  bool FixedAccessCodes = false;  // levels 10..255 by their fixed codes (profile line "access fixed")
  bool WideBlockCrc = false;  // the block services answer the 16-bit checksum
  // The 16-bit CRC service 0x8014 answers [00][hi][lo] whatever WideBlockCrc says; a check cell written
  // after it is compared at 16 bits.

  // The K8 recorder: while on, K8 command telegrams (0x80) and K8 service
  // telegrams (0x84) whose code has no handler of its own are recorded
  // (whole, CRC included) and answered K8Answer; while off they keep the
  // inverted-CRC answer of an unknown service.
  bool K8Recording = false;
  SimReply K8Answer = SimReply::Ack();
  QList<QByteArray> K8Telegrams;
  SimServiceCommandState ServiceCommands;
  // The statistics clears (sim/statisticsclears.h).
  SimStatisticsClears StatisticsClears;
  // Memory by address (sim/k15memory.h).
  SimK15Memory K15;
  // The FSoE configuration check (sim/fsoecheck.h).
  SimFSoECheck FSoECheck;

  QByteArray Memory;  // 64 KiB, page << 8 | address
  // Process images set by the profile or the API (SimImageKey), see kProcessService.
  QMap<quint32, QByteArray> ProcessImages;
  QList<SimInfoWrite> InfoWrites;
  QList<SimBlockService> BlockServices;
  QList<SimCheckCellWrite> CheckCellWrites;

 private:
  // The block's 16-bit checksum (then tail) to a request of that length byte, in programming mode.
  SimReply BlockCrcAnswer(const QByteArray& request, int length, quint8 block, const QByteArray& tail);
  SimReply ProgrammingModeService(const QByteArray& t);
  SimReply GetModeService(const QByteArray& t);
  SimReply RequestAccessService(const QByteArray& t);
  SimReply AccessResponseService(const QByteArray& t);
  SimReply ReadService(const QByteArray& t);
  SimReply WriteService(const QByteArray& t);
  SimReply MemoryReadService(const QByteArray& t);
  SimReply MemoryWriteService(const QByteArray& t);
  SimReply BlockService(const QByteArray& t);
  SimReply ProcessService(const QByteArray& t);
  SimReply ManualService(const QByteArray& t);
  SimReply BlockInfo(const QByteArray& t, bool write);
  SimReply BlockRead(const QByteArray& t);
  SimReply BlockWrite(const QByteArray& t);

  QMap<quint16, SimInfoNumber> m_numbers;
  int m_level = 0;
  bool m_programming = false;
  quint16 m_challenge = 0;
  int m_challengeLevel = -1;         // level asked for by the challenge in flight; -1: none
  QHash<int, int> m_blockRemaining;  // code << 8 | block -> status-1 answers still to give
  std::optional<bool> m_lastCrcWide;  // the width the last CRC service answered (none yet: WideBlockCrc)
  std::mt19937 m_random{0x5EEDu};
  QHash<quint8, SimServiceHandler> m_handlers;
  QHash<quint32, SimServiceHandler> m_codeHandlers;  // service << 16 | code
};
