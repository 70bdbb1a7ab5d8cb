/*
 * Enters a tool's device in the device table and makes that entry current: one with the same name
 * and form name is taken again, otherwise one is appended, and its fields are refilled.
 */
#include "tools/editor/editorentry.h"

#include "core/busdevice.h"
#include "core/prompt.h"
#include "shell/devicetable.h"

QString EditorEntryText(const TBusDevice& device) { return device.SymbolPath.left(TDeviceEntry::MaxText); }

int EnterToolDevice(TDeviceTable& table, const std::shared_ptr<TBusDevice>& device, const QString& formName,
                    const QString& typeName) {
  if (!device) return -1;
  const QString text = EditorEntryText(*device);
  int index = -1;
  for (int i = 1; i <= table.DeviceCount(); ++i) {
    const TDeviceEntry* entry = table.Entry(i);
    if (entry && entry->Name == text && entry->FormName.compare(formName, Qt::CaseInsensitive) == 0) index = i;
  }
  if (index < 0) index = table.AddDevice();
  if (index < 0) {
    ShowInfo(QString::fromUtf8(EditorEntryFullText));
    return -1;
  }
  // Selecting comes first because Current() is what gets cleared and refilled; without it another
  // device's entry could be overwritten.
  table.SelectDevice(index);
  TDeviceEntry& entry = table.Current();
  entry.Clear();
  entry.Ident = text;
  entry.Name = text;
  entry.FormName = formName;
  entry.TypeName = typeName;
  entry.BusDevice = device;
  entry.MasterAdr = device->BusAddr ? device->BusAddr->Bytes[1] : 0;
  entry.SlaveAdr = device->BusAddr ? device->BusAddr->Bytes[2] : 0;
  entry.Limit();
  return index;
}
