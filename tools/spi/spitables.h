#pragma once
// The SPI test window's data (tools/data/spitables.txt): the polled
// variables with their edits and combo boxes, the combo boxes' items, the
// bus error codes with their texts and the variable commands of its buttons.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

struct TSpiRow {
  QString Variable;
  QString Edit;
  QString Combo;  // empty: the row has none
};
struct TSpiCommand {
  QString Button;
  QString Variable;
  quint8 Value = 0;
};
struct TSpiTables {
  QList<TSpiRow> Rows;                 // poll order
  QMap<QString, QStringList> Items;    // by combo box
  QList<int> BusErrorCodes;            // item i + 1 answers code i; item 0 any other code
  QStringList BusErrorTexts;           // by item
  QList<TSpiCommand> Commands;
};
// Refused: an unknown kind, a field count that does not fit, items of a combo
// box no row names, a code given twice or that is no number, the "any other"
// item not first, a command value that is no byte.
std::optional<TSpiTables> LoadSpiTables(const QString& fileName, QString* error = nullptr);
const TSpiTables& SpiTables();

// The item of CbbxBusError for a code of bus_err_u8 (0 for a code the table lacks).
int BusErrorIndex(int code);
// The item a value selects in a combo box of count items; -1 (none) for a
// value that is not below the count.
int ComboIndexOfValue(int value, int count);
