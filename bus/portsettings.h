#pragma once
// Port settings of the two serial protocols, the baud rates and port names
// the port accepts, and the routine that opens the wired port with a
// settings record.

#include <QString>
#include <QStringList>

class TComPort;

struct TPortSettings {
  quint8 Port = 1;          // COM port number (1 = "COM1")
  quint32 Baudrate = 2400;  // 32 bits: 115200 must fit
  char Parity = 'N';        // stored and shown, not applied to the port
  bool DTR = true;
  bool RTS = false;
  bool Echo = true;        // the adapter echoes every byte the PC sends
  bool USB = false;        // stored and shown only
  bool Bluetooth = false;  // use the wireless adapter port instead of the wired one
};

// The RAdi2 and the ChipCom settings; both start with the defaults. They
// are parts of the one link settings record (bus/linksettings.h).
extern TPortSettings& SComSettings;
extern TPortSettings& CComSettings;

// The baud rates the port accepts, by baud-rate code: "110" .. "115200".
extern const QStringList BaudTable;
// "COM1" .. "COM50": the names of the port numbers 1 .. 50.
extern const QStringList PortNameTable;

// Opens port with the record's port number and baud rate and sets its DTR
// and RTS lines. A baud rate outside BaudTable answers false and shows
// nothing; a port that cannot be opened shows "Can not open Com-" + number
// and answers false. Lines the port refuses (a pseudo-terminal has none)
// are warnings. Parity, data and stop bits stay the port's own.
bool OpenComPort(TComPort* port, const TPortSettings& settings);
