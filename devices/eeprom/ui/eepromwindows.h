#pragma once
// The EEPROM-image windows of the program: RegisterEepromWindows enters a
// creator for every form that has its data files (":/eeprom/<form>.bind" and
// ".layout") and adds the library's text tables to the program's texts. A
// form's own rules and write policy are its TEepromWindowKind (EepromWindowKind).

#include <QString>

#include "devices/eeprom/ui/eepromwindow.h"

class TWindowRegistry;

// The kind of the window of formName: its firmware digits, write policy and rules.
TEepromWindowKind EepromWindowKind(const QString& formName);

// After a statistics read: the ident and parameter-set rows (rows 0 and 1 of
// the edit group of that name) show the decoded numbers.
void ShowDecodedIdent(TEepromWindow& window, const QString& page, const QString& group = QStringLiteral("EGrpIDNr"));

void RegisterEepromWindows(TWindowRegistry& registry);
