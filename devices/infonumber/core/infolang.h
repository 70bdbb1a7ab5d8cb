#pragma once
// The language tables of the VTK 570 and HLD 500 windows (format of
// shell/langtables.h): captions under "<control>.Caption", combo items as a
// quoted list under their items key, edit-group rows and check-group boxes as
// one text per line under "<group>.items"; German and English.
//
// The tables are read once and added to the program's text lookup. Both
// windows use some of the same keys with different texts, so a window looks
// its texts up in its own table (kept here), never through the program-wide
// lookup.

#include <QStringList>

#include "devices/infonumber/core/infodata.h"
#include "shell/langtables.h"

// The model's table, read and added to the text lookup on the first call. A
// table that cannot be read is empty, with its reason in Errors.
const TLangTable& InfoLangTable(TInfoModel model);

// The text of key in language (a TLanguage); German when that language has
// none; empty when the table lacks the key.
QString InfoText(const TLangTable& table, const QString& key, int language);
// The items of key in language: a quoted list (quoted true) or one per line.
QStringList InfoItems(const TLangTable& table, const QString& key, int language, bool quoted);
