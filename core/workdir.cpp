#include "core/workdir.h"

#include <QDir>

QString WorkDir = QDir::currentPath();
