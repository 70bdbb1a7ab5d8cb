#pragma once
// The commissioning page "Inbetriebnahme" of an RQ family window: the widgets
// of Rq::TCommissioning, which they call and follow. The zero steps are six
// buttons, or two step buttons with a resolution, as the window's policy says.

#include <QString>

class TEepromWindow;

namespace Rq {

class TCommissioning;
struct TCommissioningPolicy;

// The page (a tab the window's layout names) and its controller; null offline.
TCommissioning* BuildCommissioningPage(TEepromWindow& window, const QString& page,
                                       const TCommissioningPolicy& policy);
// The page's texts in the current language.
void CommissioningLanguage(TEepromWindow& window);

}  // namespace Rq
