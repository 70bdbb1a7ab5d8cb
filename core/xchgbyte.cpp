#include "core/xchgbyte.h"

#include <algorithm>

#include "core/chipcomcodes.h"
#include "core/messages.h"
#include "core/prompt.h"
#include "core/ticks.h"

namespace {

TXChgUnlinkHook& unlinkHook() {
  static TXChgUnlinkHook hook;
  return hook;
}

using ItemIt = std::vector<std::unique_ptr<TXChgByte>>::iterator;

// What sorting looks at of one item of a run (all of one letter): the
// address, and 0 for an unlinked item or 1 + the slave address of a linked
// one. Kept compact so that the exchanges touch no item.
struct SortKey {
  quint16 Addr;
  quint16 Group;
  quint32 Pos;  // position in the run before sorting
};

SortKey keyOf(const TXChgByte& item, quint32 pos) {
  return {item.Addr, quint16(item.Link ? 1 + item.Link->Bytes[2] : 0), pos};
}

// True when item may move before its predecessor pred: lower address, and a
// linked item only passes a linked predecessor of the same slave; an
// unlinked item is compared by address alone.
bool mayPass(const SortKey& item, const SortKey& pred) {
  return item.Addr < pred.Addr && (item.Group == 0 || item.Group == pred.Group);
}

// Orders one run of items that share a letter, exchanging neighbours where
// mayPass allows until no exchange is left. Whatever the order of the
// exchanges, they end in the same arrangement (each one removes an address
// inversion, and two exchanges that could both be made never lead apart), so
// repeated bubble passes and the insertion below give the same result; the
// insertion gets there with one step per exchange. Where every item of the
// run compares with every other (all unlinked, or all of one slave), that
// arrangement is simply the stable sort by address.
void sortRun(ItemIt first, ItemIt last) {
  const size_t n = size_t(last - first);
  if (n < 2) return;
  std::vector<SortKey> keys;
  keys.reserve(n);
  for (size_t i = 0; i < n; ++i) keys.push_back(keyOf(*first[qsizetype(i)], quint32(i)));
  const quint16 group = keys.front().Group;
  if (std::all_of(keys.begin(), keys.end(), [group](const SortKey& k) { return k.Group == group; })) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const SortKey& a, const SortKey& b) { return a.Addr < b.Addr; });
  } else {
    for (size_t k = 1; k < n; ++k) {
      const SortKey item = keys[k];
      size_t j = k;
      for (; j > 0 && mayPass(item, keys[j - 1]); --j) keys[j] = keys[j - 1];
      keys[j] = item;
    }
  }
  std::vector<std::unique_ptr<TXChgByte>> sorted(n);
  for (size_t i = 0; i < n; ++i) sorted[i] = std::move(first[qsizetype(keys[i].Pos)]);
  std::move(sorted.begin(), sorted.end(), first);
}

}  // namespace

TXChgUnlinkHook SetXChgUnlinkHook(TXChgUnlinkHook hook) {
  TXChgUnlinkHook previous = std::move(unlinkHook());
  unlinkHook() = std::move(hook);
  return previous;
}

QString XChgRangeMessage(qint64 index) {
  return QStringLiteral("Property \"XChgBytes[..]\": index=") + QString::number(index) +
         QStringLiteral(" is out of range !");
}

TXChgBytes::TXChgBytes(QObject* owner) : Owner(owner) {}

TXChgBytes::~TXChgBytes() {
  // A buffer freed while the protocol still holds it would leave a dangling
  // queue entry or current buffer; let the protocol layer drop it first. Also
  // when it is idle: Cancel leaves a buffer in transfer current.
  if (unlinkHook()) unlinkHook()(this);
}

int TXChgBytes::Add(std::unique_ptr<TXChgByte> item) {
  if (!item) return -1;
  m_items.push_back(std::move(item));
  return Count() - 1;
}

int TXChgBytes::Add(char cmd, quint16 addr, quint8 value, TBusAddrPtr link) {
  return Add(TXChgByte::Create(cmd, addr, value, std::move(link)));
}

void TXChgBytes::Clear() { m_items.clear(); }

bool TXChgBytes::Delete(int i) {
  if (i < 0 || i >= Count()) return false;
  m_items.erase(m_items.begin() + i);
  return true;
}

TXChgByte* TXChgBytes::Items(int i) const {
  if (i < 0 || i >= Count()) return nullptr;
  return m_items[size_t(i)].get();
}

bool TXChgBytes::Schedule(qint64 delayMs) {
  if (m_items.empty() || State != xsIdle) return false;
  DueTick = TickCount() + std::max<qint64>(delayMs, 0);
  const char letter = m_items.front()->Cmd;
  const char upper = (letter >= 'a' && letter <= 'z') ? char(letter - 'a' + 'A') : letter;
  IsRead = upper == 'C' || upper == 'D' || upper == 'G' || upper == 'R' || upper == 'X';
  return true;
}

bool TXChgBytes::Cancel() {
  if (State == xsIdle) return false;
  State = xsIdle;
  return true;
}

void TXChgBytes::SetRange(int first, int last) {
  if (first < 1) first = 1;
  if (last < 1 || last > Count()) last = Count();
  FirstIndex = first - 1;
  LastIndex = last - 1;
}

void TXChgBytes::AddRange(char cmd, quint16 fromAddr, quint16 toAddr, TBusAddrPtr link) {
  // An int counter, so that a range ending at 0xFFFF terminates.
  for (int addr = fromAddr; addr <= int(toAddr); ++addr) Add(cmd, quint16(addr), 0, link);
  FirstIndex = 0;
  LastIndex = Count() - 1;
}

void TXChgBytes::SortItems() {
  std::vector<std::unique_ptr<TXChgByte>> sorted;
  sorted.reserve(m_items.size());
  // Letter runs one after the other; items of one letter keep buffer order
  // before the run is sorted. Items of other letters stay behind and are
  // released with the old list.
  for (const char* letter = XChgCmdOrder; *letter; ++letter) {
    const size_t runStart = sorted.size();
    for (auto& item : m_items) {
      if (item && item->Cmd == *letter) sorted.push_back(std::move(item));
    }
    // Items of different letters are never exchanged, so each run sorts alone.
    sortRun(sorted.begin() + qsizetype(runStart), sorted.end());
  }
  m_items.swap(sorted);
}

void TXChgBytes::StoreReply(quint8 value) {
  if (CurIndex < 0 || CurIndex >= Count()) return;
  m_items[size_t(CurIndex)]->Value = value;
  PostMessage(Wnd, WM_XCHG_ITEM_DONE, CurIndex, this);
  ++CurIndex;
}

void TXChgBytes::reportRange(qint64 index) const { ShowMessage(XChgRangeMessage(index)); }

TXChgByte* TXChgBytes::XChgBytes(int i) const {
  TXChgByte* item = Items(i);
  if (!item) reportRange(i);
  return item;
}

int TXChgBytes::GetAddr(int i, bool report) const {
  if (TXChgByte* item = Items(i)) return item->Addr;
  if (report) reportRange(i);
  return -1;
}

int TXChgBytes::GetValue(int i, bool report) const {
  if (TXChgByte* item = Items(i)) return item->Value;
  if (report) reportRange(i);
  return -1;
}

char TXChgBytes::GetCmd(int i, bool report) const {
  if (TXChgByte* item = Items(i)) return item->Cmd;
  if (report) reportRange(i);
  return ' ';
}

void TXChgBytes::CopyToPage(std::span<quint8, 256> page) const {
  for (const auto& item : m_items) page[item->Addr % 256] = item->Value;
}

bool TXChgBytes::CopyToImage(std::span<quint8> image, bool report) const {
  // The image may be smaller than the 16-bit address space (EEPROM images are
  // 16 KB): an item beyond it is skipped, never written past the end.
  int firstSkipped = -1;
  for (const auto& item : m_items) {
    if (item->Cmd != 'R' && item->Cmd != 'W') continue;
    if (item->Addr < image.size()) {
      image[item->Addr] = item->Value;
    } else if (firstSkipped < 0) {
      firstSkipped = item->Addr;
    }
  }
  if (firstSkipped < 0) return true;
  if (report) reportRange(firstSkipped);
  return false;
}

bool TXChgBytes::CopyToImage(QByteArray& image, bool report) const {
  return CopyToImage(std::span<quint8>(reinterpret_cast<quint8*>(image.data()), size_t(image.size())),
                     report);
}

void TXChgBytes_CCom::InitRaw(QObject* wnd) {
  Wnd = wnd;
  IsRaw = true;
  ReplyKind = ReplyKindData;
  Clear();
  Add(xcReadEeprom, 0, 0, nullptr);
}
