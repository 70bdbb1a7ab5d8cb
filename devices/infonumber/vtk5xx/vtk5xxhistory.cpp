/*
 * Fills the fault history rows from a block read that arrives in pieces, and lets two buttons step
 * through the records kept. BtnHistReadClick claims the history job, blanks rows, masks and
 * records, then starts the read. While it runs, piece() cuts complete records from the collected
 * bytes and shows them; ended() gives the job back and reports. m_taken is the cursor that carries
 * over from piece to piece, and m_records is what move() later takes its masks from.
 */
#include "devices/infonumber/vtk5xx/vtk5xxhistory.h"

#include <QAbstractButton>
#include <algorithm>
#include <limits>

#include "core/func.h"
#include "core/widgets/checkgroup.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/formpage.h"
#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/core/statisticsdata.h"
#include "devices/infonumber/vtk5xx/vtk5xxblockread.h"
#include "devices/infonumber/vtk5xx/vtk5xxroles.h"

namespace {

// The order is tied to the texts array in showRecord: entry i here receives text i there. kMasks
// is tied to the masks array in showMasks in the same way.
const char* const kGroups[] = {"EGrpHist", "EGrpHistStr", "EgrpBetriebsstd", "EGrpStep", "EGrpLongError"};
const char* const kMasks[] = {"ChkGrpHW", "ChkGrpDiag1", "ChkGrpDiag2"};

// Each byte goes through quint8 first, since a signed char of 0x80 or more would extend its sign
// over the higher bytes. Bytes 10 27 00 00 (hex) give 10000. The caller must make sure that at + 3
// is inside the view.
quint32 Long(QByteArrayView b, int at) {
  return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
         quint32(quint8(b[at + 3])) << 24;
}

}  // namespace

// Longer input is fine: only the first 20 bytes are looked at, so piece() can pass everything from
// a record's start onward.
std::optional<TVtk5xxHistoryRecord> DecodeHistoryRecord(QByteArrayView b) {
  if (b.size() < Vtk5xxHistoryRecordBytes) return std::nullopt;
  TVtk5xxHistoryRecord r;
  r.HWMask = Long(b, 0);
  r.DiagMask1 = Long(b, 4);
  r.DiagMask2 = Long(b, 8);
  r.Hours = Long(b, 12);
  // Low byte first: 34 12 (hex) gives 0x1234.
  r.ModuleFault = quint16(quint8(b[16]) | quint8(b[17]) << 8);
  r.Code = quint8(b[18]);
  r.Step = quint8(b[19]);
  return r;
}

TVtk5xxHistory::TVtk5xxHistory(TInfoNumberForm& form, std::function<QString(int)> faultText)
    : QObject(&form), m_form(form), m_faultText(std::move(faultText)) {
  m_read = new TVtk5xxBlockRead(form, QLatin1String(vtk5xxrole::HistoryBlock), this);
  // The piece's own bytes are ignored, because a record may straddle two telegrams; piece() works
  // on all that was collected.
  m_read->Piece = [this](const QByteArray&) { piece(); };
  m_read->Ended = [this](bool ok) { ended(ok); };
  const auto bind = [this](const char* name, void (TVtk5xxHistory::*slot)()) {
    if (auto* b = qobject_cast<QAbstractButton*>(m_form.Control(QLatin1String(name))))
      connect(b, &QAbstractButton::clicked, this, slot);
  };
  // Every row shows its values whole: the fault text of any code, the 32-bit operating hours, the module fault.
  const auto fit = [this](const char* name, const QStringList& texts) {
    if (auto* g = qobject_cast<TEditGroup*>(m_form.Control(QLatin1String(name)))) WidenToFit(*g, texts);
  };
  QStringList faults;
  // The code is a single byte in the record, so 0 to 255 covers every value. Without a text
  // function the list stays empty.
  for (int code = 0; code <= 255 && m_faultText; ++code) faults << m_faultText(code);
  fit("EGrpHistStr", faults);
  fit("EgrpBetriebsstd", {QString::number(std::numeric_limits<quint32>::max())});
  fit("EGrpLongError", {FormatModuleFaultCode(0xFFFF), FormatModuleFaultCode(0x8888)});
  bind("BtnHistRead", &TVtk5xxHistory::BtnHistReadClick);
  bind("BtnDiagForw", &TVtk5xxHistory::BtnDiagForwClick);
  bind("BtnDiagBack", &TVtk5xxHistory::BtnDiagBackClick);
}

bool TVtk5xxHistory::Running() const { return m_read->Running(); }

void TVtk5xxHistory::BtnHistReadClick() {
  TInfoWindowCore& core = m_form.Core();
  // The history's flag: a read or clear under way ignores the button.
  if (!core.ProtocolReady() || !core.BeginJob(infojob::History, TInfoAction::Read)) return;
  m_form.EnableControl(QStringLiteral("BtnHistClear"), false);
  for (const char* name : kGroups)
    if (auto* g = qobject_cast<TEditGroup*>(m_form.Control(QLatin1String(name))))
      for (int i = 0; i < g->RowCount(); ++i) g->SetEditText(i, QStringLiteral(" "));
  for (const char* name : kMasks)
    if (auto* g = qobject_cast<TCheckGroup*>(m_form.Control(QLatin1String(name)))) g->SetMask(0);
  // Both must be reset before the read starts: a count left from the last read would make piece()
  // skip the first records of the new block.
  m_records = {};
  m_taken = 0;
  // A read that did not start has to give the job back here, or the history would stay claimed.
  if (!m_read->Start(Vtk5xxHistoryBlock, ReadDelayMs)) core.EndJob(infojob::History, false);
}

void TVtk5xxHistory::piece() {
  // Records are cut every 20 bytes of what came, so any telegram size gives the same records.
  const QByteArray& data = m_read->Transfer().Collected();
  // With 50 bytes collected two records are cut (40 bytes) and 10 bytes wait; the third follows
  // once 60 are there.
  while ((m_taken + 1) * Vtk5xxHistoryRecordBytes <= data.size()) {
    const auto r = DecodeHistoryRecord(QByteArrayView(data).sliced(m_taken * Vtk5xxHistoryRecordBytes));
    if (m_taken < Vtk5xxHistoryRows && r) {
      m_records[m_taken] = *r;
      showRecord(m_taken, *r);
      if (m_taken == 0) showMasks(*r);
    }
    // Counted even when the record has no row, so the loop moves on and ended() knows the total.
    ++m_taken;
  }
}

void TVtk5xxHistory::ended(bool ok) {
  TInfoWindowCore& core = m_form.Core();
  if (core.Closing()) return;
  // A good read starts the stepping afresh; a failed one leaves the index where it was.
  if (ok) m_index = -1;
  core.EndJob(infojob::History, ok);
  // With 12 records taken the message names records 11 to 12.
  if (ok && m_taken > Vtk5xxHistoryRows)
    m_form.Message(QStringLiteral("The device holds %1 fault records: records %2 to %1 are not shown.")
                       .arg(m_taken)
                       .arg(Vtk5xxHistoryRows + 1));
  emit Finished(ok);
}

void TVtk5xxHistory::showRecord(int row, const TVtk5xxHistoryRecord& r) {
  const QString texts[] = {QString::number(r.Code), m_faultText ? m_faultText(r.Code) : QString::number(r.Code),
                           QString::number(r.Hours), QString::number(r.Step), FormatModuleFaultCode(r.ModuleFault)};
  for (int i = 0; i < 5; ++i)
    if (auto* g = qobject_cast<TEditGroup*>(m_form.Control(QLatin1String(kGroups[i])))) g->SetEditText(row, texts[i]);
}

void TVtk5xxHistory::showMasks(const TVtk5xxHistoryRecord& r) {
  // Unsigned: bit 31 ticks box "3.7" like any other.
  const quint32 masks[] = {r.HWMask, r.DiagMask1, r.DiagMask2};
  for (int i = 0; i < 3; ++i)
    if (auto* g = qobject_cast<TCheckGroup*>(m_form.Control(QLatin1String(kMasks[i])))) g->SetMask(qint64(masks[i]));
}

// MoveDiagnosis picks the new index from the row texts, not from m_records. A row without a stored
// record can therefore be reached; it gets the focus, but the masks stay as they were.
void TVtk5xxHistory::move(bool forward) {
  auto* texts = qobject_cast<TEditGroup*>(m_form.Control(QStringLiteral("EGrpHistStr")));
  QStringList rows;
  for (int i = 0; texts && i < texts->RowCount(); ++i) rows << texts->GetEditText(i);
  const TDiagnosisMove m = MoveDiagnosis(m_index, forward, rows);
  m_index = m.Index;
  if (!m.Show) return;
  if (texts) texts->FocusEdit(m_index);
  if (m_index >= 0 && m_index < Vtk5xxHistoryRows && m_records[m_index]) showMasks(*m_records[m_index]);
}
