#pragma once
// The device table: the devices the bus scan found (from index 1 on), the
// scratch entry 0 of the SCom identity step, and the entry the device
// windows take as theirs (CurrentDevice). One owner keeps it: every access
// goes through an index check, so a bad index never reaches memory.
//
// An entry owns its device description: clearing the entry (or putting
// another description in) releases it.

#include <QString>
#include <array>
#include <memory>

#include "shell/busstruct.h"

class TBusDevice;

struct TDeviceEntry {
  // Longest texts an entry keeps; longer ones are cut.
  static constexpr int MaxText = 255;
  static constexpr int MaxTypeName = 12;

  QString Name;       // display name: caption of the device window, node of the bus-structure tree
  QString FormName;   // form name of the device window to open
  QString TypeName;   // device type key (section of the data logger's settings)
  QString TypeName2;  // second type key; only ever cleared
  QString Ident;      // base name of the device's files; "Sim" or empty for offline windows
  qint32 MasterAdr = 0;
  qint32 SlaveAdr = 0;
  quint8 SpareByte = 0;
  std::shared_ptr<TBusDevice> BusDevice;  // loaded from Ident + ".syc"; null when none
  qint32 SpareInt = 0;

  // Texts empty, numbers 0, the description released.
  void Clear();
  // Cuts every text to the length the entry keeps.
  void Limit();
};

class TDeviceTable final : public IBusTreeDevices {
 public:
  static constexpr int Size = 21;  // index 0..20
  static constexpr int MaxIndex = Size - 1;

  // The entry at index; null for an index outside 0..20.
  TDeviceEntry* Entry(int index);
  const TDeviceEntry* Entry(int index) const;
  // The entry of CurrentDevice (never null: CurrentDevice stays in range).
  TDeviceEntry& Current() { return m_entries[size_t(m_current)]; }

  int CurrentDevice() const { return m_current; }
  // Refused (false, nothing changed) for an index outside 0..20.
  bool SelectDevice(int index);
  // As SelectDevice; an entry with a description other than the current one
  // makes it CurrentBusDevice (a device window came to the front).
  bool SelectEntry(int index);
  int DeviceCount() const override { return m_count; }
  void SetCurrentDevice(int index) override { SelectDevice(index); }

  // Takes the next entry for a device found or a window that adds itself:
  // DeviceCount += 1 and CurrentDevice := DeviceCount. -1, nothing changed,
  // when all 20 are taken.
  int AddDevice();
  // Every entry cleared, CurrentDevice and DeviceCount 0.
  void Reset();

  bool ScanActive = false;  // a bus scan is running
  QString LastIdent;        // identity of the device the SCom scan identified last

 private:
  std::array<TDeviceEntry, Size> m_entries;
  int m_current = 0;
  int m_count = 0;
};

// The program's one device table.
TDeviceTable& DeviceTable();
