#pragma once
// The MRQ 7xx window opened on the simulated MRQ 780 over a pseudo-terminal, the HW list read and the pages
// free, with the helpers the page tests share.

#include "bus/chipcomservices.h"
#include "devices/infonumber/mrq/mrqfamily.h"
#include "tests/support/furtherwindowrig.h"

namespace mrqtest {

using furthertest::Crc;
using furthertest::WaitMs;

// The requests of a protected write at level 0 that the user's grant resumes: the variant check and
// programming mode on (refused), both again after the grant, the writes, the block CRC by the family's code
// (crcHex, without its two zero bytes), the check value into its cell, programming mode off.
inline QList<QByteArray> AccessRoadWrite(const QList<QByteArray>& writes, const char* crcHex, quint16 cell,
                                         quint16 checkValue) {
  const QByteArray check = CComRead(mrq::VariantNumbers);
  const TCComInfoValue value[] = {{cell, checkValue}};
  QList<QByteArray> out{check, Crc("0310FF"), check, Crc("0310FF")};
  out << writes << Crc((QByteArray(crcHex) + "0000").constData()) << CComWrite(value) << Crc("031000");
  return out;
}

struct TMrqWindow : furthertest::TFurtherWindow {
  explicit TMrqWindow(const QString& device = QStringLiteral("mrq780"), QList<QPair<quint16, quint16>> values = {})
      : TFurtherWindow(device, 1, std::move(values), 0x40) {}
};

}  // namespace mrqtest
