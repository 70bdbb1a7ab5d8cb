#pragma once
// The VTK 570 and HLD 500 as entries of the family table.

#include <QStringList>

class TInfoFamilies;

// Adds the VTK 570 and the HLD 500; false when the table refused one (why is in errors).
bool AddVtk570Hld500Families(TInfoFamilies& table, QStringList* errors);
