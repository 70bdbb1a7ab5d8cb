#include "shell/singleinstance.h"

#include <QDir>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStandardPaths>

#include "core/langtexts.h"
#include "core/prompt.h"

Q_LOGGING_CATEGORY(lcInstance, "varnik.shell.instance")

QString SingleInstanceLockPath() {
  // Without XDG_RUNTIME_DIR Qt would make up a runtime folder of its own
  // (with a warning); the temporary folder serves as well.
  QString dir;
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  }
  if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::tempPath();
  return QDir(dir).filePath(QStringLiteral("Varnik.lock"));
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
