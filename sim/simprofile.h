#pragma once
// The info numbers and data blocks a simulated ChipCom device holds, read from a profile data file.
//
// File format, one info number per line (blank lines and lines starting with '#' are ignored):
//   NUMBER  VALUE  WRITE-LEVEL  BLOCK  [cell]  [anymode]  [gen>=N]  [gen<N]
// NUMBER and VALUE are decimal or 0x-hexadecimal 16-bit numbers. WRITE-LEVEL is the access level a write
// needs (0..255) or "-" for a number the device never lets anyone write. BLOCK is the data block the number
// belongs to (0..255) or "-". "cell" marks the number that holds the check value of its block; "anymode" a number
// the device also takes outside programming mode (at its write level all the same). "gen>=N" and
// "gen<N" keep the number to the firmware generations from N on / below N (N 0..99); a number may be given
// more than once when the generations of its lines do not overlap.
//   block N piece P [read=R] [write=W] HEX...
// appends the hexadecimal bytes to data block N (0..255), read and written by the block services in pieces
// of P bytes (1..255; every line of a block names the same P). R is the access level a read needs and the
// K9 info names, W the level a write needs and the K10 info names (0..255, default 0).
//   image SERVICE DEVICE LAYOUT HEX...
// sets the process image the services 0x40 ([04][40][01][00]) and 0x41 ([04][41][DEVICE][LAYOUT]) answer
// with (at most 250 data bytes; a later line of the same key replaces it).
//   crcquery SERVICE CODE BLOCK
// the device answers [06][SERVICE][CODE hi][CODE lo][00][00] with block BLOCK's 16-bit checksum alone (as
// Simulator::AnswerBlockCrcQuery); SERVICE and CODE decimal or 0x-hexadecimal.
//   reseal SERVICE CODE BLOCK
// the device re-seals block BLOCK on the 8-byte K8 telegram [08][SERVICE][CODE hi][CODE lo][4 bytes] and
// answers its 16-bit checksum, [04][hi][lo][00], in programming mode (refused, 0x82, outside it); the
// telegram is recorded with the service commands.
//   processimage short|long
// the WZE 001 answers its short process image (17 bytes, without the Com-Access byte) or the long one (24).
//   access fixed|challenge
// how the device grants levels 10 to 100: "fixed" takes each level's fixed code (core/accesscodes.h) in the
// access request itself; "challenge" (the default) takes the PIN for 10 and answers a challenge above.
//   blockstatus short|long
// the form of the block services' status answers (sim/chipcomdevice.h): short answers busy [02][01] and a
// done copy [02][00]; long (the default) [03][01][00] and [03][00][crc].
//   fsoecheck busy N [status S]
// the FSoE configuration check (sim/fsoecheck.h) answers its polls busy N times after a start (0..255,
// default 2), then status S (0..255, default 0: through).
//
// The firmware generation is the two digits of characters 3 and 4 of the device's ident, which info number
// 538 holds ("03" is generation 3; no digits: 0).

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "sim/fsoecheck.h"

struct SimInfoNumber {
  quint16 Value = 0;
  int WriteLevel = -1;  // -1: read only
  int Block = -1;       // -1: in no block
  bool Cell = false;    // holds the block's check value
  bool AnyMode = false; // written outside programming mode as well
};

// One number line of a profile with the generations that have it.
struct SimProfileRow {
  quint16 Number = 0;
  SimInfoNumber Info;
  int MinGen = 0;
  int MaxGen = 99;
};

// A data block the block services read and write: its bytes (the block's size is their count), the
// piece (telegram) size, and the access levels a read (the K9 info names it) and a write (K10) need.
struct SimDataBlock {
  int Piece = 0;
  int Access = 0;
  int WriteLevel = 0;
  QByteArray Data;
};

// The key of a process image: K1_0 [04][40][01][00] is (0x40, 1, 0), K1_1 [04][41][dev][layout] (0x41, dev, layout).
inline constexpr quint32 SimImageKey(quint8 service, quint8 device, quint8 layout) {
  return quint32(service) << 16 | quint32(device) << 8 | layout;
}

// Info number with the firmware digits (characters 3 and 4 of the ident).
inline constexpr quint16 SimFirmwareNumber = 538;

class SimProfile {
 public:
  // The profile compiled into the simulator.
  // The built-in profile; registers the simulator's resources first.
  static QString DefaultPath();
  // The built-in device profiles (--device): "vtk570", "hld500", "mrq748", "mrq760", "mrq780", "mrz700",
  // "mrz710", "ukp244", "jnp121", "vtk560", "vtk565", "vtk580", "wze001".
  static QStringList BuiltinDevices();
  // ":/sim/<device>.txt"; empty for a device that has no built-in profile.
  static QString BuiltinPath(const QString& device);

  // Reads a profile; false with "file:line: reason" in *error.
  bool Load(const QString& path, QString* error);
  bool Parse(const QByteArray& text, const QString& name, QString* error);

  // The profile to serve: device (a built-in one) or else path (else the default), then the firmware digits
  // (firmware 0..99; -1 keeps the profile's) and the values set over the profile's. False with a reason.
  static bool Prepare(const QString& device, const QString& path, int firmware,
                      const QList<QPair<quint16, quint16>>& values, SimProfile* profile, QString* error);

  // Sets the firmware digits (number 538) and takes the rows of that generation; firmware 0..99.
  bool SetFirmware(int firmware);
  // Sets a value over the profile's (a number the profile lacks becomes readable, not writable).
  void SetValue(quint16 number, quint16 value);
  // The generation the numbers are taken for.
  int Generation() const { return m_generation; }

  QMap<quint16, SimInfoNumber> Numbers;  // the numbers of the generation, values set over them applied
  QMap<int, SimDataBlock> Blocks;
  // Process images by SimImageKey(service, device, layout): the data bytes the
  // process-image services answer (line "image SERVICE DEVICE LAYOUT HEX...").
  QMap<quint32, QByteArray> Images;
  QList<SimProfileRow> Rows;
  bool ShortBlockStatus = false;  // line "blockstatus short"
  bool ShortProcessImage = false;  // line "processimage short"
  bool FixedAccessCodes = false;  // line "access fixed"
  int FSoECheckBusy = SimFSoECheckBusyDefault;  // line "fsoecheck busy N [status S]"
  int FSoECheckStatus = 0;
  // Lines "crcquery SERVICE CODE BLOCK" and "reseal SERVICE CODE BLOCK", in file order.
  struct CrcQuery {
    quint8 Service = 0;
    quint16 Code = 0;
    quint8 Block = 0;
    bool Reseal = false;  // a "reseal" line
  };
  QList<CrcQuery> CrcQueries;

 private:
  void Resolve();
  QMap<quint16, quint16> m_values;
  int m_generation = 0;
};

// Registers the simulator's built-in data files (idempotent).
void EnsureSimResources();
