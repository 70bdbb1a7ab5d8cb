#pragma once
// A long test program run as several CTest tests at once, each taking a share of its rows: CTest sets
// VARNIK_TEST_SHARD to "i/n" for share i of n (from 0). The rows of the functions that call
// VARNIK_SHARD_ROW() are counted in the order they run, and share i runs the rows whose count is i modulo n;
// every other row is skipped there. Without the variable every row runs, so the program run by hand does it
// all. Shares keep a program that a loaded machine slows well inside CTest's time limit, and let a long
// program wait on its simulated lines beside itself.

#include <QByteArray>
#include <QtGlobal>

namespace testshard {

struct TShare {
  int Index = 0;
  int Count = 1;
};

inline TShare ShareOfEnvironment() {
  const QByteArray value = qgetenv("VARNIK_TEST_SHARD");
  const int slash = int(value.indexOf('/'));
  bool indexOk = false, countOk = false;
  const int index = value.left(slash).toInt(&indexOk), count = value.mid(slash + 1).toInt(&countOk);
  if (slash < 0 || !indexOk || !countOk || count < 1 || index < 0 || index >= count) return {};
  return {index, count};
}

// Whether the row now starting is this share's; counts it.
inline bool Mine() {
  static const TShare share = ShareOfEnvironment();
  static int row = 0;
  return row++ % share.Count == share.Index;
}

}  // namespace testshard

#define VARNIK_SHARD_ROW()                                                  \
  do {                                                                      \
    if (!testshard::Mine()) QSKIP("another share of this program runs it"); \
  } while (false)
