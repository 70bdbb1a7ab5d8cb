#pragma once
// A length limit on what the user types, pastes or drops into a line edit, in
// place of QLineEdit::setMaxLength, which also cuts a text the program sets:
// a value read from a file or a device is shown and written back whole. An
// edit that holds more than its limit may be shortened, never lengthened.

class QLineEdit;

// Bounds what the user enters into edit to limit characters (0 or less: no
// limit). The edit's own maximum length is left as it is.
void LimitTyping(QLineEdit* edit, int limit);
// The limit LimitTyping set on edit; 0 when none.
int TypingLimit(const QLineEdit* edit);
