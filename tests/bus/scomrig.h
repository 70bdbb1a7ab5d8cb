#pragma once
// The RAdi2 protocol talking to the simulated RAdi2 device over
// pseudo-terminals, as the program does: the wired line with or without
// hardware echo, or the wireless adapter with or without message ids. The
// protocol is the active one and the idle service dispatches. A terminal
// stand-in records every byte the protocol shows with its PIN mark, and the
// application object's messages (fast sync, foreign acknowledgement) are
// recorded too.

#include <QCoreApplication>
#include <QMetaType>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "bus/idlerun.h"
#include "bus/portmap.h"
#include "bus/protscom.h"
#include "core/ticks.h"
#include "sim/radi2memory.h"
#include "sim/simulator.h"
#include "tests/bus/bustesttools.h"

struct TSComLink {
  bool Echo = false;       // the line echoes every byte the program sends
  bool Wireless = false;   // through the wireless adapter
  int AdapterVersion = 0;  // above 1: frames with message ids
};
Q_DECLARE_METATYPE(TSComLink)

// One byte the terminal was shown.
struct TShownByte {
  bool Sent = false;  // WM_TERMINAL_TX, else WM_TERMINAL_RX
  qintptr Byte = 0;   // -2: a blocking read that timed out
  bool Secret = false;
  qint64 Tick = 0;  // when the protocol showed it (not when the message came)
};

// The terminal window: keeps the bytes it is shown.
class TTerminalStandIn : public QObject {
 public:
  QList<TShownByte> Bytes;

  bool event(QEvent* e) override {
    if (TWinMessage* m = AsWinMessage(e)) {
      if (m->Msg == WM_TERMINAL_TX || m->Msg == WM_TERMINAL_RX)
        Bytes.append({m->Msg == WM_TERMINAL_TX, m->WParam, m->LParam == 1, m->Time});
      return true;
    }
    return QObject::event(e);
  }
  int Count(bool sent) const {
    int n = 0;
    for (const TShownByte& b : Bytes) n += b.Sent == sent ? 1 : 0;
    return n;
  }
  // The bytes sent (or received) from position from on, as hex "52 10 ".
  QString Hex(bool sent, int from = 0) const {
    QString s;
    for (int i = from; i < Bytes.size(); ++i)
      if (Bytes[i].Sent == sent)
        s += QStringLiteral("%1 ").arg(quint8(Bytes[i].Byte), 2, 16, QLatin1Char('0'));
    return s.toUpper();
  }
  QList<qint64> SentTicks(quint8 byte) const {
    QList<qint64> ticks;
    for (const TShownByte& b : Bytes)
      if (b.Sent && b.Byte == byte) ticks.append(b.Tick);
    return ticks;
  }
};

// Records the messages the protocol gives the application object.
class TAppMessages : public QObject {
 public:
  TAppMessages() { QCoreApplication::instance()->installEventFilter(this); }
  ~TAppMessages() override { QCoreApplication::instance()->removeEventFilter(this); }
  int FastSync = 0;
  int ForeignAck = 0;
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == QCoreApplication::instance() && e->type() == TWinMessage::eventType()) {
      const auto* m = static_cast<TWinMessage*>(e);
      if (m->Msg == WM_SCOM_FAST_SYNC) ++FastSync;
      if (m->Msg == WM_SCOM_FOREIGN_ACK) ++ForeignAck;
    }
    return false;
  }
};

constexpr int SComWiredPort = 11;
constexpr int SComAdapterPort = 12;

// Items as "R0010" (read) or "W07FF=12" (write with its value), in hex.
inline std::unique_ptr<TXChgBytes> SComBuffer(QObject* wnd, const QStringList& items) {
  auto b = std::make_unique<TXChgBytes>(wnd);
  b->Wnd = wnd;
  for (const QString& item : items) {
    const char letter = item.at(0).toLatin1();
    const quint16 addr = quint16(item.mid(1, 4).toUInt(nullptr, 16));
    const quint8 value = item.size() > 6 ? quint8(item.mid(6).toUInt(nullptr, 16)) : 0;
    b->Add(letter, addr, value);
  }
  return b;
}

class TSComRig {
 public:
  // idleResetMs: how long the device waits for the master's next byte before
  // it drops a handshake (0: the device's own time). Tests whose handshakes
  // all run through pass GenerousIdleResetMs, so that a slow machine never
  // breaks one off (the protocol takes any byte after the ACK of a write as
  // its end, also the '?' of a device that dropped the handshake). Tests of
  // interrupted handshakes keep the device's own time: they rely on the device
  // being back in idle when the protocol starts again.
  static constexpr int GenerousIdleResetMs = 8000;
  // turnaroundMs: the device's time to answer each byte (a slow device).
  explicit TSComRig(const TSComLink& link, int baud = 19200, int idleResetMs = 0, int turnaroundMs = 0)
      : m_link(link), m_baud(baud) {
    SimOptions options;
    options.Device = SimDeviceKind::Radi2;
    if (idleResetMs > 0) options.IdleResetMs = idleResetMs;
    options.TurnaroundMs = turnaroundMs;
    options.Echo = link.Echo;
    options.Adapter = link.Wireless;
    options.Baud = baud;
    options.LinkPath = m_dir.filePath(QStringLiteral("radi2"));
    m_sim = std::make_unique<Simulator>(options);
  }
  ~TSComRig() {
    delete Prot;
    ActiveProtocol = nullptr;
  }

  Simulator& Sim() { return *m_sim; }
  SimRadi2Memory& Memory() { return m_sim->Radi2Memory(); }

  bool Start(QString* error) {
    if (!m_sim->Start(error)) return false;
    TPortMap::SetLocation(SComWiredPort, m_sim->DeviceLink());
    if (m_link.Wireless) TPortMap::SetLocation(SComAdapterPort, m_sim->AdapterLink());
    InvalidatePortPresence();
    Prot = new TSComProtocol();
    ActiveProtocol = Prot;
    Prot->AdapterVersion = m_link.AdapterVersion;
    Prot->TerminalHandle = &Terminal;
    SComSettings = TPortSettings();
    SComSettings.Port = quint8(m_link.Wireless ? SComAdapterPort : SComWiredPort);
    SComSettings.Baudrate = quint32(m_baud);
    SComSettings.Echo = m_link.Echo;
    SComSettings.Bluetooth = m_link.Wireless;
    m_idle = std::make_unique<TIdleRun>();
    if (!Prot->Open()) {
      if (error) *error = QStringLiteral("the protocol did not open");
      return false;
    }
    return true;
  }

  // Sends buffer (all its items) at once and waits until it is finished and
  // every posted message has arrived. Messages recorded before are dropped.
  bool Run(TXChgBytes* buffer, int timeoutMs = 20000) {
    Wnd.Messages.clear();
    buffer->SetRange(0, 0);
    if (!buffer->Schedule(0) || !Prot->Send(buffer)) return false;
    if (!QTest::qWaitFor([&] { return Wnd.Finished(buffer); }, timeoutMs)) return false;
    QCoreApplication::sendPostedEvents();
    return true;
  }

  TSComProtocol* Prot = nullptr;
  TRecorder Wnd;
  TTerminalStandIn Terminal;

 private:
  TSComLink m_link;
  int m_baud;
  QTemporaryDir m_dir;
  std::unique_ptr<Simulator> m_sim;
  std::unique_ptr<TIdleRun> m_idle;
};

inline void AddSComLinkRow(const char* name, const TSComLink& link) { QTest::newRow(name) << link; }
inline void AddWiredLinkRows() {
  QTest::addColumn<TSComLink>("link");
  AddSComLinkRow("wired", {false, false, 0});
  AddSComLinkRow("wired with echo", {true, false, 0});
}
inline void AddWirelessLinkRows() {
  QTest::addColumn<TSComLink>("link");
  AddSComLinkRow("wireless", {false, true, 1});
  AddSComLinkRow("wireless with message ids", {false, true, 2});
}
