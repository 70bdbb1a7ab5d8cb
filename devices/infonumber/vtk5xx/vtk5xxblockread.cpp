/*
 * Reads one data block from the device as a chain of telegrams: Start queues the header request,
 * and each accepted reply queues the next piece until the transfer is done. The core's role hooks
 * drive the chain, so nothing here waits. m_running decides whether a reply belongs to this read,
 * m_header whether it is taken as the header or as a piece. Success and failure both finish in
 * end, which reports through Ended.
 */
#include "devices/infonumber/vtk5xx/vtk5xxblockread.h"

#include "bus/chipcomservices.h"
#include "devices/infonumber/core/infonumberform.h"

namespace {

const QString kReadErrorHeader = QStringLiteral("Error K9.0");
const QString kReadErrorPiece = QStringLiteral("Error K9.1");
const QString kReadErrorTransfer = QStringLiteral("Error during data transfer!");

}  // namespace

TVtk5xxBlockRead::TVtk5xxBlockRead(TInfoNumberForm& form, const QString& role, QObject* parent)
    : QObject(parent ? parent : &form), m_form(form), m_role(form.Core().Config().RoleIndex(role)) {
  TInfoWindowCore& core = form.Core();
  // The handlers found here are kept and still called for other roles, and for this role while no
  // read runs.
  auto done = std::move(core.RoleDone);
  core.RoleDone = [this, done](int r, TXChgBytes_CCom& buffer) {
    if (m_running && r == m_role) return reply(buffer.Reply);
    if (done) done(r, buffer);
  };
  auto failedHook = std::move(core.RoleFailed);
  core.RoleFailed = [this, failedHook](int r, TInfoEvent event) {
    if (m_running && r == m_role) return failed(event);
    if (failedHook) failedHook(r, event);
  };
}

bool TVtk5xxBlockRead::Start(quint8 block, int delayMs) {
  if (m_running || m_role < 0) return false;
  m_block = block;
  m_telegrams = 0;
  // The state is set before sending, so a reply meets a running read that expects a header.
  m_transfer.Stop();
  m_header = true;
  m_running = true;
  if (send(CComBlockInfoRead(block), delayMs)) return true;
  // Undone here and not through end: the caller learns of it by the false result, and Ended is not
  // called.
  m_running = false;
  return false;
}

bool TVtk5xxBlockRead::send(const QByteArray& telegram, int delayMs) {
  m_form.Core().SetRequest(m_role, telegram);
  ++m_telegrams;
  return m_form.Core().StartTransfer(m_role, delayMs);
}

void TVtk5xxBlockRead::reply(const QByteArray& reply) {
  if (m_header) {
    m_header = false;
    // [len][size hi][size lo][telegram size][level][CRC]: anything shorter, or a refusal, is no header.
    const TCComParsed<TCComBlockLayout> layout = ParseK9InfoReply(reply);
    if (reply.size() < 6 || !layout.Ok()) return fail(kReadErrorHeader);
    // An empty block is a complete read: Ended(true) follows without one call of Piece.
    if (layout.Value.Size == 0) return end(true);
    const TCComBlockStep step = m_transfer.StartRead(m_block, layout.Value);
    if (!step.Send) return fail(kReadErrorHeader);
    // The empty text ends the read without a message.
    if (!send(step.Telegram, PieceDelayMs)) fail(QString());
    return;
  }
  // A piece shorter than asked is as wrong as a refused one: what follows it would shift.
  const TCComReply piece = ParseCComReply(reply);
  if (piece.Kind != TCComReply::Telegram || piece.Data.size() < m_transfer.Count())
    return fail(kReadErrorPiece);
  const TCComBlockStep step = m_transfer.Take(reply);
  if (step.End != TCComBlockEnd::None && step.End != TCComBlockEnd::Done) return fail(kReadErrorPiece);
  if (Piece) Piece(piece.Data);
  // The Piece handler may have ended the read or closed the window; nothing more may be queued
  // then.
  if (!m_running || m_form.Core().Closing()) return;
  if (step.Send) {
    if (!send(step.Telegram, PieceDelayMs)) fail(QString());
    return;
  }
  end(true);
}

void TVtk5xxBlockRead::failed(TInfoEvent event) {
  // The failure table withdrew the buffer; a refusal names the step, anything else the transfer.
  if (event == TInfoEvent::Refusal) return fail(m_header ? kReadErrorHeader : kReadErrorPiece);
  fail(kReadErrorTransfer);
}

// The order matters: the buffer is withdrawn first, then Ended(false) runs, and the message comes
// last, when the read no longer counts as running.
void TVtk5xxBlockRead::fail(const QString& text) {
  m_transfer.Stop();
  if (!m_form.Core().Closing()) m_form.Core().Withdraw(m_role);
  end(false);
  if (!text.isEmpty() && !m_form.Core().Closing()) m_form.Message(text);
}

void TVtk5xxBlockRead::end(bool ok) {
  // Cleared before the call, so the Ended handler may Start the next read.
  m_running = false;
  m_header = false;
  if (Ended) Ended(ok);
}
