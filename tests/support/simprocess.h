#pragma once
// Running the real varnik-sim executable from a test: start it in a working
// directory and read its banner, pick values out of the banner.

#include <QProcess>
#include <QString>
#include <QStringList>

// Starts exe with args in workDir and reads its output until the banner's
// last line ("Stop with ...") or the process ends; answers what it printed
// (empty when it did not start).
inline QString StartSimProcess(QProcess& p, const QString& exe, const QStringList& args,
                               const QString& workDir) {
  p.setWorkingDirectory(workDir);
  p.start(exe, args);
  if (!p.waitForStarted(10000)) return {};
  QString banner;
  for (int i = 0; i < 100 && !banner.contains(QStringLiteral("Stop with")); ++i) {
    p.waitForReadyRead(200);
    banner += QString::fromLocal8Bit(p.readAllStandardOutput());
    if (p.state() != QProcess::Running) break;
  }
  return banner;
}

// A run of the executable that ends by itself (refused arguments, --help).
struct TSimRun {
  bool Finished = false;  // it ended within the time allowed
  int ExitCode = -1;
  QString Out;
  QString Err;
};

// Runs exe with args in workDir (empty: the current one) to its end, at most 10 s.
inline TSimRun RunSimProcess(const QString& exe, const QStringList& args, const QString& workDir = {}) {
  QProcess p;
  if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
  p.start(exe, args);
  TSimRun run;
  run.Finished = p.waitForFinished(10000);
  run.ExitCode = p.exitCode();
  run.Out = QString::fromLocal8Bit(p.readAllStandardOutput());
  run.Err = QString::fromLocal8Bit(p.readAllStandardError());
  return run;
}

// Value of the banner line "key: value"; empty when there is none.
inline QString BannerValue(const QString& banner, const QString& key) {
  for (const QString& line : banner.split(QLatin1Char('\n')))
    if (line.startsWith(key + QStringLiteral(": "))) return line.mid(key.size() + 2).trimmed();
  return {};
}
