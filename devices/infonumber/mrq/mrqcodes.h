#pragma once
// The MRQ 7xx's fault-code texts (FCodeToError): one code byte, of a fault
// or a warning alike, to the text of its item in the window's code table
// (codes_mrq700.txt) in a language. 0 gives "--"; a code without an item
// gives an empty text, never a number.

#include <QString>

QString MrqFCodeToError(quint32 code, int language);
