#pragma once
// The editor's choices on its "Funktionen", "Prozesswerte" and memory pages
// as they stand after creation, without widgets: the symbol lists the
// description has ("Aktuelle Liste:") and the lines of the chosen one, the
// data type the choice selects, the memory areas, the presets of the memory
// and CRC rows, the test-bench command chosen, and the bus address choice, shown only on a protocol that
// addresses devices (not the serial byte protocol) and preselected from the
// description's master address. Choosing an address sets the description's
// master address and its slave address (master + 5).

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class TBusDevice;

// The bus addresses of the choice's items, in item order (a row kind of the P-variables' table).
const QList<quint8>& EditorBusAddresses();

class TEditorChoices {
 public:
  // protocolName: the active protocol's name, empty without one.
  TEditorChoices(std::shared_ptr<TBusDevice> device, const QString& protocolName);

  // RGrpLists: "RamList", "BitList", "xRamList", "SFRList", each when the description has such symbols.
  const QStringList& Lists() const { return m_lists; }
  int ListIndex() const { return m_list; }
  // The list choice: LstBxVar gets that list's "<name>/<address>" lines; the
  // data type "UChar", or "Bit" with the type choice disabled.
  void ChooseList(int item);
  const QStringList& VarLines() const { return m_lines; }
  const QString& DataType() const { return m_type; }
  bool DataTypeEnabled() const { return m_typeEnabled; }

  // RGrpSpeicher: "ROM", "EEProm", "Ram", "Stack" and, with XRAM symbols, "xRam".
  const QStringList& MemoryAreas() const { return m_areas; }
  // Presets of EGrpMemAdrs and EGrpCRCAdrs.
  QStringList MemoryRows() const { return {QStringLiteral("0"), QStringLiteral("255")}; }
  QStringList CrcRows() const { return {QStringLiteral("0"), QStringLiteral("0")}; }

  // CbBxPruefbefehl: the test-bench commands' lines; item 0 chosen at creation.
  QStringList TestCommands() const;
  int TestCommandIndex() const { return m_testCommand; }
  // Choosing a command splits its code into the rows "HighAdr" and "LowAdr"
  // of EGrpPruefData; "HighByte" and "LowByte" keep their text.
  void ChooseTestCommand(int item);
  // EGrpPruefData's rows: "HighAdr", "LowAdr", "HighByte", "LowByte".
  const QStringList& TestCommandRows() const { return m_testRows; }

  // RGrpAdr: shown, and its item (from the master address; item 0 for another address).
  bool AddressShown() const { return m_addressShown; }
  int AddressIndex() const { return m_address; }
  // Choosing an item other than the one selected sets the description's addresses.
  void ChooseAddress(int item);

 private:
  std::shared_ptr<TBusDevice> m_device;
  QStringList m_lists;
  QStringList m_lines;
  QStringList m_areas;
  QString m_type;
  int m_list = -1;
  bool m_typeEnabled = true;
  bool m_addressShown = false;
  int m_address = 0;
  int m_testCommand = -1;
  QStringList m_testRows{QString(), QString(), QString(), QString()};
};
