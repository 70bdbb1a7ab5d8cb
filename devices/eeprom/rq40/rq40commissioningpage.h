#pragma once
// The RQ 40 window's commissioning page "Inbetriebnahme": the widgets of
// TRq40Commissioning, which they call and follow.

class TEepromWindow;

namespace Rq40 {

class TRq40Commissioning;

// The page (a tab behind the factory page) and its controller; null offline.
TRq40Commissioning* BuildCommissioningPage(TEepromWindow& window);
// The page's texts in the current language.
void CommissioningLanguage(TEepromWindow& window);

}  // namespace Rq40
