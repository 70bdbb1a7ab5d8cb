#pragma once
// Channel legends: what DL.INI holds for a channel's name, and its display
// form. A legend is a text or a legend key ("c" + a name, "cFlammenstrom"),
// shown as the text of the dialog's language-table entry "strc" + that name
// in the current language. A trailing "+" marks a selected channel; a group
// of four characters starting with "#$" is moved to the end of the display
// text; a display text starting with "." is a two-state (digital) channel.
//
// The legend keys are the rows "frmDataSelect.strc<Name>" of the dialog's
// table (logger/data/lang/dataselect.txt), compared without regard to case.

#include <QString>
#include <QStringList>

// The prefix of the dialog's keys in the program's texts.
inline constexpr const char* DataSelectTextPrefix = "frmDataSelect.";

// Adds the logger's text tables to the program's texts (once).
void LoadLoggerTexts();
// The text of the logger's key (prefix + key) in the current language.
QString DataSelectText(const QString& key, const QString& fallback = QString());
QString DataLoggerText(const QString& key, const QString& fallback = QString());
// The logger's key in each language that has a text of its own, and fallback,
// without repeats: what a text the logger wrote in any language may hold.
QStringList DataLoggerTextInEveryLanguage(const QString& key, const QString& fallback = QString());

// The legend keys as the table spells them ("cFlammenstrom", "cABgastemp").
const QStringList& LegendKeys();
// The key of the table matching text without regard to case; empty if none.
QString FindLegendKey(const QString& text);

// The display form of a DL.INI legend value (see above). Empty stays empty.
QString TranslateLegend(const QString& text);

// A display text naming a two-state channel.
inline bool IsDigitalLegend(const QString& display) { return display.startsWith(u'.'); }
// The channel is selected (trailing "+").
inline bool IsSelectedLegend(const QString& legend) { return legend.endsWith(u'+'); }
inline QString WithoutPlus(const QString& legend) {
  return IsSelectedLegend(legend) ? legend.chopped(1) : legend;
}
