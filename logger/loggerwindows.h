#pragma once
// The logger library's windows: RegisterLoggerWindows enters the creator of
// each of them in the window registry by form name and adds the library's
// text tables to the program's texts. A static library drops objects that
// would register themselves, so the program calls it once before it makes
// the main window, and the logger tests call it before their first window.

#include <QStringList>

class TWindowRegistry;

// The language tables this library brings (resource names).
QStringList LoggerLangTableFiles();

void RegisterLoggerWindows(TWindowRegistry& registry);
