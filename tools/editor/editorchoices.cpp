/*
 * Holds what the editor's selection boxes offer and what is chosen in them. The constructor
 * derives the symbol lists and the xRam area from the device's non-empty lists and preselects the
 * first entries; the Choose methods then change that state and ignore an item out of range. An
 * address choice also reaches beyond this state, into the device's bus address.
 */
#include "tools/editor/editorchoices.h"

#include "core/busdevice.h"
#include "tools/editor/editorpvars.h"
#include "tools/editor/editortables.h"

namespace {

// Knows the same four names the constructor puts into m_lists, which is why ChooseList can use the
// result without a null test.
const TSymbsColl* ListNamed(const TBusDevice& d, const QString& name) {
  if (name == QLatin1String("RamList")) return &d.RamList;
  if (name == QLatin1String("BitList")) return &d.BitList;
  if (name == QLatin1String("xRamList")) return &d.XramList;
  if (name == QLatin1String("SFRList")) return &d.SfrList;
  return nullptr;
}

}  // namespace

TEditorChoices::TEditorChoices(std::shared_ptr<TBusDevice> device, const QString& protocolName)
    : m_device(std::move(device)),
      m_areas{QStringLiteral("ROM"), QStringLiteral("EEProm"), QStringLiteral("Ram"), QStringLiteral("Stack")} {
  if (!m_device) return;
  const TBusDevice& d = *m_device;
  if (d.RamList.Count() > 0) m_lists << QStringLiteral("RamList");
  if (d.BitList.Count() > 0) m_lists << QStringLiteral("BitList");
  if (d.XramList.Count() > 0) {
    m_lists << QStringLiteral("xRamList");
    m_areas << QStringLiteral("xRam");
  }
  if (d.SfrList.Count() > 0) m_lists << QStringLiteral("SFRList");
  ChooseList(0);
  ChooseTestCommand(0);
  m_addressShown = !protocolName.isEmpty() && protocolName.toUpper() != QLatin1String("SCOM");
  if (m_addressShown && d.BusAddr) {
    const quint8 master = d.BusAddr->Bytes[1];
    // A master address that is not in the table leaves m_address at its initial value.
    for (int i = 0; i < int(EditorBusAddresses().size()); ++i)
      if (EditorBusAddresses()[i] == master) m_address = i;
  }
}

void TEditorChoices::ChooseList(int item) {
  if (!m_device || item < 0 || item >= m_lists.size()) return;
  m_list = item;
  m_lines.clear();
  const QString& name = m_lists.at(item);
  ListNamed(*m_device, name)->ToStrings(m_lines);
  const bool bits = name == QLatin1String("BitList");
  m_type = bits ? QStringLiteral("Bit") : QStringLiteral("UChar");
  m_typeEnabled = !bits;
}

void TEditorChoices::ChooseAddress(int item) {
  if (!m_device || !m_device->BusAddr || item < 0 || item >= int(EditorBusAddresses().size()) ||
      item == m_address)
    return;
  m_address = item;
  m_device->BusAddr->Bytes[1] = EditorBusAddresses()[item];
  // The slave address follows the master at a distance of 5, so master 3 gets slave 8.
  m_device->BusAddr->Bytes[2] = quint8(EditorBusAddresses()[item] + 5);
}

QStringList TEditorChoices::TestCommands() const {
  QStringList texts;
  for (const TTestCommand& c : EditorTestCommands()) texts << c.Text;
  return texts;
}

void TEditorChoices::ChooseTestCommand(int item) {
  const QList<TTestCommand>& commands = EditorTestCommands();
  if (item < 0 || item >= commands.size()) return;
  m_testCommand = item;
  // A code starting with "1234" fills the rows with "12" and "34"; later characters are not used
  // here.
  m_testRows[0] = commands[item].Code.left(2);
  m_testRows[1] = commands[item].Code.mid(2, 2);
}

const QList<quint8>& EditorBusAddresses() { return PVarTables().Addresses; }
