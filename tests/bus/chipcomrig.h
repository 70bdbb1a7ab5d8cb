#pragma once
// A ChipCom protocol talking to the device simulator over pseudo-terminals,
// as the program does: the wired port or the wireless adapter, with or
// without hardware echo, replies whole or byte by byte. The protocol is the
// active one and the idle service dispatches, as in the program.

#include <QCoreApplication>
#include <QMetaType>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "bus/idlerun.h"
#include "bus/portmap.h"
#include "bus/protchipcom.h"
#include "sim/simulator.h"
#include "tests/bus/bustesttools.h"

struct TLinkKind {
  bool Echo = false;       // the line echoes every byte the program sends
  int Chunk = 0;           // reply bytes per write at the device (0: whole)
  bool Wireless = false;   // through the wireless adapter
  int AdapterVersion = 0;  // above 1: frames with message ids
};
Q_DECLARE_METATYPE(TLinkKind)

constexpr int WiredPort = 7;
constexpr int AdapterComPort = 8;

class TChipComRig {
 public:
  // configure may change the simulator's options before it is made (its device profile, for one).
  explicit TChipComRig(const TLinkKind& link, int baud = 19200,
                       const std::function<void(SimOptions&)>& configure = {})
      : m_link(link) {
    SimOptions options;
    if (configure) configure(options);
    options.Echo = link.Echo;
    options.ChunkSize = link.Chunk;
    options.Adapter = link.Wireless;
    options.Baud = baud;
    options.LinkPath = m_dir.filePath(QStringLiteral("chipcom"));
    m_sim = std::make_unique<Simulator>(options);
    m_baud = baud;
  }
  ~TChipComRig() {
    delete Prot;
    ActiveProtocol = nullptr;
  }

  Simulator& Sim() { return *m_sim; }

  // Starts the simulator, maps the COM numbers to its ports and opens the
  // protocol with the link's settings.
  bool Start(QString* error) {
    if (!m_sim->Start(error)) return false;
    TPortMap::SetLocation(WiredPort, m_sim->DeviceLink());
    if (m_link.Wireless) TPortMap::SetLocation(AdapterComPort, m_sim->AdapterLink());
    InvalidatePortPresence();
    Prot = new TChipComProtocol();
    ActiveProtocol = Prot;
    Prot->AdapterVersion = m_link.AdapterVersion;
    CComSettings = TPortSettings();
    CComSettings.Port = quint8(m_link.Wireless ? AdapterComPort : WiredPort);
    CComSettings.Baudrate = quint32(m_baud);
    // The settings' Echo stays on for the wireless adapter (as a new protocol
    // sets it): the adapter never echoes, and the protocol must not wait for it.
    CComSettings.Echo = m_link.Echo || m_link.Wireless;
    CComSettings.Bluetooth = m_link.Wireless;
    m_idle = std::make_unique<TIdleRun>();
    if (!Prot->Open()) {
      if (error) *error = QStringLiteral("the protocol did not open");
      return false;
    }
    return true;
  }

  // A raw telegram buffer of the recording window.
  std::unique_ptr<TXChgBytes_CCom> Raw(const QByteArray& telegram, int replyKind) {
    auto b = std::make_unique<TXChgBytes_CCom>(&Wnd);
    b->InitRaw(&Wnd);
    b->Request = telegram;
    b->ReplyKind = replyKind;
    return b;
  }

  // Sends buffer at once and waits until it is finished (DONE, FAILED or
  // REJECTED) and every posted message has arrived. Messages recorded before
  // are dropped.
  bool Run(TXChgBytes* buffer, int timeoutMs = 20000, bool selectAll = true) {
    Wnd.Messages.clear();
    if (selectAll) buffer->SetRange(0, 0);
    if (!buffer->Schedule(0) || !Prot->Send(buffer)) return false;
    if (!QTest::qWaitFor([&] { return Wnd.Finished(buffer); }, timeoutMs)) return false;
    QCoreApplication::sendPostedEvents();
    return true;
  }

  TChipComProtocol* Prot = nullptr;
  TRecorder Wnd;

 private:
  TLinkKind m_link;
  int m_baud = 19200;
  QTemporaryDir m_dir;
  std::unique_ptr<Simulator> m_sim;
  std::unique_ptr<TIdleRun> m_idle;
};

// The link rows every end-to-end behaviour runs on.
inline void AddLinkColumn() { QTest::addColumn<TLinkKind>("link"); }
inline void AddLinkRow(const char* name, const TLinkKind& link) { QTest::newRow(name) << link; }
inline void AddAllLinkRows() {
  AddLinkColumn();
  AddLinkRow("wired", {false, 0, false, 0});
  AddLinkRow("wired, reply byte by byte", {false, 1, false, 0});
  AddLinkRow("wired with echo", {true, 0, false, 0});
  AddLinkRow("wired with echo, byte by byte", {true, 1, false, 0});
  AddLinkRow("wireless", {false, 0, true, 0});
  AddLinkRow("wireless with message ids", {false, 0, true, 2});
}
