#pragma once
// The device's Com-Access byte (from its process image): who holds write
// access to it. High nibble the state, low nibble the client. A write goes
// on when nobody holds it (0), when the holder is this kind of link (0x81 a
// PC on the optical adapter outside network mode, 0x82 a PC over the network
// in network mode); for any other byte the user is asked
// "COM-Access belegt! Trotzdem weitermachen?" (OK / Cancel).

#include <QString>

enum class TComAccessVerdict { Go, Ask };

TComAccessVerdict ComAccessVerdict(quint8 comAccess, bool netMode);
// How a family words the holder: with "!" after the client and, for manual
// operation, the hint line after a line break; or plain, the state and the
// client alone.
enum class TAccessTextForm { Hinted, Plain };
// "COM-Access is possible" for 0; otherwise the state and the client in
// words, as the form says.
QString AccessStatusText(quint8 comAccess, TAccessTextForm form = TAccessTextForm::Hinted);
// The verdict, asking through the prompt service when it is Ask; true: go on.
bool CheckComAccess(quint8 comAccess, bool netMode);
