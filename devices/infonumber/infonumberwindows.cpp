/*
 * Builds the table of info-number families on first use and enters their windows in the shell's
 * registry.
 */
#include "devices/infonumber/infonumberwindows.h"

#include "devices/infonumber/core/infofamily.h"
#include "devices/infonumber/jnp121/jnp121family.h"
#include "devices/infonumber/mrq/mrqfamily.h"
#include "devices/infonumber/mrz/mrzfamily.h"
#include "devices/infonumber/ukn2xx/ukn2xxfamily.h"
#include "devices/infonumber/vtk5xx/vtk5xxfamily.h"
#include "devices/infonumber/vtk570hld500/vtk570hld500family.h"
#include "shell/windowregistry.h"

// A new family adds its entries here, from its own folder.
TInfoFamilies& InfoFamilies() {
  // Filled once, by the first call; every later caller gets a reference to this same table.
  static TInfoFamilies table = [] {
    TInfoFamilies t;
    QStringList errors;
    AddVtk570Hld500Families(t, &errors);
    AddMrq700Family(t, &errors);
    AddVtk5xxFamily(t, &errors);
    AddMrzFamily(t, &errors);
    AddJnp121Family(t, &errors);
    AddUkn2xxFamily(t, &errors);
    // A family that reports an error does not stop the ones after it; the "%s" keeps percent signs
    // in a message literal.
    for (const QString& e : errors) qWarning("%s", qPrintable(e));
    return t;
  }();
  return table;
}

void RegisterInfoNumberWindows(TWindowRegistry& registry) {
  // Runs ahead of InfoFamilies(), whose first call fills the table.
  InitInfoNumberResources();
  InfoFamilies().RegisterWindows(registry);
}
