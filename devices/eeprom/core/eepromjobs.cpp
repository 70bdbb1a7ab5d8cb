#include "devices/eeprom/core/eepromjobs.h"

#include "bus/busprot.h"
#include "core/langtexts.h"
#include "core/messages.h"
#include "core/prompt.h"

namespace {

QString Text(const char* key, const char* fallback) {
  return LangText(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

}  // namespace

TEepromJobEngine::TEepromJobEngine(TEepromImagePair& images, const QList<TBlockSpec>& blocks, QObject* parent)
    : QObject(parent), m_images(images), m_blocks(blocks) {}

TEepromJobEngine::~TEepromJobEngine() { Close(); }

int TEepromJobEngine::AddPage(const TEepromPageSpec& spec) {
  TPage p;
  p.Spec = spec;
  p.Buffer = std::make_unique<TXChgBytes>(this);
  p.Buffer->Wnd = this;
  m_pages.push_back(std::move(p));
  return int(m_pages.size()) - 1;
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

bool TEepromJobEngine::start(TPage& p, TEepromJob job, int delayMs) {
  p.Job = job;
  if (m_closed || !ActiveProtocol) return false;
  p.Buffer->SetRange(0, 0);
  return p.Buffer->Schedule(delayMs) && ActiveProtocol->Send(p.Buffer.get());
}

void TEepromJobEngine::end(int page, bool ok) {
  TPage& p = m_pages[size_t(page)];
  const TEepromJob job = p.Job;
  p.Job = TEepromJob::None;
  p.PendingPrepare = nullptr;
  emit JobEnded(page, job, ok);
}

void TEepromJobEngine::fail(int page) {
  TPage& p = m_pages[size_t(page)];
  p.Buffer->Cancel();
  if (ActiveProtocol) ActiveProtocol->RemoveService(p.Buffer.get());
  // What the device holds of these blocks is unknown now.
  if (p.Job != TEepromJob::Statistics && p.Job != TEepromJob::Clear)
    for (int b : p.Spec.Blocks) m_images.SetBlockValid(b, false);
  end(page, false);
  ShowMessage(m_failureText.isEmpty() ? Text("strcErrorDuringTranslation", "Error during data transfer!")
                                      : m_failureText);
}

bool TEepromJobEngine::Read(int page) {
  if (page < 0 || page >= PageCount() || Busy(page) || m_closed) return false;
  TPage& p = m_pages[size_t(page)];
  p.Buffer->Clear();
  p.Buffer->AddRange('R', quint16(p.Spec.ReadFirst), quint16(p.Spec.ReadLast), m_link);
  if (!start(p, TEepromJob::Read, ReadDelayMs)) {
    fail(page);
    return false;
  }
  return true;
}

bool TEepromJobEngine::ReadSpan(int page, int first, int last) {
  if (page < 0 || page >= PageCount() || Busy(page) || m_closed || first < 0 || last < first) return false;
  TPage& p = m_pages[size_t(page)];
  p.Buffer->Clear();
  p.Buffer->AddRange('R', quint16(first), quint16(last), m_link);
  if (!start(p, TEepromJob::Statistics, ReadDelayMs)) {
    fail(page);
    return false;
  }
  return true;
}

bool TEepromJobEngine::ClearSpan(int page, int first, int last) {
  if (page < 0 || page >= PageCount() || Busy(page) || m_closed || first < 0 || last < first) return false;
  TPage& p = m_pages[size_t(page)];
  p.Buffer->Clear();
  for (int a = first; a <= last; ++a) p.Buffer->Add('W', quint16(a), 0, m_link);
  if (!start(p, TEepromJob::Clear, WriteDelayMs)) {
    fail(page);
    return false;
  }
  return true;
}

TWriteStart TEepromJobEngine::Write(int page, bool all, const TComposerPolicy& policy, std::function<bool()> prepare) {
  if (page < 0 || page >= PageCount()) return TWriteStart::Refused;
  if (Busy(page)) return TWriteStart::Busy;
  if (m_closed || !ProtocolOpen()) return TWriteStart::Offline;
  TPage& p = m_pages[size_t(page)];
  p.PendingAll = all;
  p.PendingPolicy = policy;
  p.PendingPrepare = std::move(prepare);
  bool spanValid = true;
  for (int b : p.Spec.Blocks) spanValid = spanValid && m_images.IsBlockValid(b);
  if (!spanValid) {
    // Sealing a block the window never read would seal over zeros: take the
    // device's bytes first.
    p.Buffer->Clear();
    p.Buffer->AddRange('R', quint16(p.Spec.ReadFirst), quint16(p.Spec.ReadLast), m_link);
    if (!start(p, TEepromJob::Copy, WriteDelayMs)) {
      fail(page);
      return TWriteStart::Refused;
    }
    return TWriteStart::Started;
  }
  return compose(page);
}

TWriteStart TEepromJobEngine::compose(int page) {
  TPage& p = m_pages[size_t(page)];
  if (p.PendingPrepare && !p.PendingPrepare()) {
    p.PendingPrepare = nullptr;
    p.Job = TEepromJob::None;
    return TWriteStart::Refused;
  }
  p.PendingPrepare = nullptr;
  const TComposedWrite w =
      ComposeWrite(m_images, p.Spec.WriteFirst, p.Spec.WriteLast, p.PendingAll, p.PendingPolicy);
  if (w.BodyCount == 0) {
    p.Job = TEepromJob::None;
    return TWriteStart::NothingChanged;
  }
  p.Changed.clear();
  for (int b : p.Spec.Blocks) {
    const TBlockSpec& bs = m_blocks.at(b);
    for (const TComposedItem& it : w.Items)
      if (it.Linked && it.Cmd == 'W' && it.Addr >= bs.FirstAddr && it.Addr <= bs.CrcAddr) {
        p.Changed << b;
        break;
      }
  }
  p.Buffer->Clear();
  for (const TComposedItem& it : w.Items) p.Buffer->Add(it.Cmd, it.Addr, it.Value, it.Linked ? m_link : nullptr);
  p.Collected.clear();
  p.Check = 0;
  if (!start(p, TEepromJob::Write, WriteDelayMs)) {
    fail(page);
    return TWriteStart::Refused;
  }
  return TWriteStart::Started;
}

void TEepromJobEngine::verify(int page) {
  TPage& p = m_pages[size_t(page)];
  if (p.Changed.isEmpty()) {
    // Only bytes outside the sealed blocks changed: nothing to confirm.
    end(page, true);
    Read(page);
    return;
  }
  ++p.Check;
  p.Buffer->Clear();
  for (int b : p.Changed) p.Buffer->Add('D', quint16(m_blocks.at(b).RamCrcAddr), 0, m_link);
  if (!start(p, TEepromJob::Verify, VerifyDelayMs)) fail(page);
}

void TEepromJobEngine::Abort(int page) {
  if (!Busy(page)) return;
  TPage& p = m_pages[size_t(page)];
  p.Buffer->Cancel();
  if (ActiveProtocol) ActiveProtocol->RemoveService(p.Buffer.get());
  end(page, false);
}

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
  switch (item->Cmd) {
    case 'R':
    case 'W':
      // The copy re-read goes into the images and nowhere else: the controls
      // keep what the user set or loaded.
      if (m_images.ApplyAnswer(item->Cmd, item->Addr, item->Value) && p.Job != TEepromJob::Copy)
        emit ItemAnswered(page, item->Cmd, item->Addr);
      break;
    case 'C': {
      // The identity, position by position against the ident of the scan.
      const int pos = item->Addr - 239;
      p.Collected += QChar(item->Value);
      if (pos >= 0 && pos < m_expectedIdent.size() && QChar(item->Value) == m_expectedIdent.at(pos)) break;
      p.Buffer->Cancel();
      if (ActiveProtocol) ActiveProtocol->RemoveService(p.Buffer.get());
      m_lastMismatch = p.Collected + QStringLiteral("<>") + m_expectedIdent;
      p.Collected.clear();
      end(page, false);
      ShowMessage(m_lastMismatch + QLatin1Char('\n') +
                  Text("strcDifferentDevice", "Different device! Scan,please"));
      break;
    }
    default:
      break;
  }
}

void TEepromJobEngine::onDone(int page) {
  TPage& p = m_pages[size_t(page)];
  switch (p.Job) {
    case TEepromJob::None:
      return;  // cancelled (identity, abort): the job has ended already
    case TEepromJob::Read: {
      QStringList bad;
      for (int b : p.Spec.Blocks) {
        m_images.SetBlockValid(b, true);
        if (!m_blocks.at(b).Check(m_images.DeviceImage)) bad << m_blocks.at(b).Name;
      }
      end(page, true);
      for (int n = 0; n < bad.size(); ++n) ShowMessage(Text("strcCRCError", "CRC-Error!"));
      return;
    }
    case TEepromJob::Statistics:
    case TEepromJob::Clear:
      end(page, true);
      return;
    case TEepromJob::Copy: {
      for (int b : p.Spec.Blocks) m_images.SetBlockValid(b, true);
      const TWriteStart r = compose(page);
      if (r == TWriteStart::NothingChanged || (r == TWriteStart::Refused && p.Job == TEepromJob::None)) {
        // The copy is all that ran.
        p.Job = TEepromJob::Copy;
        end(page, r == TWriteStart::NothingChanged);
      }
      return;
    }
    case TEepromJob::Write:
      verify(page);
      return;
    case TEepromJob::Closing:
      verify(page);
      return;
    case TEepromJob::Verify: {
      bool equal = true;
      for (int i = 0; i < p.Buffer->Count(); ++i) {
        const TXChgByte* it = p.Buffer->Items(i);
        const int b = p.Changed.value(i, -1);
        if (!it || b < 0) continue;
        equal = equal && m_images.DeviceImage.At(m_blocks.at(b).CrcAddr) == it->Value;
      }
      if (equal) {
        end(page, true);
        Read(page);
        return;
      }
      if (p.Check < 2) {
        p.Buffer->Clear();
        p.Buffer->Add('S', 0, 0, m_link);
        if (!start(p, TEepromJob::Closing, ClosingDelayMs)) fail(page);
        return;
      }
      for (int b : p.Changed) m_images.SetBlockValid(b, false);
      end(page, false);
      ShowMessage(Text("strcWriteNotConfirmed", "Write not confirmed!"));
      Read(page);
      return;
    }
  }
}

bool TEepromJobEngine::event(QEvent* e) {
  TWinMessage* m = AsWinMessage(e);
  if (!m) return QObject::event(e);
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
      if (Busy(page)) fail(page);
      break;
    case WM_XCHG_OTHER_PROTOCOL:
      ShowMessage(QStringLiteral("Different protocol"));
      ShowMessage(Text("strcDifferentDevice", "Different device! Scan,please"));
      emit OtherProtocol();
      break;
    default:
      break;
  }
  return true;
}
