#include "tools/editor/editorcore.h"

#include "bus/busprot.h"
#include "devices/eeprom/core/processpoller.h"
#include "core/prompt.h"
#include "tools/common/toolcore.h"
#include "tools/editor/editorbounds.h"

namespace {

constexpr const char* BufferNames[EditorBufferCount] = {"FSXChg", "NFSXChg", "StatXChg", "SendXChg", "MRXChg",
                                                        "IdXChg", "SysXChg", "MemXChg", "TestCmdXChg", "IonXChg"};

// The edits of a job under way: a single space until their bytes are answered.
const QString Blank = QStringLiteral(" ");

int Width(TRowType type) {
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
  const auto b = [&](int i) { return quint32(image.At(address + i).value_or(0)); };
  switch (row.Type) {
    case TRowType::UChar: return QString::number(b(0));
    case TRowType::U2Byte: return QString::number(b(0) | b(1) << 8);
    case TRowType::UInt: return QString::number(b(0) << 8 | b(1));
    case TRowType::U3Byte: return QString::number(b(0) | b(1) << 8 | b(2) << 16);
    case TRowType::None: break;
  }
  return Blank;
}

// Every row covering address (rows hold their first byte's address) gets its value.
void ShowRows(const QList<TBuiltRow>& rows, QStringList& texts, int rowAddress, const TEepromImage& image, int delta) {
  for (int i = 0; i < rows.size() && i < texts.size(); ++i) {
    const TBuiltRow& r = rows[i];
    if (rowAddress >= r.Address && rowAddress < r.Address + Width(r.Type))
      texts[i] = RowValue(r, image, r.Address + delta);
  }
}

TBoundsPage BoundsOf(int pageIndex) { return pageIndex == EpFS ? TBoundsPage::FS : TBoundsPage::NFS; }

int Delay(int overrideMs, int variantMs) { return overrideMs >= 0 ? overrideMs : variantMs; }

}  // namespace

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
  m_pages[EpFS].Block = m_tool.AddBlock(QStringLiteral("FS"));
  m_pages[EpNFS].Block = m_tool.AddBlock(QStringLiteral("NFS"));
  for (int i : {int(EpFS), int(EpNFS), int(EpStat)}) {
    const TBuiltPage* built = m_frame.BuiltPage(i);
    const int rows = built ? int(built->Rows.size()) : 0;
    m_pages[size_t(i)].Texts = QStringList(rows, QString());
    m_pages[size_t(i)].Valid = m_pages[size_t(i)].WriteEnabled = built && built->Valid;
  }
  if (const TBuiltPage* stat = m_frame.BuiltPage(EpStat)) m_counterTexts = QStringList(stat->Counters.size(), QString());
  m_poller = new TProcessPoller([this] { return !m_closed && m_shownPage == EpPVars; }, this);
  m_poller->setObjectName(QStringLiteral("ProcessXChg"));
  m_poller->SetFailureDelay(Delay(ProcessRetryMs, m_variant.ProcessRetryMs));
  connect(&engine, &TEepromJobEngine::ItemAnswered, this,
          [this](int page, char cmd, int address) { onItem(page, cmd, address); });
  connect(&engine, &TEepromJobEngine::ValueAnswered, this,
          [this](int page, char cmd, int address, quint8 value) { onValue(page, cmd, address, value); });
  connect(&engine, &TEepromJobEngine::JobEnded, this,
          [this](int page, TEepromJob job, bool ok) { onEnded(page, job, ok); });
}

TEditorCore::~TEditorCore() { Close(); }

TEditorCore::TReadPage* TEditorCore::readPage(int pageIndex) {
  return pageIndex >= EpFS && pageIndex <= EpStat ? &m_pages[size_t(pageIndex)] : nullptr;
}
const TEditorCore::TReadPage* TEditorCore::readPage(int pageIndex) const {
  return pageIndex >= EpFS && pageIndex <= EpStat ? &m_pages[size_t(pageIndex)] : nullptr;
}

bool TEditorCore::Busy(int pageIndex) const {
  return pageIndex >= EpFS && pageIndex <= EpStat && m_busy[size_t(pageIndex)];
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
  return p && p->Valid;
}

bool TEditorCore::WriteEnabled(int pageIndex) const {
  const TReadPage* p = readPage(pageIndex);
  return p && p->Valid && p->WriteEnabled;
}

void TEditorCore::SetRedund(int pageIndex, bool checked) {
  if (TReadPage* p = readPage(pageIndex)) p->Redund = checked;
}

bool TEditorCore::Redund(int pageIndex) const {
  const TReadPage* p = readPage(pageIndex);
  return p && p->Redund;
}

void TEditorCore::PageShown(int pageIndex) {
  if (m_variant.FirstReads && m_frame.TakeFirstRead(pageIndex, TEepromJobEngine::ProtocolOpen())) Read(pageIndex);
}

bool TEditorCore::Read(int pageIndex) {
  if (m_closed || m_frame.Inert() || Busy(pageIndex)) return false;
  const TBuiltPage* built = m_frame.BuiltPage(pageIndex);
  if (!built || !built->Valid || !readPage(pageIndex)) return false;
  if (TToolCore::RefuseOffline()) return false;
  return pageIndex == EpStat ? readStatistics() : readBlock(pageIndex);
}

bool TEditorCore::readBlock(int pageIndex) {
  TReadPage& p = m_pages[size_t(pageIndex)];
  const TBuiltPage* built = m_frame.BuiltPage(pageIndex);
  const bool redund = p.Redund && built->RedundEnabled;
  const std::optional<TBlockBounds> bounds = EditorBlockBounds(m_tool.Symbols, BoundsOf(pageIndex), redund);
  if (!bounds) return false;
  TBlockSpec& block = m_tool.Blocks[p.Block];
  block.FirstAddr = block.ReadFromAddr = block.ChecksumFromAddr = bounds->First;
  block.CrcAddr = bounds->Crc;
  block.RamCrcAddr = -1;
  const int page = pageIndex;  // the FS and NFS buffers are engine pages 0 and 1
  if (!m_tool.Engine.SetSpan(page, bounds->First, bounds->Crc, {p.Block})) return false;
  p.Delta = bounds->First - bounds->PrimaryFirst;
  if (!m_tool.Engine.Read(page)) return false;
  p.Texts.fill(Blank);
  p.Mask = 0;
  m_busy[size_t(pageIndex)] = true;
  p.WriteEnabled = false;
  emit PageChanged(pageIndex);
  return true;
}

bool TEditorCore::readStatistics() {
  const TEepromSymbols& s = m_tool.Symbols;
  const TBuiltPage* built = m_frame.BuiltPage(EpStat);
  QList<TComposedItem> items;
  const auto wrong = s.EepromAddress(QStringLiteral("EEA_WRONG_ADR"));
  auto end = s.EepromAddress(QStringLiteral("EEA_BAUSTAND"));
  if (!end) end = s.EepromAddress(QStringLiteral("EEA_PRUEF_IDNr_LOW"));
  if (wrong && end && *end - 1 > 0 && *end - 1 >= *wrong) {
    for (int a = *wrong; a <= *end - 1; ++a) items << TComposedItem{'R', quint16(a), 0, true};
  } else {
    // Only the bytes of the rows shown, each once.
    QList<int> addresses;
    for (const QList<TBuiltRow>* rows : {&built->Rows, &built->Counters})
      for (const TBuiltRow& r : *rows)
        for (int i = 0; i < Width(r.Type); ++i)
          if (!addresses.contains(r.Address + i)) addresses << r.Address + i;
    std::sort(addresses.begin(), addresses.end());
    for (int a : addresses) items << TComposedItem{'R', quint16(a), 0, true};
  }
  if (items.isEmpty() || !m_tool.Engine.Items(EnginePage(TEditorBuffer::Stat), items)) return false;
  TReadPage& p = m_pages[EpStat];
  p.Texts.fill(Blank);
  m_counterTexts.fill(Blank);
  m_busy[EpStat] = true;
  p.WriteEnabled = false;
  emit PageChanged(EpStat);
  return true;
}

void TEditorCore::onItem(int enginePage, char, int address) {
  if (enginePage != EpFS && enginePage != EpNFS) return;
  showAnswer(enginePage, address, m_tool.Images.DeviceImage);
}

void TEditorCore::onValue(int enginePage, char cmd, int address, quint8 value) {
  if (enginePage != EnginePage(TEditorBuffer::Stat) || cmd != 'R') return;
  m_statBytes.Set(address, value);
  showAnswer(EpStat, address, m_statBytes);
}

void TEditorCore::showAnswer(int pageIndex, int address, const TEepromImage& image) {
  TReadPage& p = m_pages[size_t(pageIndex)];
  const TBuiltPage* built = m_frame.BuiltPage(pageIndex);
  if (!built) return;
  const int rowAddress = address - p.Delta;
  ShowRows(built->Rows, p.Texts, rowAddress, image, p.Delta);
  if (pageIndex == EpStat) ShowRows(built->Counters, m_counterTexts, rowAddress, image, 0);
  for (const TBitBox& box : built->Bits)
    if (box.Address == rowAddress) p.Mask = (p.Mask & ~box.Mask) | (image.At(address).value_or(0) & box.Mask);
  emit PageChanged(pageIndex);
}

void TEditorCore::onEnded(int enginePage, TEepromJob, bool ok) {
  if (enginePage < EpFS || enginePage > EpStat) return;
  TReadPage& p = m_pages[size_t(enginePage)];
  m_busy[size_t(enginePage)] = false;
  if (ok) {
    p.WriteEnabled = true;
    if (enginePage != EpStat) {
      p.ByteText = QString::number(p.Mask);
      // The image holds the checksum computed over what was read.
      const TBlockSpec& block = m_tool.Blocks[p.Block];
      block.Seal(m_tool.Images.DeviceImage);
    }
  }
  emit PageChanged(enginePage);
}

void TEditorCore::SetShownPage(int pageIndex) {
  m_shownPage = pageIndex;
  if (m_closed) return;
  if (pageIndex == EpPVars)
    m_poller->Show();
  else
    m_poller->Hide();
}

void TEditorCore::AccessResult(int activePage) {
  if (m_closed) return;
  if (activePage == EpPVars || activePage == EpLogger) {
    m_poller->Hide();
    m_poller->Show(Delay(AccessRetryMs, m_variant.AccessRetryMs));
  } else if (Busy(activePage)) {
    m_tool.Engine.Abort(activePage);  // the FS, NFS and statistics buffers are engine pages 0..2
  }
}

void TEditorCore::Close() {
  if (m_closed) return;
  m_closed = true;
  m_poller->Close();
  m_tool.Engine.Close();
}
