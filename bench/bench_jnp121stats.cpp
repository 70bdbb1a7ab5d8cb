// Benchmarks of the JNP 121's statistics against the simulated device at 19200 Bd: the maker-statistics read
// from its start until the list has wrapped, in ms, telegrams and its bound: both directions' bytes on the line
// (10 bits a byte) and the read's delays; and building the report body from what the window shows, in ms.
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <memory>

#include "bench/benchrig.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/core/statisticsjobs.h"
#include "devices/infonumber/core/statisticspage.h"
#include "devices/infonumber/jnp121/jnp121report.h"
#include "devices/infonumber/jnp121/jnp121window.h"

void benchJnp121Statistics(QTextStream& out) {
  TVtk570BenchRig rig(23, Jnp121BenchDevice());
  const QString failed = rig.Start();
  if (!failed.isEmpty()) {
    out << "BENCH jnp121_makerstats_read_19200bd failed: " << failed << "\n";
    return;
  }
  auto window = std::make_unique<TfrmJNP121>(rig.Context());
  if (!BenchWaitUntil([&] { return window->Variant != 0 && !window->Core().AnyJobActive(); }, 20000)) {
    out << "BENCH jnp121_makerstats_read_19200bd failed: no variant\n";
    window->FormClose();
    return;
  }
  rig.Sim().ClearRequests();
  TBenchWire wire(rig.Sim(), 19200);
  QElapsedTimer timer;
  timer.start();
  const bool started = window->Statistics().Read(TStatPage::Maker);
  const bool done = started && BenchWaitUntil([&] {
    return window->Core().State(infojob::MakerStatistics) == TInfoJobState::Idle;
  }, 20000);
  const qint64 ms = timer.elapsed();
  // The list's first read is due its delay after the start (the JNP's own, 300 ms), each further one its list
  // delay after an answer.
  const QList<QByteArray> requests = rig.Sim().Requests();
  int reads = 0;
  for (const QByteArray& t : requests)
    if (t.size() > 1 && quint8(t[1]) != 0x41) ++reads;
  const TInfoWindowConfig& config = window->Core().Config();
  const TInfoJobSpec* spec = config.JobSpec(infojob::MakerStatistics);
  const int next = spec && spec->ListReadDelayMs >= 0 ? spec->ListReadDelayMs : config.ListReadDelayMs;
  const int own = window->Family().Statistics.ReadDelayMs;
  const int start = own >= 0 ? own : TStatisticsJobs::ReadDelayMs;
  BenchWriteLines(out, QStringLiteral("jnp121_makerstats_read"), done, ms, requests, wire,
                  {{QStringLiteral("read start"), double(start)},
                   {QStringLiteral("next reads"), double(std::max(0, reads - 1)) * next}});

  constexpr int rounds = 200;
  timer.restart();
  qsizetype lines = 0;
  for (int i = 0; i < rounds; ++i) lines += JnpReportBody(JnpReportInput(window->StatisticsPage())).size();
  out << "BENCH jnp121_report_body " << double(timer.nsecsElapsed()) / 1e6 / rounds << " ms\n";
  if (lines == 0) out << "BENCH jnp121_report_body failed: no lines\n";
  window->FormClose();
}
