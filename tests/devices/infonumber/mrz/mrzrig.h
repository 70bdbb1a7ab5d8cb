#pragma once
// The MRZ window opened on a simulated MRZ 700 or 710 over a pseudo-terminal, the HW list read and the pages
// free, with the helpers the MRZ tests share.

#include "tests/support/furtherwindowrig.h"

namespace mrztest {

using furthertest::Crc;
using furthertest::WaitMs;

// The pages by index.
enum TMrzPage { ProcessPage = 0, ManualPage = 1, MakerPage = 2, OperatorPage = 3, HistoryPage = 4, HWPage = 5 };

struct TMrzWindow : furthertest::TFurtherWindow {
  // Requests() also leaves out the shut-off poll (4030) and the manual state (3796, 3797).
  explicit TMrzWindow(const QString& device = QStringLiteral("mrz700"), QList<QPair<quint16, quint16>> values = {},
                      int firmware = -1)
      : TFurtherWindow(device, firmware, std::move(values), 0x41,
                       {QByteArray::fromHex("04510FBE"), QByteArray::fromHex("06520ED4")}) {}
};

}  // namespace mrztest
