// One running copy at a time: a second start asks "Run 2. Varnik ?" and ends
// with exit code 255 on Cancel or runs on OK; a lock left by a run that
// crashed is taken over without a question; the lock is held while the
// program runs and given back when it ends; each user has a lock of their own.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "shell/singleinstance.h"
#include "tests/support/scriptedprompts.h"

using namespace Qt::StringLiterals;

namespace {
enum class Lock { Free, HeldByOtherRun, LeftByCrashedRun };
enum class Runtime { Folder, Unset, Missing };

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
Q_DECLARE_METATYPE(Runtime)

class TestSingleInstance : public QObject {
  Q_OBJECT
 private slots:
  // The lock is the user's own: in the runtime folder (the user's), else in
  // the temporary folder that every user shares, named with the user's id.
  void lockPathIsTheUsersOwn_data() {
    QTest::addColumn<Runtime>("runtime");
    QTest::newRow("runtime folder") << Runtime::Folder;
    QTest::newRow("no runtime folder: temporary folder") << Runtime::Unset;
    QTest::newRow("runtime folder gone: temporary folder") << Runtime::Missing;
  }
  void lockPathIsTheUsersOwn() {
    QFETCH(Runtime, runtime);
    QTemporaryDir runtimeDir;
    QVERIFY(QFile::setPermissions(runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString missing = runtimeDir.filePath(u"gone"_s);
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    if (runtime == Runtime::Folder) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
    if (runtime == Runtime::Unset) qunsetenv("XDG_RUNTIME_DIR");
    if (runtime == Runtime::Missing) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(missing));
    const QString path = SingleInstanceLockPath();
    if (wasSet) {
      qputenv("XDG_RUNTIME_DIR", saved);
    } else {
      qunsetenv("XDG_RUNTIME_DIR");
    }
    const QString expected = runtime == Runtime::Folder
                                 ? runtimeDir.path() + u"/Varnik.lock"_s
                                 : QDir::tempPath() + u"/Varnik-"_s + QString::number(getuid()) + u".lock"_s;
    QCOMPARE(path, expected);
    QVERIFY(!QFileInfo::exists(missing));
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
