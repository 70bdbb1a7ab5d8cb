#pragma once
// The item a file names by its text.
//
// A window writes the choice of a combo box or radio group as the item's text
// in the language it shows, and the file may come back to a window that shows
// another of its languages. So a text names an item when it equals one of the
// control's items in any of the window's languages: the lists are tried in
// the order given (the language the file is known to be in, or the one the
// control shows, first) and the first equal item wins; blanks around the text
// and around the items do not count. A text that equals no item names the one
// item of the first list that begins with the same whole number ("1: Signal
// Error" names "1: Anzeige Störung"), when the items carry such numbers; a
// number two items begin with names neither. Any other text names no item:
// the reader refuses the file, so a text the program cannot place is never
// written on to a device.
//
// Every reader of item texts (the info-number, EEPROM-image and RQ windows)
// asks here, so a file loads or is refused the same way in all of them.

#include <QList>
#include <QString>
#include <QStringList>

// The index of the item text names in the list that matched; -1 for none.
// An index is the item's place in its own list: a caller whose control holds
// fewer items bounds it there.
int ItemIndexOfText(const QString& text, const QList<QStringList>& lists,
                    Qt::CaseSensitivity cs = Qt::CaseSensitive);

// The whole number a text begins with (blanks before it skipped), when a
// character other than a digit, "." or "," follows it or nothing does; -1 when
// the text begins with none.
int LeadingItemNumber(const QString& text);
