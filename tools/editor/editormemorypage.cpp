/*
 * Runs the dump, test-bench and ion calibration jobs as lists of single-byte items handed to the
 * tool's engine. Each job goes through start() on the engine page of its buffer; answers come back
 * through onValue(), which sorts them by page and command letter into Lines, TestRows or IonRows,
 * and the end of a job through onEnded(). Sends, read-backs and checksum presets share the
 * test-bench page, so m_commandRead and m_commandSent tell the two handlers which of them is
 * running. Close() ends it all: afterwards no job starts and late answers are dropped.
 */
#include "tools/editor/editormemorypage.h"

#include <QPointer>

#include "bus/busprot.h"
#include "core/busdevice.h"
#include "core/messages.h"
#include "core/prompt.h"
#include "core/strtools.h"
#include "tools/common/toolcore.h"
#include "tools/editor/editorcore.h"
#include "tools/editor/editortables.h"

using namespace Qt::StringLiterals;

namespace {

constexpr const char* CommandVar = "init_order_byte";

// Takes hex text with blanks around it: "1F" gives 31, while "100" (256), an empty row or other
// text gives nullopt, so callers can tell a bad row from a zero byte.
std::optional<quint8> HexByte(const QString& text) {
  bool ok = false;
  const uint v = text.trimmed().toUInt(&ok, 16);
  if (!ok || v > 255) return std::nullopt;
  return quint8(v);
}

}  // namespace

TEditorMemory::TEditorMemory(TToolCore& tool, TEditorCore& core, QObject* parent)
    : QObject(parent), m_tool(tool), m_core(core) {
  // Built once from the symbols; onValue() uses these blocks to name the EEPROM lines of a dump.
  m_nameBlocks = DumpNameBlocks(m_tool.Symbols);
  m_autoRead.setSingleShot(true);
  connect(&m_autoRead, &QTimer::timeout, this, [this] {
    if (!m_closed) ReadCommand();  // the window may have closed meanwhile
  });
  connect(&m_tool.Engine, &TEepromJobEngine::ValueAnswered, this,
          [this](int page, char cmd, int address, quint8 value) { onValue(page, cmd, address, value); });
  connect(&m_tool.Engine, &TEepromJobEngine::JobEnded, this,
          [this](int page, TEepromJob, bool ok) { onEnded(page, ok); });
}

TEditorMemory::~TEditorMemory() { Close(); }

void TEditorMemory::Close() {
  if (m_closed) return;
  // Set before the aborts, so that a job end or value arriving because of them finds the page
  // closed and changes nothing. It also makes the second call, from the destructor after an
  // explicit Close(), return at once.
  m_closed = true;
  m_autoRead.stop();
  for (TEditorBuffer b : {TEditorBuffer::Mem, TEditorBuffer::TestCmd, TEditorBuffer::Ion})
    m_tool.Engine.Abort(m_core.EnginePage(b));
}

bool TEditorMemory::start(int page, const QList<TComposedItem>& items) {
  // The closed check comes first, so a closed page refuses without the offline notice.
  if (m_closed || TToolCore::RefuseOffline(QString::fromUtf8(m_core.Variant().OfflineText))) return false;
  if (m_tool.Engine.Busy(page)) m_tool.Engine.Abort(page);  // a second click replaces the items
  return m_tool.Engine.Items(page, items);
}

// ---- dump ----

void TEditorMemory::ChooseArea(TDumpArea area) {
  m_area = area;
  if (area == TDumpArea::Stack) {
    // Without a STACK symbol the start row keeps its text, while the end row is still set to 255.
    // The other areas leave both rows alone.
    if (const auto stack = m_tool.Symbols.RamAddress(u"STACK"_s)) Start = QString::number(*stack);
    End = u"255"_s;
  }
  emit Changed();
}

bool TEditorMemory::Dump() {
  const auto [first, last] = DumpRows(Start, End);
  const auto device = m_tool.Device();
  const auto range = DumpRange(m_area, first, last, device ? device->XramPage : 0, m_core.Variant().LowerDump);
  if (!range) {
    ShowError(QString::fromLatin1(OutOfLimitsText));
    return false;
  }
  QList<TComposedItem> items;
  // Last is included: a range of 16 to 19 makes four read items, one per address.
  for (int a = range->First; a <= range->Last; ++a) items << TComposedItem{range->Letter, quint16(a), 0, true};
  if (!start(m_core.EnginePage(TEditorBuffer::Mem), items)) return false;
  m_dumpLetter = range->Letter;
  // The old lines go only once the new job has been accepted; a bad range or a refused start
  // leaves the previous dump in place.
  Lines.clear();
  emit Changed();
  return true;
}

void TEditorMemory::CancelDump() {
  m_tool.Engine.Abort(m_core.EnginePage(TEditorBuffer::Mem));
  emit Changed();
}

bool TEditorMemory::DumpBusy() const { return m_tool.Engine.Busy(m_core.EnginePage(TEditorBuffer::Mem)); }

// ---- checksums ----

bool TEditorMemory::Checksum() {
  // Cleared first, so a failed calculation leaves no old result standing. The sum is taken over
  // the dumped Lines alone and starts no engine job.
  CrcText.clear();
  const auto [first, target] = DumpRows(CrcStart, CrcTarget);
  const TDumpChecksum r = DumpChecksum(Lines, first, target, m_area == TDumpArea::Eeprom, m_core.Variant().DumpChecksum);
  emit Changed();
  if (!r.Crc) {
    ShowError(r.Error);
    return false;
  }
  CrcText = QString::number(*r.Crc);
  emit Changed();
  return true;
}

bool TEditorMemory::CComChecksum() {
  if (!ActiveProtocol || ActiveProtocol->Name.toUpper() != u"CCOM"_s) return false;
  CComCrc = CComChecksumText(CComText);
  emit Changed();
  return !CComCrc.isEmpty();
}

bool TEditorMemory::SendCrcPreset(int item) {
  const QList<TCrcPreset>& presets = EditorCrcPresets();
  // The index comes from a list choice, where -1 can mean that nothing is selected.
  if (item < 0 || item >= presets.size()) return false;
  const auto target = m_tool.Symbols.EepromAddress(presets[item].Target);
  if (!target) {
    ShowError(u"Symbole fehlen oder passen nicht: %1"_s.arg(presets[item].Target));
    return false;
  }
  if (!start(m_core.EnginePage(TEditorBuffer::TestCmd), {TComposedItem{'W', quint16(*target), presets[item].Value, true}}))
    return false;
  // The preset shares the test-bench page with the commands. With both flags down, onValue()
  // ignores its answers and onEnded() neither looks up an acknowledgement nor starts the automatic
  // read.
  m_commandRead = m_commandSent = false;
  return true;
}

// ---- test-bench commands ----

std::optional<TEditorMemory::TCommandVar> TEditorMemory::commandVar() const {
  const QString name = QString::fromLatin1(CommandVar);
  // XRAM is searched first, so a symbol known in both memories is taken from there. Only the low
  // byte of an XRAM address is kept (0x1234 becomes 0x34), and each memory has its own pair of
  // write and read letters.
  if (const auto x = m_tool.Symbols.XramAddress(name)) return TCommandVar{*x & 0xFF, 'Y', 'X'};
  if (const auto r = m_tool.Symbols.RamAddress(name)) return TCommandVar{*r, 'S', 'D'};
  return std::nullopt;
}

bool TEditorMemory::SendCommand() {
  const auto var = commandVar();
  const auto high = HexByte(TestRows[0]), low = HexByte(TestRows[1]);
  if (!var) {
    ShowError(u"Symbole fehlen oder passen nicht: %1"_s.arg(QString::fromLatin1(CommandVar)));
    return false;
  }
  if (!high || !low) {
    ShowError(QString::fromLatin1(OutOfLimitsText));
    return false;
  }
  // The low byte first: the device takes the command when its high byte arrives.
  if (!start(m_core.EnginePage(TEditorBuffer::TestCmd), {TComposedItem{var->Write, quint16(var->Address + 1), *low, true},
                                                          TComposedItem{var->Write, quint16(var->Address), *high, true}}))
    return false;
  // From here on the page's job counts as a send: onValue() leaves the read-back rows alone, and a
  // good end may start the automatic read.
  m_commandRead = false;
  m_commandSent = true;
  // The last acknowledgement belongs to an earlier command, so the choice and both read-back rows
  // are emptied until a new read fills them.
  AckIndex = -1;
  TestRows[2].clear();
  TestRows[3].clear();
  emit Changed();
  return true;
}

bool TEditorMemory::ReadCommand() {
  const auto var = commandVar();
  if (!var) {
    ShowError(u"Symbole fehlen oder passen nicht: %1"_s.arg(QString::fromLatin1(CommandVar)));
    return false;
  }
  if (!start(m_core.EnginePage(TEditorBuffer::TestCmd), {TComposedItem{var->Read, quint16(var->Address), 0, true},
                                                          TComposedItem{var->Read, quint16(var->Address + 1), 0, true}}))
    return false;
  // Lets onValue() fill rows 2 and 3 and onEnded() look up the acknowledgement. Clearing
  // m_commandSent keeps this read from triggering another automatic one.
  m_commandRead = true;
  m_commandSent = false;
  return true;
}

// ---- ion calibration ----

bool TEditorMemory::ReadIon() {
  const auto z = m_tool.Symbols.RamAddress(u"Z_ION"_s);
  const auto kalib = m_tool.Symbols.EepromAddress(u"EEA_ION_KALIB"_s);
  if (!z || !kalib) {
    ShowError(u"Symbole fehlen oder passen nicht: Z_ION, EEA_ION_KALIB"_s);
    return false;
  }
  // The command letters keep the answers apart later: the single 'D' item is the measured value
  // for row 0, the four 'R' items are the calibration bytes for rows 1 to 4.
  QList<TComposedItem> items{TComposedItem{'D', quint16(*z), 0, true}};
  for (int k = 0; k < 4; ++k) items << TComposedItem{'R', quint16(*kalib + k), 0, true};
  if (!start(m_core.EnginePage(TEditorBuffer::Ion), items)) return false;
  // Blanked only after the start succeeded, so a refused read keeps the values shown before.
  for (QString& row : IonRows) row = u" "_s;
  emit Changed();
  return true;
}

bool TEditorMemory::IonBusy() const { return m_tool.Engine.Busy(m_core.EnginePage(TEditorBuffer::Ion)); }

bool TEditorMemory::WriteIon() {
  const auto kalib = m_tool.Symbols.EepromAddress(u"EEA_ION_KALIB"_s);
  if (!kalib) {
    ShowError(u"Symbole fehlen oder passen nicht: EEA_ION_KALIB"_s);
    return false;
  }
  QList<int> bytes;
  // Two sources for the four bytes: computed from the measured value in row 0, or taken as typed
  // from rows 1 to 4. In both cases one value outside 0 to 255 stops the write before anything is
  // sent.
  if (TakeZIon) {
    bool ok = false;
    const int v = IonRows[0].trimmed().toInt(&ok);
    if (!ok || v < 0 || v > 255) {
      ShowError(QString::fromLatin1(OutOfLimitsText));
      return false;
    }
    bytes = IonCalibration(v);
    for (int k = 0; k < 4; ++k) IonRows[k + 1] = QString::number(bytes[k]);
  } else {
    for (int k = 1; k <= 4; ++k) {
      bool ok = false;
      const int v = IonRows[k].trimmed().toInt(&ok);
      if (!ok || v < 0 || v > 255) {
        ShowError(QString::fromLatin1(OutOfLimitsText));
        return false;
      }
      bytes << v;
    }
  }
  QList<TComposedItem> items;
  for (int k = 0; k < 4; ++k) items << TComposedItem{'W', quint16(*kalib + k), quint8(bytes[k]), true};
  // Emitted before the start, so computed bytes show up in the rows even when the job is refused.
  emit Changed();
  return start(m_core.EnginePage(TEditorBuffer::Ion), items);
}

// ---- answers ----

void TEditorMemory::onValue(int page, char cmd, int address, quint8 value) {
  if (m_closed) return;
  if (page == m_core.EnginePage(TEditorBuffer::Mem)) {
    QString name;
    // Each command letter has its own name list. Without a device, or for another letter, the name
    // stays empty and the line is still added.
    if (const auto device = m_tool.Device()) {
      if (cmd == 'D')
        name = device->RamList.NameByAddr(address);
      else if (cmd == 'X')
        name = device->XramList.NameByAddr(address);
      else if (cmd == 'R')
        name = EepromDumpName(address, m_nameBlocks, [&](int a) { return device->RamList.NameByAddr(a); },
                              [&](int a) { return device->ConstList.EeaNameByAddr(a); });
    }
    Lines << DumpLine(cmd, address, value, name);
    emit Changed();
  } else if (page == m_core.EnginePage(TEditorBuffer::TestCmd) && m_commandRead) {
    // The variable is looked up again to turn the address into a row: its first byte goes to row 2
    // (high), the next to row 3 (low). Other addresses are ignored.
    const auto var = commandVar();
    if (var && (address == var->Address || address == var->Address + 1))
      TestRows[2 + address - var->Address] = IntToHexBytes(value, 1);
    emit Changed();
  } else if (page == m_core.EnginePage(TEditorBuffer::Ion)) {
    if (cmd == 'D') {
      IonRows[0] = QString::number(value);
    } else if (cmd == 'R') {
      const auto kalib = m_tool.Symbols.EepromAddress(u"EEA_ION_KALIB"_s);
      // The offset from the first calibration byte picks the row: with the base at 64, address 66
      // lands in row 3. Offsets outside 0 to 3 are dropped, as they would index past the rows.
      if (kalib && address - *kalib >= 0 && address - *kalib < 4) IonRows[1 + address - *kalib] = QString::number(value);
    }
    emit Changed();
  }
}

void TEditorMemory::onEnded(int page, bool ok) {
  if (m_closed || page != m_core.EnginePage(TEditorBuffer::TestCmd)) {
    if (!m_closed) emit Changed();
    return;
  }
  if (m_commandRead) {
    // Rows 2 and 3 joined form the word to look up, high byte first. After a failed read the rows
    // may hold only half of it, so no entry is chosen.
    AckIndex = ok ? TestAckIndex(EditorTestAcks(), TestRows[2] + TestRows[3]) : -1;
    m_commandRead = false;
  } else if (ok && AutoRead && m_commandSent) {
    // Only a successful send gets here, as reads are handled above and presets clear
    // m_commandSent. The single-shot timer then calls ReadCommand().
    m_autoRead.start(AutoReadMs);
  }
  emit Changed();
}
