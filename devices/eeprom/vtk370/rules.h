#pragma once
// The rules that tie the VTK 370's controls together and the encodings the
// device stores, as pure functions over numbers; the window applies them to
// its form.

#include <QList>
#include <QString>
#include <optional>

namespace Vtk370 {

// The TC test period P26 (items "10 s" .. "250 s") split into the waiting,
// testing and opening times, which add up to 10 (i + 1) - 1 seconds.
struct TTcTimes {
  int Waiting = 0, Testing = 0, Opening = 0;
  bool operator==(const TTcTimes&) const = default;
};
inline constexpr int TcItems = 25;
TTcTimes TcTimesOfItem(int item);
// And back after a read: the item whose period the three times make up.
int TcItemOfTimes(const TTcTimes& times);

// P24 is stored as the two-bit field MB_0004: 0 <-> 0, 1 <-> 1, 2 <-> 3 (TC), 3 <-> 2 (POC).
int P24ItemOfField(int field);
int FieldOfP24Item(int item);  // none (-1) as 0
inline constexpr int P24TcItem = 3;
inline constexpr int P24PocItem = 2;

// P29 (controller-enable delay) in whole tens: nullopt when it is one,
// otherwise the value it becomes (1..4 down, 5..9 up).
std::optional<int> P29Replacement(int seconds);
// The burner page's time rows with a list of allowed values (rows 3..6 of
// its edit group: P12, P13, P14, P15): nullopt when the value is allowed or
// the row has no list, else the replacement text.
std::optional<QString> BurnerRowReplacement(int row, double seconds);
// The offset of P09: -0.8 on KTV devices and below firmware 3, else -0.7.
double P09Offset(bool ktv, int firmware);
// The highest P07 (start-up attempts): 1 for the FM/CSA approval, else 4.
int P07Maximum(const QString& caption);
// The cycle time from P21 and P12 (both rounded first): x 2 with variant bit 3, else x 6.
int CycleTime(double p21, double p12, int variantFlags);

}  // namespace Vtk370
