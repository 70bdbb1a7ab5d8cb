#pragma once
// The idle service of the active protocol: whenever the event loop has
// handled what was waiting and is about to sleep, ActiveProtocol->run()
// starts the due buffers. The shell's main window installs one; tests and
// benchmarks make their own.

#include <QObject>

class TIdleRun : public QObject {
  Q_OBJECT
 public:
  // Serves the event loop of the calling thread (which must have one).
  explicit TIdleRun(QObject* parent = nullptr);
};
