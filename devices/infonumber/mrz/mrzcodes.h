#pragma once
// The MRZ's fault-code texts (FCodeToError): the code byte of a fault or a
// warning to the text of its item in the window's code table (codes_mrz.txt)
// in a language. 0 gives "--"; a code above the table's 99 gives an empty
// text.

#include <QString>
#include <functional>

QString MrzFCodeToError(quint32 code, int language);

struct TProcessTexts;
class QWidget;
// The process page's fault and warning texts: the items of the hidden CbBxFCode, which follow the window's
// language (item c is the text of code c); 0 gives "--", a code above 99 an empty text.
void MrzProcessCodeTexts(TProcessTexts& texts, const std::function<QWidget*(const char*)>& control);
