#pragma once
// The JNP 121's fault texts (FCodeToError): a fault or warning code of the
// device to the text of its item in the window's code table
// (codes_jnp121.txt), in the window's language. The codes of the air-check
// faults (550, 577) select their item by the device variant. A code is never
// an index: 0 gives "--", a code without an item (for the variant) "Unknown
// Error: " and the code.

#include <QString>

// The item of table A a code selects for the variant (-1: none).
int JnpFaultItem(quint32 code, int variant);
// The text of item (1..73) of table A in a language (a TLanguage); empty outside.
QString JnpFaultItemText(int item, int language);
// The text of a code; with the second firmware level the item ending in "E.9"
// of the fuse and fan-relay check (the device reports it as E.7) ends in "7".
QString JnpFCodeToError(quint32 code, int variant, bool fwLevel2, int language);
