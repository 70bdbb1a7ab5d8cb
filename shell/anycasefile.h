#pragma once
// Files the program looks for by a fixed name (Tyn.Ini, the splash pictures)
// come from installations on a file system that ignores letter case, so
// "tyn.ini" or "DESKTOP.BMP" must be found too.

#include <QString>

// The path of the file called name in dir, whatever the letter case of the
// name on disk (the exact spelling wins when both exist); empty when there is
// no such file.
QString FindFileAnyCase(const QString& dir, const QString& name);
