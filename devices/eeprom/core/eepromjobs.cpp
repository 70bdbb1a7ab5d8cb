/*
 * Runs each page's job as a state machine driven by window messages. A public call fills the
 * page's buffer and sends it; event() finds the page by the buffer a message names, onItem() takes
 * each answer, and onDone() chooses the next step or ends the job. One write can pass through
 * Copy, Write, Verify and Closing on the same buffer, so the buffer is refilled between steps and
 * the page's Job tells what its messages mean. Job None marks a free page, and messages that meet
 * it are dropped. The images are shared with the window by reference, and their block validity
 * decides whether a write has to read first.
 */
#include "devices/eeprom/core/eepromjobs.h"

#include "bus/busprot.h"
#include "core/langtexts.h"
#include "core/messages.h"
#include "core/prompt.h"

namespace {

// Letters that change the device (every letter but the reads).
bool IsWriteLetter(char cmd) { return cmd != 'C' && cmd != 'D' && cmd != 'R' && cmd != 'X' && cmd != 'G'; }

QString JobText(const char* key, const char* fallback) {
  return LangText(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

}  // namespace

TEepromJobEngine::TEepromJobEngine(TEepromImagePair& images, const QList<TBlockSpec>& blocks, QObject* parent)
    : QObject(parent), m_images(images), m_blocks(blocks) {}

TEepromJobEngine::~TEepromJobEngine() { Close(); }

// A text the window set for the key wins over the language text.
QString TEepromJobEngine::text(const char* key, const char* fallback) const {
  const auto own = m_texts.constFind(QString::fromLatin1(key));
  return own != m_texts.constEnd() ? *own : JobText(key, fallback);
}

// The returned index names the page in all other calls and stays good, since pages are never
// removed. Setting Wnd to the engine brings the buffer's messages to event(). Adding a page may
// move the others in the vector, so a pointer from Spec() must not be kept across this call; the
// buffers themselves do not move.
int TEepromJobEngine::AddPage(const TEepromPageSpec& spec) {
  TPage p;
  p.Spec = spec;
  p.Buffer = std::make_unique<TXChgBytes>(this);
  p.Buffer->Wnd = this;
  m_pages.push_back(std::move(p));
  return int(m_pages.size()) - 1;
}

// Without VerifyBlocks each block of the page is looked at, because a write may change any of them
// and verify() would then ask for its checksum.
QStringList TEepromJobEngine::MissingChecksums() const {
  QStringList missing;
  for (const TPage& p : m_pages) {
    if (!p.Spec.Verify) continue;
    for (int b : p.Spec.VerifyBlocks.isEmpty() ? p.Spec.Blocks : p.Spec.VerifyBlocks)
      if (b >= 0 && b < m_blocks.size() && m_blocks.at(b).LacksRamChecksum()) missing << m_blocks.at(b).RamCrc;
  }
  missing.removeDuplicates();
  return missing;
}

bool TEepromJobEngine::Busy(int page) const {
  return page >= 0 && page < PageCount() && m_pages[size_t(page)].Job != TEepromJob::None;
}

TEepromJob TEepromJobEngine::Job(int page) const {
  return page >= 0 && page < PageCount() ? m_pages[size_t(page)].Job : TEepromJob::None;
}

TXChgBytes* TEepromJobEngine::Buffer(int page) const {
  return page >= 0 && page < PageCount() ? m_pages[size_t(page)].Buffer.get() : nullptr;
}

bool TEepromJobEngine::ProtocolOpen() { return ActiveProtocol && ActiveProtocol->IsOpen(); }

// Job is set even when false is returned: the callers answer with fail(), which needs the job kind
// to decide about block validity and to name it in JobEnded.
bool TEepromJobEngine::start(TPage& p, TEepromJob job, int delayMs) {
  p.Job = job;
  if (m_closed || !ActiveProtocol) return false;
  p.Buffer->SetRange(0, 0);
  return p.Buffer->Schedule(delayMs) && ActiveProtocol->Send(p.Buffer.get());
}

// The page is free before JobEnded goes out, so a slot may start the next job at once. Clearing
// Body also means that Proceed() and Halt() find no waiting write any more.
void TEepromJobEngine::end(int page, bool ok) {
  TPage& p = m_pages[size_t(page)];
  const TEepromJob job = p.Job;
  p.Job = TEepromJob::None;
  p.PendingPrepare = nullptr;
  p.Body.clear();
  emit JobEnded(page, job, ok);
}

// Must be called while Job still names the failed job. Reads, writes, copies and verifications
// make all blocks of the page invalid, changed or not, so the next Write() reads them first; the
// other jobs leave the validity alone.
void TEepromJobEngine::fail(int page, int failedItem) {
  TPage& p = m_pages[size_t(page)];
  p.Buffer->Cancel();
  if (ActiveProtocol) ActiveProtocol->RemoveService(p.Buffer.get());
  // What the device holds of these blocks is unknown now.
  if (p.Job != TEepromJob::Statistics && p.Job != TEepromJob::Clear && p.Job != TEepromJob::Items)
    for (int b : p.Spec.Blocks) m_images.SetBlockValid(b, false);
  // Copied before end(), because a JobEnded slot can change the page's spec.
  const auto failed = p.Spec.Failed;
  end(page, false);
  if (failed) {
    failed(page, failedItem);
    return;
  }
  ShowMessage(m_failureText.isEmpty() ? text("strcErrorDuringTranslation", "Error during data transfer!")
                                      : m_failureText);
}

// True means sent, not finished: the result comes with JobEnded. A refused Send has already gone
// through fail() when false is returned.
bool TEepromJobEngine::Read(int page) {
  if (page < 0 || page >= PageCount() || Busy(page) || m_closed) return false;
  TPage& p = m_pages[size_t(page)];
  p.Buffer->Clear();
  p.Buffer->AddRange('R', quint16(p.Spec.ReadFirst), quint16(p.Spec.ReadLast), m_link);
  for (const auto& [first, last] : p.Spec.MoreReads) p.Buffer->AddRange('R', quint16(first), quint16(last), m_link);
  for (const auto& [cmd, address] : p.Spec.ReadTail) p.Buffer->AddRange(cmd, quint16(address), quint16(address), m_link);
  if (!start(p, TEepromJob::Read, delay(p, ReadDelayMs))) {
    fail(page);
    return false;
  }
  return true;
}

// Runs as Statistics: the answers still go into both images, edit image included, but no block is
// checked or made valid at the end.
bool TEepromJobEngine::ReadSpan(int page, int first, int last) {
  if (page < 0 || page >= PageCount() || Busy(page) || m_closed || first < 0 || last < first) return false;
  TPage& p = m_pages[size_t(page)];
  p.Buffer->Clear();
  p.Buffer->AddRange('R', quint16(first), quint16(last), m_link);
  if (!start(p, TEepromJob::Statistics, delay(p, ReadDelayMs))) {
    fail(page);
    return false;
  }
  return true;
}

bool TEepromJobEngine::SetSpan(int page, int first, int last, const QList<int>& blocks) {
  if (page < 0 || page >= PageCount() || Busy(page) || first < 0 || last < first || last >= TEepromImage::Size)
    return false;
  // All checks come before the first assignment, so a refused call leaves the spec untouched.
  // MoreReads, MoreWrites and VerifyBlocks are not changed by a new span.
  for (int b : blocks)
    if (b < 0 || b >= m_blocks.size()) return false;
  TEepromPageSpec& spec = m_pages[size_t(page)].Spec;
  spec.ReadFirst = spec.WriteFirst = first;
  spec.ReadLast = spec.WriteLast = last;
  spec.Blocks = blocks;
  return true;
}

bool TEepromJobEngine::Items(int page, const QList<TComposedItem>& items) {
  if (page < 0 || page >= PageCount() || Busy(page) || m_closed || items.isEmpty()) return false;
  TPage& p = m_pages[size_t(page)];
  p.Body = items;
  p.BodyWrites = 0;
  p.AnsweredWrites = 0;
  return sendBody(page, TEepromJob::Items);
}

bool TEepromJobEngine::Clear(int page, TIdentityItems identity) {
  if (page < 0 || page >= PageCount()) return false;
  const TPage& p = m_pages[size_t(page)];
  if (p.Spec.WriteFirst < 0 || p.Spec.WriteLast < p.Spec.WriteFirst) return false;
  QList<TComposedItem> items;
  // Both ends are included: a span 100..103 gives four items.
  for (int a = p.Spec.WriteFirst; a <= p.Spec.WriteLast; ++a) items << TComposedItem{'W', quint16(a), 0, true};
  return Clear(page, identity, items);
}

bool TEepromJobEngine::Clear(int page, TIdentityItems identity, const QList<TComposedItem>& items) {
  if (page < 0 || page >= PageCount() || Busy(page) || m_closed || items.isEmpty()) return false;
  TPage& p = m_pages[size_t(page)];
  p.Buffer->Clear();
  // Clearing a device that is not the one the window was opened for would
  // destroy its statistics: the identity comes first here as well.
  for (quint16 a : IdentityAddresses(identity)) p.Buffer->Add('C', a, 0, nullptr);
  // The items wait here while the identity buffer runs; onDone() sends them once it is answered. A
  // mismatch ends the job, and end() drops them.
  p.Body = items;
  p.Collected.clear();
  p.BodyWrites = 0;
  p.AnsweredWrites = 0;
  if (p.Buffer->Count() == 0) return sendBody(page, TEepromJob::Clear);
  if (!start(p, TEepromJob::Clear, delay(p, WriteDelayMs))) {
    fail(page);
    return false;
  }
  return true;
}

// The arguments are kept in the page because compose() may run only later, from onDone(), after
// the copy has been read.
TWriteStart TEepromJobEngine::Write(int page, bool all, const TComposerPolicy& policy, std::function<bool()> prepare,
                                    bool readFirst) {
  if (page < 0 || page >= PageCount()) return TWriteStart::Refused;
  if (Busy(page)) return TWriteStart::Busy;
  if (m_closed || !ProtocolOpen()) return TWriteStart::Offline;
  TPage& p = m_pages[size_t(page)];
  p.PendingAll = all;
  p.PendingPolicy = policy;
  p.PendingPrepare = std::move(prepare);
  // A page without blocks counts as valid, so it is composed at once unless readFirst is set.
  bool spanValid = true;
  for (int b : p.Spec.Blocks) spanValid = spanValid && m_images.IsBlockValid(b);
  if (!spanValid || readFirst) {
    // Sealing a block the window never read would seal over zeros: take the
    // device's bytes first.
    p.Buffer->Clear();
    p.Buffer->AddRange('R', quint16(p.Spec.ReadFirst), quint16(p.Spec.ReadLast), m_link);
    // Every block of the page is made valid by the copy: all its spans are read.
    for (const auto& [first, last] : p.Spec.MoreReads) p.Buffer->AddRange('R', quint16(first), quint16(last), m_link);
    if (!start(p, TEepromJob::Copy, delay(p, WriteDelayMs))) {
      fail(page);
      return TWriteStart::Refused;
    }
    return TWriteStart::Started;
  }
  return compose(page);
}

// Called with a free page from Write() and with Job Copy from onDone(). The order matters: prepare
// fills the edit image, Prepared judges it, ComposeWrite compares it with the device's bytes, and
// BeforeSend is asked only when there is something to send. A refusal up to there sets Job to None
// without JobEnded; the caller reports it.
TWriteStart TEepromJobEngine::compose(int page) {
  TPage& p = m_pages[size_t(page)];
  if (p.PendingPrepare && !p.PendingPrepare()) {
    p.PendingPrepare = nullptr;
    p.Job = TEepromJob::None;
    return TWriteStart::Refused;
  }
  p.PendingPrepare = nullptr;
  // The check may pump events: the engine may be closed meanwhile.
  if (p.Spec.Prepared && (!p.Spec.Prepared(page) || m_closed)) {
    p.Job = TEepromJob::None;
    return TWriteStart::Refused;
  }
  QList<TWriteSpan> spans{{p.Spec.WriteFirst, p.Spec.WriteLast, p.PendingPolicy.Target, p.PendingPolicy.TargetOffset,
                           p.PendingPolicy.Mirror, p.PendingPolicy.MirrorOffset}};
  spans << p.Spec.MoreWrites;
  if (p.Spec.AllSpansWhole)
    for (TWriteSpan& span : spans) span.WholeOnAll = true;
  const TComposedWrite w = ComposeWrite(m_images, spans, p.PendingAll, p.PendingPolicy);
  if (w.BodyCount == 0) {
    p.Job = TEepromJob::None;
    return TWriteStart::NothingChanged;
  }
  // The check may pump events: the engine may be closed meanwhile.
  if (p.Spec.BeforeSend && (!p.Spec.BeforeSend(page) || m_closed)) {
    p.Job = TEepromJob::None;
    return TWriteStart::Refused;
  }
  p.Changed.clear();
  // A block counts as changed when a linked 'W' falls on it, its checksum byte included: with
  // FirstAddr 100 and CrcAddr 120, a write to 120 counts and one to 121 does not. The list decides
  // what verify() asks for.
  for (int b : p.Spec.Blocks) {
    const TBlockSpec& bs = m_blocks.at(b);
    for (const TComposedItem& it : w.Items)
      if (it.Linked && it.Cmd == 'W' && it.Addr >= bs.FirstAddr && it.Addr <= bs.CrcAddr) {
        p.Changed << b;
        break;
      }
  }
  p.Buffer->Clear();
  p.Body.clear();
  // Only the identity items go into the buffer now. The rest stays in Body, so nothing is written
  // before the identity has been answered.
  for (const TComposedItem& it : w.Items) {
    if (it.Cmd == 'C')
      p.Buffer->Add(it.Cmd, it.Addr, it.Value, nullptr);
    else
      p.Body << it;
  }
  p.Collected.clear();
  p.Check = 0;
  p.Held = false;
  p.BodyWrites = 0;
  p.AnsweredWrites = 0;
  if (p.Buffer->Count() == 0) {
    // No identity items (the window checked the device itself).
    p.Job = TEepromJob::Write;
    if (!sendBody(page, TEepromJob::Write)) return TWriteStart::Refused;
    return TWriteStart::Started;
  }
  if (!start(p, TEepromJob::Write, delay(p, WriteDelayMs))) {
    fail(page);
    return TWriteStart::Refused;
  }
  return TWriteStart::Started;
}

// Adds to BodyWrites, so the callers set both counters to zero first. onDone() compares them: ten
// 'W' and one 'S' give 11, and a write with only 10 answered fails.
bool TEepromJobEngine::sendBody(int page, TEepromJob job) {
  TPage& p = m_pages[size_t(page)];
  p.Buffer->Clear();
  for (const TComposedItem& it : p.Body) {
    p.Buffer->Add(it.Cmd, it.Addr, it.Value, it.Linked ? m_link : nullptr);
    if (IsWriteLetter(it.Cmd)) ++p.BodyWrites;
  }
  // An empty Body tells onDone() that the finished buffer was the body and not the identity items.
  p.Body.clear();
  if (!start(p, job, delay(p, WriteDelayMs))) {
    fail(page);
    return false;
  }
  return true;
}

void TEepromJobEngine::verify(int page) {
  TPage& p = m_pages[size_t(page)];
  p.Checked = p.Spec.VerifyBlocks.isEmpty() ? p.Changed : p.Spec.VerifyBlocks;
  // A block the device keeps no checksum of cannot be asked for one.
  p.Checked.removeIf([this](int b) { return m_blocks.at(b).RamCrcAddr < 0; });
  if (p.Checked.isEmpty()) {
    // Only bytes outside the sealed blocks changed: nothing to confirm.
    end(page, true);
    // Read() refuses a busy page, so end() has to come first. If a JobEnded slot has already
    // started a job, this read is dropped.
    Read(page);
    return;
  }
  ++p.Check;
  p.Buffer->Clear();
  // Item i asks for block i of Checked; onDone() matches the answers by that index, so both must
  // keep the same order.
  for (int b : p.Checked) p.Buffer->Add('D', quint16(m_blocks.at(b).RamCrcAddr), 0, m_link);
  if (!start(p, TEepromJob::Verify, VerifyDelayMs)) fail(page);
}

// Unlike fail(), this leaves the block validity as it is and shows no text.
void TEepromJobEngine::Abort(int page) {
  if (!Busy(page)) return;
  TPage& p = m_pages[size_t(page)];
  p.Buffer->Cancel();
  if (ActiveProtocol) ActiveProtocol->RemoveService(p.Buffer.get());
  end(page, false);
}

// A write waits when its hold was asked and its body is still unsent. sendBody() empties Body, so
// a second Proceed() returns false.
bool TEepromJobEngine::Proceed(int page) {
  if (m_closed || page < 0 || page >= PageCount()) return false;
  TPage& p = m_pages[size_t(page)];
  if (p.Job != TEepromJob::Write || !p.Held || p.Body.isEmpty()) return false;
  return sendBody(page, TEepromJob::Write);
}

// Nothing of the body has gone out yet, so the blocks stay valid and there is no buffer to
// withdraw.
bool TEepromJobEngine::Halt(int page, const QString& message) {
  if (m_closed || page < 0 || page >= PageCount()) return false;
  TPage& p = m_pages[size_t(page)];
  if (p.Job != TEepromJob::Write || !p.Held || p.Body.isEmpty()) return false;
  end(page, false);
  if (!message.isEmpty()) ShowMessage(message);
  return true;
}

// Running jobs are dropped without JobEnded. The flag is set first, so event() ignores whatever
// arrives while the buffers are withdrawn. The destructor comes here too, and a second call does
// nothing.
void TEepromJobEngine::Close() {
  if (m_closed) return;
  m_closed = true;
  for (TPage& p : m_pages) {
    p.Buffer->Cancel();
    if (ActiveProtocol) ActiveProtocol->RemoveService(p.Buffer.get());
    p.Job = TEepromJob::None;
    p.PendingPrepare = nullptr;
  }
}

int TEepromJobEngine::pageOf(const QObject* buffer) const {
  for (size_t i = 0; i < m_pages.size(); ++i)
    if (m_pages[i].Buffer.get() == buffer) return int(i);
  return -1;
}

void TEepromJobEngine::onItem(int page, int i) {
  TPage& p = m_pages[size_t(page)];
  const TXChgByte* item = p.Buffer->Items(i);
  if (!item || p.Job == TEepromJob::None) return;
  // An items job leaves the images alone, even for 'R' and 'W'.
  if (p.Job == TEepromJob::Items) {
    if (IsWriteLetter(item->Cmd)) ++p.AnsweredWrites;
    emit ValueAnswered(page, item->Cmd, item->Addr, item->Value);
    return;
  }
  switch (item->Cmd) {
    case 'S':
    case 'Y':
    case 'P':
      if (p.Job == TEepromJob::Write || p.Job == TEepromJob::Clear) ++p.AnsweredWrites;
      break;
    case 'R':
    case 'W':
      if (item->Cmd == 'W' && (p.Job == TEepromJob::Write || p.Job == TEepromJob::Clear)) ++p.AnsweredWrites;
      // The copy re-read goes into the images and nowhere else: the controls
      // keep what the user set or loaded.
      if (m_images.ApplyAnswer(item->Cmd, item->Addr, item->Value) && p.Job != TEepromJob::Copy)
        emit ItemAnswered(page, item->Cmd, item->Addr);
      break;
    case 'D':
    case 'X':
      emit ValueAnswered(page, item->Cmd, item->Addr, item->Value);
      break;
    case 'C': {
      // The identity, character by character: against the scan's full ident
      // at the item's own position (a partial identity skips some of them), or
      // against a short ident that holds exactly the characters the items read.
      const bool full = m_expectedIdent.size() >= IdentityLength;
      // Taken before the character is appended. With a full ident an item at address 241 is
      // compared with character 2 (241 - 239); with a short one the third answer is compared with
      // character 2, whatever its address.
      const int pos = full ? int(item->Addr) - IdentityFirstAddress : int(p.Collected.size());
      p.Collected += QChar(item->Value);
      // A position outside the expected ident counts as a mismatch.
      if (pos >= 0 && pos < m_expectedIdent.size() && QChar(item->Value) == m_expectedIdent.at(pos)) break;
      p.Buffer->Cancel();
      if (ActiveProtocol) ActiveProtocol->RemoveService(p.Buffer.get());
      // Holds what was read so far against the whole expected ident, such as "12X<>1234".
      m_lastMismatch = p.Collected + QStringLiteral("<>") + m_expectedIdent;
      ++m_mismatches;
      p.Collected.clear();
      // Not fail(): only identity items were sent, so the blocks keep their validity.
      end(page, false);
      ShowMessage(m_lastMismatch + QLatin1Char('\n') +
                  text("strcDifferentDevice", "Different device! Scan,please"));
      break;
    }
    default:
      break;
  }
}

// A finished buffer is not always a finished job: Write and Clear come here once for the identity
// items and again for the body.
void TEepromJobEngine::onDone(int page) {
  TPage& p = m_pages[size_t(page)];
  switch (p.Job) {
    case TEepromJob::None:
      return;  // cancelled (identity, abort): the job has ended already
    case TEepromJob::Read: {
      QStringList bad;
      for (int b : p.Spec.Blocks) {
        // Validity says only that the bytes were read. A block with a bad checksum is valid too,
        // and the job ends ok: two bad blocks give JobEnded with true and then two messages.
        m_images.SetBlockValid(b, true);
        if (!m_blocks.at(b).Check(m_images.DeviceImage)) bad << m_blocks.at(b).Name;
      }
      end(page, true);
      for (int n = 0; n < bad.size(); ++n) ShowMessage(text("strcCRCError", "CRC-Error!"));
      return;
    }
    case TEepromJob::Statistics:
      end(page, true);
      return;
    case TEepromJob::Items:
      if (p.AnsweredWrites < p.BodyWrites) {
        fail(page);
        return;
      }
      end(page, true);
      return;
    case TEepromJob::Clear:
      if (!p.Body.isEmpty()) {
        sendBody(page, TEepromJob::Clear);
        return;
      }
      if (p.AnsweredWrites < p.BodyWrites) {
        fail(page);
        return;
      }
      end(page, true);
      return;
    case TEepromJob::Copy: {
      for (int b : p.Spec.Blocks) m_images.SetBlockValid(b, true);
      // The copy's answers have overwritten the edit image as well, so compose() calls the saved
      // prepare to put the form over them again.
      const TWriteStart r = compose(page);
      if (r == TWriteStart::NothingChanged || (r == TWriteStart::Refused && p.Job == TEepromJob::None)) {
        // The copy is all that ran.
        p.Job = TEepromJob::Copy;
        // Job was None after compose(); it is set back so that JobEnded names the copy.
        end(page, r == TWriteStart::NothingChanged);
        if (r == TWriteStart::NothingChanged) emit NothingChanged(page);
      }
      return;
    }
    case TEepromJob::Write:
      if (!p.Body.isEmpty()) {
        // The identity fitted: now the bytes, after the hold when the page has one.
        if (p.Spec.Hold && !p.Held) {
          // Set before the call, so that the hook may answer with Proceed() or Halt() from inside
          // it, and so that the hold is asked once per write.
          p.Held = true;
          p.Spec.Hold(page);
          return;
        }
        sendBody(page, TEepromJob::Write);
        return;
      }
      if (p.AnsweredWrites < p.BodyWrites) {
        // The protocol passed write items over: nothing says the device took them.
        fail(page);
        return;
      }
      if (!p.Spec.Verify) {
        end(page, true);
        return;
      }
      verify(page);
      return;
    case TEepromJob::Closing:
      verify(page);
      return;
    case TEepromJob::Verify: {
      bool equal = true;
      // Compares the checksum byte in the device image, which the answered writes have updated,
      // with the one the device reports from RAM. An address outside the image reads as nothing
      // and so counts as a difference.
      for (int i = 0; i < p.Buffer->Count(); ++i) {
        const TXChgByte* it = p.Buffer->Items(i);
        const int b = p.Checked.value(i, -1);
        if (!it || b < 0) continue;
        equal = equal && m_images.DeviceImage.At(m_blocks.at(b).CrcAddr) == it->Value;
      }
      if (equal) {
        end(page, true);
        Read(page);
        return;
      }
      // The first check has Check at 1, so a difference sends 'S' and comes back through Closing
      // to verify(). That makes Check 2, and a second difference ends the write.
      if (p.Check < 2) {
        p.Buffer->Clear();
        p.Buffer->Add('S', 0, 0, m_link);
        if (!start(p, TEepromJob::Closing, ClosingDelayMs)) fail(page);
        return;
      }
      // Invalid until the read below has brought the blocks in again; if that read fails, the next
      // Write() starts with a copy.
      for (int b : p.Checked) m_images.SetBlockValid(b, false);
      end(page, false);
      ShowMessage(text("strcWriteNotConfirmed", "Write not confirmed!"));
      Read(page);
      return;
    }
  }
}

bool TEepromJobEngine::event(QEvent* e) {
  TWinMessage* m = AsWinMessage(e);
  if (!m) return QObject::event(e);
  // Still reported as handled, like messages of buffers that belong to no page.
  if (m_closed) return true;  // late answers of a closed window
  const int page = pageOf(m->LObject.data());
  if (page < 0) return true;
  switch (m->Msg) {
    case WM_XCHG_ITEM_DONE:
      onItem(page, int(m->WParam));
      break;
    case WM_XCHG_DONE:
      onDone(page);
      break;
    case WM_XCHG_FAILED:
      // A failure that arrives after the job has ended is dropped; otherwise it would emit a
      // second JobEnded and show the failure text.
      if (Busy(page)) fail(page, int(m->WParam));
      break;
    case WM_XCHG_OTHER_PROTOCOL:
      // Only tells the user and the window; the page's job is left as it is.
      ShowMessage(QStringLiteral("Different protocol"));
      ShowMessage(text("strcDifferentDevice", "Different device! Scan,please"));
      emit OtherProtocol();
      break;
    default:
      break;
  }
  return true;
}
