#pragma once
// The link layer the two serial protocols (ChipCom and RAdi2) share: the
// wired port and the wireless adapter port, the copies of the settings
// record, opening and closing the ports, and dropping a port that has gone
// from the system.
//
// The device is reached over the wired port (ComPort, whose receive event
// calls ReceiveChars) or, with Bluetooth, over the wireless adapter port
// (BTPort), which has no receive event: PollTimer calls PollWireless every
// 30 ms while the adapter is in use. A port that has gone from the system is
// dropped - its pointer becomes null - and the protocol closed; the next
// OpenPort makes a new one. What a protocol sends and how it reads the
// answers stay its own.

#include <QString>
#include <memory>

#include "bus/btport.h"
#include "bus/busprot.h"
#include "bus/portsettings.h"

class TComPort;

class TSerialLinkProtocol : public TBusProtocol {
  Q_OBJECT
 public:
  ~TSerialLinkProtocol() override;

  // Starts the due buffers, except while Close is reporting the failure of
  // the current buffer.
  void Dispatch() override;
  // Fails the current buffer, drops a port that has gone from the system,
  // closes both ports and stops the poll and action timers; answers not
  // IsOpen.
  bool Close() override;
  // The wireless adapter is connected (with Bluetooth), else the wired port
  // is open.
  bool IsOpen() const override;
  QString GetPortName() const override;
  void run() override;

  // Opens the port of settings (nothing when flag is false): the wireless
  // adapter with Bluetooth, else the wired port through OpenComPort. Copies
  // the record's port, baud rate, parity, echo, USB and wireless flags
  // first; the adapter never echoes, so HwEcho stays off with Bluetooth.
  // Buffers that waited for an open protocol start afterwards.
  void OpenPort(bool flag, const TPortSettings& settings);
  // The wired port's receive event: every waiting byte, one at a time.
  virtual void ReceiveChars() = 0;
  // Every 30 ms while the wireless adapter is in use.
  virtual void PollWireless() = 0;

  // ---- fields ----
  TComPort* ComPort = nullptr;      // the wired port; null once dropped
  std::unique_ptr<TBTPort> BTPort;  // the wireless adapter port; null once dropped
  bool HwEcho = false;              // the adapter echoes every byte the PC sends
  quint32 Port = 1;                 // copies of the settings record, made by OpenPort
  quint32 Baudrate = 2400;
  char Parity = 'N';
  bool USB = false;
  bool Bluetooth = false;  // the wireless adapter instead of the wired port

 protected:
  // Makes the wired port (2400 Bd) and the wireless port with its defaults;
  // opens neither. dispatchChar is the character OpenPort arms dispatching
  // with (the timer text shows it).
  TSerialLinkProtocol(const QString& name, char dispatchChar, QObject* owner);

  int LineBaudrate() const override { return int(Baudrate); }
  // True while Close is reporting the failure of the current buffer.
  bool Closing() const { return m_closing; }

  // OpenPort: the settings are copied, no port is touched yet. The protocol
  // forgets what it received and where its transfer stood.
  virtual void LinkReset() {}
  // Close: the ports are closed and the timers stopped.
  virtual void LinkClosed() {}

  // The wired port (or the adapter port) has gone from the system: logged,
  // dropped, and the protocol closed.
  void portVanished();
  void btVanished();
  void dropComPort();
  void dropBTPort();

 private:
  void makeComPort();
  void makeBTPort();

  const char m_dispatchChar;
  bool m_closing = false;
};
