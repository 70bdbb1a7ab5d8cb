#pragma once
// Device-supplied text (names, idents, serial numbers) that becomes part of a
// file name: only letters, digits, blank, '_' and '-' are kept, so such text
// can never name a folder or climb out of one.

#include <QString>

QString SafeFileNamePart(const QString& text);
