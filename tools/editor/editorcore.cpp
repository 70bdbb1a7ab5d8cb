/*
 * Drives the read, write, reset and file actions of the editor's pages over one job engine, whose
 * signals bring the device's answers back into the row texts, bit masks and enable flags. A block
 * job validates its input, fixes the address span with setSpan, starts the engine, and blanks the
 * page only once the engine has accepted. Answers then fill rows through showAnswer, and onEnded
 * settles the flags and may send a follow-up request. Statistics and system statistics go as loose
 * item lists with their own byte stores instead of the block images. Close ends polling and jobs
 * for good, and actions check m_closed before starting anything.
 */
#include "tools/editor/editorcore.h"

#include <QFileInfo>

#include "bus/busprot.h"
#include "devices/eeprom/core/processpoller.h"
#include "core/prompt.h"
#include "tools/common/toolcore.h"
#include "core/langtexts.h"
#include "core/textfile.h"
#include "tools/editor/editorbounds.h"
#include "tools/editor/editorfiles.h"
#include "tools/editor/editorstats.h"
#include "tools/editor/editortables.h"

namespace {

// The constructor registers the engine pages in this order, while EnginePageOf passes
// TEditorBuffer values as page numbers, so both orders have to agree. A name inserted in the
// middle would shift the jobs of the pages behind it.
constexpr const char* BufferNames[EditorBufferCount] = {"FSXChg", "NFSXChg", "StatXChg", "SendXChg", "MRXChg",
                                                        "IdXChg", "SysXChg", "MemXChg", "TestCmdXChg", "IonXChg"};

// The edits of a job under way: a single space until their bytes are answered.
const QString BlankValue = QStringLiteral(" ");

// Bytes a row occupies from its first address on. A None row has width 0, so no answer ever
// matches it in ShowRows and it adds no address to a statistics read.
int RowWidth(TRowType type) {
  switch (type) {
    case TRowType::UChar: return 1;
    case TRowType::U2Byte:
    case TRowType::UInt: return 2;
    case TRowType::U3Byte: return 3;
    case TRowType::None: return 0;
  }
  return 0;
}

// The value of a row whose first byte lies at address of image.
QString RowValue(const TBuiltRow& row, const TEepromImage& image, int address) {
  // A byte the image does not hold counts as 0. U2Byte and U3Byte are low byte first, UInt is high
  // byte first: the bytes 0x34, 0x12 show as 4660 (0x1234) for U2Byte but as 13330 (0x3412) for
  // UInt.
  const auto b = [&](int i) { return quint32(image.At(address + i).value_or(0)); };
  switch (row.Type) {
    case TRowType::UChar: return QString::number(b(0));
    case TRowType::U2Byte: return QString::number(b(0) | b(1) << 8);
    case TRowType::UInt: return QString::number(b(0) << 8 | b(1));
    case TRowType::U3Byte: return QString::number(b(0) | b(1) << 8 | b(2) << 16);
    case TRowType::None: break;
  }
  return BlankValue;
}

// Every row covering address (rows hold their first byte's address) gets its value.
void ShowRows(const QList<TBuiltRow>& rows, QStringList& texts, int rowAddress, const TEepromImage& image, int delta) {
  // The lists may differ in length, so the loop stops at the shorter one.
  for (int i = 0; i < rows.size() && i < texts.size(); ++i) {
    const TBuiltRow& r = rows[i];
    // Any byte of a row refreshes the whole number from the image. A U2Byte row at 100 is redrawn
    // for the answers to 100 and 101, so until both have come it mixes a new byte with whatever
    // the image held for the other. The row keeps its primary address; delta moves the lookup to
    // the copy in use.
    if (rowAddress >= r.Address && rowAddress < r.Address + RowWidth(r.Type))
      texts[i] = RowValue(r, image, r.Address + delta);
  }
}

// The slot of a page in the core's pages, and the engine page of its buffer.
int SlotOf(int pageIndex) {
  // The constructor fills m_pages by these slot numbers. Slots 0 to 2 also index m_busy, which is
  // why callers test for a slot below 3 before touching a busy flag; -1 marks a page without a
  // slot.
  switch (pageIndex) {
    case EpFS: return 0;
    case EpNFS: return 1;
    case EpStat: return 2;
    case EpMR: return 3;
    case EpKLSID: return 4;
    default: return -1;
  }
}
int EnginePageOf(int pageIndex) {
  switch (pageIndex) {
    case EpFS: return int(TEditorBuffer::FS);
    case EpNFS: return int(TEditorBuffer::NFS);
    case EpStat: return int(TEditorBuffer::Stat);
    case EpMR: return int(TEditorBuffer::MR);
    case EpKLSID: return int(TEditorBuffer::Id);
    default: return -1;
  }
}
// Inverse of EnginePageOf, found by trying the pages that have a slot. Buffers of no such page,
// such as the system statistics, give -1, which the signal handlers use to ignore them.
int PageOfEngine(int enginePage) {
  for (int i : {int(EpFS), int(EpNFS), int(EpStat), int(EpMR), int(EpKLSID)})
    if (EnginePageOf(i) == enginePage) return i;
  return -1;
}

// A number an edit holds, within 0..max; nullopt for anything else.
std::optional<quint32> EditValue(const QString& text, int max) {
  // Parsed as a 64-bit number so that an entry too large for 32 bits fails the range check instead
  // of wrapping into it. A row still holding BlankValue trims to an empty text and fails too, so a
  // page that is only partly answered cannot be written.
  bool ok = false;
  const qlonglong v = text.trimmed().toLongLong(&ok);
  if (!ok || v < 0 || v > max) return std::nullopt;
  return quint32(v);
}

// The bytes of a row's value at its first address on, by its kind.
QList<quint8> RowBytes(TRowType type, quint32 v) {
  // Inverse of RowValue and bound to the same byte orders: 4660 (0x1234) becomes 0x34, 0x12 for
  // U2Byte and 0x12, 0x34 for UInt. Changing one of the two functions alone would write back other
  // values than those shown.
  switch (type) {
    case TRowType::UChar: return {quint8(v)};
    case TRowType::U2Byte: return {quint8(v), quint8(v >> 8)};
    case TRowType::UInt: return {quint8(v >> 8), quint8(v)};
    case TRowType::U3Byte: return {quint8(v), quint8(v >> 8), quint8(v >> 16)};
    case TRowType::None: break;
  }
  return {};
}

// A negative override means "not set" and yields the variant's delay; 0 is a real override and
// means no delay.
int Delay(int overrideMs, int variantMs) { return overrideMs >= 0 ? overrideMs : variantMs; }

}  // namespace

// Registers the engine pages and blocks first, then sizes the row texts to what the frame has
// built, and connects the engine's signals last, so the handlers find complete pages. The tool and
// the frame are held by reference and must outlive this object.
TEditorCore::TEditorCore(TToolCore& tool, TEditorFrame& frame, const TEditorVariant& variant, QObject* parent)
    : QObject(parent), m_tool(tool), m_frame(frame), m_variant(variant) {
  TEepromJobEngine& engine = m_tool.Engine;
  engine.SetFailureText(QString::fromUtf8(m_variant.FailureText));
  engine.SetText(QStringLiteral("strcCRCError"), QString::fromUtf8(m_variant.CrcErrorText));
  for (const char* name : BufferNames) {
    TEepromPageSpec spec;
    spec.Name = QString::fromLatin1(name);
    spec.Verify = false;  // the echo of a write is checked, the device keeps no checksum for the editor
    spec.DelayMs = 0;
    engine.AddPage(spec);
  }
  // Slot 2, the statistics, gets no block: its bytes are requested as single items and carry no
  // checksum handled here.
  m_pages[0].Block = m_tool.AddBlock(QStringLiteral("FS"));
  m_pages[1].Block = m_tool.AddBlock(QStringLiteral("NFS"));
  m_pages[3].Block = m_tool.AddBlock(QStringLiteral("MR"));
  m_pages[4].Block = m_tool.AddBlock(QStringLiteral("KLS-ID"));
  for (int i : {int(EpFS), int(EpNFS), int(EpStat), int(EpMR)}) {
    const TBuiltPage* built = m_frame.BuiltPage(i);
    const int rows = built ? int(built->Rows.size()) : 0;
    TReadPage& p = *readPage(i);
    p.Texts = QStringList(rows, QString());
    // A page the frame has not built, or built as not valid, keeps Valid false, and Read, Write
    // and both enable getters then refuse it.
    p.Valid = p.WriteEnabled = built && built->Valid;
  }
  // The KLS-ID rows: one byte each over the identity's primary bytes.
  if (!m_frame.Inert()) {
    if (const auto id = EditorBlockBounds(m_tool.Symbols, TBoundsPage::KlsId, false)) {
      const QStringList labels = KlsIdLabels();
      // The loop includes the checksum address, so the checksum is a row of its own. Bytes beyond
      // the known labels would get an empty label, since value() returns an empty string past the
      // end.
      for (int a = id->First; a <= id->Crc; ++a) m_klsRows << TBuiltRow{labels.value(a - id->First), a};
      m_pages[4].Valid = m_pages[4].WriteEnabled = true;
      m_pages[4].Texts = QStringList(m_klsRows.size(), QString());
    }
  }
  if (const TBuiltPage* stat = m_frame.BuiltPage(EpStat)) m_counterTexts = QStringList(stat->Counters.size(), QString());
  // The predicate ties polling to the P-variables page being shown or the logger running. It reads
  // the members at each call, so SetShownPage and SetLoggerRunning have to update them before they
  // call Show or Hide.
  m_poller = new TProcessPoller([this] { return !m_closed && (m_shownPage == EpPVars || m_loggerRunning); }, this);
  m_poller->setObjectName(QStringLiteral("ProcessXChg"));
  m_poller->SetFailureDelay(Delay(ProcessRetryMs, m_variant.ProcessRetryMs));
  // Passing this as context ends the connections when this object is destroyed, although the
  // engine belongs to the tool and lives on.
  connect(&engine, &TEepromJobEngine::ItemAnswered, this,
          [this](int page, char cmd, int address) { onItem(page, cmd, address); });
  connect(&engine, &TEepromJobEngine::ValueAnswered, this,
          [this](int page, char cmd, int address, quint8 value) { onValue(page, cmd, address, value); });
  connect(&engine, &TEepromJobEngine::JobEnded, this,
          [this](int page, TEepromJob job, bool ok) { onEnded(page, job, ok); });
}

TEditorCore::~TEditorCore() { Close(); }

QStringList TEditorCore::KlsIdLabels() {
  return {QStringLiteral("intern_eea_ID_number_KLS_High"), QStringLiteral("intern_eea_ID_number_KLS_Low"),
          QStringLiteral("intern_eea_ID_CRC_KLS")};
}

// Returns a pointer into m_pages, or null for a page without a slot. Code that dereferences the
// result directly relies on having been called with one of the five pages SlotOf knows.
TEditorCore::TReadPage* TEditorCore::readPage(int pageIndex) {
  const int slot = SlotOf(pageIndex);
  return slot >= 0 ? &m_pages[size_t(slot)] : nullptr;
}
const TEditorCore::TReadPage* TEditorCore::readPage(int pageIndex) const {
  const int slot = SlotOf(pageIndex);
  return slot >= 0 ? &m_pages[size_t(slot)] : nullptr;
}

// The KLS-ID rows are built by the constructor, the others by the frame. The static empty list
// keeps the returned reference valid when there is no built page.
const QList<TBuiltRow>& TEditorCore::rows(int pageIndex) const {
  static const QList<TBuiltRow> none;
  if (pageIndex == EpKLSID) return m_klsRows;
  const TBuiltPage* built = m_frame.BuiltPage(pageIndex);
  return built ? built->Rows : none;
}

bool TEditorCore::refuseOffline() const {
  // The editor's texts are its own, German and fixed.
  return TToolCore::RefuseOffline(QString::fromUtf8(m_variant.OfflineText));
}

// FS, NFS and statistics use flags set when a job is accepted and cleared in onEnded; MR and
// KLS-ID ask the engine directly. A page without a slot is never busy.
bool TEditorCore::Busy(int pageIndex) const {
  const int slot = SlotOf(pageIndex);
  if (slot < 0) return false;
  if (slot < 3) return m_busy[size_t(slot)];
  return m_tool.Engine.Busy(EnginePageOf(pageIndex));
}

const QStringList& TEditorCore::RowTexts(int pageIndex) const {
  static const QStringList none;
  const TReadPage* p = readPage(pageIndex);
  return p ? p->Texts : none;
}

quint8 TEditorCore::BitMask(int pageIndex) const {
  const TReadPage* p = readPage(pageIndex);
  return p ? p->Mask : 0;
}

const QString& TEditorCore::ByteText(int pageIndex) const {
  static const QString none;
  const TReadPage* p = readPage(pageIndex);
  return p ? p->ByteText : none;
}

bool TEditorCore::ReadEnabled(int pageIndex) const {
  const TReadPage* p = readPage(pageIndex);
  return p && p->Valid && p->ReadEnabled;
}

bool TEditorCore::WriteEnabled(int pageIndex) const {
  const TReadPage* p = readPage(pageIndex);
  return p && p->Valid && p->WriteEnabled;
}

// Takes effect at the next job, when bounds is evaluated. The flag is ignored there if the built
// page does not allow the redundant copy.
void TEditorCore::SetRedund(int pageIndex, bool checked) {
  if (TReadPage* p = readPage(pageIndex)) p->Redund = checked;
}

bool TEditorCore::Redund(int pageIndex) const {
  const TReadPage* p = readPage(pageIndex);
  return p && p->Redund;
}

// Stores the text unchecked and emits no PageChanged; range and format are tested in Write. A row
// out of range is ignored.
void TEditorCore::SetRowText(int pageIndex, int row, const QString& text) {
  TReadPage* p = readPage(pageIndex);
  if (!p || row < 0 || row >= p->Texts.size()) return;
  p->Texts[row] = text;
}

namespace {
quint8 BoxesMask(const QList<TBitBox>& boxes) {
  quint8 m = 0;
  for (const TBitBox& b : boxes) m |= b.Mask;
  return m;
}
}  // namespace

// Sets or clears one box's bits and rewrites the decimal byte text to match: with mask 5, clearing
// a box of mask 4 leaves 1 and the text "1". The second box group exists on the FS page alone and
// has its own mask and text.
void TEditorCore::SetBox(int pageIndex, int box, bool checked, bool second) {
  TReadPage* p = readPage(pageIndex);
  const TBuiltPage* built = m_frame.BuiltPage(pageIndex);
  if (!p || !built || (pageIndex != EpFS && pageIndex != EpNFS)) return;
  const QList<TBitBox>& boxes = second ? built->Bits2 : built->Bits;
  if (box < 0 || box >= boxes.size() || (second && pageIndex != EpFS)) return;
  quint8& mask = second ? m_mask2 : p->Mask;
  mask = checked ? quint8(mask | boxes[box].Mask) : quint8(mask & ~boxes[box].Mask);
  (second ? m_byteText2 : p->ByteText) = QString::number(mask);
  emit PageChanged(pageIndex);
}

void TEditorCore::SetByteText(int pageIndex, const QString& text) {
  TReadPage* p = readPage(pageIndex);
  const TBuiltPage* built = m_frame.BuiltPage(pageIndex);
  if (!p || !built || (pageIndex != EpFS && pageIndex != EpNFS)) return;
  p->ByteText = text;
  // The typed text stays as it is, but the mask keeps only bits that have a box: "255" with boxes
  // of masks 1 and 4 gives 5. A text that is no number counts as 0, and bits above the low byte
  // are dropped. The second box group is not affected.
  p->Mask = quint8(text.trimmed().toInt() & 0xFF & BoxesMask(built->Bits));
  emit PageChanged(pageIndex);
}

void TEditorCore::NumberRows() {
  TReadPage& p = *readPage(EpNFS);
  for (int i = 0; i < p.Texts.size(); ++i) p.Texts[i] = QString::number(i);
  emit PageChanged(EpNFS);
}

void TEditorCore::PageShown(int pageIndex) {
  if (m_variant.FirstReads && m_frame.TakeFirstRead(pageIndex, TEepromJobEngine::ProtocolOpen())) Read(pageIndex);
}

// Finds the block a page's jobs work on; nullopt means there is none and stops the job in setSpan.
// The block recorded by the builder goes before the bounds table and has First equal to
// PrimaryFirst, so such a page is addressed without an offset whatever the redundancy choice.
std::optional<TBlockBounds> TEditorCore::bounds(int pageIndex) const {
  const TReadPage* p = readPage(pageIndex);
  const TBuiltPage* built = m_frame.BuiltPage(pageIndex);
  const bool redund = p && p->Redund && (!built || built->RedundEnabled);
  if (pageIndex == EpFS || pageIndex == EpNFS) {
    // A builder that chose among several blocks (the linker-map family)
    // recorded the one its rows stand in: the jobs read and write that one,
    // never another block the bounds table would prefer.
    if (built && built->Valid && built->BlockFirst >= 0 && built->BlockCrc >= built->BlockFirst) {
      TBlockBounds b;
      b.First = b.PrimaryFirst = built->BlockFirst;
      b.Crc = built->BlockCrc;
      return b;
    }
    // A variant whose blocks come from the rows has no fallback: without a recorded block, FS and
    // NFS can be neither read nor written.
    if (m_variant.Blocks == TEditorBlocks::OfRows) return std::nullopt;
  }
  switch (pageIndex) {
    case EpFS: return EditorBlockBounds(m_tool.Symbols, TBoundsPage::FS, redund);
    case EpNFS: return EditorBlockBounds(m_tool.Symbols, TBoundsPage::NFS, redund);
    case EpKLSID: return EditorBlockBounds(m_tool.Symbols, TBoundsPage::KlsId, redund);
    case EpMR: {
      static constexpr TBoundsPage Kinds[] = {TBoundsPage::MR, TBoundsPage::HW, TBoundsPage::Analog};
      // ParaType indexes Kinds, so it is checked against 0 to 2 first: 0 is MR, 1 is HW and 2 is
      // Analog.
      if (!built || built->ParaType < 0 || built->ParaType > 2) return std::nullopt;
      return EditorBlockBounds(m_tool.Symbols, Kinds[built->ParaType], redund);
    }
    default: return std::nullopt;
  }
}

// Must run before each block job, because the redundancy choice may have changed since the last
// one. It brings the engine span, the block's addresses and the page's offset into line with each
// other.
bool TEditorCore::setSpan(int pageIndex) {
  TReadPage& p = *readPage(pageIndex);
  const std::optional<TBlockBounds> b = bounds(pageIndex);
  if (!b) return false;
  TBlockSpec& block = m_tool.Blocks[p.Block];
  // Compared before the block is overwritten below, as the old addresses are lost afterwards.
  const bool moved = block.FirstAddr != b->First || block.CrcAddr != b->Crc;
  // The engine is asked first; if it refuses the span, the block and the page's offset stay as
  // they were.
  if (!m_tool.Engine.SetSpan(EnginePageOf(pageIndex), b->First, b->Crc, {p.Block})) return false;
  block.FirstAddr = block.ReadFromAddr = block.ChecksumFromAddr = b->First;
  block.CrcAddr = b->Crc;
  block.RamCrcAddr = -1;
  // The other copy was not read: a write over it reads it first.
  if (moved) m_tool.Images.SetBlockValid(p.Block, false);
  // Rows carry primary addresses. With a primary block at 0x10 and its copy at 0x50, Delta is
  // 0x40, and a row at 0x12 is read and written at 0x52. Copy later keeps redundancyRequest from
  // asking for a copy after the copy itself was written.
  p.Delta = b->First - b->PrimaryFirst;
  p.Copy = b->First != b->PrimaryFirst;
  return true;
}

// True means only that a job was started; the values arrive later through the engine's signals and
// the outcome through onEnded.
bool TEditorCore::Read(int pageIndex) {
  if (m_closed || m_frame.Inert() || Busy(pageIndex)) return false;
  const TReadPage* p = readPage(pageIndex);
  if (!p || !p->Valid) return false;
  // The KLS-ID page does nothing offline, without a word.
  if (pageIndex == EpKLSID ? !ActiveProtocol : refuseOffline()) return false;
  return pageIndex == EpStat ? readStatistics() : readBlock(pageIndex);
}

bool TEditorCore::readBlock(int pageIndex) {
  TReadPage& p = *readPage(pageIndex);
  if (!setSpan(pageIndex)) return false;
  if (!m_tool.Engine.Read(EnginePageOf(pageIndex))) return false;
  // Blanked only now that the engine has accepted, so a refused read leaves typed values in place.
  p.Texts.fill(BlankValue);
  p.Mask = 0;
  if (const int slot = SlotOf(pageIndex); slot >= 0 && slot < 3) m_busy[size_t(slot)] = true;
  // Writing stays disabled until onEnded reports success; after a failed read it remains disabled.
  p.WriteEnabled = false;
  emit PageChanged(pageIndex);
  return true;
}

// Checks all rows and collects the bytes before anything changes, so one bad row refuses the whole
// write and is remembered in m_refusedRow. The bytes enter the edit image in prepare, which is
// handed to the engine.
TWriteStart TEditorCore::Write(int pageIndex) {
  TReadPage* p = readPage(pageIndex);
  if (m_closed || m_frame.Inert() || !p || pageIndex == EpStat || !p->Valid) return TWriteStart::Refused;
  if (Busy(pageIndex)) return TWriteStart::Busy;
  if (pageIndex == EpKLSID ? !ActiveProtocol : refuseOffline()) return TWriteStart::Offline;
  // What goes into the image, taken now: a re-read first leaves the rows alone.
  struct TPut {
    int Address;
    // Selects the bits this entry may change. Plain rows use 0xFF, bit boxes their own mask, so
    // other bits of the same byte keep their value.
    quint8 Mask;
    quint8 Value;
  };
  QList<TPut> puts;
  const QList<TBuiltRow>& list = rows(pageIndex);
  m_refusedRow = -1;
  for (int i = 0; i < list.size(); ++i) {
    const TBuiltRow& r = list[i];
    if (r.Type == TRowType::None) continue;
    // The KLS-ID rows are built here without a limit, so the byte limit of 255 is supplied instead
    // of the row's Max.
    const std::optional<quint32> v = EditValue(p->Texts.value(i), pageIndex == EpKLSID ? 255 : r.Max);
    if (!v) {
      m_refusedRow = i;
      emit PageChanged(pageIndex);
      ShowMessage(QString::fromUtf8(OutOfLimitsText));
      return TWriteStart::Refused;
    }
    const QList<quint8> bytes = RowBytes(r.Type, *v);
    for (int k = 0; k < bytes.size(); ++k) puts << TPut{r.Address + k, 0xFF, bytes[k]};
  }
  // Boxes go in behind the rows. The entries are applied in order, so where a box and a row share
  // an address, the box decides its own bits.
  if (const TBuiltPage* built = m_frame.BuiltPage(pageIndex); built && pageIndex != EpMR) {
    for (const TBitBox& b : built->Bits) puts << TPut{b.Address, b.Mask, quint8(p->Mask & b.Mask)};
    if (pageIndex == EpFS)
      for (const TBitBox& b : built->Bits2) puts << TPut{b.Address, b.Mask, quint8(m_mask2 & b.Mask)};
  }
  if (!setSpan(pageIndex)) return TWriteStart::Refused;
  const int delta = p->Delta;
  const int block = p->Block;
  TComposerPolicy policy;
  policy.Identity = TIdentityItems::None;
  policy.Tail = TWriteTail::None;
  // Captures the bytes, offset and block by value, because the row texts are blanked below and
  // must not influence what gets written.
  const auto prepare = [this, puts, delta, block, pageIndex] {
    TEepromImage& image = m_tool.Images.EditImage;
    for (const TPut& put : puts) {
      const int a = put.Address + delta;
      // Merges the masked bits into the byte already there: 0x55 with mask 0x0C and value 0x08
      // becomes 0x51 | 0x08 = 0x59. A byte missing from the image starts as 0.
      image.Set(a, quint8((image.At(a).value_or(0) & ~put.Mask) | (put.Value & put.Mask)));
    }
    const TBlockSpec& b = m_tool.Blocks[block];
    // Sealing has to follow all the entries, or the checksum would not cover the new bytes.
    b.Seal(image);
    if (pageIndex == EpKLSID) {
      // Keeps up to three sealed bytes, checksum included, for redundancyRequest to recognise an
      // erased identity once the write has ended.
      m_klsWritten.clear();
      for (int a = b.FirstAddr; a <= b.CrcAddr && m_klsWritten.size() < 3; ++a) m_klsWritten << image.At(a).value_or(0);
    }
    return true;
  };
  const TWriteStart started = m_tool.Engine.Write(EnginePageOf(pageIndex), true, policy, prepare);
  if (started != TWriteStart::Started) return started;
  p->Texts.fill(BlankValue);
  if (pageIndex == EpFS || pageIndex == EpNFS) p->Mask = 0;
  if (const int slot = SlotOf(pageIndex); slot >= 0 && slot < 3) m_busy[size_t(slot)] = true;
  // Reading is blocked for the time of the write; onEnded enables it again whether the write
  // succeeded or failed.
  p->ReadEnabled = false;
  emit PageChanged(pageIndex);
  return TWriteStart::Started;
}

bool TEditorCore::readStatistics() {
  const TEepromSymbols& s = m_tool.Symbols;
  // Read calls this only for a page marked Valid, which the constructor grants only with a built
  // page; the code below relies on that when it dereferences built.
  const TBuiltPage* built = m_frame.BuiltPage(EpStat);
  QList<TComposedItem> items;
  const auto wrong = s.EepromAddress(QStringLiteral("EEA_WRONG_ADR"));
  auto end = s.EepromAddress(QStringLiteral("EEA_BAUSTAND"));
  if (!end) end = s.EepromAddress(QStringLiteral("EEA_PRUEF_IDNr_LOW"));
  // Reads the closed range from the first symbol up to the byte before the end symbol: 0x100 and
  // 0x140 give 0x100 to 0x13F, 64 items. A reduced variant, a missing symbol or an end below the
  // start falls back to the rows' own bytes.
  if (!m_variant.ReducedStatistics && wrong && end && *end - 1 > 0 && *end - 1 >= *wrong) {
    for (int a = *wrong; a <= *end - 1; ++a) items << TComposedItem{'R', quint16(a), 0, true};
  } else {
    // Only the bytes of the rows shown, each once.
    QList<int> addresses;
    for (const QList<TBuiltRow>* rows : {&built->Rows, &built->Counters})
      for (const TBuiltRow& r : *rows)
        for (int i = 0; i < RowWidth(r.Type); ++i)
          if (!addresses.contains(r.Address + i)) addresses << r.Address + i;
    // Sorted so that the bytes are requested in ascending order, since rows and counters were
    // gathered one list after the other.
    std::sort(addresses.begin(), addresses.end());
    for (int a : addresses) items << TComposedItem{'R', quint16(a), 0, true};
  }
  if (items.isEmpty() || !m_tool.Engine.Items(EnginePage(TEditorBuffer::Stat), items)) return false;
  TReadPage& p = m_pages[2];
  p.Texts.fill(BlankValue);
  m_counterTexts.fill(BlankValue);
  m_busy[2] = true;
  p.WriteEnabled = false;
  emit PageChanged(EpStat);
  return true;
}

void TEditorCore::onItem(int enginePage, char, int address) {
  const int pageIndex = PageOfEngine(enginePage);
  // Statistics answers are taken in onValue, which keeps their bytes in m_statBytes and not in the
  // device image.
  if (pageIndex < 0 || pageIndex == EpStat) return;
  showAnswer(pageIndex, address, m_tool.Images.DeviceImage);
}

// Serves the buffers that work with loose items. Echoes of writes count like read answers, so a
// reset shows its new values as they come in; other commands, such as the 'Y' request, are
// ignored.
void TEditorCore::onValue(int enginePage, char cmd, int address, quint8 value) {
  if (cmd != 'R' && cmd != 'W') return;
  if (enginePage == EnginePage(TEditorBuffer::Sys)) {
    // m_sysFirst is the address the running request started at, so the difference is the row.
    // Answers outside the rows are dropped.
    const int row = address - m_sysFirst;
    if (row < 0 || row >= m_sysTexts.size()) return;
    m_sysTexts[row] = QString::number(value);
    m_sysBytes[row] = value;
    emit PageChanged(EpKLSID);
    return;
  }
  if (enginePage != EnginePage(TEditorBuffer::Stat)) return;
  m_statBytes.Set(address, value);
  showAnswer(EpStat, address, m_statBytes);
}

// The address is the one used on the device; subtracting Delta gives the primary address the rows
// and boxes are stored under, while the image is still read at the device address.
void TEditorCore::showAnswer(int pageIndex, int address, const TEepromImage& image) {
  TReadPage& p = *readPage(pageIndex);
  const int rowAddress = address - p.Delta;
  ShowRows(rows(pageIndex), p.Texts, rowAddress, image, p.Delta);
  const TBuiltPage* built = m_frame.BuiltPage(pageIndex);
  // The counters are looked up without an offset because the statistics page never goes through
  // setSpan.
  if (pageIndex == EpStat && built) ShowRows(built->Counters, m_counterTexts, rowAddress, image, 0);
  if (built && (pageIndex == EpFS || pageIndex == EpNFS)) {
    // Only the bits of boxes at this address are replaced. As the boxes may lie at different
    // addresses and share one mask, overwriting the whole mask would lose the bits of earlier
    // answers.
    const quint8 byte = image.At(address).value_or(0);
    for (const TBitBox& box : built->Bits)
      if (box.Address == rowAddress) p.Mask = (p.Mask & ~box.Mask) | (byte & box.Mask);
    if (pageIndex == EpFS)
      for (const TBitBox& box : built->Bits2)
        if (box.Address == rowAddress) m_mask2 = (m_mask2 & ~box.Mask) | (byte & box.Mask);
  }
  emit PageChanged(pageIndex);
}

void TEditorCore::onEnded(int enginePage, TEepromJob job, bool ok) {
  if (enginePage == EnginePage(TEditorBuffer::Sys)) {
    // Decoding needs the complete set of bytes, so it waits for a successful end. After a reset
    // m_sysRead is false, and the echoed bytes are not decoded.
    if (ok && m_sysRead) {
      const TSysDecoded decoded = DecodeSysStat(m_sysBytes, SysStatTable());
      m_sysResults = decoded.Results;
      m_sysMemo = decoded.Memo;
    }
    emit PageChanged(EpKLSID);
    return;
  }
  const int pageIndex = PageOfEngine(enginePage);
  if (pageIndex < 0) return;
  // redundancyRequest sends its items on the page's own engine buffer, so their end arrives here
  // as well and must not run the block handling again.
  if (job == TEepromJob::Items && pageIndex != EpStat) return;  // a follow-up request: nothing to show
  TReadPage& p = *readPage(pageIndex);
  // Cleared on failure too; otherwise Busy would refuse further jobs on the page.
  if (const int slot = SlotOf(pageIndex); slot >= 0 && slot < 3) m_busy[size_t(slot)] = false;
  if (ok) {
    p.WriteEnabled = p.ReadEnabled = true;
    if (pageIndex != EpStat) writeEnded(pageIndex, job, ok);
  } else {
    // A failed write leaves the block unknown: it can be read again, written after a sound read.
    p.ReadEnabled = true;
  }
  emit PageChanged(pageIndex);
}

// Runs after successful reads as well as writes. A read only refreshes the byte texts and seals
// the image; the messages and the follow-up request belong to writes.
void TEditorCore::writeEnded(int pageIndex, TEepromJob job, bool) {
  TReadPage& p = *readPage(pageIndex);
  p.ByteText = QString::number(p.Mask);
  if (pageIndex == EpFS) m_byteText2 = QString::number(m_mask2);
  // The image holds the checksum computed over what was read or echoed.
  const TBlockSpec& block = m_tool.Blocks[p.Block];
  const bool write = job == TEepromJob::Write;
  // Has to be tested before Seal, which puts a fresh checksum into the image and would hide a
  // wrong one.
  const bool sound = block.Check(m_tool.Images.DeviceImage);
  block.Seal(m_tool.Images.DeviceImage);
  if (!write) return;
  if (!sound) ShowMessage(QString::fromUtf8(m_variant.CrcErrorText));
  if (pageIndex == EpFS) ShowMessage(QString::fromUtf8(RestartText));
  redundancyRequest(pageIndex);
}

// Follows a successful write. The request byte depends on the page: MR with ParaType 0 or 1, and
// KLS-ID; anything else leaves it 0 and sends none. It also needs the em_ee_redund symbol and a
// write to the primary block.
void TEditorCore::redundancyRequest(int pageIndex) {
  const TReadPage& p = *readPage(pageIndex);
  const TEepromSymbols& s = m_tool.Symbols;
  QList<TComposedItem> items;
  const auto redund = s.XramAddress(QStringLiteral("em_ee_redund"));
  quint8 request = 0;
  if (pageIndex == EpMR) {
    const TBuiltPage* built = m_frame.BuiltPage(EpMR);
    request = !built ? 0 : built->ParaType == 0 ? RedundMR : built->ParaType == 1 ? RedundHW : 0;
  } else if (pageIndex == EpKLSID) {
    request = RedundKlsId;
  }
  if (request && !p.Copy && redund) items << TComposedItem{'Y', quint16(*redund), request, true};
  // Compares high byte, low byte and checksum as sealed: an identity of 0, 0 with checksum 255.
  // This test does not depend on which copy was written.
  if (pageIndex == EpKLSID && m_klsWritten == QList<quint8>{0, 0, 255}) {
    // An erased identity: the device's identity status starts again.
    if (const auto status = s.EepromAddress(QStringLiteral("EEA_STATUS_KLS")))
      items << TComposedItem{'W', quint16(*status), 0, true};
  }
  if (!items.isEmpty()) m_tool.Engine.Items(EnginePageOf(pageIndex), items);
}

QStringList TEditorCore::RowLabels(int pageIndex) const {
  QStringList labels;
  for (const TBuiltRow& r : rows(pageIndex)) labels << r.Label;
  return labels;
}

namespace {

// Pages without a file kind give nullopt, which makes SaveFile and LoadFile return false;
// statistics are saved by SaveStatistics instead.
std::optional<TDevFileKind> FileKindOf(int pageIndex) {
  switch (pageIndex) {
    case EpFS: return TDevFileKind::EBP;
    case EpNFS: return TDevFileKind::EKP;
    case EpMR: return TDevFileKind::EMR;
    default: return std::nullopt;
  }
}

// Lines written whole through the shared text file (a failure keeps the old file and says so).
bool SaveLines(const QString& fileName, const QStringList& lines) {
  if (!OpenTextFileWrite(fileName)) return false;
  for (const QString& line : lines) SharedTextFile().WriteLine(line);
  return CloseTextFile();
}

}  // namespace

// Saves the texts as they stand on the page, without the range check that Write applies. A
// cancelled dialog returns false.
bool TEditorCore::SaveFile(int pageIndex, const QString& caption) {
  const std::optional<TDevFileKind> kind = FileKindOf(pageIndex);
  const TReadPage* p = readPage(pageIndex);
  if (!kind || !p) return false;
  const TDevFileSpec& spec = DevFileSpec(*kind);
  QString fileName;
  if (!ExecuteSaveDialog(QString::fromUtf8(spec.Title), QString::fromUtf8(spec.Filter), QString::fromLatin1(spec.SaveExt),
                         fileName))
    return false;
  return SaveLines(fileName, DevFileLines(*kind, caption, QDateTime::currentDateTime(), p->ByteText,
                                          RowLabels(pageIndex), p->Texts));
}

// Fills the page only; nothing reaches the device until Write. The file is parsed completely
// before a text is changed, so a format error leaves the page as it was.
bool TEditorCore::LoadFile(int pageIndex) {
  const std::optional<TDevFileKind> kind = FileKindOf(pageIndex);
  TReadPage* p = readPage(pageIndex);
  if (!kind || !p) return false;
  const TDevFileSpec& spec = DevFileSpec(*kind);
  QString fileName;
  if (!ExecuteOpenDialog(QString::fromUtf8(spec.Title), QString::fromUtf8(spec.Filter), QString::fromLatin1(spec.OpenExt),
                         fileName))
    return false;
  QStringList lines;
  if (!ReadTextFileLines(fileName, lines)) return false;
  const TDevFileValues values = ParseDevFile(*kind, lines, RowLabels(pageIndex));
  if (values.ErrorLine > 0) {
    ShowMessage(QStringLiteral("%1:%2: %3")
                    .arg(QFileInfo(fileName).fileName())
                    .arg(values.ErrorLine)
                    .arg(LangText(QStringLiteral("strcWrongFormatOfFile"), QStringLiteral("Wrong format of file"))));
    return false;
  }
  // Rows the file gives no value for keep their present text.
  for (int i = 0; i < values.Rows.size() && i < p->Texts.size(); ++i)
    if (values.Rows[i]) p->Texts[i] = *values.Rows[i];
  // SetByteText also derives the bit mask and emits PageChanged itself, hence the separate emit in
  // the other branch.
  if (values.ByteText)
    SetByteText(pageIndex, *values.ByteText);
  else
    emit PageChanged(pageIndex);
  // Parameters this firmware does not have: the user learns which values the page did not take.
  if (!values.Skipped.isEmpty())
    ShowMessage(QStringLiteral("%1: %2 %3")
                    .arg(QFileInfo(fileName).fileName(), QString::fromUtf8(SkippedLabelsText),
                         values.Skipped.join(QStringLiteral(", "))));
  return true;
}

bool TEditorCore::ResetStatistics() { return resetStatistics(false); }
bool TEditorCore::ResetCounters() { return resetStatistics(true); }

// Shared by both resets: writes 0 to each byte of the range StatisticsResetRange determines, the
// last one included. Without a range the names reported as missing are shown and nothing is sent.
bool TEditorCore::resetStatistics(bool counters) {
  if (m_closed || m_frame.Inert() || StatBusy()) return false;
  const TBuiltPage* built = m_frame.BuiltPage(EpStat);
  if (!built || refuseOffline()) return false;
  QString missing;
  const std::optional<TStatRange> range = StatisticsResetRange(
      [this](const QString& name) { return m_tool.Symbols.EepromAddress(name); }, counters, m_fcodeNot, *built,
      &missing, m_variant.ReducedStatistics);
  if (!range) {
    ShowMessage(QStringLiteral("Symbole fehlen oder passen nicht: %1").arg(missing));
    return false;
  }
  QList<TComposedItem> items;
  for (int a = range->First; a <= range->Last; ++a) items << TComposedItem{'W', quint16(a), 0, true};
  if (items.isEmpty() || !m_tool.Engine.Items(EnginePage(TEditorBuffer::Stat), items)) return false;
  TReadPage& p = m_pages[2];
  if (counters) {
    m_counterTexts.fill(BlankValue);
  } else {
    // Blanks only rows expected to be answered: all of them with m_fcodeNot set, otherwise those
    // labelled EEA_FC_. The condition has to match the range written, because a blanked row
    // outside it would stay blank.
    for (int i = 0; i < built->Rows.size() && i < p.Texts.size(); ++i)
      if (m_fcodeNot || built->Rows[i].Label.contains(QStringLiteral("EEA_FC_"))) p.Texts[i] = BlankValue;
  }
  m_busy[2] = true;
  p.WriteEnabled = false;
  p.ReadEnabled = false;
  emit PageChanged(EpStat);
  return true;
}

bool TEditorCore::SaveStatistics(const QString& caption, bool spreadsheet) {
  const TBuiltPage* built = m_frame.BuiltPage(EpStat);
  if (!built) return false;
  QString fileName;
  if (!ExecuteSaveDialog(QStringLiteral("Statistik-Datei öffnen"), QStringLiteral("Statistik (*.TXT)|*.TXT"),
                         QStringLiteral("*.TXT"), fileName))
    return false;
  QStringList counterLabels;
  for (const TBuiltRow& r : built->Counters) counterLabels << r.Label;
  return SaveLines(fileName, StatisticsFileLines(spreadsheet, caption, QDateTime::currentDateTime(), RowLabels(EpStat),
                                                 m_pages[2].Texts, counterLabels, m_counterTexts));
}

// Adds a name it cannot find to missing instead of reporting it, so a caller can look up several
// symbols and show one message. Callers must check that missing is empty before dereferencing the
// results.
std::optional<int> TEditorCore::sysAddress(const char* name, QStringList& missing) const {
  if (m_variant.ReducedStatistics) {
    // The reduced editor's system statistics stand at fixed addresses, whatever the symbols say.
    const QByteArray n(name);
    if (n == "EEA_LOCKOUT_SYSTEM") return FixedSysFirst;
    if (n == "EEA_SYS_STATI_ANF") return FixedSysFirst + SysRingRow;
    if (n == "EEA_SYS_RES_CNT") return FixedSysFirst + SysResCntRow;
  }
  const auto a = m_tool.Symbols.EepromAddress(QString::fromLatin1(name));
  if (!a) missing << QString::fromLatin1(name);
  return a;
}

bool TEditorCore::ReadSystem() {
  if (m_closed || m_frame.Inert() || !ActiveProtocol) return false;
  QStringList missing;
  const auto first = sysAddress("EEA_LOCKOUT_SYSTEM", missing);
  const auto resCnt = sysAddress("EEA_SYS_RES_CNT", missing);
  if (!missing.isEmpty()) {
    ShowMessage(QStringLiteral("Symbole fehlen oder passen nicht: %1").arg(missing.join(QStringLiteral(", "))));
    return false;
  }
  QList<TComposedItem> items;
  // Runs two bytes past the counter's address: a start of 0x200 and a counter at 0x210 give 0x200
  // to 0x212, 19 items.
  for (int a = *first; a <= *resCnt + 2; ++a) items << TComposedItem{'R', quint16(a), 0, true};
  if (items.isEmpty() || !m_tool.Engine.Items(EnginePage(TEditorBuffer::Sys), items)) return false;
  // Set only after the engine has accepted, so a refused request does not disturb the rows of the
  // one before.
  m_sysFirst = *first;
  m_sysRead = true;
  // At least SysRowCount rows, even if fewer bytes are requested. m_sysBytes gets the same length,
  // so onValue can use one index for both, and bytes not answered count as 0 when decoded.
  m_sysTexts = QStringList(qMax(int(items.size()), SysRowCount), BlankValue);
  m_sysBytes = QList<quint8>(m_sysTexts.size(), 0);
  m_sysResults = QStringList(SysResultCount, BlankValue);
  emit PageChanged(EpKLSID);
  return true;
}

bool TEditorCore::ResetSystem() {
  if (m_closed || m_frame.Inert() || !ActiveProtocol) return false;
  QStringList missing;
  const auto first = sysAddress("EEA_LOCKOUT_SYSTEM", missing);
  const auto ring = sysAddress("EEA_SYS_STATI_ANF", missing);
  const auto resCnt = sysAddress("EEA_SYS_RES_CNT", missing);
  if (!missing.isEmpty()) {
    ShowMessage(QStringLiteral("Symbole fehlen oder passen nicht: %1").arg(missing.join(QStringLiteral(", "))));
    return false;
  }
  // Both lockout words cleared, their inverted copies set to match.
  static constexpr quint8 Lockout[] = {0, 0, 255, 255, 0, 0, 255, 255};
  QList<TComposedItem> items;
  // Writes the eight lockout bytes at the start, then zeros from the ring to two bytes past the
  // counter. Bytes between these two parts are not written, and their rows stay blank.
  for (int i = 0; i < int(std::size(Lockout)); ++i) items << TComposedItem{'W', quint16(*first + i), Lockout[i], true};
  for (int a = *ring; a <= *resCnt + 2; ++a) items << TComposedItem{'W', quint16(a), 0, true};
  if (!m_tool.Engine.Items(EnginePage(TEditorBuffer::Sys), items)) return false;
  m_sysFirst = *first;
  m_sysRead = false;
  m_sysTexts = QStringList(qMax(*resCnt + 3 - *first, SysRowCount), BlankValue);
  m_sysBytes = QList<quint8>(m_sysTexts.size(), 0);
  m_sysResults = QStringList(SysResultCount, BlankValue);
  emit PageChanged(EpKLSID);
  return true;
}

void TEditorCore::SetShownPage(int pageIndex) {
  // Stored before the poller is called, as its predicate reads m_shownPage. Leaving the page does
  // not hide the poller while the logger still needs it.
  m_shownPage = pageIndex;
  if (m_closed) return;
  if (pageIndex == EpPVars)
    m_poller->Show();
  else if (!m_loggerRunning)
    m_poller->Hide();
}

void TEditorCore::SetLoggerRunning(bool running, bool atOnce) {
  if (m_closed || running == m_loggerRunning) return;
  m_loggerRunning = running;
  // Stopping without atOnce does not call Hide; polling then ends through the predicate, which is
  // false once neither the logger nor the P-variables page wants it.
  if (running)
    m_poller->Show();
  else if (atOnce && m_shownPage != EpPVars)
    m_poller->Hide();
}

void TEditorCore::AccessResult(int activePage) {
  if (m_closed) return;
  if (activePage == EpPVars || activePage == EpLogger) {
    // A poll in transfer ends first and goes on after the delay.
    m_poller->Show(Delay(AccessRetryMs, m_variant.AccessRetryMs));
  } else if ((activePage == EpFS || activePage == EpNFS || activePage == EpStat) && Busy(activePage)) {
    // Only a pending job of the block pages with a busy flag is dropped, by its own buffer.
    m_tool.Engine.Abort(EnginePageOf(activePage));
  }
}

// May be called repeatedly; the destructor calls it again. m_closed is set first so that the
// poller's predicate and the guards of the actions already refuse while the poller and then the
// engine are shut down.
void TEditorCore::Close() {
  if (m_closed) return;
  m_closed = true;
  m_poller->Close();
  m_tool.Engine.Close();
}
