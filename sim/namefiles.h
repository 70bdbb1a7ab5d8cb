#pragma once
// The sample name files a VTK 5xx window reads from the work folder, for the
// device this simulator plays: "Infonummern_varnik.csv" names the info numbers
// the device holds ("number;name;second name;"), "FCodes_varnik.csv" gives
// the texts of the fault codes ("007;text", the code padded to three digits).
// The texts are one table for every such device (sim/data/names/, in the
// files' own form); a device gets the lines of the numbers it has.
//
// The files are written whole in Windows-1252 with CR LF line ends, as a
// service PC keeps them.

#include <QString>
#include <QStringList>

class SimProfile;

inline constexpr const char* SimNamesFileName = "Infonummern_varnik.csv";
inline constexpr const char* SimCodesFileName = "FCodes_varnik.csv";

// True when the device describes its window's pages in data blocks (its parameter block 9), so that its
// window names the rows from the name files.
bool SimUsesNameFiles(const SimProfile& profile);
// The lines of the two files for profile.
QStringList SimNameFileLines(const SimProfile& profile);
QStringList SimCodeFileLines();

// Writes both files of the built-in ChipCom device profile device into dir and returns their paths. A
// device whose window reads no name files gets none: the paths are empty and so is *error. A file that
// could not be written leaves the paths empty with the reason in *error.
QStringList WriteSimNameFiles(const QString& dir, const QString& device, QString* error);
