#pragma once
// The eBUS protocol as the program runs it: through the driver library
// loaded from the build, over a pseudo-terminal, against the simulated eBUS
// with its slave device (master 0x03, slave 0x08). The protocol is the
// active one and the idle service dispatches.

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <memory>

#include "bus/ebus_dyn.h"
#include "bus/idlerun.h"
#include "bus/portmap.h"
#include "bus/protebus.h"
#include "core/sinks.h"
#include "sim/ebusbus.h"
#include "sim/radi2memory.h"
#include "tests/bus/bustesttools.h"

#ifndef VARNIK_EBUS32_DIR
#error "the eBUS tests need the directory of the driver library (VARNIK_EBUS32_DIR)"
#endif

constexpr int EBusComPort = 9;
constexpr int ConnectPassive = 0;  // connection type 0: kind 20, the PC may generate SYN
constexpr int ConnectAdapter = 1;  // connection type 1: kind 10

// Waits in an event loop of its own, as the program's main loop runs, so
// that the idle service dispatches meanwhile: until done answers true or
// timeoutMs passed. Answers done().
template <typename Condition>
bool WaitUntil(Condition done, int timeoutMs = 30000) {
  if (done()) return true;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(5);
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  loop.exec();
  return done();
}

// The status bar: every text, and whether each came from the user-interface thread.
class TStatusCapture final : public IStatusSink {
 public:
  TStatusCapture() { SetStatusSink(this); }
  ~TStatusCapture() override { SetStatusSink(nullptr); }
  void SetStatusText(const QString& text) override {
    Texts.append(text);
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++ForeignThread;
    if (OnText) OnText(text);
  }
  void SetPanelText(int, const QString&) override {}
  int Count(const QString& text) const { return int(Texts.count(text)); }
  QStringList Texts;
  int ForeignThread = 0;
  std::function<void(const QString&)> OnText;
};

class TeBusRig {
 public:
  explicit TeBusRig(int connectionType, SimEBusOptions options = {}) : m_type(connectionType) {
    QLoggingCategory::setFilterRules(QStringLiteral("varnik.*.warning=false"));
    options.LinkPath = m_dir.filePath(QStringLiteral("ebus"));
    m_sim = std::make_unique<SimEBusBus>(options);
  }
  ~TeBusRig() {
    delete Prot;
    ActiveProtocol = nullptr;
    eBusFreeLibrary();
    eBusSetLibraryDirectory(QString());
    TeBusProtocol::SetAckTimeoutForTest(0);
    TPortMap::Remove(EBusComPort);
    eBusSettings = TeBusSettings();
  }

  SimEBusBus& Sim() { return *m_sim; }
  SimRadi2Memory& Memory() { return m_sim->Memory(); }

  // Starts the bus, maps the COM number to it, loads the library from the
  // build and makes the protocol; opens it when open is set.
  bool Start(QString* error, bool open = true) {
    if (!m_sim->Start(error)) return false;
    TPortMap::SetLocation(EBusComPort, m_sim->DeviceLink());
    InvalidatePortPresence();
    eBusSetLibraryDirectory(QStringLiteral(VARNIK_EBUS32_DIR));
    eBusSettings = TeBusSettings();
    eBusSettings.Port = EBusComPort;
    eBusSettings.ConnectionType = m_type;
    Prot = new TeBusProtocol();
    ActiveProtocol = Prot;
    m_idle = std::make_unique<TIdleRun>();
    if (open && !Prot->Open()) {
      if (error) *error = QStringLiteral("the protocol did not open");
      return false;
    }
    return true;
  }

  // A byte buffer of the recording window: "D0010" reads, "W0020=01" writes.
  std::unique_ptr<TXChgBytes> Buffer(const QStringList& items) {
    auto b = std::make_unique<TXChgBytes>(&Wnd);
    b->Wnd = &Wnd;
    for (const QString& item : items) {
      const char letter = item.at(0).toLatin1();
      const quint16 addr = quint16(item.mid(1, 4).toUInt(nullptr, 16));
      const quint8 value = item.size() > 6 ? quint8(item.mid(6).toUInt(nullptr, 16)) : 0;
      b->Add(letter, addr, value);
    }
    return b;
  }

  // A raw request of the recording window.
  std::unique_ptr<TXChgBytes_eBus> Raw(TEBusKind kind, quint8 target, quint8 pb, quint8 sb,
                                       const QByteArray& data = {}) {
    auto b = std::make_unique<TXChgBytes_eBus>(&Wnd);
    b->Add('R', 0, 0);
    b->IsRaw = true;
    b->Wnd = &Wnd;
    b->Kind = kind;
    b->DstMaster = target;
    b->DstSlave = target;
    b->PB = pb;
    b->SB = sb;
    b->TxCount = quint8(data.size());
    std::copy(data.begin(), data.end(), b->TxData.begin());
    return b;
  }

  // Sends buffer and waits until it is finished and every posted message
  // has arrived. Messages recorded before are dropped.
  bool Run(TXChgBytes* buffer, int timeoutMs = 30000) {
    Wnd.Messages.clear();
    if (!Send(buffer)) return false;
    return WaitFinished(buffer, timeoutMs);
  }
  bool Send(TXChgBytes* buffer) {
    buffer->SetRange(0, 0);
    return buffer->Schedule(0) && Prot->Send(buffer);
  }
  bool WaitFinished(TXChgBytes* buffer, int timeoutMs = 30000) {
    if (!WaitUntil([&] { return Wnd.Finished(buffer); }, timeoutMs)) return false;
    QCoreApplication::sendPostedEvents();
    return true;
  }

  // The telegrams the PC sent with PB SB.
  QList<SimEBusTelegram> FromPc(quint8 pb, quint8 sb) const {
    QList<SimEBusTelegram> out;
    for (const SimEBusTelegram& t : m_sim->Telegrams())
      if (t.FromPc && t.PB() == pb && t.SB() == sb) out.append(t);
    return out;
  }

  TeBusProtocol* Prot = nullptr;
  TRecorder Wnd;

 private:
  int m_type;
  QTemporaryDir m_dir;
  std::unique_ptr<SimEBusBus> m_sim;
  std::unique_ptr<TIdleRun> m_idle;
};

// The rows every end-to-end behaviour runs on: both adapter kinds.
inline void AddConnectionRows() {
  QTest::addColumn<int>("connectionType");
  QTest::newRow("active adapter (kind 10)") << ConnectAdapter;
  QTest::newRow("passive adapter (kind 20)") << ConnectPassive;
}

inline QByteArray HexBytes(const char* text) { return QByteArray::fromHex(QByteArray(text)); }
