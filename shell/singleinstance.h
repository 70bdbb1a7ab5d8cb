#pragma once
// One running copy of the program at a time, unless the user wants a second:
// a lock file held while the program runs. A lock left behind by a run that
// crashed is recognised by its process id and taken over without a question.

#include <QString>
#include <functional>

class IPromptService;

// Exit code of a start the user declined because the program already runs.
constexpr int SecondStartDeclined = 255;

// "Varnik.lock" in the user's runtime directory, else "Varnik-UID.lock" (the
// user's id) in the temporary directory: one lock per user.
QString SingleInstanceLockPath();

// Runs run with the lock at lockPath held. When another run holds it, asks
// "Run 2. Varnik ?" (OK/Cancel) through prompts: Cancel answers
// SecondStartDeclined without running, OK runs without the lock. A lock file
// that cannot be made at all (folder missing or not writable) does not stop
// the program. Answers run's exit code; the lock is released when run returns.
int RunSingleInstance(const QString& lockPath, IPromptService& prompts, const std::function<int()>& run);
