/*
 * Reads or writes one controller variable, or reads the ROM ident block, through the tool's job
 * engine and keeps the texts that the pages show. A request turns its address range into one
 * composed item per byte and queues them as one job. onValue then looks up each answered byte in
 * the engine's buffer and passes its position on, either to the ROM rows or to the value of the
 * bound page. m_job tells these two apart, so it is set before the items are queued and reset when
 * the job ends. After Close no request starts and late answers are dropped.
 */
#include "tools/vars/varscore.h"

#include <QDir>
#include <algorithm>

#include "bus/busprot.h"
#include "core/busdevice.h"
#include "core/formatfixed.h"
#include "core/func.h"
#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/savefile.h"
#include "core/viewlist.h"
#include "core/workdir.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"
#include "tools/editor/editorchoices.h"

using namespace Qt::StringLiterals;

namespace {
// How the value edits show a number: eight digits, no decimals.
constexpr int ShownPrecision = 8;

// The key is looked up under the dialog's prefix: "NoDevice" becomes "frmVarsDlg.NoDevice". The
// German text is decoded as UTF-8 because it can hold umlauts.
QString VarsCoreText(const char* key, const char* german) {
  return LangText(u"frmVarsDlg."_s + QLatin1StringView(key), QString::fromUtf8(german));
}
}  // namespace

TVarsCore::TVarsCore(const TWindowContext& context, QObject* parent)
    : QObject(parent), m_tool(std::make_unique<TToolCore>(context, [this] { return m_closed; })) {
  // The shared pointer keeps this description alive and in use here, even if CurrentBusDevice is
  // set to another one later.
  m_device = CurrentBusDevice;
  m_enginePage = m_tool->AddItemsPage(u"Vars"_s, JobDelayMs);
  connect(&m_tool->Engine, &TEepromJobEngine::ValueAnswered, this, &TVarsCore::onValue);
  // Success or failure makes no difference here: after either, m_job must be back at None.
  connect(&m_tool->Engine, &TEepromJobEngine::JobEnded, this, [this](int, TEepromJob, bool) {
    m_job = TJob::None;
    emit Changed();
  });
  // One empty row per address 239..255, so 17 rows. They are made before the return below, so
  // RomRows has its full size even without a description.
  for (int i = 0; i <= RomLastAddress - RomFirstAddress; ++i) m_romRows << QString();
  if (!m_device) {
    ShowMessage(VarsCoreText("NoDevice", "Der Busteilnehmer %1 kann nicht visualsiert werden!")
                    .arg(context.CurrentDeviceName()));
    return;
  }
  m_tool->Adopt(m_device);
  // Each page that has symbols starts with the name of its first one. The loop relies on the page
  // numbers from VpRam to VpSfr being consecutive; a page without a list gives a null pointer and
  // is passed over.
  for (int page = VpRam; page <= VpSfr; ++page)
    if (const TSymbsColl* l = list(page); l && !l->IsEmpty()) m_pages[size_t(page)].Name = l->At(0).Name;
}

TVarsCore::~TVarsCore() { Close(); }

QString TVarsCore::Caption() const { return m_device ? m_device->SymbolPath : QString(); }

// A page out of range is clamped, not refused: -1 reaches the first page's state, a number too
// large the last page's.
TVarsCore::TPageState& TVarsCore::at(int page) { return m_pages[size_t(qBound(0, page, VarsPageCount - 1))]; }
const TVarsCore::TPageState& TVarsCore::at(int page) const {
  return m_pages[size_t(qBound(0, page, VarsPageCount - 1))];
}

// Null without a description, for a page outside the table and for a page without a symbol list,
// so callers test the result before using it.
const TSymbsColl* TVarsCore::list(int page) const {
  if (!m_device || page < 0 || page >= VarsTables().Pages.size()) return nullptr;
  switch (VarsTables().Pages[page].List) {
    case TVarsList::Ram:
      return &m_device->RamList;
    case TVarsList::Xram:
      return &m_device->XramList;
    case TVarsList::Bit:
      return &m_device->BitList;
    case TVarsList::Const:
      return &m_device->ConstList;
    case TVarsList::Sfr:
      return &m_device->SfrList;
    case TVarsList::None:
      break;
  }
  return nullptr;
}

// Casting the const away is allowed because the lists belong to m_device, which is held as a
// pointer to a non-const object.
TSymbsColl* TVarsCore::list(int page) { return const_cast<TSymbsColl*>(std::as_const(*this).list(page)); }

QStringList TVarsCore::Lines(int page) const {
  QStringList lines;
  if (const TSymbsColl* l = list(page)) l->ToStrings(lines);
  return lines;
}

bool TVarsCore::PageEnabled(int page) const {
  if (page < 0 || page >= VarsPageCount) return false;
  // Without bits or XRAM those pages have nothing to show.
  if (page == VpBits || page == VpXram) return list(page) && !list(page)->IsEmpty();
  return true;
}

bool TVarsCore::SetPage(int page) {
  // The page must stay while a job runs, because showVariableByte writes every answer into
  // whichever page m_bound names at that moment.
  if (Busy() || !PageEnabled(page)) return false;
  m_page = page;
  if (page != VpRom) m_bound = page;
  emit Changed();
  return true;
}

void TVarsCore::SetName(int page, const QString& name) { at(page).Name = name; }

void TVarsCore::SetDisplay(int page, int index) { at(page).Display = index; }

void TVarsCore::SetAutoType(int page, bool on) { at(page).AutoType = on; }

// The row counts in the list's present order, the same order in which Lines filled the list box.
// After a sort the box must therefore be refilled before the next click is passed on.
void TVarsCore::ListClick(int page, int row) {
  const TSymbsColl* l = list(page);
  if (!l || row < 0 || row >= l->Count()) return;
  at(page).Name = l->At(row).Name;
  if (page == VpBits) m_bitAddress = BitAddressText(l->At(row).Value);
  emit Changed();
}

void TVarsCore::ToggleSort(int page) {
  if (TSymbsColl* l = list(page)) {
    l->ToggleSort();
    emit Changed();
  }
}

bool TVarsCore::Busy() const { return m_tool->Engine.Busy(m_enginePage); }

bool TVarsCore::canStart() const {
  if (m_closed || !m_device || Busy()) return false;
  return !TToolCore::RefuseOffline();
}

// Bits and SFR pages have a fixed type; on the others the chosen display kind also decides how
// many bytes are read or written.
TDataTyp TVarsCore::pageType(int page) const {
  if (page == VpBits) return dtBit;
  if (page == VpSfr) return dtUChar;
  return DisplayDataType(at(page).Display);
}

namespace {
// value() gives an empty row for a page outside the table, so such a page counts as one without
// the automatic type.
bool HasAutoType(int page) { return !VarsTables().Pages.value(page).AutoTypeBox.isEmpty(); }
}  // namespace

// Replaces m_item, which the answers of a running job still use, so it may only be called once
// canStart or Busy has ruled a job out. With the automatic type it also overwrites the page's
// display kind with the one derived from the name. The spaces around the name are cut for the
// lookup only; the edit's text stays as it is.
bool TVarsCore::makeItem(int page) {
  TPageState& s = at(page);
  if (HasAutoType(page) && s.AutoType) s.Display = DisplayIndexFromName(s.Name);
  m_item = std::make_unique<TViewItem>(TViewItemArgs{.Name = s.Name.trimmed(),
                                                     .DataTyp = pageType(page),
                                                     .ViewKind = vkEdit,
                                                     .Precision = ShownPrecision,
                                                     .Decimals = 0,
                                                     .Device = m_device});
  return m_item->Resolve(m_device, true);
}

bool TVarsCore::Read() {
  const int page = m_bound;
  if (page == VpConst || !canStart()) return false;
  // The old text goes before the name is looked up, so an unknown name leaves an empty edit and
  // not the value of another variable.
  at(page).Value.clear();
  const bool resolved = makeItem(page);
  // Sent before the result is tested, because the cleared value and a display kind changed by
  // makeItem have to be shown in either case.
  emit Changed();
  if (!resolved) return false;
  QList<TComposedItem> items;
  // Both ends are included: a variable from 40H to 41H gives two items. Their order makes the
  // position in the buffer equal to the byte's offset in the variable, on which showVariableByte
  // relies.
  for (int a = m_item->Addr; a <= m_item->LastAddr; ++a) items << TComposedItem{m_item->ReadCmd, quint16(a), 0, true};
  m_job = TJob::Variable;
  if (!m_tool->Engine.Items(m_enginePage, items)) {
    m_job = TJob::None;
    return false;
  }
  return true;
}

bool TVarsCore::Write() {
  const int page = m_bound;
  // Bits have no editable value; the SFR value edit writes on a key only (the window's rule).
  if (page == VpBits || page == VpRom) return false;
  if (!canStart()) return false;
  TPageState& s = at(page);
  QString answer;
  const bool given = Prompt().InputText(VarsCoreText("WriteCaption", "Wert von %1 ändern").arg(s.Name),
                                        VarsCoreText("WritePrompt", "neuen Wert eingeben"), answer);
  s.Value.clear();
  emit Changed();
  // A cancelled box and a text that is no valid number both end as nullopt and stop the write
  // below.
  const auto value = given ? ParseVarsValue(answer) : std::nullopt;
  // The box may have let anything happen meanwhile.
  if (!value || m_closed || Busy() || !ActiveProtocol) return false;
  if (!makeItem(page)) return false;
  // The variable's bytes, first address first, from a scratch image based at
  // its first address with the low byte cleared.
  std::vector<quint8> scratch(TEepromImage::Size, 0);
  // In XRAM the page takes part in the base address: page 2 adds 200H.
  const int xram = m_item->ReadCmd == xcReadXram ? int(m_device->XramPage) * 256 : 0;
  const int base = (m_item->Addr & 0xFF00) + xram;
  if (!m_item->fromValue(std::span<quint8>(scratch), base, double(*value))) return false;
  // With Addr 0134H outside XRAM the base is 0100H and the offset 34H, so a two-byte variable is
  // taken from scratch[34H] and scratch[35H].
  const int offset = (m_item->Addr & 0xFF);
  std::vector<quint8> bytes;
  for (int k = 0; k <= m_item->LastAddr - m_item->Addr; ++k) bytes.push_back(scratch[size_t(offset + k)]);
  // With the automatic type the display kind only says how many bytes the
  // variable has ("Stat-2" lays them out low byte first); they go out in the
  // order the reply is read back in, or a typed 5 would come back as 1280.
  if (HasAutoType(page) && s.AutoType && VarsWriteReversed(m_item->DataTyp, m_item->Name, IsNecDevice(m_device.get())))
    std::reverse(bytes.begin(), bytes.end());
  QList<TComposedItem> items;
  // The addresses run upwards from Addr in any case; a reversal above only changes which byte goes
  // to which address.
  for (int k = 0; k < int(bytes.size()); ++k)
    items << TComposedItem{m_item->WriteCmd, quint16(m_item->Addr + k), bytes[size_t(k)], true};
  m_job = TJob::Variable;
  if (!m_tool->Engine.Items(m_enginePage, items)) {
    m_job = TJob::None;
    return false;
  }
  return true;
}

bool TVarsCore::ReadRom() {
  if (!canStart()) return false;
  // The ident texts and rows of the last read are emptied first, so old and new bytes are never
  // mixed.
  m_rom = TRomIdent{};
  for (QString& row : m_romRows) row.clear();
  QList<TComposedItem> items;
  // Item i belongs to address 239 + i, and onValue uses the same i as row number and as index for
  // m_rom.
  for (int a = RomFirstAddress; a <= RomLastAddress; ++a) items << TComposedItem{xcReadCode, quint16(a), 0, true};
  m_job = TJob::Rom;
  emit Changed();
  if (!m_tool->Engine.Items(m_enginePage, items)) {
    m_job = TJob::None;
    return false;
  }
  return true;
}

void TVarsCore::onValue(int page, char cmd, int address, quint8 value) {
  if (page != m_enginePage || m_closed) return;
  const TXChgBytes* buffer = m_tool->Engine.Buffer(m_enginePage);
  int index = -1;
  // The answer carries only a letter and an address, so its position is found by comparing both
  // with the queued items. The first match ends the loop, and without a buffer it does not run at
  // all.
  for (int i = 0; buffer && i < buffer->Count() && index < 0; ++i)
    if (buffer->Items(i)->Cmd == cmd && buffer->Items(i)->Addr == address) index = i;
  if (index < 0) return;
  if (m_job == TJob::Rom) {
    if (m_page == VpRom) {
      m_romRows[index] = QString::number(value);
      m_rom.Take(index, value);
    }
  } else if (m_job == TJob::Variable && m_item) {
    showVariableByte(index, value);
  }
  emit Changed();
}

// Runs once per answered byte, with index as the byte's position in the variable.
void TVarsCore::showVariableByte(int index, quint8 value) {
  const int page = m_bound;
  TPageState& s = at(page);
  const TXChgBytes* buffer = m_tool->Engine.Buffer(m_enginePage);
  const auto throughItem = [&] {
    bool ok = false;
    // The text is replaced only when toValue reports a usable value; otherwise the edit keeps what
    // it shows.
    const double v = m_item->toValue(buffer, index, &ok);
    if (ok) s.Value = FormatFixed(v, ShownPrecision, 0);
  };
  if (page == VpSfr) {
    s.Value = SfrText(m_sfrRep, value, m_item->Name);
  } else if (page == VpBits) {
    throughItem();
  } else if (page == VpConst) {
    // The constants' page shows nothing of its replies.
  } else if (s.AutoType) {
    // For showing, the type comes from the name alone and replaces the one that makeItem took from
    // the display kind.
    m_item->DataTyp = DataTypeFromName(m_item->Name, IsNecDevice(m_device.get()));
    // A name can stand for a single bit. Then only the byte that holds it counts: with Byte 1 and
    // Bit 3, an answer of 08H at index 1 gives (8 >> 3) & 1 = "1", and the byte at index 0 changes
    // nothing.
    const auto bit = VarsNameBit(m_item->Name);
    if (!bit)
      throughItem();
    else if (bit->Byte == index)
      s.Value = (value >> bit->Bit) & 1 ? u"1"_s : u"0"_s;
  } else if (s.Display == 2) {
    s.Value = VarsBinaryText(BitByNameSuffix(value, m_item->Name));
  } else {
    throughItem();
  }
}

// The file follows the list's present order, so sorting the constants page changes it too.
QString TVarsCore::SaveConstList() {
  const QString path = QDir(WorkDir).filePath(QString::fromLatin1(ConstListFile));
  QString reason;
  if (!SaveFileWhole(path, ConstListFileBytes(Lines(VpConst)), &reason)) {
    ShowMessage(SaveErrorText(path, reason));
    return {};
  }
  return path;
}

// The name is compared in capitals, so its spelling does not matter; without an active protocol
// the group stays hidden.
bool TVarsCore::AddressShown() const {
  return ActiveProtocol && ActiveProtocol->Name.toUpper() != u"SCOM"_s;
}

// 0 is also returned without a description or bus address, so the result alone does not prove that
// the device has the first address.
int TVarsCore::AddressItem() const {
  if (!m_device || !m_device->BusAddr) return 0;
  const int i = int(EditorBusAddresses().indexOf(m_device->BusAddr->Bytes[1]));
  return i < 0 ? 0 : i;
}

void TVarsCore::SetAddressItem(int item) {
  const auto& addresses = EditorBusAddresses();
  if (!m_device || !m_device->BusAddr || item < 0 || item >= addresses.size()) return;
  m_device->BusAddr->Bytes[1] = addresses[item];
  // Master 10H gets slave 15H. The cast keeps the sum in one byte: FFH would give 04H.
  m_device->BusAddr->Bytes[2] = quint8(addresses[item] + 5);
  emit Changed();
}

void TVarsCore::Close() {
  if (m_closed) return;
  // Set before the engine closes, so anything that asks during the closing already finds the core
  // closed.
  m_closed = true;
  m_tool->Engine.Close();
}
