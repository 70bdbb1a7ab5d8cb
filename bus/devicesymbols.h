#pragma once
// The two constants the ChipCom memory pages need from the current device
// description: "VI_ADR_EEPROM_LO" (base of the EEPROM page) and
// "XRAM_PAGE_DEFAULT" (the XRAM page that relative addresses count from).

#include <QHash>
#include <QString>
#include <optional>

// The constant's value in the current device description (CurrentBusDevice);
// nullopt when there is no current description or it lacks the constant.
// The value is the symbol's own: a description that lacks
// "XRAM_PAGE_DEFAULT" has no XRAM page here, whatever default it uses itself.
std::optional<int> CurrentDeviceSymbol(const QString& name);

// Stands in for the current device description (tests): nullopt returns to
// CurrentBusDevice.
void SetCurrentDeviceSymbolsForTest(const std::optional<QHash<QString, int>>& symbols);
