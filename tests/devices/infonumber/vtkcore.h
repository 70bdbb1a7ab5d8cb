#pragma once
// The core of a VTK 570 (or HLD 500) info-number window built without a window, as the core and write-sequence tests
// drive it against the simulated device.
#include <QStringList>
#include <QWidget>
#include <memory>

#include "core/langtexts.h"
#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/vtk570hld500/infomodels.h"
#include "devices/infonumber/core/infowindowcore.h"
#include "devices/infonumber/core/pagelayout.h"

// The core of a model's window at firmware gen without a window: the page's controls built on parent, the
// lists bound to them and handed to the core.
inline std::unique_ptr<TInfoWindowCore> InfoCore(TInfoModel model, int gen, QWidget* parent, TControlSet& controls,
                                                 TInfoLists& lists, IInfoWindowView* view,
                                                 IAccessRequests* access) {
  TInfoListTables tables;
  TPageLayout layout;
  QStringList errors;
  tables.Load(model, &errors);
  layout.Load(model, &errors);
  controls = BuildControlSet(layout, parent, gen, LangGerman);
  tables.Build(lists, gen, controls.Lookup(), &errors);
  auto core = std::make_unique<TInfoWindowCore>(InfoWindowConfig(model, gen), view, access);
  for (int i = 0; i < InfoListCount; ++i) core->SetList(i, &lists[TInfoList(i)]);
  return core;
}

// The same for a VTK 570.
inline std::unique_ptr<TInfoWindowCore> VtkCore(int gen, QWidget* parent, TControlSet& controls,
                                                TInfoLists& lists, IInfoWindowView* view,
                                                IAccessRequests* access) {
  return InfoCore(TInfoModel::VTK570, gen, parent, controls, lists, view, access);
}
