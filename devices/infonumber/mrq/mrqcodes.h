#pragma once
// The MRQ 7xx's fault-code texts (FCodeToError): one code byte, of a fault
// or a warning alike, to the text of its item in the window's code table
// (codes_mrq700.txt) in a language. 0 gives "--"; a code without an item
// gives an empty text, never a number.

#include <QString>
#include <functional>

QString MrqFCodeToError(quint32 code, int language);

struct TProcessTexts;
class QWidget;
// The process page's texts from its hidden lists, which follow the window's language: the fault and warning
// texts of CbBxFCode's items, the program-status texts of cbBxStatus.
void MrqProcessCodeTexts(TProcessTexts& texts, const std::function<QWidget*(const char*)>& control);
