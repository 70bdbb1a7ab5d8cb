// One running copy at a time: a second start asks "Run 2. Varnik ?" and ends
// with exit code 255 on Cancel or runs on OK; a lock left by a run that
// crashed is taken over without a question; the lock is held while the
// program runs and given back when it ends.
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "shell/singleinstance.h"
#include "tests/support/scriptedprompts.h"

using namespace Qt::StringLiterals;

namespace {
enum class Lock { Free, HeldByOtherRun, LeftByCrashedRun };

// A process id that belonged to a process which has ended since.
qint64 EndedProcessId() {
  QProcess process;
  process.start(u"true"_s, QStringList{});
  if (!process.waitForStarted()) return 0;
  const qint64 pid = process.processId();
  process.waitForFinished();
  return pid;
}

// A lock file as a run that crashed leaves it: written by the lock itself,
// then given the id of a process that is gone.
bool WriteCrashedLock(const QString& path) {
  QByteArray contents;
  {
    QLockFile lock(path);
    if (!lock.tryLock(0)) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    contents = file.readAll();
    lock.unlock();
  }
  const qint64 pid = EndedProcessId();
  if (pid <= 0) return false;
  contents = QByteArray::number(pid) + contents.mid(contents.indexOf('\n'));
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}
}  // namespace

Q_DECLARE_METATYPE(Lock)

class TestSingleInstance : public QObject {
  Q_OBJECT
 private slots:
  void lockPathIsTheUsersOwn_data() {
    QTest::addColumn<bool>("runtimeDir");
    QTest::newRow("runtime folder") << true;
    QTest::newRow("no runtime folder: temporary folder") << false;
  }
  void lockPathIsTheUsersOwn() {
    QFETCH(bool, runtimeDir);
    QTemporaryDir runtime;
    QVERIFY(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    if (runtimeDir) {
      qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    } else {
      qunsetenv("XDG_RUNTIME_DIR");
    }
    const QString path = SingleInstanceLockPath();
    if (wasSet) {
      qputenv("XDG_RUNTIME_DIR", saved);
    } else {
      qunsetenv("XDG_RUNTIME_DIR");
    }
    QCOMPARE(path, QDir(runtimeDir ? runtime.path() : QDir::tempPath()).filePath(u"Varnik.lock"_s));
  }

  void secondStart_data() {
    QTest::addColumn<Lock>("lock");
    QTest::addColumn<int>("answer");  // 0: no question expected
    QTest::addColumn<bool>("runs");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("first start") << Lock::Free << 0 << true << 7;
    QTest::newRow("second start, Cancel") << Lock::HeldByOtherRun << int(PbCancel) << false << 255;
    QTest::newRow("second start, OK") << Lock::HeldByOtherRun << int(PbOk) << true << 7;
    QTest::newRow("lock of a crashed run") << Lock::LeftByCrashedRun << 0 << true << 7;
  }
  void secondStart() {
    QFETCH(Lock, lock);
    QFETCH(int, answer);
    QFETCH(bool, runs);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Varnik.lock"_s);
    QLockFile otherRun(path);
    if (lock == Lock::HeldByOtherRun) QVERIFY(otherRun.tryLock(0));
    if (lock == Lock::LeftByCrashedRun) QVERIFY(WriteCrashedLock(path));

    ScriptedPrompts prompts;
    if (answer != 0) prompts.ExpectMessage(u"Run 2. Varnik ?"_s, answer);
    bool ran = false;
    bool lockedWhileRunning = false;
    const int code = RunSingleInstance(path, prompts, [&] {
      ran = true;
      // Another start now finds the program running.
      QLockFile third(path);
      lockedWhileRunning = !third.tryLock(0) && third.error() == QLockFile::LockFailedError;
      return 7;
    });
    QCOMPARE(code, exitCode);
    QCOMPARE(ran, runs);
    QVERIFY(prompts.AllAnswered());
    if (runs) QVERIFY(lockedWhileRunning);

    // After the run the lock belongs to whoever held it before: the other
    // run keeps it; otherwise it is free again.
    QLockFile after(path);
    QCOMPARE(after.tryLock(0), lock != Lock::HeldByOtherRun);
  }

  void lockThatCannotBeMadeDoesNotStopTheProgram() {
    ScriptedPrompts prompts;
    bool ran = false;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"cannot create the lock file"_s));
    const int code = RunSingleInstance(u"/proc/varnik-no-such-folder/Varnik.lock"_s, prompts, [&] {
      ran = true;
      return 0;
    });
    QVERIFY(ran);
    QCOMPARE(code, 0);
  }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
