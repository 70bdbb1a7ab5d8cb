#pragma once
// The "K8" group of the info-number windows: binds the group's controls
// (captions and items as the form gives them, the same in every language) to
// a TServiceCommands. The group is disabled while a command runs or the write
// sequence holds the access road; a single read's value goes into
// EdtResultINr (and, for the switch address, EdtSwitchAdr); ChkBxProgModeON
// shows programming mode as the group last switched it.

#include <QStringList>

#include "devices/infonumber/core/infodata.h"

class TControlSet;
class TServiceCommands;

// The texts of the output boxes, bit 0 first, per model.
QStringList ServiceOutputTexts(TInfoModel model);

// The outputs word of the units with two gas valves, a safety relay and an ignition (the UKN 2xx and the
// JNP 121): the boxes' texts, box by box, and the bit of the word each box sets ("V2", "V1", "SK-Rel" and
// "Störung" bits 0 to 3, "Zündung" bit 8).
QStringList ValveIgnitionOutputs();
QList<int> ValveIgnitionOutputBits();

void BindServiceGroup(const TControlSet& controls, TInfoModel model, int gen, TServiceCommands& commands);
