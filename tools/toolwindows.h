#pragma once
// The tools library's windows: RegisterToolWindows enters the creator of each
// service and development tool in the window registry by form name and adds
// the library's text tables to the program's texts. A static library drops
// objects that would register themselves, so the program calls it once before
// it makes the main window, and the tool tests call it before their first
// window.

#include <QStringList>

class TWindowRegistry;

// The language tables this library brings (resource names).
QStringList ToolLangTableFiles();

void RegisterToolWindows(TWindowRegistry& registry);
