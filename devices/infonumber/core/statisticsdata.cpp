/*
 * Turns raw replies of the statistics exchange into values and hands out the telegrams that
 * follow. The warning read is a loop driven from outside: Start takes the block info and gives the
 * first request, Take consumes a piece and gives the next until the transfer ends, and the
 * collected bitmap becomes rows. Diagnosis records are decoded by fixed offsets. A clear is built,
 * its reply classified and, while the device is busy, built again as a poll, with one table
 * supplying the codes and messages.
 */
#include "devices/infonumber/core/statisticsdata.h"

#include <algorithm>

#include "bus/chipcomservices.h"
#include "core/chipcomcodes.h"

// ---- Warning list ---------------------------------------------------------------------------------

QList<TWarningRow> WarningRowsFromBitmap(QByteArrayView bitmap, int byteOffset) {
  QList<TWarningRow> rows;
  for (qsizetype i = 0; i < bitmap.size(); ++i) {
    const quint8 byte = quint8(bitmap[i]);
    for (int b = 0; b < 8; ++b) {
      if (!(byte & (1u << b))) continue;
      // n counts bits from the start of the block, so a bitmap that begins further in needs its
      // byteOffset. Bit 2 of byte 2 at offset 0 gives n = 18, code 19, maker id 3219 and operator
      // id 3519.
      const int n = (byteOffset + int(i)) * 8 + b;
      const int code = n + 1;
      // Codes only rise through the loops, so the first one past the limit ends the whole scan:
      // bit 7 of byte 31 would be code 256 and gets no row.
      if (code > WarningMaxCode) return rows;
      rows.append({code, quint16(MakerWarningFirstId + n), quint16(OperatorWarningFirstId + n)});
    }
  }
  return rows;
}

namespace {

TCComBlockStep Ended(const QString& error) {
  TCComBlockStep s;
  s.End = TCComBlockEnd::BadReply;
  s.Error = error;
  return s;
}

}  // namespace

TCComBlockStep TWarningListRead::Start(const QByteArray& infoReply) {
  m_transfer.Stop();
  m_reportedSize = 0;
  m_pieceSize = 0;
  const TCComParsed<TCComBlockLayout> info = ParseK9InfoReply(infoReply);
  if (!info.Ok()) return Ended(QStringLiteral("Error K9.0"));
  m_reportedSize = info.Value.Size;
  m_pieceSize = info.Value.TelSize;
  if (m_reportedSize < 1 || m_pieceSize < 1) return Ended(QStringLiteral("Error K9.0"));
  TCComBlockLayout layout = info.Value;
  // Only the copy handed to the transfer is cut; m_reportedSize keeps the device's own figure. A
  // reported size of 64 is read as 32 bytes, one of 20 stays 20.
  layout.Size = quint16(std::min(m_reportedSize, WarningListMaxBytes));
  TCComBlockStep s = m_transfer.StartRead(WarningListBlock, layout);
  if (!s.Send) return Ended(QStringLiteral("Error K9.0"));
  s.DelayMs = WarningPieceDelayMs;
  return s;
}

TCComBlockStep TWarningListRead::Take(const QByteArray& pieceReply) {
  if (!m_transfer.Running()) return Ended(QStringLiteral("Error K9.1"));
  // A piece without data bytes ends the read: waiting for the device to
  // change its mind would only repeat the same request.
  const TCComReply r = ParseCComReply(pieceReply);
  if (r.Kind != TCComReply::Telegram || r.Data.isEmpty()) {
    m_transfer.Stop();
    return Ended(QStringLiteral("Error K9.1"));
  }
  TCComBlockStep s = m_transfer.Take(pieceReply);
  if (s.Send) {
    s.DelayMs = WarningPieceDelayMs;
    return s;
  }
  if (s.End == TCComBlockEnd::Done) return s;
  return Ended(QStringLiteral("Error K9.1"));
}

// ---- Diagnosis ------------------------------------------------------------------------------------

QColor DiagnosisStateColor(TDiagnosisState s) {
  switch (s) {
    case TDiagnosisState::DontCare: return QColor(Qt::white);
    case TDiagnosisState::Unknown: return QColor(Qt::yellow);
    case TDiagnosisState::Ok: return QColor(0, 255, 0);  // lime
    case TDiagnosisState::Error: return QColor(Qt::red);
  }
  return QColor(Qt::white);
}

QString DiagnosisStateText(TDiagnosisState s) {
  switch (s) {
    case TDiagnosisState::DontCare: return QStringLiteral("Don\u00b4t care");
    case TDiagnosisState::Unknown: return QStringLiteral("Unknown");
    case TDiagnosisState::Ok: return QStringLiteral("OK");
    case TDiagnosisState::Error: return QStringLiteral("Error");
  }
  return {};
}

namespace {

quint8 U8(QByteArrayView d, int i) { return quint8(d[i]); }
quint16 U16Le(QByteArrayView d, int i) { return quint16(U8(d, i) | U8(d, i + 1) << 8); }

// Each input has one bit in each of two words: low 0 with high 1 gives 2 (Ok), both set give 3
// (Error). Two bits cannot leave the enum's range.
TDiagnosisState StateOf(unsigned low, unsigned high, int bit) {
  return TDiagnosisState(((low >> bit) & 1u) + 2 * ((high >> bit) & 1u));
}

}  // namespace

std::optional<TDiagnosisEntry> DecodeDiagnosisEntry(QByteArrayView record) {
  if (record.size() < DiagnosisRecordBytes) return std::nullopt;
  // The size check above covers the fixed offsets below, the highest being byte 19. Bytes 3, 7 and
  // 11 are not read.
  TDiagnosisEntry e;
  e.Inputs1 = U8(record, 0);
  e.Inputs2 = U16Le(record, 1);
  const unsigned low1 = U8(record, 4), high1 = U8(record, 8);
  // The ninth input of the second set is bit 8, found in bit 0 of byte 6 (low) and byte 10 (high);
  // hence the 16-bit reads.
  const unsigned low2 = U16Le(record, 5), high2 = U16Le(record, 9);
  for (int i = 0; i < DiagnosisInputs1; ++i) e.States1[size_t(i)] = StateOf(low1, high1, i);
  for (int i = 0; i < DiagnosisInputs2; ++i) e.States2[size_t(i)] = StateOf(low2, high2, i);
  e.OperatingHours = quint32(U16Le(record, 12)) | quint32(U16Le(record, 14)) << 16;
  e.ModuleFaultCode = U16Le(record, 16);
  e.Code = U8(record, 18);
  e.Step = U8(record, 19);
  return e;
}

QByteArray DiagnosisRecordRequest(int index) {
  return CComBlockRead(DiagnosisBlock, quint16(index * DiagnosisRecordBytes), quint8(DiagnosisRecordBytes));
}

TDiagnosisMove MoveDiagnosis(int index, bool forward, const QStringList& historyTexts) {
  const auto text = [&](int i) { return i < historyTexts.size() ? historyTexts[i] : QString(); };
  const QString empty = QStringLiteral("--");
  int i = forward ? index + 1 : index - 1;
  // Steps past either end wrap around: forward from 9 goes to 0, back from 0 goes to 9.
  if (i < 0 || i >= DiagnosisRecordCount) i = forward ? 0 : DiagnosisRecordCount - 1;
  if (text(i).startsWith(empty)) {
    // From an empty slot the search goes on to the next filled one and falls back to 0. With slots
    // 0 to 3 filled, forward from 3 meets the empty slot 4, finds nothing up to 9 and shows record
    // 0 again.
    int found = 0;
    for (int j = i; j < DiagnosisRecordCount; ++j) {
      if (!text(j).contains(empty)) {
        found = j;
        break;
      }
    }
    i = found;
  }
  return {i, !text(i).contains(empty)};
}

// ---- Clears ---------------------------------------------------------------------------------------

namespace {

struct TClearCommand {
  quint8 Type;
  quint16 Code;
  const char* Invalid;  // the message for a reply without status
};

// The clear, its busy poll, the 8-byte form and the error text all draw on this table. The
// messages spell out the command bytes, so a changed code needs its message changed too.
TClearCommand CommandOf(TStatisticsClear which) {
  switch (which) {
    case TStatisticsClear::Maker:
      return {K8_SERVICE, 0x0AAA, "Invalid Slaveanswer on Request 06 84 0A AA xx 00"};
    case TStatisticsClear::Operator:
      return {K8_COMMAND, 0x0B52, "Invalid Slaveanswer on Request 06 80 0B 52 00 xx"};
    case TStatisticsClear::History:
      return {K8_COMMAND, 0x0B6D, "Invalid Slaveanswer on Request 06 80 0B 6D 00 xx"};
    case TStatisticsClear::PowerModule:
      return {K8_SERVICE, 0x8007, "Invalid Slaveanswer on Request 06 84 80 07 00 xx"};
  }
  return {K8_COMMAND, 0, ""};
}

}  // namespace

QByteArray StatisticsClearTelegram(TStatisticsClear which, bool poll) {
  const TClearCommand cmd = CommandOf(which);
  const char data[] = {0, char(poll ? 1 : 0)};
  // The length is given because the first data byte is 0: a view built from the char array alone
  // would end there and be empty.
  return CComK8(cmd.Type, cmd.Code, QByteArrayView(data, 2));
}

QByteArray StatisticsResetTelegram(TStatisticsClear which) {
  const TClearCommand cmd = CommandOf(which);
  return CComK8(cmd.Type, cmd.Code, QByteArray(4, '\0'));
}

int StatisticsClearDelayMs(TStatisticsClear which) {
  return which == TStatisticsClear::Maker ? MakerClearDelayMs : OtherClearDelayMs;
}

QByteArray AccessReleaseTelegram() { return CComRequestAccess(0, 0); }

TClearReply ClassifyClearReply(TStatisticsClear which, const QByteArray& reply) {
  TClearReply out;
  const TCComReply r = ParseCComReply(reply);
  if (r.Kind == TCComReply::Nak) {
    out.Outcome = TClearOutcome::Refused;
    return out;
  }
  if (r.Kind != TCComReply::Telegram || r.Data.isEmpty()) {
    out.Outcome = TClearOutcome::Invalid;
    out.Error = QString::fromLatin1(CommandOf(which).Invalid);
    return out;
  }
  switch (quint8(r.Data[0])) {
    case 0:
      out.Outcome = TClearOutcome::Done;
      out.Next = AccessReleaseTelegram();
      out.DelayMs = AccessReleaseDelayMs;
      break;
    case 1:
      out.Outcome = TClearOutcome::Busy;
      out.Next = StatisticsClearTelegram(which, true);
      out.DelayMs = ClearBusyPollMs;
      break;
    default:
      out.Outcome = TClearOutcome::Failed;
      out.Error = QStringLiteral("Clear not carried out: the device answered status %1").arg(quint8(r.Data[0]));
      break;
  }
  return out;
}
