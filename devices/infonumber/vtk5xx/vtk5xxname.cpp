/*
 * Reads a text from a device block into an edit field and writes it back, converting between the
 * text and byte pairs stored swapped. A write moves through m_write: the header request first,
 * then the shared write sequence, which calls startChunks for its write step, then the pieces,
 * then idle again. Replies and failures reach this class through the core's hooks, which it takes
 * over in the constructor and passes on when they are not for its write. Reading and writing share
 * one role and one job, so each is refused while the other is under way.
 */
#include "devices/infonumber/vtk5xx/vtk5xxname.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "core/textcodec.h"
#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/core/writesequence.h"
#include "devices/infonumber/vtk5xx/vtk5xxblockread.h"
#include "devices/infonumber/vtk5xx/vtk5xxroles.h"

namespace {

const QString kEdit = QStringLiteral("EdtKdName");
const QString kNameErrorHeader = QStringLiteral("Error K10.0");
const QString kNameErrorTransfer = QStringLiteral("Error during data transfer!");

// Swapping twice restores the bytes, so one function serves both directions. With an odd length
// the last byte stays in place.
void SwapPairs(QByteArray& bytes) {
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
}

}  // namespace

// The swap must come before the search for the zero: "ABC" in a block of four is stored as B, A,
// 0, C, and a search in the stored order would lose the C.
QString Vtk5xxNameFromBlock(const QByteArray& block) {
  QByteArray bytes = block;
  SwapPairs(bytes);
  // The zero fill is no part of the name.
  const qsizetype end = bytes.indexOf('\0');
  return DecodeWindows1252(end < 0 ? bytes : bytes.left(end));
}

QByteArray Vtk5xxNameToBlock(const QString& name, int size, QChar* bad) {
  // Characters are tested one at a time so that the first one that does not fit can be reported.
  for (const QChar c : name)
    if (!FitsWindows1252(QString(c))) {
      if (bad) *bad = c;
      return {};
    }
  QByteArray bytes = EncodeWindows1252(name).left(size);
  // The name was cut to size just before, so the fill length is never negative. The fill comes
  // before the swap because an odd last character changes places with a zero.
  bytes.append(QByteArray(size - bytes.size(), '\0'));
  SwapPairs(bytes);
  return bytes;
}

TVtk5xxName::TVtk5xxName(TInfoNumberForm& form) : QObject(&form), m_form(form) {
  m_read = new TVtk5xxBlockRead(form, QLatin1String(vtk5xxrole::NameBlock), this);
  m_read->Ended = [this](bool ok) { readEnded(ok); };
  if (auto* b = qobject_cast<QAbstractButton*>(m_form.Control(QStringLiteral("BtnKDNameRead"))))
    connect(b, &QAbstractButton::clicked, this, &TVtk5xxName::BtnKDNameReadClick);
  if (auto* b = qobject_cast<QAbstractButton*>(m_form.Control(QStringLiteral("BtnKDNameWrite"))))
    connect(b, &QAbstractButton::clicked, this, &TVtk5xxName::BtnKDNameWriteClick);

  TInfoWindowCore& core = form.Core();
  m_role = core.Config().RoleIndex(QLatin1String(vtk5xxrole::NameBlock));
  // The earlier hook is kept and called for everything else. The role alone does not decide: the
  // block read uses the same role, so replies are taken here only while a header or a piece is
  // awaited.
  auto done = std::move(core.RoleDone);
  core.RoleDone = [this, done](int r, TXChgBytes_CCom& buffer) {
    if (r == m_role && (m_write == WriteHeader || m_write == WriteChunks)) return writeReply(buffer.Reply);
    if (done) done(r, buffer);
  };
  auto failedHook = std::move(core.RoleFailed);
  core.RoleFailed = [this, failedHook](int r, TInfoEvent event) {
    if (r == m_role && (m_write == WriteHeader || m_write == WriteChunks)) return writeFailed();
    if (failedHook) failedHook(r, event);
  };
  // A grant starts the write again from its header, once the sequence that asked for access has ended (the
  // dialog may answer while it is still on its way out).
  auto resume = std::move(core.Resume);
  core.Resume = [this, resume](int job, TInfoAction action) {
    if (job == infojob::DeviceName && action == TInfoAction::Write) {
      QMetaObject::invokeMethod(this, &TVtk5xxName::BtnKDNameWriteClick, Qt::QueuedConnection);
      return;
    }
    if (resume) resume(job, action);
  };
  TWriteSequence& writes = form.Writes();
  writes.SetBlockWrite(infojob::DeviceName, [this](int delayMs) { return startChunks(delayMs); });
  connect(&writes, &TWriteSequence::Finished, this, [this](bool ok) {
    // The slot is told only ok, so the state decides whether the sequence that ended was carrying
    // this write.
    if (m_write != WriteSequence && m_write != WriteChunks) return;
    // However the sequence ended, nothing of the transfer goes out after it.
    if (m_write == WriteChunks && !m_form.Core().Closing()) m_form.Core().Withdraw(m_role);
    m_transfer.Stop();
    // Idle before the signal, so that a receiver finds Writing() false.
    m_write = WriteIdle;
    emit WriteFinished(ok);
  });
}

bool TVtk5xxName::Running() const { return m_read->Running(); }

void TVtk5xxName::BtnKDNameReadClick() {
  TInfoWindowCore& core = m_form.Core();
  if (!core.ProtocolReady() || !core.BeginJob(infojob::DeviceName, TInfoAction::Read)) return;
  m_form.EnableControl(QStringLiteral("BtnKDNameWrite"), false);
  // Cleared at the start, so a failed read leaves the field empty instead of showing a name that
  // was not read.
  if (auto* edit = qobject_cast<QLineEdit*>(m_form.Control(kEdit))) edit->clear();
  if (!m_read->Start(Vtk5xxNameBlock, ReadDelayMs)) core.EndJob(infojob::DeviceName, false);
}

void TVtk5xxName::readEnded(bool ok) {
  if (m_form.Core().Closing()) return;
  if (ok)
    if (auto* edit = qobject_cast<QLineEdit*>(m_form.Control(kEdit)))
      edit->setText(Vtk5xxNameFromBlock(m_read->Transfer().Collected()));
  m_form.Core().EndJob(infojob::DeviceName, ok);
  emit ReadFinished(ok);
}

// The job is only checked here, not begun: the header request runs ahead of the write sequence. A
// granted access enters here too and takes the name from the field again.
void TVtk5xxName::BtnKDNameWriteClick() {
  TInfoWindowCore& core = m_form.Core();
  if (m_write != WriteIdle || m_read->Running() || core.State(infojob::DeviceName) != TInfoJobState::Idle ||
      !core.ProtocolReady())
    return;
  auto* edit = qobject_cast<QLineEdit*>(m_form.Control(kEdit));
  m_name = edit ? edit->text() : QString();
  QChar bad;
  // The block size is not known yet, so size 1 serves just to test the characters. An empty name
  // passes, since it encodes to one zero byte, and later fills the block with zeros.
  if (Vtk5xxNameToBlock(m_name, 1, &bad).isEmpty() && !bad.isNull())
    return m_form.Message(QStringLiteral("Incorrect symbol : %1").arg(bad));
  m_form.EnableControl(QStringLiteral("BtnKDNameRead"), false);
  core.SetRequest(m_role, CComBlockInfoWrite(Vtk5xxNameBlock));
  m_write = WriteHeader;
  if (!core.StartTransfer(m_role, WriteHeaderDelayMs)) headerEnd(QString());
}

void TVtk5xxName::writeReply(const QByteArray& reply) {
  if (m_write == WriteHeader) return headerReply(reply);
  const TCComBlockStep step = m_transfer.Take(reply);
  TInfoWindowCore& core = m_form.Core();
  if (step.Send) {
    core.SetRequest(m_role, step.Telegram);
    // A piece that cannot be started ends like a failed one, so the sequence still learns of its
    // end.
    if (!core.StartTransfer(m_role, step.DelayMs)) writeFailed();
    return;
  }
  // Leaving WriteChunks first keeps the Finished slot from withdrawing the role again, while it
  // still recognises the end as this write's.
  m_write = WriteSequence;
  if (step.End == TCComBlockEnd::Done) return m_form.Writes().BlockWriteEnded(infojob::DeviceName, true);
  // Refused, too short, or three replies without taking a byte: the transfer error, programming mode off.
  core.Withdraw(m_role);
  m_form.Writes().BlockWriteEnded(infojob::DeviceName, false, kNameErrorTransfer);
}

void TVtk5xxName::writeFailed() {
  // No sequence is running during the header, so the write ends directly. Later the sequence has
  // to be told instead, because it must still finish its own steps.
  if (m_write == WriteHeader) return headerEnd(kNameErrorTransfer);
  m_transfer.Stop();
  m_write = WriteSequence;
  m_form.Writes().BlockWriteEnded(infojob::DeviceName, false, kNameErrorTransfer);
}

void TVtk5xxName::headerReply(const QByteArray& reply) {
  // [len][size hi][size lo][telegram size][level]...: anything shorter, or a refusal, is no header.
  const TCComParsed<TCComBlockLayout> layout = ParseK10InfoReply(reply);
  // A size or telegram size of zero would leave no piece to send.
  if (reply.size() < 6 || !layout.Ok() || layout.Value.Size == 0 || layout.Value.TelSize == 0)
    return headerEnd(kNameErrorHeader);
  m_layout = layout.Value;
  TWriteSequence& writes = m_form.Writes();
  // Set before Start, so the sequence runs with the level this block asks for.
  writes.SetJobLevel(infojob::DeviceName, layout.Value.Level);
  // Start may end the sequence before it returns, and the Finished slot recognises that only in
  // this state. It then sets idle, and the test below keeps WriteFinished from going out twice.
  m_write = WriteSequence;
  // A start refused ends here (its end may have been told already).
  if (!writes.Start(infojob::DeviceName) && m_write != WriteIdle) headerEnd(QString());
}

bool TVtk5xxName::startChunks(int delayMs) {
  // The name cut to the block or zero-filled to it, each pair swapped.
  const QByteArray data = Vtk5xxNameToBlock(m_name, m_layout.Size);
  const TCComBlockStep step = m_transfer.StartWrite(Vtk5xxNameBlock, m_layout, data);
  if (!step.Send) return false;
  // The state has to be set before the transfer starts, or the reply would be passed to the
  // earlier hook.
  m_write = WriteChunks;
  m_form.Core().SetRequest(m_role, step.Telegram);
  return m_form.Core().StartTransfer(m_role, delayMs);
}

// Ends a write that never got as far as the sequence. The read button was disabled without a job
// being begun, so the Buttons hook is called here directly. An empty text ends the write without a
// message.
void TVtk5xxName::headerEnd(const QString& text) {
  TInfoWindowCore& core = m_form.Core();
  m_write = WriteIdle;
  if (core.Closing()) return;
  core.Withdraw(m_role);
  if (core.Buttons) core.Buttons();
  emit WriteFinished(false);
  if (!text.isEmpty()) m_form.Message(text);
}
