#pragma once
// The fixed request telegrams of the VTK 570 and HLD 500 windows (without the
// CRC, which is appended when a telegram goes into its buffer): the process
// request per generation, the polls of P40 (and, HLD 500, P20, P24, P25), the
// block-info requests of data blocks 3 (warning bitmap) and 1 (network name),
// the first read of the hardware list and the first identity telegram. Each
// is built from the service names and the info numbers it asks for.

#include <QByteArray>
#include <array>

#include "core/chipcomcodes.h"
#include "devices/infonumber/core/infodata.h"

struct TInfoTelegram {
  std::array<quint8, 6> Bytes{};
  int Size = 0;
  QByteArray ToBytes() const { return QByteArray(reinterpret_cast<const char*>(Bytes.data()), Size); }
};

namespace infotelegram {

constexpr quint8 High(quint16 v) { return quint8(v >> 8); }
constexpr quint8 Low(quint16 v) { return quint8(v & 0xFF); }

// Read by info number: [2 + 2n][K5_READ + n]{id high, id low}.
constexpr TInfoTelegram Read(quint16 id) { return {{4, quint8(K5_READ + 1), High(id), Low(id)}, 4}; }
constexpr TInfoTelegram Read(quint16 a, quint16 b) {
  return {{6, quint8(K5_READ + 2), High(a), Low(a), High(b), Low(b)}, 6};
}
// Size and piece size of a data block: [04][K9_0_BLOCK_INFO][00][block].
constexpr TInfoTelegram BlockInfo(quint8 block) { return {{4, K9_0_BLOCK_INFO, 0, block}, 4}; }
// The process image: [04][K1_1_PROCESS_IMAGE][device kind][image layout].
constexpr TInfoTelegram Process(quint8 kind, quint8 layout) { return {{4, K1_1_PROCESS_IMAGE, kind, layout}, 4}; }

// The device kinds and image layouts the process requests name.
inline constexpr quint8 VtkProcessKind = 4;
inline constexpr quint8 HldProcessKind = 3;

// Data blocks read by block info.
inline constexpr quint8 NetworkNameBlock = 1;
inline constexpr quint8 WarningBitmapBlock = 3;

}  // namespace infotelegram

enum class TInfoTelegramRole { Process, PollP40, PollP20, PollP24, PollP25, WarningBlock, NetworkBlock, HWRead, Identity };

struct TInfoTelegramRow {
  TInfoModel Model;
  TInfoTelegramRole Role;
  int FirstGen;
  int LastGen;
  TInfoTelegram Telegram;
};

inline constexpr TInfoTelegramRow InfoTelegrams[] = {
    // VTK 570
    {TInfoModel::VTK570, TInfoTelegramRole::Process, 0, 99, infotelegram::Process(infotelegram::VtkProcessKind, 1)},
    {TInfoModel::VTK570, TInfoTelegramRole::PollP40, 0, 99, infotelegram::Read(3810)},
    {TInfoModel::VTK570, TInfoTelegramRole::WarningBlock, 0, 99,
     infotelegram::BlockInfo(infotelegram::WarningBitmapBlock)},
    {TInfoModel::VTK570, TInfoTelegramRole::NetworkBlock, 0, 99,
     infotelegram::BlockInfo(infotelegram::NetworkNameBlock)},
    {TInfoModel::VTK570, TInfoTelegramRole::HWRead, 0, 99, infotelegram::Read(3166, 3827)},
    {TInfoModel::VTK570, TInfoTelegramRole::Identity, 0, 99, infotelegram::Read(3166, 3167)},
    // HLD 500: the process image's layout follows the generation.
    {TInfoModel::HLD500, TInfoTelegramRole::Process, 0, 1, infotelegram::Process(infotelegram::HldProcessKind, 1)},
    {TInfoModel::HLD500, TInfoTelegramRole::Process, 2, 2, infotelegram::Process(infotelegram::HldProcessKind, 2)},
    {TInfoModel::HLD500, TInfoTelegramRole::Process, 3, 99, infotelegram::Process(infotelegram::HldProcessKind, 3)},
    {TInfoModel::HLD500, TInfoTelegramRole::PollP40, 0, 99, infotelegram::Read(3810)},
    {TInfoModel::HLD500, TInfoTelegramRole::PollP20, 0, 99, infotelegram::Read(3803)},
    {TInfoModel::HLD500, TInfoTelegramRole::PollP24, 0, 99, infotelegram::Read(4098)},
    {TInfoModel::HLD500, TInfoTelegramRole::PollP25, 0, 99, infotelegram::Read(4097)},
    {TInfoModel::HLD500, TInfoTelegramRole::WarningBlock, 0, 99,
     infotelegram::BlockInfo(infotelegram::WarningBitmapBlock)},
    {TInfoModel::HLD500, TInfoTelegramRole::NetworkBlock, 0, 99,
     infotelegram::BlockInfo(infotelegram::NetworkNameBlock)},
    {TInfoModel::HLD500, TInfoTelegramRole::HWRead, 0, 99, infotelegram::Read(3166, 3167)},
    {TInfoModel::HLD500, TInfoTelegramRole::Identity, 0, 99, infotelegram::Read(3166, 3167)},
};

// The telegram of a role for a model and generation; null when the model has none (the VTK 570 has no P20,
// P24 or P25 poll).
constexpr const TInfoTelegram* FindInfoTelegram(TInfoModel model, TInfoTelegramRole role, int gen) {
  for (const TInfoTelegramRow& row : InfoTelegrams)
    if (row.Model == model && row.Role == role && gen >= row.FirstGen && gen <= row.LastGen) return &row.Telegram;
  return nullptr;
}
