#pragma once
// The bounds of the editor's blocks: for a page (and the kind of the
// master-reset page) the first address, the checksum address and the RAM or
// XRAM mirror of the block, with the "Redund" box unchecked or checked. The
// rules are a table; when several rows hold for a description, the later
// one wins.
//
// A bound the description does not hold is never taken as address 0: such
// a block has no bounds (nullopt), and the page's jobs stay off.

#include <QString>
#include <optional>

class TEepromSymbols;

enum class TBoundsPage { FS, NFS, MR, HW, Analog, KlsId };

struct TBlockBounds {
  int First = 0;
  int Crc = 0;
  // The mirror address minus First; nullopt when the row names no mirror or
  // the mirror is missing (the page builder's offset holds then).
  std::optional<int> BaseOffset;
  // The bounds with "Redund" unchecked: where the page's rows were built.
  int PrimaryFirst = 0;
};

// The block a job of page works on; nullopt when no row holds or a bound is missing.
std::optional<TBlockBounds> EditorBlockBounds(const TEepromSymbols& symbols, TBoundsPage page, bool redund);
