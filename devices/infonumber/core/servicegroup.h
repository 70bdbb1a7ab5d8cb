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

void BindServiceGroup(const TControlSet& controls, TInfoModel model, int gen, TServiceCommands& commands);
