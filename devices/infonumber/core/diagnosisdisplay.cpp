/*
 * Keeps the diagnosis records as they arrive and draws one of them through the view. SetRecord
 * only stores; drawing happens in ShowDiagnosisEntry, called directly or by Forward and Back
 * through move. The position for stepping, m_shown, is changed by move and ReadDone alone, so a
 * direct ShowDiagnosisEntry leaves it as it was.
 */
#include "devices/infonumber/core/diagnosisdisplay.h"

#include "core/func.h"

namespace {
// Record returns a reference, so the empty answer for an index outside the slots needs an object
// that outlives the call.
const std::optional<TDiagnosisEntry> kNoRecord;
}  // namespace

TDiagnosisDisplay::TDiagnosisDisplay(IDiagnosisView* view, QObject* parent) : QObject(parent), m_view(view) {}

const std::optional<TDiagnosisEntry>& TDiagnosisDisplay::Record(int index) const {
  return index >= 0 && index < DiagnosisRecordCount ? m_records[size_t(index)] : kNoRecord;
}

QList<std::optional<TDiagnosisEntry>> TDiagnosisDisplay::Records() const {
  return QList<std::optional<TDiagnosisEntry>>(m_records.begin(), m_records.end());
}

void TDiagnosisDisplay::SetRecord(int index, const TDiagnosisEntry& entry) {
  if (index < 0 || index >= DiagnosisRecordCount) return;
  m_records[size_t(index)] = entry;
}

// Only the position is reset; the LEDs and rows keep what they show.
void TDiagnosisDisplay::ReadDone() { m_shown = -1; }

void TDiagnosisDisplay::ClearDiagnosisDisplay() {
  if (!m_view || !m_view->DiagnosisShown()) return;
  m_view->SetInputLeds(0, 0);
  const TDiagnosisLed off{QStringLiteral("OK"), QColor(), QColor(), false};
  for (int i = 0; i < DiagnosisInputs1; ++i) m_view->SetStateLed(1, i, off);
  for (int i = 0; i < DiagnosisInputs2; ++i) m_view->SetStateLed(2, i, off);
  for (TDiagnosisRow row : {TDiagnosisRow::Step, TDiagnosisRow::Errorcode, TDiagnosisRow::Index})
    m_view->SetDiagnosisRow(row, QStringLiteral(" "));
}

void TDiagnosisDisplay::ShowDiagnosisEntry(int index) {
  // Clearing comes first so that a slot without a record doesn't leave the previous record's LEDs
  // and texts standing.
  ClearDiagnosisDisplay();
  const std::optional<TDiagnosisEntry>& record = Record(index);
  if (!m_view || !record) return;
  const TDiagnosisEntry& e = *record;
  // The mask keeps the nine bits that have an LED: 0xFE03 becomes 0x003, lighting LEDs 0 and 1.
  m_view->SetInputLeds(e.Inputs1, quint16(e.Inputs2 & 0x1FF));
  const QColor off = m_view->MenuColour();
  const auto led = [&](TDiagnosisState s) { return TDiagnosisLed{DiagnosisStateText(s), DiagnosisStateColor(s), off, true}; };
  for (int i = 0; i < DiagnosisInputs1; ++i) m_view->SetStateLed(1, i, led(e.States1[size_t(i)]));
  for (int i = 0; i < DiagnosisInputs2; ++i) m_view->SetStateLed(2, i, led(e.States2[size_t(i)]));
  m_view->SetDiagnosisRow(TDiagnosisRow::Errorcode, FormatModuleFaultCode(e.ModuleFaultCode));
  m_view->SetDiagnosisRow(TDiagnosisRow::Step, QString::number(e.Step));
  m_view->SetDiagnosisRow(TDiagnosisRow::Index, QString::number(index));
}

void TDiagnosisDisplay::Forward() { move(true); }

void TDiagnosisDisplay::Back() { move(false); }

void TDiagnosisDisplay::move(bool forward) {
  if (!m_view) return;
  // The history texts, not the stored records, decide where the step lands, so a slot can be
  // chosen whose record was never read; it is then drawn as cleared. The new position is kept even
  // when nothing is to be shown.
  const TDiagnosisMove to = MoveDiagnosis(m_shown, forward, m_view->HistoryTexts());
  m_shown = to.Index;
  if (!to.Show) return;
  m_view->FocusHistoryRow(to.Index);
  ShowDiagnosisEntry(to.Index);
}
