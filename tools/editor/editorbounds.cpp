/*
 * Works out where an EEPROM block begins, where its checksum lies and how far its RAM or XRAM
 * mirror is shifted, by looking up symbol names. A table row is picked by page and by which
 * symbols the description holds; its names are then resolved to addresses, with a switch to the
 * second copy on request. A missing symbol travels as nullopt, so address 0 stays a valid result.
 */
#include "tools/editor/editorbounds.h"

#include "devices/eeprom/core/eepromsymbols.h"

namespace {

enum class TList { None, Eeprom, Ram, Xram };

struct TBoundsRow {
  TBoundsPage Page;
  TList WhenList;    // the row holds when this symbol exists (None: always)
  const char* When;
  const char* First;
  const char* Crc;
  const char* First2;  // with "Redund" checked; null: the box is ignored
  const char* Crc2;
  TList MirrorList;
  const char* Mirror;
  const char* MirrorElse;  // the mirror when the first is missing
};

// Later rows win.
constexpr TBoundsRow BoundsTable[] = {
    {TBoundsPage::FS, TList::None, nullptr, "EEA_CONST_ANF", "EEA_CONST_CRC", "EEA_CONST_ANF2", "EEA_CONST_CRC2",
     TList::Ram, "MB_0003", "EE_CONST_ANF"},
    {TBoundsPage::FS, TList::Eeprom, "EEA_FS1A_HW_ANF", "EEA_FS1A_HW_ANF", "EEA_FS1A_HW_CRC", nullptr, nullptr,
     TList::Xram, "RAM_FS1_HW_ANF", nullptr},
    {TBoundsPage::FS, TList::Eeprom, "EEA_S_PARA_ANF", "EEA_S_PARA_ANF", "EEA_S_CRC_U8", nullptr, nullptr, TList::Xram,
     "s_para_st", nullptr},
    {TBoundsPage::NFS, TList::None, nullptr, "EEAEPVANF", "EEAEPVCRC", nullptr, nullptr, TList::None, nullptr, nullptr},
    // The checksum of the first form may be missing: then the RAM checksum's
    // distance from the mirror gives it (below).
    {TBoundsPage::NFS, TList::Ram, "iraEpkAnf", "EEAEPKANF", "EEAEPKCRC", "EEAEPKANF2", "EEAEPKCRC2", TList::Ram,
     "iraEpkAnf", nullptr},
    {TBoundsPage::NFS, TList::Eeprom, "EEA_FS2A_ANF", "EEA_FS2A_ANF", "EEA_FS2A_CRC", nullptr, nullptr, TList::Xram,
     "RAM_FS2_ANF", nullptr},
    {TBoundsPage::MR, TList::None, nullptr, "EEAEPDEFANF", "EEAEPDEFCRC", "EEAEPDEFANF2", "EEAEPDEFCRC2", TList::Ram,
     "iraEpkDefEEAnf", nullptr},
    {TBoundsPage::HW, TList::None, nullptr, "EEAEPHW_ANF", "EEAEPHW_CRC", "EEAEPHW_ANF2", "EEAEPHW_CRC2", TList::Ram,
     "iraEpHWAnf", nullptr},
    {TBoundsPage::Analog, TList::None, nullptr, "EEA_ANAPAR", "EEA_ANACRC", "EEA_ANAPAR2", "EEA_ANACRC2", TList::Xram,
     "ANAPAR_Anf", nullptr},
    {TBoundsPage::KlsId, TList::None, nullptr, "INT_EEA_ID_NR_KLS", "INT_EEA_ID_CRC_KLS", "INT_EEA_ID_NR_KLS_2",
     "INT_EEA_ID_CRC_KLS_2", TList::None, nullptr, nullptr},
};

// A null name or the list None gives nullopt, which lets a row leave out its mirror without
// special handling.
std::optional<int> Lookup(const TEepromSymbols& s, TList list, const char* name) {
  if (!name) return std::nullopt;
  const QString n = QString::fromLatin1(name);
  switch (list) {
    case TList::Eeprom: return s.EepromAddress(n);
    case TList::Ram: return s.RamAddress(n);
    case TList::Xram: return s.XramAddress(n);
    case TList::None: break;
  }
  return std::nullopt;
}

std::optional<int> Eeprom(const TEepromSymbols& s, const char* name) { return Lookup(s, TList::Eeprom, name); }

// The KLS-ID's redundant names have an older spelling without the underscore.
std::optional<int> EepromOrOld(const TEepromSymbols& s, const char* name) {
  if (const auto v = Eeprom(s, name)) return v;
  QByteArray old(name);
  if (!old.endsWith("_2")) return std::nullopt;
  // Drops the underscore before the 2: INT_EEA_ID_NR_KLS_2 becomes INT_EEA_ID_NR_KLS2.
  old.remove(old.size() - 2, 1);
  return s.EepromAddress(QString::fromLatin1(old));
}

}  // namespace

std::optional<TBlockBounds> EditorBlockBounds(const TEepromSymbols& symbols, TBoundsPage page, bool redund) {
  const TBoundsRow* chosen = nullptr;
  // The loop does not stop at a match, since the last matching row counts: with both
  // EEA_FS1A_HW_ANF and EEA_S_PARA_ANF present, page FS uses the row with s_para_st.
  for (const TBoundsRow& row : BoundsTable)
    if (row.Page == page && (row.WhenList == TList::None || Lookup(symbols, row.WhenList, row.When))) chosen = &row;
  if (!chosen) return std::nullopt;
  const auto first0 = Eeprom(symbols, chosen->First);
  std::optional<int> crc0 = Eeprom(symbols, chosen->Crc);
  const auto mirror = Lookup(symbols, chosen->MirrorList, chosen->Mirror)
                          ? Lookup(symbols, chosen->MirrorList, chosen->Mirror)
                          : Lookup(symbols, chosen->MirrorList, chosen->MirrorElse);
  if (!crc0 && page == TBoundsPage::NFS && first0 && mirror) {
    // The checksum lies as far behind the block's start in EEPROM as in RAM. With the mirror at
    // 0x100, Kes_Dat_Crc at 0x130 and the block at 0x40, the checksum address is 0x130 + 0x40 -
    // 0x100 = 0x70.
    if (const auto ramCrc = symbols.RamAddress(QStringLiteral("Kes_Dat_Crc"))) crc0 = *ramCrc + *first0 - *mirror;
  }
  // Tested before the redundant copy is looked at, so a block without primary bounds has none with
  // redund either.
  if (!first0 || !crc0) return std::nullopt;
  TBlockBounds b;
  b.PrimaryFirst = *first0;
  b.First = *first0;
  b.Crc = *crc0;
  if (redund && chosen->First2) {
    const auto first2 = EepromOrOld(symbols, chosen->First2);
    const auto crc2 = EepromOrOld(symbols, chosen->Crc2);
    if (!first2 || !crc2) return std::nullopt;
    b.First = *first2;
    b.Crc = *crc2;
  }
  if (b.Crc < b.First) return std::nullopt;
  // Taken against the First in use, so one mirror gives a different offset for each copy: a mirror
  // at 0x100 gives 0xC0 for First 0x40 and -0x100 for First 0x200.
  if (mirror) b.BaseOffset = *mirror - b.First;
  return b;
}
