#pragma once
// The UKN 2xx window opened on a simulated UKP 244 over a pseudo-terminal, with the helpers the UKN tests
// share.

#include "tests/support/furtherwindowrig.h"

namespace ukntest {

using furthertest::Crc;
using furthertest::WaitMs;

// The pages by index.
enum TUknPage { ProcessPage = 0, HWPage = 1, HistoryPage = 2, MakerPage = 3 };

struct TUknWindow : furthertest::TFurtherWindow {
  explicit TUknWindow(QList<QPair<quint16, quint16>> values = {}, int firmware = -1)
      : TFurtherWindow(QStringLiteral("ukp244"), firmware, std::move(values)) {}
  // The HW page shown (it reads itself once) and its read ended.
  bool HWPageRead() {
    Form->Pages()->setCurrentIndex(HWPage);
    return QTest::qWaitFor([&] { return !Form || !Row(QStringLiteral("EGrpHWParas"), 0).isEmpty(); }, WaitMs) &&
           Idle();
  }
};

}  // namespace ukntest
