#pragma once
// The settings of the link: one record for the program. The protocols
// connect with it, the set-up dialogs edit a copy of their part and hand it
// back at Connect, and the main window's link controller fills it from
// Tyn.Ini at start and writes it back at close. SComSettings, CComSettings
// and eBusSettings are its three parts by the names the protocols use.

#include <QtGlobal>

#include "bus/portsettings.h"

// The eBUS settings: six 32-bit fields, in this order.
struct TeBusSettings {
  qint32 PCAddress = 0;       // the PC's eBUS master address
  qint32 RepeatCount = 3;     // send attempts per telegram, 1..25 (any other value becomes 3 at connect)
  qint32 AutoSyn = 0;         // interval of the PC's AutoSyn generator in ms (30..500; 0 = off)
  qint32 StopCounter = 0;     // the adapter's stop counter (1..25)
  qint32 Port = 1;            // COM port number of the adapter
  qint32 ConnectionType = 0;  // 0 passive (VxD), 1 active, 2 active by modem, 3 USB (dialog), -1 other
};
static_assert(sizeof(TeBusSettings) == 6 * 4);

struct TLinkSettings {
  TPortSettings SCom;  // RAdi2
  TPortSettings CCom;  // ChipCom
  TeBusSettings eBus;

  // The record of a serial protocol.
  TPortSettings& Serial(bool chipCom) { return chipCom ? CCom : SCom; }
  const TPortSettings& Serial(bool chipCom) const { return chipCom ? CCom : SCom; }
};

// The program's one record.
TLinkSettings& LinkSettings();

// Its eBUS part, the record the eBUS protocol connects with.
extern TeBusSettings& eBusSettings;
