#pragma once
// The program's working directory: where the symbol files, the key file and
// the program's own files are looked for. The shell sets it at start-up;
// until then it is the process's current directory.

#include <QString>

extern QString WorkDir;
