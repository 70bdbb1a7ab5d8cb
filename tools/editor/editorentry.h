#pragma once
// The developer tools enter their description in the device table as a
// device of their own, so that selecting the device by the window's caption
// makes their description current whenever their window is active.
//
// The entry is appended after the devices of the scan (never over one of
// them); a tool that opens again finds its own entry (same name and form
// name) and takes it anew. With every entry taken the tool says so and works
// without an entry.

#include <QString>
#include <memory>

class TBusDevice;
class TDeviceTable;

// The form name the editor's entries carry, so that dispatch finds the editor.
inline constexpr const char* EditorEntryFormName = "frmEEPromDyn";
// Shown when every entry of the device table is taken.
inline constexpr const char* EditorEntryFullText =
    "Die Geräteliste ist voll: der Editor arbeitet ohne eigenen Eintrag.";

// The text an entry shows for device: its symbol file (the path, or the
// firmware ident's digits with ".SYC"), at most 255 characters.
QString EditorEntryText(const TBusDevice& device);

// Enters device in table under formName (typeName the entry's type key, may
// be empty) and makes it the current entry. Answers the entry's index, -1
// when every entry is taken (the message shown, nothing changed).
int EnterToolDevice(TDeviceTable& table, const std::shared_ptr<TBusDevice>& device,
                    const QString& formName = QString::fromLatin1(EditorEntryFormName),
                    const QString& typeName = {});
