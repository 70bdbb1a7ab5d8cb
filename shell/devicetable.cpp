#include "shell/devicetable.h"

#include "core/busdevice.h"

void TDeviceEntry::Clear() { *this = TDeviceEntry(); }

void TDeviceEntry::Limit() {
  for (QString* text : {&Name, &FormName, &Ident}) text->truncate(MaxText);
  TypeName.truncate(MaxTypeName);
  TypeName2.truncate(MaxTypeName);
}

TDeviceEntry* TDeviceTable::Entry(int index) {
  return index >= 0 && index < Size ? &m_entries[size_t(index)] : nullptr;
}

const TDeviceEntry* TDeviceTable::Entry(int index) const {
  return index >= 0 && index < Size ? &m_entries[size_t(index)] : nullptr;
}

bool TDeviceTable::SelectDevice(int index) {
  if (index < 0 || index >= Size) return false;
  m_current = index;
  return true;
}

bool TDeviceTable::SelectEntry(int index) {
  if (!SelectDevice(index)) return false;
  const std::shared_ptr<TBusDevice>& device = m_entries[size_t(index)].BusDevice;
  if (device && device != CurrentBusDevice) CurrentBusDevice = device;
  return true;
}

int TDeviceTable::AddDevice() {
  if (m_count >= MaxIndex) return -1;
  ++m_count;
  m_current = m_count;
  return m_count;
}

void TDeviceTable::Reset() {
  for (TDeviceEntry& entry : m_entries) entry.Clear();
  m_current = 0;
  m_count = 0;
}

TDeviceTable& DeviceTable() {
  static TDeviceTable table;
  return table;
}
