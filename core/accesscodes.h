#pragma once
// The fixed two-byte codes that take a device to an access level without a
// challenge: the manual-mode code (level 5, and reused for level 255) and,
// for devices that use fixed codes instead of the PIN and the challenge (the
// JNP 121 kind), one code per level 10, 20, 40 and 100.
//
// The codes are secrets read from the key file (TAccessKeys) under the names
// "FixedCodeLevel10", "FixedCodeLevel20", "FixedCodeLevel40" and
// "FixedCodeLevel100"; a code the file does not give keeps a placeholder
// default that only the device simulator shares. They are never logged.

#include <QString>
#include <optional>

// The key-file name of the fixed code of level.
QString FixedAccessCodeName(int level);
// The fixed code of level 5, 10, 20, 40, 100 or 255; nullopt for others.
std::optional<quint16> FixedAccessCode(int level);
