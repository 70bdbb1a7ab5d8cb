#pragma once
// The MRQ 7xx's variant caption (BuildVariantCaption): the model name from
// the device type, " L" with the air-valve control, " Fw" and the firmware
// digits, the burner code (" K1"/" K2"), " Z0001" for a customer-specific
// MRQ 760 and " FM/CSA" for that market. The file loaders compare the caption
// without its firmware (CaptionWithoutFw), so that a file of another firmware
// of the same variant loads.

#include <QString>
#include <functional>

class TInfoNumberForm;

// value(number): the HW list's value of the info number; windowIdent: its third and fourth characters are the
// firmware digits.
QString MrqVariantCaption(const std::function<double(int)>& value, const QString& windowIdent);
// The caption with "Fw" and the two characters after it removed.
QString MrqCaptionWithoutFw(const QString& caption);

// What the variant shows and hides beyond the caption rules of buttons_mrq700.txt: the counters of high
// temperature and of valve V2 by the HW options. Rows are only ever hidden here, except the V2 counter, which
// follows the customer-specific option on a window without burner 2.
void MrqVariantControls(TInfoNumberForm& form);
