#pragma once
// The RQ 40 manual-operation window's logic, without a widget. It works with
// the RQ 40 window's symbols and the ident the scan read, both taken when it
// is made (never whatever device description is current later), and runs its
// commands as jobs of an engine and image pair of its own:
//   activation    identity items, function code 9 (positions) or 10
//                 (simulated inputs), the position read back
//   deactivation  identity items, code 11, the position read back
//   drive         XEXT+1 := low byte, then XEXT := high byte | 0x80 (last:
//                 it starts the drive)
//   inputs        'Y' EB00Varnik := DI1 | DI2 << 1
//   analog input  'Y' AnaVarnik := tenths of a milliampere
//   transfer      identity items, code 12 and the parameter block read; then
//                 identity items, the three positions into the RAM copy with
//                 the block's new checksum, code 1; then the six position
//                 bytes read back, each posted to the RQ 40 window
//                 (WM_RQ40_POSITION_BYTE, WParam its EEPROM address).
// A command is refused while another one runs. A failed job is told once
// ("Error during data transfer!") and released; an identity that does not
// fit ends the job with both idents shown and nothing after it sent.
//
// The full travel (steps for 100 %) is read at opening; it counts only from
// two answered reads and within 1..5000. Without it the set point shows "--"
// and the commands that need it are refused.
//
// Once open and online it reads the three stored positions (posted to the
// RQ 40 window as well) and polls the status (InfoXIst, InfoIO) every
// StatusPeriodMs, a failed poll again after the same time; silence blanks
// nothing.

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "core/xchgbyte.h"
#include "devices/eeprom/core/eepromimage.h"
#include "devices/eeprom/core/eepromjobs.h"
#include "devices/eeprom/core/eepromsymbols.h"

class TProcessPoller;

namespace Rq40 {

class TRq40Manual : public QObject {
  Q_OBJECT
 public:
  // symbols: the RQ 40 window's (copied); expectedIdent: the ident the scan read; link: the device's address record.
  TRq40Manual(const TEepromSymbols& symbols, const QString& expectedIdent, TBusAddrPtr link,
              QObject* parent = nullptr);
  ~TRq40Manual() override;

  // The status poll's period (ms); tests may shorten it.
  static inline int StatusPeriodMs = 2000;
  // InfoXIst from this value on: the external inputs are off (manual operation).
  static constexpr int ManualStatus = 128;

  // The blocking reads at opening: the analog flag, the full travel, the
  // manual state and the position; then the stored positions are read and
  // the status poll starts. False when offline (nothing read).
  bool Open();
  // Whether the RQ 40 window's symbols are there (false: offline for good).
  bool HasSymbols() const { return m_symbols.Loaded(); }

  std::optional<int> FullTravel() const { return m_fullTravel; }
  bool Analog() const { return m_analog; }
  // HAND_AUTO as read at opening: 0 automatic, 1 positions, 2 simulated inputs; -1 unknown.
  int ManualState() const { return m_manual; }
  // The position in steps as last read; nullopt until read.
  std::optional<int> Position() const { return m_position; }
  // A command or a positions job runs.
  bool Busy() const;
  // A command (activation, drive, inputs, analog input) runs.
  bool CommandBusy() const;
  // The inputs value of the running command when it is the inputs one.
  std::optional<quint8> RunningInputs() const;

  bool Activate(bool positions);
  bool Deactivate();
  bool Drive(int steps);
  bool SimulateInputs(bool di1, bool di2);
  bool SetAnalogInput(int tenths);
  // The three positions in percent (open, intermediate, low); false when a
  // job runs or the positions are invalid (the window tells the user).
  bool TransferPositions(const QString& open, const QString& intermediate, const QString& low);

 signals:
  // A job ended (the window brings its buttons and cursor back).
  void JobEnded(bool ok);
  // The position was read back.
  void PositionRead(int steps);
  // The stored positions were read (opening, end of a transfer) as the rows show them.
  void PositionsRead(const QString& open, const QString& intermediate, const QString& low);
  // A status poll was answered: InfoXIst >= ManualStatus, the two inputs of InfoIO.
  void StatusRead(bool manual, bool di1, bool di2);

 private:
  bool command(QList<TComposedItem> items, bool identity);
  void onValue(int page, char cmd, int address, quint8 value);
  void onItem(int page, char cmd, int address);
  void onEnded(int page, TEepromJob job, bool ok);
  std::optional<TComposedItem> functionItem(bool check, quint8 code) const;
  QList<TComposedItem> functionCode(quint8 code) const;
  std::optional<QList<int>> positionAddresses() const;
  bool readPositions();
  void startStatusPoll();
  void statusAnswered();

  TEepromSymbols m_symbols;  // a copy: the RQ 40 window may close first
  TEepromImagePair m_images;
  QList<TBlockSpec> m_blocks;
  std::unique_ptr<TEepromJobEngine> m_engine;
  TBusAddrPtr m_link;
  TProcessPoller* m_status = nullptr;
  int m_job = -1;
  int m_positionsPage = -1;
  std::optional<int> m_fullTravel;
  bool m_analog = false;
  int m_manual = -1;
  std::optional<int> m_position;
  quint8 m_positionHigh = 0;
  // The transfer's step: 0 none, 1 stop and read, 2 write, 3 read back.
  int m_transfer = 0;
  QList<int> m_hundredths;  // open, intermediate, low
};

}  // namespace Rq40
