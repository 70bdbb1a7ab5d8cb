#include "shell/singleinstance.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>

#include "core/langtexts.h"
#include "core/prompt.h"

Q_LOGGING_CATEGORY(lcInstance, "varnik.shell.instance")

QString SingleInstanceLockPath() {
  // The runtime folder is the user's own. The temporary folder is shared by
  // every user of the machine: the user id in the name keeps one user's run
  // from making another's ask for a second start. (Qt's own runtime location
  // is not asked: without XDG_RUNTIME_DIR it warns and makes up a folder.)
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  const QFileInfo runtimeDir(runtime);
  if (!runtime.isEmpty() && runtimeDir.isDir() && runtimeDir.ownerId() == getuid()) {
    return QDir(runtime).filePath(QStringLiteral("Varnik.lock"));
  }
  return QDir(QDir::tempPath()).filePath(QStringLiteral("Varnik-%1.lock").arg(getuid()));
}

int RunSingleInstance(const QString& lockPath, IPromptService& prompts, const std::function<int()>& run) {
  QLockFile lock(lockPath);
  // Never stale by age: only a lock whose process is gone is taken over.
  lock.setStaleLockTime(0);
  if (!lock.tryLock(0)) {
    if (lock.error() == QLockFile::LockFailedError) {
      const int answer = prompts.MessageBox(
          PromptIcon::Question, QStringLiteral("Varnik3x"),
          LangText(QStringLiteral("strcRunSecondInstance"), QStringLiteral("Run 2. Varnik ?")),
          PbOk | PbCancel);
      if (answer != PbOk) return SecondStartDeclined;
    } else {
      qCWarning(lcInstance) << "cannot create the lock file" << lockPath
                            << "- a second start will not be noticed";
    }
  }
  return run();
}
