#pragma once
// The MRQ 7xx's variant caption (BuildVariantCaption): the model name from
// the device type, " L" with the air-valve control, " Fw" and the firmware
// digits, the burner code (" K1"/" K2"), " Z0001" for a customer-specific
// MRQ 760 and " FM/CSA" for that market. The file loaders compare the caption
// without its firmware (CaptionWithoutFw), so that a file of another firmware
// of the same variant loads. What the variant shows, hides, enables and
// presets are rows of buttons_mrq700.txt (set "variant").

#include <QString>
#include <functional>

class TInfoNumberForm;

// value(number): the HW list's value of the info number; windowIdent: its third and fourth characters are the
// firmware digits.
QString MrqVariantCaption(const std::function<double(int)>& value, const QString& windowIdent);
// The caption with "Fw" and the two characters after it removed.
QString MrqCaptionWithoutFw(const QString& caption);

// As the window is made, before its caption is built: without "780" in its name the indicators of burner 2
// and thermostat 2 are hidden (input 5, message 2, the burner-2 flame LED and its flame-signal row).
void MrqIndicatorsAtCreation(TInfoNumberForm& form);
