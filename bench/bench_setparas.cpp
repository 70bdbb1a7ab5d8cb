// The production parameter-set loader: Go on a simulated VTK 460 at 2400 Bd,
// from the press to the lamp (the reads, the checksum clears, the block
// writes, the closing item, the read-back wait and the read-back), with its
// telegrams and the wire's lower bound; and one member read from a type
// archive of 500 encrypted members, best of five.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <limits>

#include "bench/benchrig.h"
#include "bench/silentprompts.h"
#include "core/accesskeys.h"
#include "shell/windowcontext.h"
#include "sim/simulator.h"
#include "tests/tools/setparas/typearchivefixture.h"
#include "tools/common/toolcore.h"
#include "tools/setparas/setparascore.h"
#include "tools/setparas/typearchive.h"

namespace {

// The bytes C3 BC are the UTF-8 form of ü. The second escape ends there because the following s is
// no hex digit.
const QByteArray kTypeMember =
    "[Typenschl\xC3\xBCssel]\r\nSDCOM_TSCHL1=VTK460\r\n[EPX]\r\nepSZA=60\r\nepSK2Mode=3\r\nOPT_TH2=1\r\n"
    "EEA_VARIANTE=5\r\n";
const QByteArray kSetMember = "[VTK_P12]\r\nepMinBrOff=20\r\nOPT_RESTART=1\r\n";

}  // namespace

void benchSetParasGo(QTextStream& out) {
  const char* bench = "setparas_go_2400bd";
  constexpr int kBaud = 2400;
  constexpr int kPort = 19;
  TEepromBenchRig rig(QStringLiteral("vtk460-fw13"), kBaud, kPort, QStringLiteral("setparas"));
  if (!rig.StartAndOpen(out, bench)) return;
  TAccessKeys::Instance().SetFilePath(QString());
  const QString zip = QDir(WorkDir).filePath(QStringLiteral("types.zip"));
  QFile ini(QDir(WorkDir).filePath(QStringLiteral("TestBox.ini")));
  // The ini file is opened only when the archive was written, as || stops at the first failure.
  if (!WriteTypeArchive(zip, {{QStringLiteral("7460123.txt"), kTypeMember}, {QStringLiteral("VTK_P12.pms"), kSetMember}},
                        QStringLiteral("type_archive")) ||
      !ini.open(QIODevice::WriteOnly)) {
    out << "BENCH " << bench << " failed: no archive\n";
    return;
  }
  ini.write("[Files]\r\nZipPath=" + zip.toUtf8() + "\r\n");
  // Closed before Load runs, so that the path is on disk and not still in the file's write buffer.
  ini.close();
  TSilentPrompts prompts;
  TToolCore tool(TWindowContext::ForTool(QStringLiteral("frmSetParas"), QString(), {}));
  TSetParasCore core(tool);
  if (!core.Load(QStringLiteral("7460123"), QStringLiteral("12"))) {
    out << "BENCH " << bench << " failed: the load was refused\n";
    return;
  }
  // Whatever Load may have sent is dropped here; the telegrams and bytes reported below belong to
  // Go alone.
  rig.ClearCounts();
  bool finished = false;
  // The signal's result is ignored: it only ends the wait, and the lamp decides about success.
  QObject::connect(&core, &TSetParasCore::Finished, [&finished](bool) { finished = true; });
  QElapsedTimer timer;
  timer.start();
  // The order matters: a refused Go skips the wait of up to ten minutes, and the lamp is read only
  // after Finished has come.
  const bool went = core.Go() && BenchWaitUntil([&] { return finished; }, 600000) &&
                    core.Lamp() == TSetParasLamp::Ok;
  const double ms = double(timer.nsecsElapsed()) / 1e6;
  const int items = int(rig.Sim().Radi2Items().size());
  if (went) {
    out << "BENCH " << bench << " " << QString::number(ms, 'f', 0) << " ms (" << items << " telegrams)\n";
    // The read-back delay is handed over by name beside the wire traffic, because it is waiting
    // time that no byte count accounts for.
    BenchBoundLines(out, QString::fromLatin1(bench), ms, TBenchWire::Since(rig.Sim(), kBaud),
                    {{QStringLiteral("read-back"), double(TSetParasCore::ReadBackDelayMs)}});
  } else
    out << "BENCH " << bench << " failed: Go did not end with the OK lamp\n";
}

void benchTypeArchiveRead(QTextStream& out) {
  const char* bench = "type_archive_member_read";
  constexpr int kMembers = 500;
  QTemporaryDir dir;
  TArchiveMembers members;
  // The number is padded to five digits, so the names run from 7400000.txt to 7400499.txt. All
  // members share the same content, the type text repeated 20 times.
  for (int i = 0; i < kMembers; ++i)
    members << qMakePair(QStringLiteral("74%1.txt").arg(i, 5, 10, QLatin1Char('0')), kTypeMember.repeated(20));
  const QString zip = dir.filePath(QStringLiteral("types.zip"));
  if (!WriteTypeArchive(zip, members, QStringLiteral("type_archive"))) {
    out << "BENCH " << bench << " failed: no archive\n";
    return;
  }
  const TTypeArchive archive(zip);
  qint64 best = std::numeric_limits<qint64>::max();
  // The archive object is made once outside the loop, so its construction is not timed; the byte
  // buffer is new in each run.
  for (int run = 0; run < 5; ++run) {
    QByteArray bytes;
    QElapsedTimer timer;
    timer.start();
    const auto result = archive.ReadMember(members.constLast().first, QStringLiteral("type_archive"), bytes);
    // Integer division cuts the time to whole microseconds. The minimum is taken before the result
    // is checked, but a failed or differing read returns without printing a figure.
    best = std::min(best, timer.nsecsElapsed() / 1000);
    if (result != TTypeArchive::TResult::Ok || bytes != members.constLast().second) {
      out << "BENCH " << bench << " failed: the member was not read\n";
      return;
    }
  }
  out << "BENCH " << bench << " " << best << " us (the last of " << kMembers << " members)\n";
}
