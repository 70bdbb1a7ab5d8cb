#pragma once
// The device simulator: a ChipCom info-number device (and, optionally, the wireless adapter in front of it)
// served on raw pseudo-terminals. Tests start it in-process; varnik-sim runs the same class as a program.
//
// The simulator speaks the wire formats itself and never uses the program's codec, so a test that talks
// to it checks the program's packing, CRC and reply handling against an independent implementation.
//
// The line: each byte takes 10 bit times at Baud on a monotonic schedule. A request byte the program
// writes at t0 is through at t0 + 1 byte time, the next one a byte time later, and so on; with Echo each
// byte comes back when it is through. The answer starts TurnaroundMs after the request's last byte and
// is written in chunks of ChunkSize bytes, each when its last byte is through the line. The wireless
// adapter never echoes; it forwards the telegram over the same kind of line and sends the framed answer
// to the program at 19200 Bd.
//
// The device: 0x10 programming mode ([03][10][FF] on needs level >= 10, else 0x82; [03][10][00] off);
// 0x11 mode query (answer [03][FF|00][level]); 0x12 access [06][12][level][00][code] (0 releases, 5 by
// the key provider's manual-mode code, 10 by the PIN, 20/40/100/255 answer a challenge [03][hi][lo] that
// 0x13 [04][13][answer] must match with AccessResponse; a wrong code or answer is 0x82); 0x5n reads and
// 0x6n writes by info number; 0x84 block services; 0x90/0x91 read the profile's data blocks
// (sim/chipcomdevice.h); 0x2n/0x3n memory. Any other service gets the
// inverted-CRC answer. A first byte above 32 (a letter of the other serial protocol) is answered 0x82; a
// request with a wrong CRC is not answered.
//
// RAdi2 mode (SimOptions::Device = Radi2): the line carries the byte handshake of the older devices
// instead. Every PC byte is answered on its own, TurnaroundMs after it is through the line:
//   read  PC L, dev L; PC A, dev A; PC A, dev v;  PC v, dev 06 (15 when the PC's byte is not v)
//   write PC L, dev L; PC A, dev A; PC V, dev V;  PC 06 commits V (15 does not), then with ValueAfterAck
//         the device sends the value it now holds
// Read letters A C D E G H K M Q R T X, write letters B F I J L N P S V W Y Z; the EEPROM page letters
// (T/Z 256, M/N 512, E/F 768, K/L 1024, H/J 1280, Q/V 1536, A/B 1792 added to the address) are decoded
// into R/W, 'X'/'Y' address the table's XRAM page, 'I' is taken and recorded but writes no memory. In
// idle, an unknown letter is answered 0xF0, '#' and any byte that is not a letter '?'. A handshake left
// IdleResetMs without a byte returns to idle. A request is one command letter taken in idle; faults
// apply per request (see InjectFault). Besides the device the line carries what the foreign-master
// injector and the stream mode put on it.
//
// The adapter in RAdi2 mode takes frames of type 0/1 (read/write, no id), 3/4 (with id) and 2 (adapter
// command); it runs the handshake with the device over its own line at Baud (8 bytes, and 50 ms per
// byte the device leaves unanswered) and answers FF type N [id] status [value] at 19200 Bd: status 0,
// or 1..9 for the handshake step that failed (2: the letter came back different). The adapter answers a
// type 2 command itself: status 0 and the byte it got.
//
// Threading: Start() spawns a thread of its own that owns the pseudo-terminals, the line pacing and the
// device state. Every public member below may be called from any thread (the state is guarded by a mutex);
// mutators take effect for the next request the device evaluates.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "sim/commandscripts.h"
#include "sim/processstate.h"

// The device behind the line (and behind the wireless adapter).
enum class SimDeviceKind { ChipCom, Radi2 };

struct SimOptions {
  SimDeviceKind Device = SimDeviceKind::ChipCom;
  bool Echo = false;     // hardware echo: every request byte comes back, paced like on a real line
  int Baud = 9600;       // line rate for the pacing; 10 bits per byte
  bool Adapter = false;  // also serve the wireless adapter emulator on a second pseudo-terminal
  QString LinkPath;      // when set, a symlink to the device port (adapter: LinkPath + "-bt") is kept here
  QString ProfilePath;   // info-number profile; empty: the built-in profile (":/sim/chipcom_profile.txt");
                         // RAdi2: the memory profile (sim/radi2memory.h), built-in ":/sim/radi2_profile.txt"
  // ChipCom: a built-in device profile instead (SimProfile::BuiltinDevices; empty: ProfilePath or the default), the
  // firmware digits of its ident (characters 3-4, which pick the profile's rows of that generation; -1 keeps
  // the profile's) and values set over the profile's (number, value).
  QString DeviceProfile;
  int Firmware = -1;
  QList<QPair<quint16, quint16>> Values;
  // The block services answer in the short status form (varnik-sim --short-status; the profile's
  // "blockstatus short" line does the same).
  bool ShortBlockStatus = false;
  int TurnaroundMs = 0;  // delay between the last request byte on the wire and the first reply byte
  int ChunkSize = 0;     // answer bytes per write() call; 0 = the whole answer in one write
  // RAdi2 only.
  int IdleResetMs = 300;      // a handshake that has seen no byte for this long returns to idle
  bool ValueAfterAck = true;  // after the PC's ACK or NAK of a write the device sends the value it holds
  // A burner control with sealed EEPROM blocks (sim/eepromdevice.h) by profile name ("vtk460-fw13"); it
  // lays the memory out itself, so ProfilePath does not apply. Its faults (otherident, stalecrc,
  // badblock) go through InjectFault like the others.
  QString EepromDevice;
  // The command scripts of an EepromDevice that takes function codes (sim/commandscripts.h).
  SimScriptOptions Scripts;
};

// Bytes on the wired device line, by direction.
struct SimLineCount {
  qint64 FromProgram = 0;
  qint64 FromDevice = 0;
  qint64 Total() const { return FromProgram + FromDevice; }
};

// One RAdi2 handshake the device (wired or behind the adapter) took to its end.
struct SimRadi2Item {
  char Letter = 0;          // as on the wire (EEPROM page letters included)
  quint8 Address = 0;       // as on the wire
  char Memory = 0;          // the memory letter after decoding: R W D S G P X Y C I
  quint16 FullAddress = 0;  // after decoding (EEPROM page offset added; X/Y on the XRAM page)
  quint8 Value = 0;         // read: the value the device sent; write: the value the PC sent
  bool Write = false;
  bool Acked = false;  // the PC answered ACK (a write is committed only then)
  bool ViaAdapter = false;
};

// What went wrong in the RAdi2 handshakes since the last clear: what a master that never talks into the
// device's answer and never gives up an item half-way leaves empty.
struct SimRadi2Trouble {
  // Bytes the program wrote to the wired device while the device's answer to its last byte was still to
  // come or still on the line.
  QByteArray WhileAnswering;
  QList<SimRadi2Item> Naks;       // handshakes that ended with a NAK (the device's of a read, the program's of a write)
  QList<SimRadi2Item> Abandoned;  // handshakes left before their end (the wired one left now included)
  bool Clean() const { return WhileAnswering.isEmpty() && Naks.isEmpty() && Abandoned.isEmpty(); }
};

class SimRadi2Memory;
class SimEepromDevice;

// One write by info number as the device took it (service 0x6n answered ACK).
struct SimInfoWrite {
  quint16 Number = 0;
  quint16 Value = 0;
  bool ProgMode = true;  // taken in programming mode (false: a number marked for any mode, outside it)
};

// One block service request (0x84 with 0x8003/0x8004/0x8006) and what the device did with it.
struct SimBlockService {
  quint16 Code = 0;  // 0x8003, 0x8004, 0x8006, 0x8010 or 0x8014
  quint8 Block = 0;
  quint8 Flag = 0;  // last data byte: 0 start, 1 poll
};

// One write of a block's check cell (the info number that holds the block CRC) recorded for tests.
struct SimCheckCellWrite {
  quint8 Block = 0;
  quint16 Number = 0;
  quint16 Value = 0;
  bool Matches = false;  // the written value is BlockConfirmValue of the block checksum at the width answered
};

// The device service commands a simulated info-number device took (sim/servicecommands.h).
struct SimServiceCommandState {
  int ColdStarts = 0;
  int WarmStarts = 0;
  bool TestMode = false;     // the last warm start found the test-mode code and 2 in 4022
  bool DisplayTest = false;
  quint16 Outputs = 0;       // the last output mask set
  quint8 OutputType = 0;
  int HWResets = 0;          // a coordinator's hardware resets
  QByteArray OutputGroups;   // the four output-group masks a coordinator was last set to
  quint8 OutputsLast = 0;    // the telegram's last byte (the third mask of the three-mask form)
  QList<QByteArray> Telegrams;  // every service command and test-mode write, whole, in order
};

// One block-write chunk (K10.1) the device answered: what it was sent and how many bytes it took.
struct SimBlockWrite {
  quint16 Block = 0;
  quint16 Offset = 0;
  QByteArray Data;  // the chunk as sent
  int Taken = 0;
};

// Context a ChipCom service handler sees. Handlers run on the simulator thread with the state lock held,
// so they may use the device accessors of this struct but must not call back into Simulator. A handler
// sees only requests whose CRC is right and that no injected fault answers instead.
class SimChipComDevice;
struct SimServiceContext {
  SimChipComDevice* Device = nullptr;
  QByteArray Request;  // the whole request telegram, CRC included (CRC already checked)
};

// What a service handler answers: a single status byte, a data telegram (the simulator adds the length
// byte and the CRC), the same with an inverted CRC (the device's "service not supported"), or nothing.
struct SimReply {
  enum Kind { None, Status, Telegram, InvertedCrc };
  Kind Type = None;
  quint8 StatusByte = 0;  // for Status: 0x81, 0x82, 0x9E, 0x9F, 0xA0, 0x00 ...
  QByteArray Data;        // for Telegram / InvertedCrc: the data bytes after the length byte
  static SimReply Ack() { return {Status, 0x81, {}}; }
  static SimReply Nak() { return {Status, 0x82, {}}; }
  static SimReply Byte(quint8 b) { return {Status, b, {}}; }
  static SimReply Of(const QByteArray& d) { return {Telegram, 0, d}; }
  static SimReply Unsupported(const QByteArray& d = QByteArray(1, '\0')) { return {InvertedCrc, 0, d}; }
};
using SimServiceHandler = std::function<SimReply(SimServiceContext&)>;

class Simulator {
 public:
  explicit Simulator(const SimOptions& options);
  ~Simulator();  // stops the thread, closes the pseudo-terminals, removes the symlink(s)
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Opens the pseudo-terminal(s), loads the profile and starts the simulator thread. False with a
  // readable reason in *error (profile not found or malformed, openpty failed, link path in the way).
  bool Start(QString* error = nullptr);
  void Stop();
  bool IsRunning() const;

  QString DevicePort() const;   // slave path of the wired device pty ("/dev/pts/N"); empty before Start
                                // and while disconnected
  QString AdapterPort() const;  // slave path of the wireless adapter pty; empty without Adapter
  QString DeviceLink() const;   // LinkPath (empty without one)
  QString AdapterLink() const;  // LinkPath + "-bt" with Adapter and LinkPath, else empty
  const SimOptions& Options() const;
  // The reason Start() failed last (also given through its error argument).
  QString LastError() const;

  // ---- Faults -------------------------------------------------------------------------------------
  // Same syntax as --fault: NAME[:COUNT][=ARG]. Faults queue up in order; each applies to the next COUNT
  // requests (default 1), one fault per request. A fault that answers in the device's place (silence,
  // notready, busy, invcrc, version, denied, nak, other, adaptermsg, disconnect) keeps the request from
  // being executed; the others damage the answer of an executed request on its way. Returns false (and
  // queues nothing) for an unknown or malformed spec.
  //   silence[:n]          no answer                    late=MS[:n]         answer MS ms late
  //   lostbyte[:n]         last answer byte lost        notready[:n]        answer 0x00
  //   busy[:n]             answer 0x9E                  invcrc[:n]          inverted-CRC answer
  //   version[:n]          answer 0x9F                  denied[:n]          answer 0xA0
  //   nak[:n]              answer 0x82                  badcrc[:n]          wrong (not inverted) CRC
  //   other[:n]            answer '?'                   garbledecho[:n]     echo with one byte changed
  //   split[=MS][:n]       answer in two parts MS ms apart (default 50)
  //   short[=N][:n]        well-formed answer telegram N data bytes short (1)
  //   wrongid[:n]          wireless answer frame with another message id (wired: no effect)
  //   adaptermsg[=CODE][:n] adapter answers FF <type> 01 CODE (default 11: other protocol; wired: no effect)
  //   disconnect[=MS]      at the next request the ports vanish (as Disconnect()); with MS they come back
  //                        after MS ms (as Reopen())
  //   accept=N[:n]         a block write (K10.1) takes at most N bytes of its chunk
  //   telsize=N[:n]        the block infos (K9.0/K10.0) answer the telegram size N
  //   blocksize=N[:n]      the block infos answer the size N
  //   nodata[:n]           a block read (K9.1) is answered by a telegram without data
  //   clear                drops every queued fault
  // ChipCom: a fault written NAME[:COUNT][=ARG]@HEX (HEX: the first request bytes, length byte first) applies
  // only to requests that start with those bytes; other requests pass it by and take the next fault in line.
  // RAdi2 (a request is a command letter taken in idle; POS counts the device's answers in the
  // handshake: 0 the letter's echo, 1 the address's echo, 2 the value or value echo, 3 the ACK of a read
  // or the byte after the PC's ACK/NAK of a write):
  //   silence[:n]          the letter and every byte until IdleResetMs of quiet go unanswered
  //   late=MS[:n]          every answer of the handshake MS ms late
  //   lostbyte[=POS][:n]   the answer at POS is not sent (default: the last one)
  //   nak[:n]              a read ends with 15 instead of 06 (write: no effect)
  //   other[:n]            the letter is answered 82 (a ChipCom device); the device stays idle
  //   refuse[:n]           the letter is answered F0
  //   wecho[=POS][:n]      'w' instead of the echo at POS 0 (default) or 1; the device then waits for
  //                        that byte again (letter: goes on to the address)
  //   wrongecho[=POS][:n]  the echo at POS (default 2) with its lowest bit flipped
  //   garbledecho[:n]      the hardware echo of the letter changed
  //   garbage[=MS]         from the next letter on the device answers nothing and sends a garbage byte
  //                        (never '?') every MS ms (default 20) until the faults are cleared
  //   status=CODE[:n]      adapter: answers status CODE (1..255) without running the handshake
  //   wrongid, disconnect  as above
  bool InjectFault(const QString& spec);
  // Drops every queued fault; a RAdi2 request silenced by its fault ends with them (the next byte
  // starts afresh, however long the device would have waited for quiet).
  void ClearFaults();
  int PendingFaults() const;

  // Unplug: closes the device (and adapter) pty so the program's port vanishes; the symlink is removed.
  // Returns once done.
  void Disconnect();
  // Plug back: opens new ptys and points the symlink(s) at them. The pty paths usually change (the link
  // path does not). Returns once done; false with a reason when a pty could not be opened.
  bool Reopen(QString* error = nullptr);
  bool IsConnected() const;

  // ---- Device state (thread-safe) -----------------------------------------------------------------
  int AccessLevel() const;  // 0 none, 5 manual code, 10 PIN, 20/40/100/255 by challenge
  void SetAccessLevel(int level);
  bool ProgrammingMode() const;
  void SetProgrammingMode(bool on);
  quint16 Pin() const;            // the PIN that grants level 10: the value of info number 3154
  quint16 LastChallenge() const;  // challenge handed out by the last 0x12 request of level >= 20

  // Info numbers: the value the device reads back; an unknown number reads 0x8000. Writes by 0x6n need
  // programming mode and the number's write level (else 0xA0); an unknown number is refused with 0x82; a
  // telegram is taken whole or not at all.
  bool HasInfoNumber(quint16 number) const;
  quint16 InfoValue(quint16 number) const;
  void SetInfoValue(quint16 number, quint16 value);  // an unknown number becomes readable (not writable)
  // A number written at level, in block (-1: none), outside programming mode as well when anyMode (a test's
  // stand-in for numbers its profile does not hold).
  void SetInfoWritable(quint16 number, int level, int block = -1, bool anyMode = false);
  int WriteLevel(quint16 number) const;    // access level a write needs (profile); -1 for unknown numbers
  QList<SimInfoWrite> InfoWrites() const;  // writes taken, in order
  void ClearInfoWrites();

  // Block services [06][84][80][03|04|06][block][0 start | 1 poll], only in programming mode (else 0x82):
  // answered [03][01][00] ("still computing") BusyPolls times (default 2) counted from the start, then
  // [03][00][checksum] (in the short status form busy [02][01], and a done copy [02][00]). The checksum is BlockChecksum over the block's info numbers (check cell left out)
  // in rising order, two bytes each, high byte first; a check cell matches when written with its check
  // value (core/blockconfirm.h, 8 bits wide: 0xFF - checksum, high byte 0).
  // The Com-Access byte of the process image ([04][41][code][layout], sim/chipcomdevice.h).
  void SetComAccess(quint8 value);
  quint8 ComAccess() const;
  // The state the generated process image is built from, with the manual operation (sim/processstate.h).
  // Setting it drops the K1_1 images of the profile and of SetProcessImage, so the state is what is shown.
  void SetProcessState(const SimProcessState& state);
  SimProcessState ProcessState() const;
  void SetBlockBusyPolls(int polls);
  // 0..255: every block service answers [03][status][00] (a status the program does not expect); -1: as usual.
  void SetBlockServiceStatus(int status);
  int BlockBusyPolls() const;
  // Off (the default): the block services answer an 8-bit checksum [03][00][crc]; on (HLD option): the
  // 16-bit one [04][00][hi][lo], and a check cell is compared with the 16-bit check value.
  void SetWideBlockCrc(bool on);
  // On: the short status form of the block services, busy [02][01] and a done copy (0x8006) or MAC-address
  // service [02][00]; the CRC services keep their CRC. Off (the default, unless the profile says short):
  // [03][01][00] and [03][00][..].
  void SetShortBlockStatus(bool on);
  // A family that asks a block's CRC by a code of its own: [06][service][code hi][code lo][00][00] answers
  // the block's 16-bit checksum alone, [03][hi][lo] (refused outside programming mode), and the block's check
  // cell is then compared at the width the value needs (8 bits when it fits into 8 bits).
  void AnswerBlockCrcQuery(quint8 service, quint16 code, quint8 block);
  quint16 BlockChecksumOf(quint8 block) const;  // checksum over the block's info numbers
  QList<SimBlockService> BlockServices() const;
  QList<SimCheckCellWrite> CheckCellWrites() const;

  // Data blocks of the block services K9.0/K9.1 (read) and K10.0/K10.1 (write), see sim/chipcomdevice.h;
  // the profile's "block" lines fill them.
  void SetDataBlock(quint16 block, const QByteArray& data, int telSize, int readLevel = 0, int writeLevel = 0);
  QByteArray DataBlock(quint16 block) const;  // empty for an unknown block
  QList<SimBlockWrite> BlockWrites() const;   // the K10.1 chunks answered, in order
  void ClearBlockWrites();

  // The K8 recorder: while on, K8 commands (0x80) and K8 services (0x84) of codes without a handler
  // (not 0x8003/0x8004/0x8006, none registered) are recorded and answered with a data telegram of
  // dataReply's bytes, or 0x81 when dataReply is empty; while off they get the inverted-CRC answer.
  void SetK8Recorder(bool on, const QByteArray& dataReply = QByteArray());
  QList<QByteArray> K8Telegrams() const;  // whole, CRC included, in order
  // The device service commands taken so far.
  SimServiceCommandState ServiceCommands() const;
  // Memory by address (sim/k15memory.h): count bytes of area (0..4) at address (empty outside the
  // area), the same set, and every K15 request taken (whole, in order).
  QByteArray K15Bytes(int area, quint32 address, int count) const;
  bool SetK15Bytes(int area, quint32 address, const QByteArray& bytes);
  QList<QByteArray> K15Telegrams() const;
  // The FSoE configuration check (sim/fsoecheck.h): busy answers to the polls after a start (default 2,
  // the profile line "fsoecheck busy N [status S]" sets both), the status it ends with (0: through), and
  // every start and poll taken (whole, in order).
  void SetFSoECheckBusy(int answers);
  void SetFSoECheckStatus(int status);
  QList<QByteArray> FSoECheckTelegrams() const;
  // The statistics clears (sim/statisticsclears.h): how often each answers busy before it is done, and
  // every clear and poll telegram taken (whole, in order).
  void SetStatisticsClearBusy(int answers);
  // 0..255: every clear in the status form is answered with this status and nothing is cleared; -1: as usual.
  void SetStatisticsClearStatus(int status);
  QList<QByteArray> StatisticsClearTelegrams() const;
  int StatisticsClearsDone() const;

  // Memory pages for 0x2n (read) / 0x3n (write): one 64 KiB space keyed by page << 8 | address low byte.
  QByteArray Memory(quint8 page, quint8 address, int count) const;
  // Process images: K1_0 [04][40][01][00] answers the image of (0x40, 1, 0) (0x82 when none is set),
  // K1_1 [04][41][dev][layout] that of (0x41, dev, layout) laid over the generated one of SetComAccess (its
  // Com-Access byte kept). Profile lines "image SERVICE DEVICE LAYOUT HEX..." set them too.
  void SetProcessImage(quint8 service, quint8 device, quint8 layout, const QByteArray& image);
  QByteArray ProcessImage(quint8 service, quint8 device, quint8 layout) const;
  void SetMemory(quint8 page, quint8 address, const QByteArray& bytes);

  // Traffic as the device saw it (after removing the adapter framing): every request telegram received.
  // RAdi2: one entry per request, the letter as received (faulted requests included).
  QList<QByteArray> Requests() const;
  int RequestCount() const;
  void ClearRequests();
  // Waits (processing no events) until RequestCount() >= n or timeoutMs passes; true when reached.
  bool WaitForRequests(int n, int timeoutMs) const;

  // ---- Wireless adapter -------------------------------------------------------------------------
  QString AdapterIdent() const;  // the six ident digits answered to FF F0 00 (key provider's
  void SetAdapterIdent(const QString& sixDigits);  // "WirelessIdent" unless set here)
  int AdapterVersion() const;           // telegram version in the FF F0 answer's last character (default 2)
  void SetAdapterVersion(int version);  // 0..9
  QList<QByteArray> AdapterCommands() const;  // adapter commands received (whole frames), in order
  void ClearAdapterCommands();

  // ---- Both devices ------------------------------------------------------------------------------
  // Every byte the program wrote to the wired device port since the last clear, in order.
  QByteArray ReceivedBytes() const;
  void ClearReceivedBytes();
  // The bytes on the wired device line since the last ClearLineCount, each direction once: the program's,
  // and the device's besides its echo (an echo runs in the bit times of the byte it repeats). Both
  // together over the baud rate are the least time the traffic needs on the line.
  SimLineCount LineCount() const;
  void ClearLineCount();
  // Without a device the line still echoes with Echo (a wired adapter with nothing behind it).
  void SetDevicePresent(bool present);
  bool DevicePresent() const;

  // ---- RAdi2 device ---------------------------------------------------------------------------------
  // The memory image the device serves (thread-safe itself; valid as long as the simulator).
  SimRadi2Memory& Radi2Memory() const;
  // The EEPROM device model when SimOptions::EepromDevice names one; null otherwise.
  SimEepromDevice* Eeprom() const;
  // Handshakes taken to their end (wired and behind the adapter), in order.
  QList<SimRadi2Item> Radi2Items() const;
  void ClearRadi2Items();
  // Waits (processing no events) until Radi2Items() holds n items or timeoutMs passes.
  bool WaitForRadi2Items(int n, int timeoutMs) const;
  // The trouble the handshakes met since the last clear (wired and behind the adapter).
  SimRadi2Trouble Radi2Trouble() const;
  void ClearRadi2Trouble();
  // The bytes of the program's telegrams that reached the wired info-number device while its answer to
  // an earlier telegram was still to come or on the line, since the start.
  QByteArray TelegramsIntoAnswers() const;
  // What the device's command scripts did with the items (SimCommandScripts::Log; the editor's
  // laboratory device: SimEditorLab::Log), in order; empty for a device without them.
  QStringList Commands() const;
  void ClearCommands();
  // True when the wired device is between handshakes (idle, or quiet for IdleResetMs so that the next
  // byte starts afresh) and nothing waits to go out on the device port. Tests wait for this instead of
  // sleeping for the quiet time.
  bool Radi2LineQuiet() const;
  // Bytes waiting to go out on the wired device port (answers, echoes, generated traffic).
  int PendingLineBytes() const;
  // Stream mode: every periodMs the device sends FE FE and then each value as low byte, high byte. A
  // period of 0 (or no values) stops it.
  void SetStream(int periodMs, const QList<quint16>& values);

  // ---- Foreign bus master (RAdi2 line) --------------------------------------------------------------
  // Another master's sync byte 0xAA on the line every periodMs; 0 stops it.
  void SetForeignSyncPeriod(int periodMs);
  // One complete handshake of another master as the bus shows it (master and device bytes interleaved,
  // paced at Baud): 'D' read  D D a a a v v 06;  'S' write  S S a a v v 06 [v with ValueAfterAck].
  // The bytes only: the device's memory is not touched. Other letters put nothing on the line.
  void InjectForeignHandshake(char letter, quint8 address, quint8 value);
  // A foreign handshake of letter ('D' or 'S') every periodMs with the RAM byte at address as its value
  // (below 500 ms the bus never pauses); 0 stops.
  void SetForeignTraffic(int periodMs, char letter = 'D', quint8 address = 0x30);
  // Raw bytes onto the line, paced at Baud.
  void InjectLineBytes(const QByteArray& bytes);

  // ---- Extension ----------------------------------------------------------------------------------
  // Later device kinds add their own ChipCom services: the handler replaces the built-in one for that
  // service byte (exact match; register 0x50..0x5F one by one for a nibble family).
  void RegisterService(quint8 service, SimServiceHandler handler);
  // The same for one code of a service whose telegram carries a 16-bit code in bytes 2-3 (0x84 block and
  // K8 services); takes precedence over RegisterService and the built-in handler for that code.
  void RegisterServiceCode(quint8 service, quint16 code, SimServiceHandler handler);

 private:
  class Private;
  std::unique_ptr<Private> d;
};

// Device-side accessors the service handlers use (all called with the state lock held).
class SimChipComDevice {
 public:
  virtual ~SimChipComDevice() = default;
  virtual int AccessLevel() const = 0;
  virtual void SetAccessLevel(int level) = 0;
  virtual bool ProgrammingMode() const = 0;
  virtual void SetProgrammingMode(bool on) = 0;
  virtual bool HasInfoNumber(quint16 number) const = 0;
  virtual quint16 InfoValue(quint16 number) const = 0;
  virtual void SetInfoValue(quint16 number, quint16 value) = 0;
  virtual int WriteLevel(quint16 number) const = 0;
};
