#pragma once
// The hardware-option activation without windows and without the bus: the
// family a window caption names, the rule that offers the option "Energie
// über Phase L1", the addresses of the option bytes inside the fail-safe
// constants block, and the option bytes put into the image of that block
// and sealed.
//
// An option byte is written only where it is known to lie inside the block:
// a missing symbol or an address outside A..Ac-1 disables its group.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TEepromImage;

// A text of the activation window by key, as given when no table has it.
QString ActivateHwText(const char* key, const char* fallback);

enum class THwFamily { None, Vtk4, Mrq7, Vtk370 };

// "VTK 4", "MRQ 7" or "VTK 370" in the caption, in this order.
THwFamily HwFamilyOf(const QString& caption);

// The L1 rule: a caption word and the firmware number from which on the box shows.
struct TL1Rule {
  QString Word;  // "*": any caption
  int FromFirmware = 0;
};
// Refused: a line without word and number, a word given twice, no "*" row last.
std::optional<QList<TL1Rule>> LoadL1Rules(const QString& fileName, QString* error = nullptr);
const QList<TL1Rule>& ActivateHwL1Rules();
// The firmware number: the integer in characters 3..4 of ident; nullopt when none.
std::optional<int> FirmwareOfIdent(const QString& ident);
// Whether the box shows for this caption and ident.
bool L1BoxShown(const QList<TL1Rule>& rules, const QString& caption, const QString& ident);

// The P33 mode's values, and the items a VTK 4xx cannot take.
inline constexpr int P33Items = 5;
bool P33ItemEnabled(THwFamily family, int item);

// The block and the option byte inside it.
struct THwAddresses {
  int A = -1;   // EEA_CONST_ANF
  int Ac = -1;  // EEA_CONST_CRC
  int Option = -1;  // M (epSk2Mode) or H (VAR_VTK); -1 when it cannot be written
  QString Missing;  // why the option byte is not there (the symbol named); empty when it is
};
// Option = ram(optionSymbol) - ram(MB_0003) + A, taken only when A <= Option < Ac.
THwAddresses HwOptionAddress(std::optional<int> a, std::optional<int> ac, std::optional<int> mirrorBase,
                             std::optional<int> optionRam, const QString& optionSymbol);

// The VTK 4xx/MRQ 7xx write into image: the P33 mode at M (0 when no item is
// chosen, so that a byte above the items is never sealed again), bit 7 of A
// for L1 and the Opt460L bit of A where their boxes show; then the block
// sealed at Ac.
struct TVtk4Options {
  int P33 = 0;                   // the item chosen, 0..4; 0 when none is
  std::optional<bool> L1;        // the box shows: its state
  std::optional<int> Bit460L;    // the box shows: the bit number (0..7)
  bool L460 = false;             // its state
};
bool ApplyVtk4Options(TEepromImage& image, const THwAddresses& at, const TVtk4Options& options);
// The VTK 370 write: the mask at H, sealed.
bool ApplyVtk370Options(TEepromImage& image, const THwAddresses& at, quint8 mask);
// The block's checksum right in image.
bool HwBlockRight(const TEepromImage& image, const THwAddresses& at);
